#include "tests/blackbox/sandbox.h"

#include <algorithm>
#include <cctype>

namespace bb {

Sandbox::Sandbox()
    : tmp(scratch.dir("tmp")),
      start(scratch.dir("start")),
      rec(scratch.dir("rec")),
      tar_rec(scratch.dir("tar-rec")),
      outside(scratch.dir("outside")) {}

std::vector<std::string> Sandbox::env(std::string_view lang) const {
  return {"LANG=" + std::string(lang), "TMPDIR=" + tmp,
          "PATH=/usr/bin:/bin",        "BB_RECORD=" + rec,
          "BB_TAR_RECORD=" + tar_rec,  "BB_OUTSIDE=" + outside};
}

Launch Sandbox::launch(const std::string& exe, std::vector<std::string> args,
                       std::string_view lang) const {
  Launch r;
  r.exe = exe;
  r.args = std::move(args);
  r.env = env(lang);
  r.cwd = start;
  return r;
}

void Sandbox::hand_to_nobody() const { give_to_nobody(scratch.path()); }

void set_env(std::vector<std::string>& env, std::string_view name, std::string_view value) {
  unset_env(env, name);
  env.push_back(std::string(name) + "=" + std::string(value));
}

void unset_env(std::vector<std::string>& env, std::string_view name) {
  std::erase_if(env, [&](const std::string& e) {
    return e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=';
  });
}

bool is_temp_name(const std::string& name) {
  const std::string prefix = "orvanta.";
  return name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0 &&
         std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](unsigned char ch) { return std::isalnum(ch) != 0; });
}

std::string path_with_tar(std::string_view tar_name) {
  return std::string(BB_FIXTURES_DIR) + "/tars/" + std::string(tar_name) + ":/usr/bin:/bin";
}

std::vector<std::string> script_argv(const Record& r) {
  if (r.cmdline.empty()) return {};
  return {r.cmdline.begin() + 1, r.cmdline.end()};
}

void preload_shim(Launch& r, const std::string& log, const std::vector<std::string>& settings) {
  set_env(r.env, "LD_PRELOAD", BB_SHIM);
  set_env(r.env, "FAULT_LOG", log);
  // The sanitizer runtime insists on being loaded first; the shim forwards to it.
  set_env(r.env, "ASAN_OPTIONS", "verify_asan_link_order=0");
  for (const auto& s : settings) r.env.push_back(s);
}

}  // namespace bb
