# The product directory as the launcher needs it.

# Only UlvekLumena is packed, so it must be there.
function(check_product_top dir)
  if(NOT IS_DIRECTORY "${dir}/UlvekLumena")
    message(FATAL_ERROR "PAYLOAD_DIR ${dir} holds no UlvekLumena directory")
  endif()
endfunction()

# Its UlvekLumena/INSTALL must also be a file its owner may execute: tar gives
# the unpacked script, with its archived mode, to whoever runs the launcher.
function(check_product_dir dir)
  check_product_top("${dir}")
  set(script "${dir}/UlvekLumena/INSTALL")
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "PAYLOAD_DIR ${dir}: the install script ${script} is missing")
  endif()
  execute_process(COMMAND find -H "${script}" -maxdepth 0 -type f -perm -u+x
                  OUTPUT_VARIABLE executable RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR executable STREQUAL "")
    message(FATAL_ERROR
            "PAYLOAD_DIR ${dir}: the install script ${script} is not an executable file "
            "(give it execute permission: chmod +x)")
  endif()
endfunction()
