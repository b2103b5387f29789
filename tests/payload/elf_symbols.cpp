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

// The record types of one ELF class: a launcher is ELFCLASS64 or ELFCLASS32,
// as its target's word size.
template <typename Ehdr, typename Shdr, typename Sym>
struct ElfLayout {
  using Header = Ehdr;
  using Section = Shdr;
  using Symbol = Sym;
};
using Elf64Layout = ElfLayout<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>;
using Elf32Layout = ElfLayout<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>;

int ElfClass(const std::string& elf) {
  if (elf.size() < EI_NIDENT || std::memcmp(elf.data(), ELFMAG, SELFMAG) != 0) return ELFCLASSNONE;
  return static_cast<unsigned char>(elf[EI_CLASS]);
}

template <typename Layout>
std::vector<typename Layout::Section> Sections(const std::string& elf) {
  const auto header = At<typename Layout::Header>(elf, 0);
  std::vector<typename Layout::Section> sections;
  for (unsigned i = 0; i < header.e_shnum; ++i)
    sections.push_back(
        At<typename Layout::Section>(elf, header.e_shoff + uint64_t{i} * header.e_shentsize));
  return sections;
}

template <typename Layout>
std::string SectionName(const std::string& elf,
                        const std::vector<typename Layout::Section>& sections, unsigned index) {
  const auto header = At<typename Layout::Header>(elf, 0);
  if (index >= sections.size() || header.e_shstrndx >= sections.size()) return "";
  return std::string(elf.c_str() + sections[header.e_shstrndx].sh_offset + sections[index].sh_name);
}

template <typename Layout>
std::optional<ElfSymbol> FindSymbol(const std::string& elf, const std::string& name) {
  using Symbol = typename Layout::Symbol;
  const auto sections = Sections<Layout>(elf);
  for (const auto& table : sections) {
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
    const auto& names = sections[table.sh_link];
    for (uint64_t offset = 0; offset + sizeof(Symbol) <= table.sh_size; offset += sizeof(Symbol)) {
      const auto symbol = At<Symbol>(elf, table.sh_offset + offset);
      if (names.sh_offset + symbol.st_name >= elf.size() ||
          name != elf.c_str() + names.sh_offset + symbol.st_name)
        continue;
      // The binding and type macros of both classes take the same bits.
      ElfSymbol found;
      found.value = symbol.st_value;
      found.size = symbol.st_size;
      found.binding = ELF64_ST_BIND(symbol.st_info);
      found.type = ELF64_ST_TYPE(symbol.st_info);
      found.section = SectionName<Layout>(elf, sections, symbol.st_shndx);
      return found;
    }
  }
  return std::nullopt;
}

template <typename Layout>
std::string Bytes(const std::string& elf, const std::string& section, uint64_t from, uint64_t to) {
  const auto sections = Sections<Layout>(elf);
  for (unsigned i = 0; i < sections.size(); ++i) {
    const auto& s = sections[i];
    if (SectionName<Layout>(elf, sections, i) != section || from < s.sh_addr ||
        to > s.sh_addr + s.sh_size || to < from)
      continue;
    return elf.substr(s.sh_offset + (from - s.sh_addr), to - from);
  }
  return "";
}

}  // namespace

std::optional<ElfSymbol> FindElfSymbol(const std::string& elf, const std::string& name) {
  switch (ElfClass(elf)) {
    case ELFCLASS64:
      return FindSymbol<Elf64Layout>(elf, name);
    case ELFCLASS32:
      return FindSymbol<Elf32Layout>(elf, name);
  }
  return std::nullopt;
}

std::string ElfBytes(const std::string& elf, const std::string& section, uint64_t from,
                     uint64_t to) {
  switch (ElfClass(elf)) {
    case ELFCLASS64:
      return Bytes<Elf64Layout>(elf, section, from, to);
    case ELFCLASS32:
      return Bytes<Elf32Layout>(elf, section, from, to);
  }
  return "";
}
