/*
 * Turns the bytes of a file into one document text, plus pictures if it is a zip archive; a gzip
 * stream is inflated, and bytes of any other kind become the document unread. OpenLottieContainer
 * picks the form from the leading bytes and turns a Refusal thrown at any depth below it into a
 * LoadResult. For a zip the order of checks matters: end records are bounded before libzip opens
 * the archive, then names and stated sizes of the whole directory, and only then is an entry
 * inflated, the manifest first, since it decides which animation is read. Picture and NotLottie
 * work afterwards on the container this has filled.
 */
#include "LottieContainer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <nlohmann/json.hpp>
#include <zip.h>
#include <zlib.h>

#include "Json.h"

namespace vexel {
namespace {

// Thrown by value and not derived from std::exception, so only a handler that names this type
// catches it. On its way up the destructors of End, Closer and Archive release the zlib and libzip
// handles.
struct Refusal {
  LoadError error;
  std::string message;
  std::string where;  // the entry at fault, if any
};

// As this never returns, code after a failed check may rely on what was checked, such as a pointer
// being non-null, without an else.
[[noreturn]] void Refuse(LoadError error, const std::string& message, const std::string& where = "") {
  throw Refusal{error, message, where};
}

// The shift drops the remainder: 1.5 MiB would read "1 MiB", so the text is exact just for whole
// mebibytes.
std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Plain char may be signed, and then 0x8b would read as -117 and never equal 0x8b; comparisons and
// shifts on raw bytes go through this view.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Only the start of the file decides, so an archive with other data before its first entry is not
// taken for a zip. The size test comes first because it makes the four reads valid.
bool IsZip(const std::string& b) {
  // A local entry, an empty archive's end record, or a split archive's mark.
  return b.size() >= 4 && b[0] == 'P' && b[1] == 'K' &&
         ((b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6) || (b[2] == 7 && b[3] == 8));
}
bool IsGzip(const std::string& b) { return b.size() >= 2 && Bytes(b)[0] == 0x1f && Bytes(b)[1] == 0x8b; }

// Goes from the last byte to the first, so the first ends up lowest: 34 12 (hex) gives 0x1234. The
// caller must have made sure that `bytes` bytes, at most 8, can be read at p.
std::uint64_t Little(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// ---- gzip --------------------------------------------------------------

const char* const kGzip = "Telegram sticker (gzip): ";

// Inflates the one gzip stream `bytes` holds into `out`, `room` bytes (null:
// into a scratch buffer, counting only), and answers how many bytes it
// inflates to; refuses it as soon as that passes kMaxGzipBytes.
std::size_t Inflate(const std::string& bytes, char* out, std::size_t room) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and verify the checksum and
  // length in the trailer; a bare zlib stream is then an error.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) Refuse(LoadError::kOutOfRange, std::string(kGzip) + "no memory to inflate");
  // Declared only once inflateInit2 has succeeded, so inflateEnd runs on each way out from here,
  // the throwing ones included.
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  // zlib declares its input pointer non-const by default, but inflate only reads through it.
  z.next_in = const_cast<Bytef*>(Bytes(bytes));
  z.avail_in = uInt(bytes.size());  // at most kMaxFileBytes
  std::vector<char> scratch(out ? 0 : 64u << 10);
  std::size_t produced = 0;
  for (;;) {
    // Room for one byte past the limit shows a stream that goes on past it.
    const std::size_t left = kMaxGzipBytes + 1 - produced;
    // The counting pass overwrites the same scratch buffer each round; the writing pass appends
    // after what it has already produced.
    z.next_out = reinterpret_cast<Bytef*>(out ? out + produced : scratch.data());
    // Never zero in the counting pass: at exactly kMaxGzipBytes produced, `left` is still 1, and
    // one byte more is refused below. In the writing pass `room - produced` keeps zlib inside the
    // text, and reaching zero returns first. The Z_BUF_ERROR test relies on this.
    z.avail_out = uInt(out ? std::min(room - produced, left) : std::min(scratch.size(), left));
    const std::size_t before = z.avail_out;
    const int status = inflate(&z, Z_NO_FLUSH);
    produced += before - z.avail_out;
    if (out && produced == room) return produced;  // the first pass checked the rest
    // Tested before the status, so that a stream which ends exactly one byte past the limit is
    // refused too instead of leaving through Z_STREAM_END.
    if (produced > kMaxGzipBytes) {
      Refuse(LoadError::kOutOfRange, std::string(kGzip) + "the stream inflates past the limit of " + MiB(kMaxGzipBytes) +
                                         " (a gzip bomb)");
    }
    if (status == Z_STREAM_END) break;
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT) {
      Refuse(LoadError::kMalformed, std::string(kGzip) + "the stream is corrupt: " + (z.msg ? z.msg : "bad data"));
    }
    if (status == Z_MEM_ERROR) Refuse(LoadError::kOutOfRange, std::string(kGzip) + "no memory to inflate");
    // There is room for output: no progress means no more input.
    if (status == Z_BUF_ERROR) Refuse(LoadError::kMalformed, std::string(kGzip) + "the stream is truncated");
  }
  // inflate stops at the end of the first gzip member, so a second member or padding shows up here
  // as unread input.
  if (z.avail_in != 0) Refuse(LoadError::kMalformed, std::string(kGzip) + "bytes follow the end of the stream");
  return produced;
}

// The stream inflated twice: counted under the limit, then into text of just
// that size, so that neither a bomb nor the text's growth takes more memory
// than the document itself.
std::string Gunzip(const std::string& bytes) {
  std::string text(Inflate(bytes, nullptr, 0), '\0');
  if (!text.empty()) Inflate(bytes, text.data(), text.size());
  return text;
}

// ---- zip ---------------------------------------------------------------

const char* const kZip = "dotLottie (zip): ";

// libzip tries every end-of-archive record in the archive's last 64 KiB and
// reads the whole directory each states before anything can be checked:
// their number and the entries each claims are bounded first, where libzip
// looks for them.
void CheckEndRecords(const std::string& bytes) {
  // The sizes the zip format fixes: an end record without its comment, a zip64 locator and a zip64
  // end record. The window leaves room for the longest comment a 16-bit length allows, with the
  // record and a locator before it.
  constexpr std::size_t kEndRecord = 22, kLocator = 20, kEnd64 = 56, kWindow = 65536 + kEndRecord + kLocator;
  const unsigned char* data = Bytes(bytes);
  const std::size_t size = bytes.size();
  std::size_t records = 0;
  // The min keeps the start from wrapping below zero in a small file: 100 bytes are searched from
  // 0 to 78, 100000 bytes from 34422 on. The loop condition keeps each read of a record's 22 bytes
  // in range, and a file shorter than that is not searched at all.
  for (std::size_t at = size - std::min(size, kWindow); at + kEndRecord <= size; ++at) {
    // Each byte position is tried, so a signature that happens to lie in a comment or in entry
    // data counts as a record as well.
    if (std::memcmp(data + at, "PK\5\6", 4) != 0) continue;
    if (++records > kMaxZipEndRecords) {
      Refuse(LoadError::kMalformed, std::string(kZip) + "more than " + std::to_string(kMaxZipEndRecords) +
                                        " end-of-archive records; a zip has one");
    }
    std::uint64_t entries = Little(data + at + 10, 2);
    // A zip64 archive: a locator just before the record gives the place of
    // the record that holds the 64-bit count.
    if (at >= kLocator && std::memcmp(data + at - kLocator, "PK\6\7", 4) == 0) {
      const std::uint64_t end64 = Little(data + at - kLocator + 8, 8);
      // `end64` comes from the file and may be near 2^64, where `end64 + kEnd64` would wrap to a
      // small number; hence the subtraction on the other side, which the size test before it keeps
      // from wrapping in turn.
      if (size >= kEnd64 && end64 <= size - kEnd64 && std::memcmp(data + end64, "PK\6\6", 4) == 0) {
        // The larger of the two counts is judged, so a small number in one field cannot hide a
        // large one in the other.
        entries = std::max(entries, Little(data + end64 + 32, 8));
      }
    }
    if (entries > kMaxZipEntries) {
      Refuse(LoadError::kOutOfRange, std::string(kZip) + "the archive lists " + std::to_string(entries) +
                                         " entries, more than the limit of " + std::to_string(kMaxZipEntries));
    }
  }
}

// Names are paths inside the archive: relative, and never leaving it.
void CheckName(const std::string& name) {
  // First, because the messages below quote the whole name; here just its first 64 bytes are
  // passed on.
  if (name.size() > kMaxZipNameBytes) {
    Refuse(LoadError::kOutOfRange, std::string(kZip) + "an entry's name is longer than " +
                                       std::to_string(kMaxZipNameBytes) + " bytes", name.substr(0, 64));
  }
  // Later code relies on this: name[0] just below, and name.back() in OpenDotLottie.
  if (name.empty()) Refuse(LoadError::kMalformed, std::string(kZip) + "an entry has no name");
  // A backslash separates folders on Windows and a colon follows a drive letter, so either could
  // make a name mean another place there.
  if (name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos) {
    Refuse(LoadError::kMalformed, std::string(kZip) + "the entry " + Quoted(name) +
                                      " is not a relative path inside the archive", name);
  }
  // Compares whole segments between slashes: "a/../b" is refused at its second one, while "a/..b"
  // passes. Without a further slash the segment runs to the end of the name, and start then
  // becomes size + 1, which ends the loop.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    if (name.compare(start, slash - start, "..") == 0) {
      Refuse(LoadError::kMalformed, std::string(kZip) + "the entry " + Quoted(name) + " leaves the archive (\"..\")",
             name);
    }
    start = slash + 1;
  }
}

