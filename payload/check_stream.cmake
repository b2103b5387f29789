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

# Files that people take for an LZMA-alone stream: <offset>:<bytes in hex>
# that begin them (the tar magic lies at offset 257), then what to do instead.
set(PAYLOAD_SIGNATURES
    "0:fd377a585a00=is an xz file, not an LZMA-alone stream: make the stream with `xz --format=lzma`, not plain `xz`"
    "0:1f8b=is a gzip file, not an LZMA-alone stream: decompress it and make the stream from the tar archive with `xz --format=lzma`"
    "0:425a68=is a bzip2 file, not an LZMA-alone stream: decompress it and make the stream from the tar archive with `xz --format=lzma`"
    "0:28b52ffd=is a zstd file, not an LZMA-alone stream: decompress it and make the stream from the tar archive with `xz --format=lzma`"
    "257:7573746172=is a bare tar archive, not an LZMA-alone stream: compress it with `xz --format=lzma`")

# Why the stream that the decoder refuses does not decode: the format its
# first bytes name, else the decoder's own words.
function(undecodable_stream_fault stream decoder_says fault_var)
  file(READ "${stream}" head LIMIT 262 HEX)
  string(LENGTH "${head}" head_length)
  foreach(signature IN LISTS PAYLOAD_SIGNATURES)
    string(REGEX MATCH "^([0-9]+):([0-9a-f]+)=(.*)" parts "${signature}")
    math(EXPR begin "${CMAKE_MATCH_1} * 2")
    set(magic "${CMAKE_MATCH_2}")
    set(fault "${CMAKE_MATCH_3}")
    string(LENGTH "${magic}" magic_length)
    math(EXPR end "${begin} + ${magic_length}")
    if(end LESS_EQUAL head_length)
      string(SUBSTRING "${head}" ${begin} ${magic_length} found)
      if(found STREQUAL magic)
        set(${fault_var} "${fault}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  file(SIZE "${stream}" size)
  set(${fault_var} "is ${size} bytes and does not decode as an LZMA-alone stream: ${decoder_says}"
      PARENT_SCOPE)
endfunction()

# Why the listed archive cannot be installed from: the launcher runs
# UlvekLumena/INSTALL, a regular file its owner may execute (a hard link is
# unpacked as one); "" when it can.
function(archive_fault listing fault_var)
  set(entry "")
  string(REGEX MATCHALL "[^\n]*UlvekLumena/INSTALL[^\n]*" candidates "${listing}")
  foreach(line IN LISTS candidates)
    # tar -tv: mode, owner, size, date, time, name; the last entry wins.
    if(line MATCHES "^(.)(.........) [^ ]+ +[^ ]+ [^ ]+ [^ ]+ (\\./)?UlvekLumena/INSTALL/?( -> .*| link to .*)?$")
      set(type "${CMAKE_MATCH_1}")
      set(mode "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
      string(SUBSTRING "${CMAKE_MATCH_2}" 2 1 owner_execute)
      set(entry "${line}")
    endif()
  endforeach()
  set(fault "")
  if(entry STREQUAL "")
    set(fault "decodes to a tar archive without UlvekLumena/INSTALL, the install script that the "
              "launcher runs")
  elseif(type STREQUAL "l")
    set(fault "holds UlvekLumena/INSTALL as a symbolic link, not a regular file: replace the link by "
              "the file itself")
  elseif(type STREQUAL "d")
    set(fault "holds UlvekLumena/INSTALL as a directory, not a regular file")
  elseif(NOT type MATCHES "[-h]")
    set(fault "holds UlvekLumena/INSTALL as a special file (${mode}), not a regular file")
  elseif(NOT owner_execute MATCHES "[xs]")
    set(fault "holds UlvekLumena/INSTALL without execute permission for its owner (${mode}): "
              "give it execute permission (chmod +x) before packing")
  endif()
  string(JOIN "" fault ${fault})
  set(${fault_var} "${fault}" PARENT_SCOPE)
endfunction()

# check_stream_contents(<stream> <decoder> <listing variable> <fault variable>)
# Decodes the stream with `decoder`, the launcher's own decoding driver built
# for this machine, into tar: the listing variable gets the archive's listing
# (tar -tv, numeric owners, times in UTC), the fault variable why the launcher
# could not install from the stream, or "".
function(check_stream_contents stream decoder listing_var fault_var)
  if(NOT EXISTS "${decoder}")
    message(FATAL_ERROR "the decoder ${decoder} that checks a stream is missing")
  endif()
  find_program(TAR tar REQUIRED)
  set(ENV{TZ} UTC)
  execute_process(COMMAND "${decoder}" "${stream}"
                  COMMAND ${TAR} --numeric-owner --full-time -tvf -
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULTS_VARIABLE results)
  set(${listing_var} "${listing}" PARENT_SCOPE)
  set(fault "")
  if(NOT results STREQUAL "0;0")
    # Decoded alone, the stream shows whether the decoder or tar stopped.
    execute_process(COMMAND "${decoder}" "${stream}" OUTPUT_FILE /dev/null
                    ERROR_VARIABLE decoder_says RESULT_VARIABLE decoded)
    string(STRIP "${decoder_says}" decoder_says)
    list(GET results 1 listed)
    if(NOT decoded EQUAL 0)
      undecodable_stream_fault("${stream}" "${decoder_says}" fault)
    elseif(NOT listed EQUAL 0)
      string(REGEX MATCH "[^\n]+" tar_says "${errors}")
      set(fault "decodes, but not to a tar archive that tar can list (${tar_says})")
    endif()
  endif()
  if(fault STREQUAL "")
    archive_fault("${listing}" fault)
  endif()
  set(${fault_var} "${fault}" PARENT_SCOPE)
endfunction()
