#include "tests/blackbox/sandbox.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tests/support/nobody.h"

namespace fs = std::filesystem;

namespace bb {

using support::GiveToUnprivileged;

Sandbox::Sandbox()
    : tmp(scratch.Dir("tmp")),
      start(scratch.Dir("start")),
      rec(scratch.Dir("rec")),
      tarRec(scratch.Dir("tar-rec")),
      outside(scratch.Dir("outside")) {}

std::vector<std::string> Sandbox::Env(std::string_view lang) const {
  return {"LANG=" + std::string(lang), "TMPDIR=" + tmp,           "PATH=/usr/bin:/bin",
          "BB_RECORD=" + rec,          "BB_TAR_RECORD=" + tarRec, "BB_OUTSIDE=" + outside};
}

Launch Sandbox::MakeLaunch(const std::string& exe, std::vector<std::string> args,
                           std::string_view lang) const {
  Launch r;
  r.exe = exe;
  r.args = std::move(args);
  r.env = Env(lang);
  r.cwd = start;
  return r;
}

Launch Sandbox::MakeUnprivilegedLaunch(const std::string& exe, std::vector<std::string> args,
                                       std::string_view lang) const {
  const std::string copy = scratch.Dir("bin") + "/" + NameOf(exe);
  std::error_code ec;
  fs::copy_file(exe, copy, ec);
  GiveToUnprivileged(scratch.path());
  Launch r = MakeLaunch(copy, std::move(args), lang);
  r.unprivileged = true;
  return r;
}

void SetEnv(std::vector<std::string>& env, std::string_view name, std::string_view value) {
  UnsetEnv(env, name);
  env.push_back(std::string(name) + "=" + std::string(value));
}

void UnsetEnv(std::vector<std::string>& env, std::string_view name) {
  std::erase_if(env, [&](const std::string& e) {
    return e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=';
  });
}

bool IsTempName(const std::string& name) {
  const std::string prefix = "orvanta.";
  return name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0 &&
         std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](unsigned char ch) { return std::isalnum(ch) != 0; });
}

std::string PathWithTar(std::string_view tarName) {
  return std::string(BB_FIXTURES_DIR) + "/tars/" + std::string(tarName) + ":/usr/bin:/bin";
}

std::vector<std::string> ScriptArgv(const Record& r) {
  if (r.cmdline.empty()) return {};
  return {r.cmdline.begin() + 1, r.cmdline.end()};
}

void PreloadShim(Launch& r, const std::string& log, const std::vector<std::string>& settings) {
  SetEnv(r.env, "LD_PRELOAD", BB_SHIM);
  SetEnv(r.env, "FAULT_LOG", log);
  // The sanitizer runtime insists on being loaded first; the shim forwards to it.
  SetEnv(r.env, "ASAN_OPTIONS", "verify_asan_link_order=0");
  for (const auto& s : settings) r.env.push_back(s);
}

}  // namespace bb
