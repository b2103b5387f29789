#pragma once

// Writes a failure message on standard error: `text`, a blank, the closing
// text ST_ER_EXIT and two line ends. Nothing to examine.
void PrintFailure(const char* text);
