/*
 * Each command is composed as shell text, run with its output sent to a log file, and handed back
 * as exit status plus log. The cmake helpers only compose text for RunLogged; MakeStream alone
 * also judges the status. WriteProject, ConfigureProject and BuildProject have to be called in
 * that order on one directory, since each works on what the one before left there.
 */
#include "tests/payload/cmake_runs.h"

#include <cctype>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

using support::ReadFile;
using support::RunBounded;
using support::SharedScratchDir;
using support::ShellQuoted;
using support::WriteFile;

namespace {

std::string WithoutSpace(const std::string& text) {
  std::string kept;
  // The cast is needed because isspace is undefined for negative values, which the bytes of
  // accented letters are where char is signed.
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) kept += c;
  return kept;
}

}  // namespace

CmakeRun RunLogged(const std::string& command) {
  static int s_count = 0;
  const std::string log = SharedScratchDir() + "/run" + std::to_string(++s_count) + ".log";
  // The redirection binds to the last command only, so of "a && b" just b would be logged.
  const int status = RunBounded(command + " > " + ShellQuoted(log) + " 2>&1");
  return {status, ReadFile(log)};
}

bool Printed(const CmakeRun& run, const std::string& text) {
  return WithoutSpace(run.log).find(WithoutSpace(text)) != std::string::npos;
}

void WriteProject(const std::string& dir, const std::string& body) {
  // A failed ASSERT leaves only this function: the test is marked failed, but its caller runs on.
  ASSERT_EQ(RunBounded("mkdir -p " + ShellQuoted(dir)), 0);
  WriteFile(dir + "/CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.25)\nproject(steps NONE)\ninclude(" +
                std::string(PAYLOAD_SCRIPTS_DIR) + "/payload.cmake)\n" + body);
}

CmakeRun ConfigureProject(const std::string& dir) {
  return RunLogged("cmake -S " + ShellQuoted(dir) + " -B " + ShellQuoted(dir + "/build") +
                   " -DPAYLOAD_DECODER=" + ShellQuoted(PAYLOAD_DECODER));
}

CmakeRun BuildProject(const std::string& dir, const std::string& environment) {
  return RunLogged(environment + " cmake --build " + ShellQuoted(dir + "/build"));
}

CmakeRun RunMakeStream(const std::string& productDir, const std::string& output,
                       const std::string& environment) {
  return RunLogged(environment + " cmake -DPRODUCT_DIR=" + ShellQuoted(productDir) +
                   " -DOUTPUT=" + ShellQuoted(output) + " -P " +
                   ShellQuoted(std::string(PAYLOAD_SCRIPTS_DIR) + "/make_stream.cmake"));
}

std::string MakeStream(const std::string& productDir, const std::string& output,
                       const std::string& environment) {
  const CmakeRun run = RunMakeStream(productDir, output, environment);
  // EXPECT, because ASSERT cannot be used in a function that returns a value; the output is read
  // even after a failure.
  EXPECT_EQ(run.status, 0) << run.log;
  return ReadFile(output);
}
