# What a stream must be for the launcher to carry it.

# A prepared stream is named by a path that must lead to a file.
function(check_stream_file file)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "PAYLOAD_STREAM ${file} names no file")
  endif()
endfunction()

# The launcher passes the payload length as a signed 32-bit count.
function(check_stream_size file)
  file(SIZE ${file} size)
  if(size GREATER_EQUAL 2147483648)
    message(FATAL_ERROR "payload ${file} is ${size} bytes; it must be shorter than 2^31 bytes")
  endif()
endfunction()
