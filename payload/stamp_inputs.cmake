# cmake (-DPRODUCT_DIR=<dir> | -DSTREAM=<file>) -DOUTPUT=<stamp> -P stamp_inputs.cmake
# Writes down what the payload is made of, and rewrites the stamp only when
# that changed: the packing step depends on the stamp, not on the files'
# times. For a product directory, every entry below UlvekLumena with its
# type, mode, size, modification time and link target, so that a change of
# mode alone (chmod +x INSTALL) is packed again; for a prepared stream its
# size, modification time, device and inode, so that a stream replaced by an
# older file (cp -p, mv) is taken again. A product is packed again, too, when
# SOURCE_DATE_EPOCH, which clamps the archived times, changes.
if(DEFINED PRODUCT_DIR)
  include(${CMAKE_CURRENT_LIST_DIR}/check_product.cmake)
  check_product_top("${PRODUCT_DIR}")
  execute_process(COMMAND find UlvekLumena -printf "%y %#m %s %T@ %p\\t%l\\n"
                  WORKING_DIRECTORY "${PRODUCT_DIR}"
                  OUTPUT_VARIABLE inputs ERROR_VARIABLE errors RESULT_VARIABLE result)
  set(what "${PRODUCT_DIR}/UlvekLumena")
  string(PREPEND inputs "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}\n")
else()
  include(${CMAKE_CURRENT_LIST_DIR}/check_stream.cmake)
  check_stream_file("${STREAM}")
  execute_process(COMMAND find -H "${STREAM}" -maxdepth 0 -printf "%s %T@ %D %i\\n"
                  OUTPUT_VARIABLE inputs ERROR_VARIABLE errors RESULT_VARIABLE result)
  set(what "${STREAM}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list ${what}: ${errors}")
endif()
set(recorded "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" recorded)
endif()
if(NOT recorded STREQUAL inputs)
  file(WRITE "${OUTPUT}" "${inputs}")
endif()
