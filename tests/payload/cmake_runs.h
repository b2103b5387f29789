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

// What the build step reads of the environment: SOURCE_DATE_EPOCH unset,
// or set to 2000-01-01 00:00:00 UTC, earlier than any file a test makes.
inline constexpr char kNoEpoch[] = "env -u SOURCE_DATE_EPOCH";
inline constexpr char kEpoch2000[] = "env SOURCE_DATE_EPOCH=946684800";

// A project in `dir` that includes payload.cmake and then holds `body`; it
// is configured (with the build's own decoder as PAYLOAD_DECODER) and built
// in <dir>/build, the build with `environment` (kNoEpoch, kEpoch2000).
void WriteProject(const std::string& dir, const std::string& body);
CmakeRun ConfigureProject(const std::string& dir);
CmakeRun BuildProject(const std::string& dir, const std::string& environment = kNoEpoch);

// make_stream.cmake run on `productDir` into `output` with `environment`,
// and the stream that it packs there.
CmakeRun RunMakeStream(const std::string& productDir, const std::string& output,
                       const std::string& environment = kNoEpoch);
std::string MakeStream(const std::string& productDir, const std::string& output,
                       const std::string& environment = kNoEpoch);
