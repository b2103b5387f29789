#pragma once

// The command line: the usage text and the examination, which read the same
// option names.

// Writes the usage text on standard output; a non-zero `rejected` puts the
// invalid-option line first. The results of the writes are not examined.
void ShowUsage(int rejected);

enum class OptionVerdict { kRun, kHelp, kRejected };

// Examines argv[1] onwards, in order, until argc or a null entry; the first
// help request (kHelp) or rejected argument (kRejected) decides, and kRun
// means every argument was accepted. Reads the arguments only.
OptionVerdict ExamineOptions(int argc, char* const argv[]);
