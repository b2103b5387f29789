#pragma once

// Reading and resetting all message slots at once, so that a test sees what a setter stored.

#include <vector>

// The value of every slot, in the order of the catalogue index.
std::vector<const char*> ReadSlots();

// Puts every slot back to null, as at program start.
void ClearSlots();

// The slot values that setter leaves when it fills null slots: its table, text by text.
std::vector<const char*> TableOf(void (*setter)());
