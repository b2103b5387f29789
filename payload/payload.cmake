# Turning a product directory into an LZMA-alone stream, and a stream into a
# launcher executable that carries it between the labels c_start and c_end.

set(PAYLOAD_SCRIPTS_DIR ${CMAKE_CURRENT_LIST_DIR})

include(${PAYLOAD_SCRIPTS_DIR}/check_product.cmake)
include(${PAYLOAD_SCRIPTS_DIR}/check_stream.cmake)
include(${PAYLOAD_SCRIPTS_DIR}/static_link.cmake)

# payload_inputs_stamp(<stamp> (PRODUCT_DIR | STREAM) <path> [<file made by the build>])
# A stamp that every build brings up to date and rewrites only when what the
# payload is made of changed (stamp_inputs.cmake); rules that pack depend on it.
function(payload_inputs_stamp stamp kind path)
  # Never made, so the stamp's command runs in every build.
  set(every_build "${stamp}.every-build")
  set_source_files_properties("${every_build}" PROPERTIES SYMBOLIC TRUE)
  add_custom_command(OUTPUT "${every_build}" COMMAND ${CMAKE_COMMAND} -E true COMMENT "" VERBATIM)
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -D${kind}=${path} -DOUTPUT=${stamp}
            -P ${PAYLOAD_SCRIPTS_DIR}/stamp_inputs.cmake
    DEPENDS "${every_build}" ${ARGN} ${PAYLOAD_SCRIPTS_DIR}/stamp_inputs.cmake
    COMMENT "Looking for changes in ${path}"
    VERBATIM)
endfunction()

# payload_take_stream(<output .lzma> <stream> <name in messages> <check ON|OFF>
#                     <listing> <file the stream is taken again after>...)
# Copies the stream to <output> once the build machine's decoder has checked
# it (copy_stream.cmake), and writes its archive's listing to <listing>.
function(payload_take_stream output stream what check listing)
  if(NOT PAYLOAD_DECODER)
    message(FATAL_ERROR "payload.cmake needs PAYLOAD_DECODER, the decoder that checks a stream")
  endif()
  # Kept in a file, so that switching the check back on checks again.
  set(switch "${output}.check")
  file(CONFIGURE OUTPUT "${switch}" CONTENT "PAYLOAD_STREAM_CHECK=${check}\n")
  add_custom_command(
    OUTPUT "${output}" "${listing}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${stream} -DOUTPUT=${output} -DLISTING=${listing}
            -DDECODER=${PAYLOAD_DECODER} -DWHAT=${what} -DCHECK=${check}
            -P ${PAYLOAD_SCRIPTS_DIR}/copy_stream.cmake
    DEPENDS ${ARGN} "${switch}" ${PAYLOAD_DECODER_TARGET} ${PAYLOAD_SCRIPTS_DIR}/copy_stream.cmake
            ${PAYLOAD_SCRIPTS_DIR}/check_stream.cmake
    COMMENT "Checking ${what} and listing it in ${listing}"
    VERBATIM)
endfunction()

