#include "messages/selection.h"

#include <cctype>
#include <cstdlib>

#include "messages/catalogue.h"

constinit TableSetter call_func = nullptr;

void replace() {
  const char* lang = getenv("LANG");
  if (lang != nullptr)
    call_func = StrCaseStr(lang, "utf") == 1 ? set_lang_FRA_utf : set_lang_FRA;
  else if (call_func == nullptr)
    call_func = set_lang_FRA;
  call_func();
}

namespace {

// No locale is ever set, so this folds a to z only.
int Fold(char c) { return toupper(static_cast<unsigned char>(c)); }

}  // namespace

int StrCaseStr(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr) return 0;
  for (const char* start = text; *start != '\0'; ++start) {
    if (Fold(*start) != Fold(*pattern)) continue;
    const char* t = start;
    const char* p = pattern;
    for (;;) {
      ++t;
      ++p;
      if (*p == '\0') return 1;
      // The text ends inside a partial match: no later start can hold the whole pattern.
      if (*t == '\0') return 0;
      if (Fold(*t) != Fold(*p)) break;
    }
  }
  return 0;
}
