#include "messages/catalogue.h"

#include <iterator>

#include "messages/catalogue_tables.h"

// constinit: the slots are null before any code runs, static constructors included.
#define MESSAGE(key, text) constinit const char* key = nullptr;
#define MESSAGE_SAME_AS(key, other) MESSAGE(key, other)
#include "messages/catalogue_texts.inc"
#undef MESSAGE
#undef MESSAGE_SAME_AS

void set_lang_FRA() {
#define MESSAGE(key, text) key = std::data(catalogue_latin1::key);
#define MESSAGE_SAME_AS(key, other) MESSAGE(key, other)
#include "messages/catalogue_texts.inc"
#undef MESSAGE
#undef MESSAGE_SAME_AS
}

void set_lang_FRA_utf() {
#define MESSAGE(key, text) key = std::data(catalogue_utf8::key);
#define MESSAGE_SAME_AS(key, other) MESSAGE(key, other)
#include "messages/catalogue_texts.inc"
#undef MESSAGE
#undef MESSAGE_SAME_AS
}
