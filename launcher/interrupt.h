#pragma once

// SIGINT, SIGPIPE, SIGXFSZ and SIGCHLD in the launcher and in its children
// (see the policy in interrupt.cpp).

// SIGINT handler: installs itself again and ends the run through
// ExitInterrupted.
void catch_int(int signum);

// The one way an interrupted run ends: SIGINT stays blocked while exit(1)
// runs the exit handlers registered so far, once each.
[[noreturn]] void ExitInterrupted();

// A write to a closed pipe fails with EPIPE, and one past the file size limit
// with EFBIG, instead of killing the launcher: call it before the launcher
// writes anything. Nothing to examine.
void IgnoreWriteSignals();

// Before the run's first fork: SIGINT blocked and handled by catch_int, and
// SIGCHLD at its default disposition so that the children can be waited for.
void SetUpLauncherSignals();

// Let a pending or arriving SIGINT through, and block it again. Between the
// two calls the launcher must hold no lock (no allocation, stdio, atexit or
// directory stream): catch_int may run there and not return.
void AllowInterrupts();
void BlockInterrupts();

// An interrupt point: a pending SIGINT is taken here and does not return.
void TakePendingInterrupt();

// In a child right after the fork: SIGINT, SIGPIPE and SIGXFSZ to their
// default disposition and SIGINT unblocked. Nothing to examine.
void ResetChildSignals();
