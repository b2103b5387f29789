# Turning a product directory into an LZMA-alone stream, and a stream into a
# launcher executable that carries it between the labels c_start and c_end.

set(PAYLOAD_SCRIPTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# payload_stream_from_dir(<output .lzma> <product dir>)
# Rebuilds whenever a file below the product directory changes.
function(payload_stream_from_dir output dir)
  if(NOT EXISTS "${dir}/UlvekLumena")
    message(FATAL_ERROR "payload directory ${dir} holds no UlvekLumena directory")
  endif()
  file(GLOB_RECURSE globbed CONFIGURE_DEPENDS LIST_DIRECTORIES true "${dir}/UlvekLumena/*")
  # The directories are listed too: removing an entry changes only its
  # directory's time. A dangling link would be a dependency no rule can make.
  set(product_files "")
  foreach(f IN LISTS globbed)
    if(EXISTS "${f}")
      list(APPEND product_files "${f}")
    endif()
  endforeach()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DPRODUCT_DIR=${dir} -DOUTPUT=${output}
            -P ${PAYLOAD_SCRIPTS_DIR}/make_stream.cmake
    DEPENDS ${product_files} "${dir}/UlvekLumena" ${PAYLOAD_SCRIPTS_DIR}/make_stream.cmake
            ${PAYLOAD_SCRIPTS_DIR}/check_stream_size.cmake
    COMMENT "Packing ${dir}/UlvekLumena into ${output}"
    VERBATIM)
endfunction()

# payload_stream_from_file(<output .lzma> <prepared stream>)
# Copies a prepared stream as it is, refusing one of 2^31 bytes or more.
function(payload_stream_from_file output stream)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${stream} -DOUTPUT=${output}
            -P ${PAYLOAD_SCRIPTS_DIR}/copy_stream.cmake
    DEPENDS "${stream}" ${PAYLOAD_SCRIPTS_DIR}/copy_stream.cmake
            ${PAYLOAD_SCRIPTS_DIR}/check_stream_size.cmake
    COMMENT "Taking the prepared stream ${stream}"
    VERBATIM)
endfunction()

# add_launcher(<target> (PAYLOAD_DIR <dir> | PAYLOAD_STREAM <file>)
#              [EXTRACT_DELAY_SECONDS <n>] [OUTPUT_DIRECTORY <dir>])
# One launcher executable around one payload.
function(add_launcher target)
  cmake_parse_arguments(ARG "" "PAYLOAD_DIR;PAYLOAD_STREAM;EXTRACT_DELAY_SECONDS;OUTPUT_DIRECTORY" "" ${ARGN})
  if(NOT DEFINED ARG_EXTRACT_DELAY_SECONDS OR ARG_EXTRACT_DELAY_SECONDS STREQUAL "")
    set(ARG_EXTRACT_DELAY_SECONDS ${EXTRACT_DELAY_SECONDS})
  endif()
  if(NOT ARG_EXTRACT_DELAY_SECONDS MATCHES "^[0-9]+$")
    message(FATAL_ERROR "EXTRACT_DELAY_SECONDS must be a whole number of seconds")
  endif()

  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${target}.payload")
  foreach(arg PAYLOAD_STREAM PAYLOAD_DIR)
    if(ARG_${arg})
      get_filename_component(ARG_${arg} "${ARG_${arg}}" ABSOLUTE)
    endif()
  endforeach()
  set(stream "${gen}/payload.lzma")
  if(ARG_PAYLOAD_STREAM)
    payload_stream_from_file("${stream}" "${ARG_PAYLOAD_STREAM}")
  elseif(ARG_PAYLOAD_DIR)
    payload_stream_from_dir("${stream}" "${ARG_PAYLOAD_DIR}")
  else()
    message(FATAL_ERROR "add_launcher(${target}) needs PAYLOAD_DIR or PAYLOAD_STREAM")
  endif()

  set(PAYLOAD_FILE "${stream}")
  configure_file(${PAYLOAD_SCRIPTS_DIR}/payload.S.in "${gen}/payload.S" @ONLY)
  configure_file(${PAYLOAD_SCRIPTS_DIR}/extract_delay.cpp.in "${gen}/extract_delay.cpp" @ONLY)
  set_source_files_properties("${gen}/payload.S" PROPERTIES OBJECT_DEPENDS "${stream}")

  add_executable(${target} "${gen}/payload.S" "${gen}/extract_delay.cpp")
  target_link_libraries(${target} PRIVATE launcher_main launcher_core extraction messages project_warnings)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}")
  endif()
  set_property(TARGET ${target} PROPERTY PAYLOAD_FILE "${stream}")
endfunction()
