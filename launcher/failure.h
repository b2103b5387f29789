#pragma once

// Failure messages on standard error: a text, a blank, the closing text
// ST_ER_EXIT and two line ends. Nothing to examine.

void PrintFailure(const char* text);

// The same for the decoder's error text, whose own line ends before and after
// it are left out so that it reads as one failure line like every other.
void PrintDecoderFailure(const char* errorText);
