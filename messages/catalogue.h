#pragma once

// The message catalogue: one global slot per message key, named by the key, and the two table
// setters that fill them. The keys and texts are listed in messages/catalogue_texts.inc.

// Each slot is null until a setter runs; from then on it points at its key's text in the table of
// the last setter called. The texts are constant and live for the whole run: a reader passes the
// pointer on and never frees, copies into or writes through it.
#define MESSAGE(key, text) extern const char* key;
#define MESSAGE_SAME_AS(key, other) extern const char* key;
#include "messages/catalogue_texts.inc"
#undef MESSAGE
#undef MESSAGE_SAME_AS

// Points every slot at its ISO-8859-1 text. Cannot fail; may be called again at any time, and the
// last setter called decides every slot.
void set_lang_FRA();

// Points every slot at its UTF-8 text. Cannot fail; as set_lang_FRA otherwise.
void set_lang_FRA_utf();
