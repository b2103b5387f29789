# cmake -DPRODUCT_DIR=<dir> -DOUTPUT=<file> -P make_stream.cmake
# GNU tar of UlvekLumena (relative names, owner 0, sorted, fixed mtime, so the
# same directory gives the same bytes), compressed as LZMA-alone with the end
# marker and no stored size: properties 0x5D (lc 3, lp 0, pb 2), 8 MiB dictionary.
# The product is checked again here: it may have changed since configuring.
include(${CMAKE_CURRENT_LIST_DIR}/check_product.cmake)
check_product_dir(${PRODUCT_DIR})
find_program(TAR tar REQUIRED)
find_program(XZ xz REQUIRED)
set(partial "${OUTPUT}.partial")
execute_process(
  COMMAND ${TAR} --format=gnu --owner=0 --group=0 --numeric-owner --sort=name
          --mtime=@0 -C ${PRODUCT_DIR} -cf - UlvekLumena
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