struct Entry {
  zip_uint64_t index;
  zip_stat_t stat;
};

// Once constructed, the directory has passed its checks and no longer changes, so pointers from
// Find stay valid as long as the Archive does.
class Archive {
 public:
  explicit Archive(const std::string& bytes) {
    CheckEndRecords(bytes);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, and it reads from it without a copy: `bytes` must
    // outlive this Archive unchanged.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) {
      // When the open succeeds the archive takes over the source; when it fails the source still
      // belongs to this code and is freed by hand.
      zip.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
      if (!zip) zip_source_free(source);
    }
    // Code and text are both taken before zip_error_fini, which may free the string that
    // zip_error_strerror returned.
    const int code = zip_error_code_zip(&error);
    const std::string why = zip ? "" : zip_error_strerror(&error);
    zip_error_fini(&error);
    if (!zip && code == ZIP_ER_EXISTS) Refuse(LoadError::kMalformed, std::string(kZip) + "two entries share a name");
    if (!zip) {
      Refuse(code == ZIP_ER_MEMORY ? LoadError::kOutOfRange : LoadError::kMalformed,
             std::string(kZip) + "not a zip archive that can be read: " + why);
    }
    ReadDirectory();
  }

  const Entry* Find(const std::string& name) const {
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : &found->second;
  }
  const std::map<std::string, Entry>& Entries() const { return entries; }

  // The entry's bytes, never more than its directory states.
  std::string Read(const std::string& name, const Entry& entry) {
    const zip_stat_t& st = entry.stat;
    // The encryption method is not among the fields ReadDirectory insists on, so its valid bit is
    // tested first. Size and compression method are known to be present.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      Refuse(LoadError::kMalformed, std::string(kZip) + "the entry " + Quoted(name) + " is encrypted", name);
    }
    // The methods every platform's build reads.
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) {
      Refuse(LoadError::kMalformed, std::string(kZip) + "the entry " + Quoted(name) + " is compressed with method " +
                                        std::to_string(st.comp_method) + "; only stored and deflated entries are read",
             name);
    }
    zip_file_t* file = zip_fopen_index(zip.get(), entry.index, 0);
    if (!file) Refuse(LoadError::kMalformed, std::string(kZip) + "the entry " + Quoted(name) + " cannot be read: " + zip_strerror(zip.get()), name);
    // Closes the entry on return and on each Refuse below, whose message is built from
    // zip_file_strerror before the unwinding closes the file.
    struct Closer {
      zip_file_t* file;
      ~Closer() { zip_fclose(file); }
    } closer{file};
    // One byte more than stated shows an entry that inflates past its size.
    std::string data(std::size_t(st.size) + 1, '\0');
    std::size_t got = 0;
    while (got < data.size()) {
      const zip_int64_t n = zip_fread(file, data.data() + got, data.size() - got);
      if (n < 0) {
        Refuse(LoadError::kMalformed, std::string(kZip) + "the entry " + Quoted(name) + " cannot be read: " +
                                          zip_file_strerror(file), name);
      }
      // Zero is the entry's end. An entry stated as 5 bytes gets a buffer of 6: five are read,
      // then zero. If got reaches 6 the entry is longer than stated, and if it stops at 3 it is
      // shorter.
      if (n == 0) break;
      got += std::size_t(n);
    }
    if (got != st.size) {
      Refuse(LoadError::kMalformed, std::string(kZip) + "the entry " + Quoted(name) +
                                        (got > st.size ? " inflates past" : " ends before") +
                                        " the size its directory states (" + std::to_string(st.size) + " bytes)",
             name);
    }
    // Drops the extra byte, which stayed unused.
    data.resize(got);
    return data;
  }

 private:
  // Every entry's name and sizes, checked before any is inflated.
  void ReadDirectory() {
    // The count of the directory libzip settled on, held to the same limit as the counts the end
    // records claim. The sign is tested before the cast, which would make -1 a huge number.
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || std::uint64_t(count) > kMaxZipEntries) {
      Refuse(LoadError::kOutOfRange, std::string(kZip) + "the archive holds " + std::to_string(count) +
                                         " entries, more than the limit of " + std::to_string(kMaxZipEntries));
    }
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
      Entry entry{i, {}};
      zip_stat_init(&entry.stat);
      // zip_stat_index can succeed with fields left out, so their bits are tested as well; the
      // checks below and Read use these four without asking again.
      const zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
      if (zip_stat_index(zip.get(), i, 0, &entry.stat) != 0 || (entry.stat.valid & needed) != needed) {
        Refuse(LoadError::kMalformed, std::string(kZip) + "entry " + std::to_string(i) + " cannot be read: " + zip_strerror(zip.get()));
      }
      const zip_stat_t& st = entry.stat;
      const std::string name = st.name;
      CheckName(name);
      if (st.size > kMaxZipEntryBytes) {
        Refuse(LoadError::kOutOfRange, std::string(kZip) + "the entry " + Quoted(name) + " inflates to " +
                                           std::to_string(st.size) + " bytes, over the limit of " +
                                           MiB(kMaxZipEntryBytes) + " for one entry", name);
      }
      // Small entries are exempt, as short repetitive content can compress very well at no cost. A
      // compressed size of 0 counts as 1 to avoid dividing by zero, and the quotient is truncated:
      // 2000999 bytes from 1000 count as 2000 times.
      if (st.size > kZipRatioFloorBytes && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > kMaxZipRatio) {
        Refuse(LoadError::kOutOfRange, std::string(kZip) + "the entry " + Quoted(name) + " inflates " +
                                           std::to_string(st.size / std::max<zip_uint64_t>(st.comp_size, 1)) +
                                           " times its compressed size, over the limit of " +
                                           std::to_string(kMaxZipRatio) + " (a zip bomb)", name);
      }
      // Cannot overflow: each size has passed the limit for one entry, and the sum is tested after
      // each addition.
      total += st.size;
      if (total > kMaxZipTotalBytes) {
        Refuse(LoadError::kOutOfRange, std::string(kZip) + "the entries inflate to more than the limit of " +
                                           MiB(kMaxZipTotalBytes) + " in all");
      }
      // emplace keeps the first entry and reports the second; without the refusal, which of the
      // two a name means would depend on their order.
      if (!entries.emplace(name, entry).second) {
        Refuse(LoadError::kMalformed, std::string(kZip) + "two entries are named " + Quoted(name), name);
      }
    }
  }

  // Discarded also when a check in the constructor refuses the archive.
  std::unique_ptr<zip_t, void (*)(zip_t*)> zip{nullptr, zip_discard};
  std::map<std::string, Entry> entries;
};

