#pragma once

#include <sys/types.h>

#include <string>

namespace support {

// The unprivileged user the tests drop to, where CI's root would be allowed
// what a user is refused.
inline constexpr uid_t kNobody = 65534;

// Gives the entry and everything below it to kNobody, links not followed;
// false when one of them could not be given.
bool GiveToNobody(const std::string& path);

// Drops every privilege for kNobody's; false when one could not be dropped.
// Async-signal-safe, for a child between fork and exec.
bool DropToNobody();

}  // namespace support
