/*
 * Reads resources out of an ELF file's bytes. FindSection walks the section table to locate the
 * resource section, whose bytes then go to resource_section::Parse. A mapped library takes the
 * same route, by way of its path. Callers can tell an unreadable file (no value) from one without
 * resources (an empty list).
 */
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "kiln/LibraryResources.h"
#include "ResourceSection.h"
#include "kiln/Module.h"

namespace Kiln {
namespace {

template <typename T>
bool ReadAt(const std::vector<std::uint8_t>& file, std::uint64_t offset, T& out) {
  // Checking the offset first keeps the unsigned subtraction from wrapping. With a 100-byte file
  // and a 64-byte T, offset 36 passes and 37 fails.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  // A copy is used because the offset need not be aligned for T.
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

// Finds the named section of a 64-bit little-endian ELF image.
bool FindSection(const std::vector<std::uint8_t>& file, const char* wanted, std::uint64_t& offset, std::uint64_t& size) {
  Elf64_Ehdr header;
  if (!ReadAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
    return false;
  }
  Elf64_Shdr names;
  // Section names are stored as offsets into the string table that e_shstrndx selects, so its
  // header is needed before the loop can compare names.
  if (!ReadAt(file, header.e_shoff + std::uint64_t(header.e_shstrndx) * sizeof(Elf64_Shdr), names)) return false;
  for (std::uint16_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    if (!ReadAt(file, header.e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr), section)) return false;
    const std::uint64_t nameAt = names.sh_offset + section.sh_name;
    if (nameAt >= file.size()) continue;
    const char* name = reinterpret_cast<const char*>(file.data() + nameAt);
    const std::size_t room = file.size() - nameAt;
    // strnlen equal to `room` means the name has no terminator before the end of the file, and
    // strcmp would read past the buffer.
    if (strnlen(name, room) == room || std::strcmp(name, wanted) != 0) continue;
    if (section.sh_offset > file.size() || file.size() - section.sh_offset < section.sh_size) return false;
    offset = section.sh_offset;
    size = section.sh_size;
    return true;
  }
  offset = size = 0;
  return true;  // a library without resources
}

}  // namespace

std::optional<std::vector<LibraryResource>> ReadLibraryResources(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint64_t offset = 0, size = 0;
  if (!FindSection(file, resource_section::kName, offset, size)) return std::nullopt;
  // Parse refuses anything shorter than its 8-byte header, so a missing or empty section has to be
  // answered before it.
  if (size == 0) return std::vector<LibraryResource>();
  return resource_section::Parse(file.data() + offset, size);
}

std::optional<std::vector<LibraryResource>> ReadLoadedLibraryResources(void* instance) {
  const std::string path = LibraryPathOf(instance);
  if (path.empty()) return std::nullopt;
  return ReadLibraryResources(path);
}

}  // namespace Kiln
