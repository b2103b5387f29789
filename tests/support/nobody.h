#pragma once

#include <sys/types.h>

#include <string>

namespace support {

// The cases that need a user whom permission bits bind run as this user when
// the tests run as root, and as the runner itself otherwise: any runner but
// root is bound by them already.
inline constexpr uid_t kNobody = 65534;

// Whether this process's powers override permission bits, as root's do;
// found by trying, because what the code under test can remove depends on it.
bool OverridesPermissions();

// Under root, gives the entry and everything below it to kNobody, links not
// followed; any other runner owns what it made and gives nothing. False when
// one of them could not be given.
bool GiveToUnprivileged(const std::string& path);

// Under root, drops every privilege for kNobody's; any other runner keeps its
// own. False when one could not be dropped. Async-signal-safe, for a child
// between fork and exec.
bool DropToUnprivileged();

}  // namespace support
