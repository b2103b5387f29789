#include "tests/payload/elf_symbols.h"

#include <cstring>
#include <vector>

#include <elf.h>

namespace {

template <typename T>
T At(const std::string& elf, uint64_t offset) {
  T value{};
  if (offset + sizeof(T) <= elf.size()) std::memcpy(&value, elf.data() + offset, sizeof(T));
  return value;
}

std::vector<Elf64_Shdr> Sections(const std::string& elf) {
  const auto header = At<Elf64_Ehdr>(elf, 0);
  std::vector<Elf64_Shdr> sections;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return sections;
  for (unsigned i = 0; i < header.e_shnum; ++i)
    sections.push_back(At<Elf64_Shdr>(elf, header.e_shoff + uint64_t{i} * header.e_shentsize));
  return sections;
}

std::string SectionName(const std::string& elf, const std::vector<Elf64_Shdr>& sections,
                        unsigned index) {
  const auto header = At<Elf64_Ehdr>(elf, 0);
  if (index >= sections.size() || header.e_shstrndx >= sections.size()) return "";
  return std::string(elf.c_str() + sections[header.e_shstrndx].sh_offset + sections[index].sh_name);
}

}  // namespace

std::optional<ElfSymbol> FindElfSymbol(const std::string& elf, const std::string& name) {
  const std::vector<Elf64_Shdr> sections = Sections(elf);
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
    const Elf64_Shdr& names = sections[table.sh_link];
    for (uint64_t offset = 0; offset + sizeof(Elf64_Sym) <= table.sh_size;
         offset += sizeof(Elf64_Sym)) {
      const auto symbol = At<Elf64_Sym>(elf, table.sh_offset + offset);
      if (names.sh_offset + symbol.st_name >= elf.size() ||
          name != elf.c_str() + names.sh_offset + symbol.st_name)
        continue;
      ElfSymbol found;
      found.value = symbol.st_value;
      found.size = symbol.st_size;
      found.binding = ELF64_ST_BIND(symbol.st_info);
      found.type = ELF64_ST_TYPE(symbol.st_info);
      found.section = SectionName(elf, sections, symbol.st_shndx);
      return found;
    }
  }
  return std::nullopt;
}

std::string ElfBytes(const std::string& elf, const std::string& section, uint64_t from,
                     uint64_t to) {
  const std::vector<Elf64_Shdr> sections = Sections(elf);
  for (unsigned i = 0; i < sections.size(); ++i) {
    const Elf64_Shdr& s = sections[i];
    if (SectionName(elf, sections, i) != section || from < s.sh_addr ||
        to > s.sh_addr + s.sh_size || to < from)
      continue;
    return elf.substr(s.sh_offset + (from - s.sh_addr), to - from);
  }
  return "";
}
