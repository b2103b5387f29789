#pragma once

// The extraction child: tar fed from the extraction pipe.

// In the child of the first fork: pauses, makes the pipe's read end its
// standard input and /dev/null its standard output and error, closes every
// other descriptor and executes tar; ends with _exit(1) when that fails.
[[noreturn]] void RunExtractionChild(int readEnd, int writeEnd);