# payload_stream_from_dir(<output .lzma> <product dir> [LISTING <file>])
# Packs the product again whenever an entry below UlvekLumena changes. The
# listing goes to <file>, by default <output>.contents.
function(payload_stream_from_dir output dir)
  cmake_parse_arguments(ARG "" "LISTING" "" ${ARGN})
  if(NOT ARG_LISTING)
    set(ARG_LISTING "${output}.contents")
  endif()
  check_product_dir("${dir}")
  # Only UlvekLumena goes into the archive.
  file(GLOB beside LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  list(REMOVE_ITEM beside UlvekLumena)
  if(beside)
    list(JOIN beside ", " beside)
    message(WARNING "PAYLOAD_DIR ${dir}: only UlvekLumena is packed; "
                    "these entries beside it are not: ${beside}")
  endif()
  payload_inputs_stamp("${output}.inputs" PRODUCT_DIR "${dir}")
  # make_stream.cmake says what it packs, before and after; on a terminal.
  set(packed "${output}.packed")
  add_custom_command(
    OUTPUT "${packed}"
    COMMAND ${CMAKE_COMMAND} -DPRODUCT_DIR=${dir} -DOUTPUT=${packed}
            -P ${PAYLOAD_SCRIPTS_DIR}/make_stream.cmake
    DEPENDS "${output}.inputs" ${PAYLOAD_SCRIPTS_DIR}/make_stream.cmake
            ${PAYLOAD_SCRIPTS_DIR}/check_product.cmake ${PAYLOAD_SCRIPTS_DIR}/check_stream.cmake
    COMMENT ""
    USES_TERMINAL
    VERBATIM)
  payload_take_stream("${output}" "${packed}" "the stream packed from ${dir}/UlvekLumena" ON
                      "${ARG_LISTING}" "${packed}")
endfunction()

# payload_stream_from_file(<output .lzma> <prepared stream>
#                          [PAYLOAD_STREAM_CHECK <ON|OFF>] [LISTING <file>])
# Takes a prepared stream as it is, once checked, refusing one of 2^31 bytes
# or more, and again whenever the stream is replaced. PAYLOAD_STREAM_CHECK OFF
# (by default the variable of that name, else ON) takes one that fails the
# check too, with a warning. The listing goes to <file>, by default
# <output>.contents.
function(payload_stream_from_file output stream)
  cmake_parse_arguments(ARG "" "PAYLOAD_STREAM_CHECK;LISTING" "" ${ARGN})
  if(NOT DEFINED ARG_PAYLOAD_STREAM_CHECK)
    set(ARG_PAYLOAD_STREAM_CHECK ON)
    if(DEFINED PAYLOAD_STREAM_CHECK)
      set(ARG_PAYLOAD_STREAM_CHECK ${PAYLOAD_STREAM_CHECK})
    endif()
  endif()
  if(NOT ARG_LISTING)
    set(ARG_LISTING "${output}.contents")
  endif()
  # A stream that another rule of this build makes is there only once built.
  get_source_file_property(generated "${stream}" GENERATED)
  if(generated)
    set(made_by_build "${stream}")
  else()
    set(made_by_build "")
    check_stream_file("${stream}")
  endif()
  payload_inputs_stamp("${output}.inputs" STREAM "${stream}" ${made_by_build})
  payload_take_stream("${output}" "${stream}" "PAYLOAD_STREAM ${stream}"
                      "${ARG_PAYLOAD_STREAM_CHECK}" "${ARG_LISTING}" "${output}.inputs")
endfunction()

# add_launcher(<target> (PAYLOAD_DIR <dir> | PAYLOAD_STREAM <file>)
#              [EXTRACT_DELAY_SECONDS <n>] [OUTPUT_DIRECTORY <dir>]
#              [STATIC | DYNAMIC] [PAYLOAD_STREAM_CHECK <ON|OFF>])
# One launcher executable around one payload, and beside it <target>.contents,
# the listing of the archive it carries. STATIC or DYNAMIC chooses its link;
# without either, LAUNCHER_STATIC does. PAYLOAD_STREAM_CHECK OFF embeds a
# stream that fails the check (payload_stream_from_file).
function(add_launcher target)
  cmake_parse_arguments(ARG "STATIC;DYNAMIC"
                        "PAYLOAD_DIR;PAYLOAD_STREAM;EXTRACT_DELAY_SECONDS;OUTPUT_DIRECTORY;PAYLOAD_STREAM_CHECK"
                        "" ${ARGN})
  if(ARG_STATIC AND ARG_DYNAMIC)
    message(FATAL_ERROR "add_launcher(${target}) takes STATIC or DYNAMIC, not both")
  endif()
  if(NOT ARG_STATIC AND NOT ARG_DYNAMIC AND LAUNCHER_STATIC)
    set(ARG_STATIC TRUE)
  endif()
  # AddressSanitizer cannot run in a static executable.
  if(ENABLE_SANITIZERS)
    set(ARG_STATIC FALSE)
  endif()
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
  if(ARG_OUTPUT_DIRECTORY)
    set(listing "${ARG_OUTPUT_DIRECTORY}/${target}.contents")
  else()
    set(listing "${CMAKE_CURRENT_BINARY_DIR}/${target}.contents")
  endif()
  if(ARG_PAYLOAD_STREAM)
    set(check "")
    if(DEFINED ARG_PAYLOAD_STREAM_CHECK)
      set(check PAYLOAD_STREAM_CHECK ${ARG_PAYLOAD_STREAM_CHECK})
    endif()
    payload_stream_from_file("${stream}" "${ARG_PAYLOAD_STREAM}" ${check} LISTING "${listing}")
  elseif(ARG_PAYLOAD_DIR)
    payload_stream_from_dir("${stream}" "${ARG_PAYLOAD_DIR}" LISTING "${listing}")
  else()
    message(FATAL_ERROR "add_launcher(${target}) needs PAYLOAD_DIR or PAYLOAD_STREAM")
  endif()

  set(PAYLOAD_FILE "${stream}")
  configure_file(${PAYLOAD_SCRIPTS_DIR}/payload.S.in "${gen}/payload.S" @ONLY)
  configure_file(${PAYLOAD_SCRIPTS_DIR}/extract_delay.cpp.in "${gen}/extract_delay.cpp" @ONLY)
  set_source_files_properties("${gen}/payload.S" PROPERTIES OBJECT_DEPENDS "${stream}")

  add_executable(${target} "${gen}/payload.S" "${gen}/extract_delay.cpp")
  target_link_libraries(${target} PRIVATE launcher_main launcher_core extraction messages project_warnings)
  if(ARG_STATIC)
    # Runs on any Linux of its architecture from glibc's static minimum on, C
    # library or not. The warnings name the glibc functions that would still
    # need its shared modules (NSS, iconv, dlopen) at run time: they fail the
    # link.
    launcher_static_link_options(static_link)
    target_link_options(${target} PRIVATE ${static_link} -Wl,--fatal-warnings)
  endif()
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}")
  endif()
  set_property(TARGET ${target} PROPERTY PAYLOAD_FILE "${stream}")
endfunction()
