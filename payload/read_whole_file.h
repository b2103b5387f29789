#pragma once

#include <cstdint>

// Reads the file at `path` into one heap block (`*size` bytes), as the
// payload lies in memory before it is decoded; null when it cannot.
unsigned char* ReadWholeFile(const char* path, int32_t* size);
