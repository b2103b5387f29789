#include "extraction/write_file.h"

#include <unistd.h>

int MyWriteFile(int fd, const void* data, uint32_t size) {
  if (size == 0) return 0;
  // write() moves at most 0x7ffff000 bytes on Linux, so its result fits.
  return static_cast<int>(write(fd, data, size));
}

int MyWriteFileAndCheck(int fd, const void* data, uint32_t size) {
  // Compared as 64-bit numbers so that -1 can never equal a count.
  return static_cast<int64_t>(MyWriteFile(fd, data, size)) == static_cast<int64_t>(size) ? 1 : 0;
}
