#pragma once

// The command line: the option names, the usage text and the examination.

// "-h", "--help" (help requests, compared whole) and "--install_path=" (the
// prefix of the value option); read by both the examination and ShowUsage.
inline constexpr const char* kOptionNames[] = {"-h", "--help", "--install_path="};

// Writes the usage text on standard output; a non-zero `rejected` puts the
// invalid-option line first. The results of the writes are not examined.
void ShowUsage(int rejected);

enum class OptionVerdict {
  kRun,       // every argument examined was accepted: the run goes on
  kHelp,      // a help request came first: usage text, status 0
  kRejected,  // a rejected argument came first: usage text with the
              // invalid-option line, status 1
};

// Examines argv[1] onwards, in order, until argc or a null entry; the first
// help request or rejected argument decides. Reads the arguments only.
OptionVerdict ExamineOptions(int argc, char* const argv[]);
