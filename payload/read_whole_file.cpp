#include "payload/read_whole_file.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

unsigned char* ReadWholeFile(const char* path, int32_t* size) {
  const int fd = open(path, O_RDONLY);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size > INT32_MAX) {
    if (fd >= 0) (void)close(fd);
    return nullptr;
  }
  auto* data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(status.st_size) + 1));
  for (off_t done = 0; data != nullptr && done < status.st_size;) {
    const ssize_t n = read(fd, data + done, static_cast<size_t>(status.st_size - done));
    if (n <= 0) {
      std::free(data);
      data = nullptr;
      break;
    }
    done += n;
  }
  (void)close(fd);
  *size = static_cast<int32_t>(status.st_size);
  return data;
}
