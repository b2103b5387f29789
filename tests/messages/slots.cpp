/*
 * Reaches the message variables through the slot pointers in kCatalogue; TableOf clears them
 * first, so a slot that its setter skips reads as null.
 */
#include "tests/messages/slots.h"

#include "messages/catalogue_index.h"

std::vector<const char*> ReadSlots() {
  std::vector<const char*> values;
  for (const CatalogueEntry& entry : kCatalogue) values.push_back(*entry.slot);
  return values;
}

void ClearSlots() {
  for (const CatalogueEntry& entry : kCatalogue) *entry.slot = nullptr;
}

std::vector<const char*> TableOf(void (*setter)()) {
  ClearSlots();
  setter();
  return ReadSlots();
}
