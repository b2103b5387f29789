#pragma once

#include <cstdint>

// The driver's chunk writer. Internal to extraction/: callers use decode.h.

// One write call of `size` bytes, no retry: returns its result (bytes
// written, or -1 with errno set), or 0 without a call when `size` is 0.
int MyWriteFile(int fd, const void* data, uint32_t size);

// Returns 1 when MyWriteFile took all `size` bytes (a size of 0 included),
// 0 on a short or failed write; the caller then stops writing.
int MyWriteFileAndCheck(int fd, const void* data, uint32_t size);
