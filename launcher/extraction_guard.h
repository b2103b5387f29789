#pragma once

#include <sys/types.h>

// The SIGINT guard of the extraction stage (its policy is in
// extraction_guard.cpp).

// While the decoder runs, from the fork of tar until tar has ended: a SIGINT
// only kills `tar` and is noted. EndExtractionGuard blocks SIGINT again, puts
// catch_int back and gives 1 when a SIGINT was noted, else 0.
void GuardExtraction(pid_t tar);
int EndExtractionGuard();
