#pragma once

#include <cstddef>
#include <cstdint>

// Decoding of an LZMA-alone stream held in memory into a file descriptor.

// The most bytes one decoder call produces and one write call writes.
inline constexpr uint32_t kChunkSize = 32768;

// The size of the zeroed error text buffer that callers lend LZMADecodeData:
// far more than the 36 bytes one call may append.
inline constexpr std::size_t kErrorTextSize = 800;

// Every chunk is decoded into this buffer and written from it; it keeps the
// last chunk after a call. Shared by all calls: LZMADecodeData is not
// re-entrant.
extern unsigned char g_OutBuffer[kChunkSize];

// Decodes the `length` bytes at `data` (a 13-byte LZMA-alone header, then the
// compressed data) and writes the decoded bytes to `outFd` in chunks of at
// most kChunkSize bytes; with `outFd` 0 it decodes without writing.
// Returns 0 when the stream was decoded to its end (to the stored size, or
// past the end marker when the size field is all 0xFF) and every chunk was
// written; 1 on any failure. On a failure it appends at most one text to
// `errorText` ("\nError: " and a message, at most 35 characters, or
// "\nDecoding error = 1\n"); a stream that ends before its stored size gives
// 1 with no text. Damaged data, and compressed data that runs out before the
// stream's end, are a decoding error: of the chunk in which that happens
// nothing is written, so the output is a run of whole chunks. It never reads
// `errorText` but to find its end, so the caller passes a NUL-terminated text
// with room for 36 more bytes (a zeroed kErrorTextSize buffer). The
// descriptor is only written, never closed. The caller decides what the
// user sees: the driver prints nothing.
int LZMADecodeData(const unsigned char* data, int32_t length, char* errorText, int outFd);
