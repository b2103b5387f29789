#pragma once

// Runs of cmake, on the project itself or on small projects of the tests' own
// around the build step's functions, and what they print.

#include <string>

struct CmakeRun {
  int status;       // as RunBounded gives it: 0 for success
  std::string log;  // standard output and standard error together
};

// Runs `command` through sh, its output captured.
CmakeRun RunLogged(const std::string& command);

// Whether the run printed `text`. CMake wraps its messages' lines, so both are
// compared without their white space.
bool Printed(const CmakeRun& run, const std::string& text);

// A project in `dir` that includes payload.cmake and then holds `body`; it
// is configured (with the build's own decoder as PAYLOAD_DECODER) and built
// in <dir>/build.
void WriteProject(const std::string& dir, const std::string& body);
CmakeRun ConfigureProject(const std::string& dir);
CmakeRun BuildProject(const std::string& dir);

// make_stream.cmake run on `productDir` into `output`, and the stream that
// it packs there.
CmakeRun RunMakeStream(const std::string& productDir, const std::string& output);
std::string MakeStream(const std::string& productDir, const std::string& output);
