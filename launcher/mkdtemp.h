#pragma once

#include <string_view>

// The directory maker that turns the temporary path's template into a fresh,
// private directory.

inline constexpr std::string_view kTempNameAlphabet =
    "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(kTempNameAlphabet.size() == 62);

namespace launcher {

// Replaces the last six characters of `path`, which must be "XXXXXX", with
// random characters of kTempNameAlphabet and makes that directory with mode
// 0700 in one attempt. Gives `path` when the directory was made; null when
// `path` is null, shorter than 7 characters or not ending in "XXXXXX" (the
// string is then untouched), when no random bytes could be had (untouched
// too), or when the mkdir failed (the drawn characters stay). The caller
// treats every null alike.
char* mkdtemp(char* path);

}  // namespace launcher
