#pragma once
// dotLottie (zip) and Telegram sticker (gzip) files written for tests with
// zlib alone, byte by byte, so that a test can also write what no archiver
// would: sizes that lie, names that leave the archive, bombs.
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

inline void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// `data` deflated (raw, as zip and gzip hold it).
inline std::string Deflate(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

inline std::uint32_t Crc(const std::string& data) {
  return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// `mebibytes` MiB of zero bytes deflated, about a thousand times smaller: one
// MiB deflated up to a full flush (which leaves it standing alone) repeated,
// then an empty last block. `crc` receives the zeros' CRC.
inline std::string DeflatedZeros(std::uint32_t mebibytes, std::uint32_t& crc) {
  const std::string mebibyte(1u << 20, '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string block(deflateBound(&z, uLong(mebibyte.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mebibyte.data()));
  z.avail_in = uInt(mebibyte.size());
  z.next_out = reinterpret_cast<Bytef*>(block.data());
  z.avail_out = uInt(block.size());
  deflate(&z, Z_FULL_FLUSH);
  block.resize(z.total_out);
  deflateEnd(&z);
  const std::uint32_t one = Crc(mebibyte);
  std::string out;
  crc = 0;
  for (std::uint32_t i = 0; i < mebibytes; ++i) {
    out += block;
    crc = std::uint32_t(crc32_combine(crc, one, z_off_t(mebibyte.size())));
  }
  return out + std::string("\x03\x00", 2);
}

// A gzip stream of deflated bytes `raw`, whose inflated form is `size` bytes
// with CRC `crc`.
inline std::string GzipOf(const std::string& raw, std::uint32_t size, std::uint32_t crc) {
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  out += raw;
  PutLittle(out, crc, 4);
  PutLittle(out, size, 4);
  return out;
}
inline std::string Gzip(const std::string& data) { return GzipOf(Deflate(data), std::uint32_t(data.size()), Crc(data)); }

// One entry of a zip: its name, the bytes stored for it, and what the
// archive's headers state.
struct ZipEntry {
  std::string name;
  std::string stored;     // the entry's bytes in the archive
  std::uint32_t size = 0;  // stated: inflated size and CRC
  std::uint32_t crc = 0;
  std::uint16_t method = 8;  // 0 stored, 8 deflated

  static ZipEntry Deflated(const std::string& name, const std::string& data) {
    return {name, Deflate(data), std::uint32_t(data.size()), Crc(data), 8};
  }
  static ZipEntry Stored(const std::string& name, const std::string& data) {
    return {name, data, std::uint32_t(data.size()), Crc(data), 0};
  }
  static ZipEntry Zeros(const std::string& name, std::uint32_t mebibytes) {
    ZipEntry entry{name, "", mebibytes << 20, 0, 8};
    entry.stored = DeflatedZeros(mebibytes, entry.crc);
    return entry;
  }
};

// A zip archive of `entries`, with `comment` after its end record.
inline std::string Zip(const std::vector<ZipEntry>& entries, const std::string& comment = "") {
  std::string out, directory;
  for (const ZipEntry& e : entries) {
    const std::uint64_t offset = out.size();
    auto common = [&](std::string& to) {
      PutLittle(to, 20, 2);        // version needed
      PutLittle(to, 0x0800, 2);    // names in UTF-8
      PutLittle(to, e.method, 2);
      PutLittle(to, 0, 2);         // time
      PutLittle(to, 0x21, 2);      // date: 1980-01-01
      PutLittle(to, e.crc, 4);
      PutLittle(to, e.stored.size(), 4);
      PutLittle(to, e.size, 4);
      PutLittle(to, e.name.size(), 2);
      PutLittle(to, 0, 2);         // extra field
    };
    PutLittle(out, 0x04034b50, 4);
    common(out);
    out += e.name + e.stored;
    PutLittle(directory, 0x02014b50, 4);
    PutLittle(directory, 0x031e, 2);  // made by: Unix, 3.0
    common(directory);
    PutLittle(directory, 0, 2);  // comment
    PutLittle(directory, 0, 2);  // disk
    PutLittle(directory, 0, 2);  // internal attributes
    PutLittle(directory, 0100644u << 16, 4);
    PutLittle(directory, offset, 4);
    directory += e.name;
  }
  const std::uint64_t at = out.size();
  out += directory;
  PutLittle(out, 0x06054b50, 4);
  PutLittle(out, 0, 4);  // disks
  PutLittle(out, entries.size(), 2);
  PutLittle(out, entries.size(), 2);
  PutLittle(out, directory.size(), 4);
  PutLittle(out, at, 4);
  PutLittle(out, comment.size(), 2);
  return out + comment;
}

// A dotLottie manifest listing animations `ids`, with `active` the active one
// if not empty.
inline std::string Manifest(const std::vector<std::string>& ids, const std::string& active = "") {
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + ("{\"id\":\"" + id + "\",\"speed\":1}");
  return R"({"version":"1","generator":"tests","author":"tests","animations":[)" + list + "]" +
         (active.empty() ? "" : ",\"activeAnimationId\":\"" + active + "\"") + "}";
}

// A dotLottie file of one animation, `id`, and `pictures` under images/.
inline std::string DotLottie(const std::string& document, const std::string& id = "animation",
                             const std::vector<ZipEntry>& pictures = {}) {
  std::vector<ZipEntry> entries{ZipEntry::Deflated("manifest.json", Manifest({id})),
                                ZipEntry::Deflated("animations/" + id + ".json", document)};
  entries.insert(entries.end(), pictures.begin(), pictures.end());
  return Zip(entries);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
