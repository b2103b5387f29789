#pragma once

// The decoding driver's failure texts and how they are added to the caller's
// error text buffer. Internal to extraction/: callers use decode.h.

// "Can not read input file", "Can not write output file", "Can not allocate
// memory", "Incorrect stream properties": the messages that PrintError
// appends for those failures.
extern const char* const kCantReadMessage;
extern const char* const kCantWriteMessage;
extern const char* const kCantAllocateMessage;
extern const char* const kIncorrectPropertiesMessage;

// Appends "\nError: " and `message`, unchanged, to the NUL-terminated text in
// `buffer`. Always returns 1, so a failing function can return its result.
int PrintError(char* buffer, const char* message);

// Appends "\nDecoding error = `code`\n" (the code in signed decimal) to the
// NUL-terminated text in `buffer`. Always returns 1, as PrintError does.
int PrintDecodingError(char* buffer, int code);
