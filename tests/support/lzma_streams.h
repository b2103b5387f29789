#pragma once

// LZMA-alone streams made at test time by the real encoders (xz-utils and
// the LZMA SDK's lzma_alone), in the process's shared scratch directory. An
// encoder that fails leaves the test without its input: the process aborts
// there, after naming the command.

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

// `size` reproducible bytes of text lines and noise: they compress, but not
// to nothing, so a stream of them spans many decoder passes.
std::string SampleBytes(size_t size, uint32_t seed = 1);

// xz --format=lzma with the shipped settings: end marker, no stored size.
std::string XzLzmaAlone(std::string_view input,
                        std::string_view xzOptions = "lc=3,lp=0,pb=2,dict=8MiB");

// lzma_alone e with `options` (-lc8 -lp4, -eos, -d12, ...); without -eos
// the stream stores the input's size and has no end marker.
std::string SdkLzmaAlone(std::string_view input, std::string_view options);

// The stream with its 8-byte size field set to `size`.
std::string WithStoredSize(std::string stream, uint64_t size);

// The stream with its 4-byte dictionary size set to `dictionarySize`.
std::string WithDictionarySize(std::string stream, uint32_t dictionarySize);

inline constexpr size_t kStreamHeaderSize = 13;
inline constexpr uint64_t kNoStoredSize = ~uint64_t{0};

}  // namespace support
