#pragma once

#include <sys/types.h>

// SIGINT and SIGPIPE in the launcher and in its children (see the policy in
// interrupt.cpp).

// SIGINT handler: installs itself again, keeps SIGINT blocked and calls
// exit(1), so the exit handlers registered so far run once. Also called
// directly by main to take an interrupt noted during the extraction.
void catch_int(int signum);

// Step 1 of the run: SIGINT blocked and handled by catch_int, SIGPIPE ignored.
void SetUpLauncherSignals();

// Let a pending or arriving SIGINT through, and block it again. Between the
// two calls the launcher must hold no lock (no allocation, stdio, atexit or
// directory stream): catch_int may run there and not return.
void AllowInterrupts();
void BlockInterrupts();

// An interrupt point: a pending SIGINT is taken here and does not return.
void TakePendingInterrupt();

// The extraction phase, from the parent's close of the read end until the
// extraction child has ended (but is not yet reaped): a SIGINT then only kills
// `child` and is noted. EndExtractionInterrupts blocks SIGINT again, puts
// catch_int back and gives 1 when a SIGINT was noted, else 0; the caller then
// reaps the child and, on 1, takes the interrupt with catch_int.
void BeginExtractionInterrupts(pid_t child);
int EndExtractionInterrupts();

// In a child right after the fork: SIGINT and SIGPIPE to their default
// disposition and SIGINT unblocked. Nothing to examine.
void ResetChildSignals();
