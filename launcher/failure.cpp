#include "launcher/failure.h"

#include <cstdio>
#include <cstring>

#include "messages/catalogue.h"

void PrintFailure(const char* text) { fprintf(stderr, "%s %s\n\n", text, ST_ER_EXIT); }

void PrintDecoderFailure(const char* errorText) {
  const char* begin = errorText + strspn(errorText, "\n");
  const char* end = begin + strlen(begin);
  while (end > begin && end[-1] == '\n') --end;
  fprintf(stderr, "%.*s %s\n\n", static_cast<int>(end - begin), begin, ST_ER_EXIT);
}
