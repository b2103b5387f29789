#pragma once
// The world one test runs the launcher in: a private TMPDIR, a start
// directory, record directories for the fixtures, and the environment.
#include <string>
#include <string_view>
#include <vector>

#include "tests/blackbox/paths.h"
#include "tests/blackbox/record.h"
#include "tests/blackbox/run_launcher.h"
#include "tests/support/scratch_dir.h"

namespace bb {

inline constexpr std::string_view kUtf8Lang = "fr_FR.UTF-8";
inline constexpr std::string_view kScriptTail = "/UlvekLumena/INSTALL";

struct Sandbox {
  support::ScratchDir scratch{"bb"};
  std::string tmp;      // the launcher's TMPDIR, empty to begin with
  std::string start;    // its working directory at start
  std::string rec;      // where the install script records
  std::string tarRec;   // where the recording tar records
  std::string outside;  // files outside the tree that must survive

  Sandbox();
  // LANG, TMPDIR, PATH and the record directories.
  std::vector<std::string> Env(std::string_view lang = kUtf8Lang) const;
  Launch MakeLaunch(const std::string& exe, std::vector<std::string> args = {},
                    std::string_view lang = kUtf8Lang) const;
  // The same, run as a user whom permission bits bind (see support::kNobody),
  // from a copy of exe in the sandbox that this user can reach wherever the
  // build tree lives, with the sandbox as it is now handed to this user.
  Launch MakeUnprivilegedLaunch(const std::string& exe, std::vector<std::string> args = {},
                                std::string_view lang = kUtf8Lang) const;
  // What is left in the private TMPDIR.
  std::vector<std::string> Leftovers() const { return ListTree(tmp); }
  Record ScriptRecord() const { return ReadRecord(rec); }
  Record TarRecord() const { return ReadRecord(tarRec); }
};

void SetEnv(std::vector<std::string>& env, std::string_view name, std::string_view value);
void UnsetEnv(std::vector<std::string>& env, std::string_view name);
// "orvanta." and six characters of [a-zA-Z0-9].
bool IsTempName(const std::string& name);
// PATH with the fake tar of that name first.
std::string PathWithTar(std::string_view tarName);
// The install script's argument vector as the launcher gave it: script path,
// the arguments, "--lzma=..." (the interpreter's own name dropped).
std::vector<std::string> ScriptArgv(const Record& r);
// Preloads the fault shim with the given settings ("FAULT_CALL=fork", ...).
void PreloadShim(Launch& r, const std::string& log, const std::vector<std::string>& settings);

}  // namespace bb
