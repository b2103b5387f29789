# The product directory as the launcher needs it.

# Only UlvekLumena is packed, so it must be there.
function(check_product_top dir)
  if(NOT IS_DIRECTORY "${dir}/UlvekLumena")
    message(FATAL_ERROR "PAYLOAD_DIR ${dir} holds no UlvekLumena directory")
  endif()
endfunction()

# Its UlvekLumena/INSTALL must also be a file its owner may execute: tar gives
# the unpacked script, with its archived mode, to whoever runs the launcher.
# tar packs a symbolic link as a link, so neither UlvekLumena nor INSTALL may
# be one. The kernel takes the whole #! line as the interpreter's name and
# arguments, so a carriage return there names a program that is not found.
function(check_product_dir dir)
  check_product_top("${dir}")
  if(IS_SYMLINK "${dir}/UlvekLumena")
    message(FATAL_ERROR
            "PAYLOAD_DIR ${dir}: ${dir}/UlvekLumena is a symbolic link, and tar packs only the "
            "link: replace the link by the directory itself")
  endif()
  set(script "${dir}/UlvekLumena/INSTALL")
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "PAYLOAD_DIR ${dir}: the install script ${script} is missing")
  endif()
  if(IS_SYMLINK "${script}")
    message(FATAL_ERROR
            "PAYLOAD_DIR ${dir}: the install script ${script} is a symbolic link, and tar packs "
            "only the link: replace the link by the file itself")
  endif()
  execute_process(COMMAND find "${script}" -maxdepth 0 -type f -perm -u+x
                  OUTPUT_VARIABLE executable RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR executable STREQUAL "")
    message(FATAL_ERROR
            "PAYLOAD_DIR ${dir}: the install script ${script} is not an executable file "
            "(give it execute permission: chmod +x)")
  endif()
  # The kernel reads no more of a #! line than this; in hex, for file(READ)
  # drops carriage returns: "#!", bytes that end no line, then one.
  file(READ "${script}" head LIMIT 256 HEX)
  if(head MATCHES "^2321(0[0-9bcef]|[1-9a-f][0-9a-f])*0d")
    message(FATAL_ERROR
            "PAYLOAD_DIR ${dir}: the install script ${script} has DOS line ends: its #! line "
            "ends in a carriage return, which the system keeps in the interpreter's name: convert "
            "INSTALL to Unix line ends (sed -i 's/\\r$//' INSTALL)")
  endif()
endfunction()
