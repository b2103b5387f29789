# cmake -DINPUT=<stream> -DOUTPUT=<file> -P copy_stream.cmake
# A prepared stream is embedded as it is. One the launcher cannot start to
# decode is still taken, with a warning that says what the launcher will do.
include(${CMAKE_CURRENT_LIST_DIR}/check_stream.cmake)
check_stream_file("${INPUT}")
check_stream_size(${INPUT})
file(SIZE "${INPUT}" size)
file(READ "${INPUT}" properties LIMIT 1 HEX)
set(fault "")
if(size LESS 13)
  set(fault "is ${size} bytes, shorter than the 13-byte header of an LZMA-alone stream")
  set(text "Can not read input file")
else()
  math(EXPR properties "0x${properties}")
  if(properties GREATER_EQUAL 225)
    set(fault "has the properties byte ${properties}; 225 and above are invalid")
    set(text "Incorrect stream properties")
  endif()
endif()
if(fault)
  message(WARNING "PAYLOAD_STREAM ${INPUT} ${fault}: the launcher will print "
                  "\"Error: ${text}\" and end with status 1")
endif()
file(COPY_FILE ${INPUT} ${OUTPUT})
