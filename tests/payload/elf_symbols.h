#pragma once

// Just enough of an ELF file, 64-bit or 32-bit, to see where the payload
// labels are.

#include <cstdint>
#include <optional>
#include <string>

struct ElfSymbol {
  uint64_t value = 0;
  uint64_t size = 0;
  int binding = -1;  // STB_*
  int type = -1;     // STT_*
  std::string section;
};

// The symbol `name` from the file's .symtab, if the file has it.
std::optional<ElfSymbol> FindElfSymbol(const std::string& elf, const std::string& name);

// The file's bytes at the addresses [from, to) of the section `section`.
std::string ElfBytes(const std::string& elf, const std::string& section, uint64_t from,
                     uint64_t to);
