# cmake -DINPUT=<stream> -DOUTPUT=<file> -P copy_stream.cmake
include(${CMAKE_CURRENT_LIST_DIR}/check_stream_size.cmake)
if(NOT EXISTS ${INPUT})
  message(FATAL_ERROR "PAYLOAD_STREAM ${INPUT} does not exist")
endif()
check_stream_size(${INPUT})
file(COPY_FILE ${INPUT} ${OUTPUT})