// The trailing slash is part of the match: "images/a.png" is a picture, "images2/a.png" is not.
const char* const kPictureFolders[] = {"images/", "i/"};     // dotLottie 1 and 2
const char* const kAnimationFolders[] = {"animations/", "a/"};

// The manifest's animation ids, and the one to play: the active one it
// names (version 1: "activeAnimationId"; version 2: "initial"."animation"),
// else the first.
std::string ChosenAnimation(const std::string& text) {
  nlohmann::json manifest;
  const JsonFailure parsed = ParseJsonDocument(text, manifest, JsonLimits{kMaxManifestBytes, kMaxManifestNesting, kMaxManifestValues});
  if (parsed.kind != JsonFailure::Kind::kNone) {
    Refuse(parsed.kind == JsonFailure::Kind::kTooLarge ? LoadError::kOutOfRange : LoadError::kMalformed,
           std::string(kZip) + "manifest.json: " + parsed.message, "manifest.json");
  }
  // A manifest that is no object gets end() as well, so one test covers both that and a missing
  // list.
  const auto animations = manifest.is_object() ? manifest.find("animations") : manifest.end();
  if (animations == manifest.end() || !animations->is_array() || animations->empty()) {
    Refuse(LoadError::kMalformed, std::string(kZip) + "manifest.json lists no animations", "manifest.json");
  }
  std::vector<std::string> ids;
  // Each listed animation must have an id, also those that will not be played; ids is therefore
  // not empty after the loop, which ids.front() below needs.
  for (const auto& animation : *animations) {
    const auto id = animation.is_object() ? animation.find("id") : animation.end();
    if (id == animation.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
      Refuse(LoadError::kMalformed, std::string(kZip) + "an animation in manifest.json has no \"id\"", "manifest.json");
    }
    ids.push_back(id->get<std::string>());
  }
  const nlohmann::json* active = nullptr;
  // The version 1 field wins by being present, whatever it holds: if it is an empty string the
  // first animation plays and "initial" is not consulted.
  if (const auto v1 = manifest.find("activeAnimationId"); v1 != manifest.end()) active = &*v1;
  if (const auto initial = manifest.find("initial"); !active && initial != manifest.end() && initial->is_object()) {
    if (const auto v2 = initial->find("animation"); v2 != initial->end()) active = &*v2;
  }
  if (!active || (active->is_string() && active->get_ref<const std::string&>().empty())) return ids.front();
  // The type is tested first because get<std::string>() throws on any other type. A null or a
  // number is thus refused here, and dump() puts it into the message.
  if (!active->is_string() || std::find(ids.begin(), ids.end(), active->get<std::string>()) == ids.end()) {
    Refuse(LoadError::kMalformed, std::string(kZip) + "the manifest's active animation " +
                                      (active->is_string() ? Quoted(active->get<std::string>()) : active->dump()) +
                                      " is not among its animations", "manifest.json");
  }
  return active->get<std::string>();
}

