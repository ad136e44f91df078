#pragma once
// The layout of the resource section that the build embeds in ELF libraries:
//   "KRSC", u32 entry count, then per entry
//   char type[16] (zero-padded), u32 id, u16 language, u16 code page,
//   u32 byte count, the bytes, zero padding to a multiple of 4.
// All numbers little-endian.
#include <cstring>
#include <optional>
#include <vector>

#include "kiln/LibraryResources.h"

namespace Kiln::resource_section {

inline constexpr const char* kName = ".kiln_rsrc";

inline std::optional<std::vector<LibraryResource>> Parse(const std::uint8_t* data, std::uint64_t size) {
  auto u32 = [&](std::uint64_t at, std::uint32_t& out) {
    if (at > size || size - at < 4) return false;
    std::memcpy(&out, data + at, 4);
    return true;
  };
  std::uint32_t count = 0;
  if (size < 8 || std::memcmp(data, "KRSC", 4) != 0 || !u32(4, count)) return std::nullopt;
  std::vector<LibraryResource> resources;
  std::uint64_t at = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at > size || size - at < 28) return std::nullopt;
    LibraryResource r;
    r.type.assign(reinterpret_cast<const char*>(data + at), strnlen(reinterpret_cast<const char*>(data + at), 16));
    std::uint32_t languageAndCodePage = 0, length = 0;
    u32(at + 16, r.id);
    u32(at + 20, languageAndCodePage);
    u32(at + 24, length);
    r.language = std::uint16_t(languageAndCodePage & 0xFFFF);
    r.codePage = std::uint16_t(languageAndCodePage >> 16);
    at += 28;
    if (size - at < length) return std::nullopt;
    r.bytes.assign(data + at, data + at + length);
    at += (std::uint64_t(length) + 3) & ~std::uint64_t(3);
    resources.push_back(std::move(r));
  }
  return resources;
}

}  // namespace Kiln::resource_section
