#pragma once
// The world one test runs the launcher in: a private TMPDIR, a start
// directory, record directories for the fixtures, and the environment.
#include <string>
#include <string_view>
#include <vector>

#include "tests/blackbox/record.h"
#include "tests/blackbox/run_launcher.h"
#include "tests/blackbox/scratch.h"

namespace bb {

inline constexpr std::string_view kUtf8Lang = "fr_FR.UTF-8";
inline constexpr std::string_view kScriptTail = "/UlvekLumena/INSTALL";

struct Sandbox {
  Scratch scratch;
  std::string tmp;      // the launcher's TMPDIR, empty to begin with
  std::string start;    // its working directory at start
  std::string rec;      // where the install script records
  std::string tar_rec;  // where the recording tar records
  std::string outside;  // files outside the tree that must survive

  Sandbox();
  // LANG, TMPDIR, PATH and the record directories.
  std::vector<std::string> env(std::string_view lang = kUtf8Lang) const;
  Launch launch(const std::string& exe, std::vector<std::string> args = {},
                std::string_view lang = kUtf8Lang) const;
  // What is left in the private TMPDIR.
  std::vector<std::string> leftovers() const { return list_tree(tmp); }
  Record script() const { return read_record(rec); }
  Record tar() const { return read_record(tar_rec); }
  // Makes everything reachable and writable by the user "nobody".
  void hand_to_nobody() const;
};

void set_env(std::vector<std::string>& env, std::string_view name, std::string_view value);
void unset_env(std::vector<std::string>& env, std::string_view name);
// "orvanta." and six characters of [a-zA-Z0-9].
bool is_temp_name(const std::string& name);
// PATH with the fake tar of that name first.
std::string path_with_tar(std::string_view tar_name);
// The install script's argument vector as the launcher gave it: script path,
// the arguments, "--lzma=..." (the interpreter's own name dropped).
std::vector<std::string> script_argv(const Record& r);
// Preloads the fault shim with the given settings ("FAULT_CALL=fork", ...).
void preload_shim(Launch& r, const std::string& log, const std::vector<std::string>& settings);

}  // namespace bb
