# cmake -DINPUT=<stream> -DOUTPUT=<file> -DLISTING=<file> -DDECODER=<program>
#       -DWHAT=<name> -DCHECK=(ON|OFF) -P copy_stream.cmake
# Takes the stream that is to be embedded: decodes it as the launcher will,
# writes its archive's listing, and copies it to OUTPUT. A stream the launcher
# could not install from is refused, naming it as WHAT ("PAYLOAD_STREAM
# <file>") and the cause; with CHECK OFF it is still taken as it is, with a
# warning.
include(${CMAKE_CURRENT_LIST_DIR}/check_stream.cmake)
check_stream_file("${INPUT}")
check_stream_size(${INPUT})
check_stream_contents("${INPUT}" "${DECODER}" listing fault)
if(NOT fault STREQUAL "")
  if(CHECK)
    file(REMOVE "${OUTPUT}" "${LISTING}")
    message(FATAL_ERROR "${WHAT} ${fault}")
  endif()
  message(WARNING "${WHAT} ${fault}; it is embedded as it is, since PAYLOAD_STREAM_CHECK is OFF")
endif()
file(WRITE "${LISTING}" "${listing}")
file(COPY_FILE "${INPUT}" "${OUTPUT}")