void OpenDotLottie(const std::string& bytes, LottieContainer& container) {
  Archive archive(bytes);
  const Entry* manifest = archive.Find("manifest.json");
  if (!manifest) Refuse(LoadError::kMalformed, std::string(kZip) + "no manifest.json: the zip is no dotLottie file");
  // Judged by the directory's size, before Read allocates a buffer for it.
  if (manifest->stat.size > kMaxManifestBytes) {
    Refuse(LoadError::kOutOfRange, std::string(kZip) + "manifest.json is larger than " + MiB(kMaxManifestBytes),
           "manifest.json");
  }
  const std::string id = ChosenAnimation(archive.Read("manifest.json", *manifest));
  // The first folder that holds the id wins. The id serves only as a key into the directory read
  // above, so one with odd characters is simply not found.
  for (const char* folder : kAnimationFolders) {
    const std::string name = folder + id + ".json";
    if (const Entry* entry = archive.Find(name)) {
      container.animation = name;
      container.document = archive.Read(name, *entry);
      break;
    }
  }
  // The name tells whether an entry was found; the document would not do, since an entry of zero
  // bytes leaves it empty too.
  if (container.animation.empty()) {
    Refuse(LoadError::kMalformed, std::string(kZip) + "the manifest names the animation " + Quoted(id) +
                                      ", but the archive holds no animations/" + id + ".json");
  }
  // Pictures are read whether or not the document uses them, which the limit on the total of all
  // entries bounds. Entries in other folders are not inflated. The key is the full name in the
  // archive, the form Picture looks up.
  for (const auto& [name, entry] : archive.Entries()) {
    if (name.back() == '/') continue;  // a folder
    for (const char* folder : kPictureFolders) {
      if (name.compare(0, std::strlen(folder), folder) == 0) container.pictures[name] = archive.Read(name, entry);
    }
  }
}

}  // namespace

