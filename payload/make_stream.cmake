# cmake -DPRODUCT_DIR=<dir> -DOUTPUT=<file> -P make_stream.cmake
# GNU tar of UlvekLumena (relative names, owner 0, sorted, every entry with its
# own modification time), compressed as LZMA-alone with the end marker and no
# stored size: properties 0x5D (lc 3, lp 0, pb 2), 8 MiB dictionary. With
# SOURCE_DATE_EPOCH set, later times are clamped to it, so the same tree gives
# the same bytes whatever its files' times. Says what it packs, before and
# after. The product is checked again here: it may have changed since
# configuring.
include(${CMAKE_CURRENT_LIST_DIR}/check_product.cmake)
check_product_dir(${PRODUCT_DIR})
find_program(TAR tar REQUIRED)
find_program(XZ xz REQUIRED)

# "12 files", "1 directory".
function(count_text count singular plural out_var)
  if(count EQUAL 1)
    set(${out_var} "1 ${singular}" PARENT_SCOPE)
  else()
    set(${out_var} "${count} ${plural}" PARENT_SCOPE)
  endif()
endfunction()

# "512 bytes", "4.0 KiB", "300.2 MiB", "1.5 GiB".
function(size_text bytes out_var)
  set(text "${bytes} bytes")
  set(scale 1)
  foreach(unit KiB MiB GiB)
    math(EXPR scale "${scale} * 1024")
    if(bytes GREATER_EQUAL scale)
      math(EXPR tenths "${bytes} * 10 / ${scale}")
      math(EXPR whole "${tenths} / 10")
      math(EXPR tenth "${tenths} % 10")
      set(text "${whole}.${tenth} ${unit}")
    endif()
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(dates "")
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\"; it must be a whole "
                        "number of seconds since 1970-01-01 00:00:00 UTC")
  endif()
  set(dates --mtime=@$ENV{SOURCE_DATE_EPOCH} --clamp-mtime)
endif()

execute_process(COMMAND find UlvekLumena -printf "%y %s\\n" WORKING_DIRECTORY ${PRODUCT_DIR}
                OUTPUT_VARIABLE entries)
# One line per entry; the files' sizes summed in one expression.
string(REGEX MATCHALL "\n" lines "${entries}")
string(REGEX MATCHALL "(^|\n)d " directories "${entries}")
string(REGEX MATCHALL "(^|\n)f [0-9]+" sizes "${entries}")
string(REGEX REPLACE "(^|\n)f " "+" sizes "${sizes}")
string(REPLACE ";" "" sizes "${sizes}")
math(EXPR size "0${sizes}")
list(LENGTH lines entries)
list(LENGTH directories directories)
math(EXPR files "${entries} - ${directories}")
count_text(${files} file files files)
count_text(${directories} directory directories directories)
size_text(${size} size)
message(STATUS "Packing ${PRODUCT_DIR}/UlvekLumena: ${files} in ${directories}, ${size}")
string(TIMESTAMP started "%s%f")

set(partial "${OUTPUT}.partial")
execute_process(
  COMMAND ${TAR} --format=gnu --owner=0 --group=0 --numeric-owner --sort=name ${dates}
          -C ${PRODUCT_DIR} -cf - UlvekLumena
  COMMAND ${XZ} --format=lzma --lzma1=lc=3,lp=0,pb=2,dict=8MiB -T1 -c
  OUTPUT_FILE ${partial}
  RESULTS_VARIABLE results)
foreach(r IN LISTS results)
  if(NOT r EQUAL 0)
    file(REMOVE ${partial})
    message(FATAL_ERROR "packing ${PRODUCT_DIR}/UlvekLumena failed: ${results}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/check_stream.cmake)
check_stream_size(${partial})
file(RENAME ${partial} ${OUTPUT})

string(TIMESTAMP ended "%s%f")
math(EXPR tenths "(${ended} - ${started}) / 100000")
math(EXPR seconds "${tenths} / 10")
math(EXPR tenth "${tenths} % 10")
file(SIZE ${OUTPUT} compressed)
size_text(${compressed} compressed)
message(STATUS "Packed ${PRODUCT_DIR}/UlvekLumena into ${compressed} in ${seconds}.${tenth} s")
