#pragma once

// The embedded LZMA-alone stream: c_start is its first byte, c_end one past
// its last. Both are plain labels placed by the build step (payload.S.in).
extern "C" const unsigned char c_start[];
extern "C" const unsigned char c_end[];
