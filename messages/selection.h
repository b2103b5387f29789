#pragma once

// The choice of message table by LANG, made once at the start of a run.

// A table setter: set_lang_FRA or set_lang_FRA_utf.
using TableSetter = void (*)();

// The setter that replace chose last; null until replace first runs. Only replace uses it.
extern TableSetter call_func;

// Chooses the table from LANG, remembers the choice in call_func and calls it, so that every
// message slot is filled on return: the UTF-8 table when LANG contains "utf" in any letter case,
// the ISO-8859-1 table for any other value, the empty one included. With LANG unset, the setter
// chosen earlier is kept, or set_lang_FRA when there is none. Cannot fail; prints nothing.
void replace();

// 1 when pattern occurs in text, letters compared without regard to case in the POSIX locale
// (bytes above 0x7F match only themselves); 0 when it does not, when either argument is null or
// when pattern is empty.
int StrCaseStr(const char* text, const char* pattern);
