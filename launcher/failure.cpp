#include "launcher/failure.h"

#include <cstdio>

#include "messages/catalogue.h"

void PrintFailure(const char* text) { fprintf(stderr, "%s %s\n\n", text, ST_ER_EXIT); }