// Brings a folder and a file name to the archive's form: "./images" and "img_0.png" become
// "images/img_0.png". With an empty folder `p` is looked up as it stands, so it may itself hold
// the path. Answers null if there is no such picture; otherwise the pointer is into `pictures` and
// lasts as long as that entry.
const std::string* LottieContainer::Picture(const std::string& u, const std::string& p) const {
  std::string folder = u;
  if (folder.compare(0, 2, "./") == 0) folder.erase(0, 2);
  if (folder.compare(0, 1, "/") == 0) folder.erase(0, 1);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const auto found = pictures.find(folder + p);
  return found == pictures.end() ? nullptr : &found->second;
}

LoadResult OpenLottieContainer(std::string bytes, LottieContainer& container) {
  // Clears what an earlier call left behind. A failure below does not clear again: the container
  // may then be partly filled, and only the returned result tells whether it can be used.
  container = LottieContainer();
  LoadResult result;
  try {
    if (IsZip(bytes)) {
      container.kind = LottieContainer::Kind::kDotLottie;
      OpenDotLottie(bytes, container);
    } else if (IsGzip(bytes)) {
      container.kind = LottieContainer::Kind::kTelegramSticker;
      container.document = Gunzip(bytes);
    } else {
      // Nothing is checked here, and `kind` keeps its default value.
      container.document = std::move(bytes);
    }
  } catch (const Refusal& refusal) {
    result.error = refusal.error;
    result.where = refusal.where;
    result.message = result.reason = refusal.message;
  } catch (const std::bad_alloc&) {
    result.error = LoadError::kOutOfRange;
    result.message = result.reason = "the container's content does not fit in memory";
  }
  return result;
}

// Words the failure when a container opened but its content did not turn out to be an animation.
// To be called for the two container kinds only, as any kind but kDotLottie is described as gzip.
LoadResult NotLottie(const LottieContainer& container, LoadResult parsed) {
  const std::string what = container.kind == LottieContainer::Kind::kDotLottie
                               ? std::string(kZip) + container.animation
                               : std::string(kGzip) + "the stream's content";
  LoadResult result;
  result.error = LoadError::kMalformed;
  // Empty for a gzip stream, since only OpenDotLottie sets the name.
  result.where = container.animation;
  // An error with a line number is a parse failure, whose place is worth keeping; it counts lines
  // in the inflated text, not in the file. Without one, the generic reason is given.
  if (parsed.error != LoadError::kNone && parsed.line > 0) {
    result.reason = what + ": " + parsed.reason;  // not JSON, and where
    result.line = parsed.line;
    result.column = parsed.column;
  } else {
    result.reason = what + " is no Lottie animation";
  }
  // Only the message carries the place as text; `reason` stays without it, next to the separate
  // line and column.
  result.message = result.reason + PlaceText(result.line, result.column);
  return result;
}

}  // namespace vexel
