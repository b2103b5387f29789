#include "extraction/error_text.h"

#include <cstdio>
#include <cstring>

const char* const kCantReadMessage = "Can not read input file";
const char* const kCantWriteMessage = "Can not write output file";
const char* const kCantAllocateMessage = "Can not allocate memory";
const char* const kIncorrectPropertiesMessage = "Incorrect stream properties";

int PrintError(char* buffer, const char* message) {
  char* end = buffer + std::strlen(buffer);
  std::strcpy(end, "\nError: ");
  std::strcat(end, message);
  return 1;
}

int PrintDecodingError(char* buffer, int code) {
  std::sprintf(buffer + std::strlen(buffer), "\nDecoding error = %d\n", code);
  return 1;
}
