// Arbitrary request records through xImportEntry, on one opened movie. The
// records hold what a host may put there: any numbers, and for the pointer
// fields either null or storage the host really owns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "entry/Entry.h"
#include "host/HostSuites.h"
#include "platform/hostrecords/FileRecords.h"
#include "platform/hostrecords/FormatRecords.h"
#include "platform/hostrecords/InitRecord.h"
#include "marrow/utility/UTFConversion.h"

namespace {

// Close (9) and shutdown (1) are left out because all runs share one initialised module and one
// open instance. The selector byte is taken modulo the 17 entries, so byte 20 gives index 3,
// selector 45.
constexpr std::int32_t kSelectors[] = {5, 14, 27, 45, 46, 47, 56, 37, 39, 8, 2, 25, 28, 36, 100, -1, 58};
// At four bytes a pixel, a row of kRowLimit bytes holds 1024 pixels, hence the kRowLimit / 4 width
// bounds below.
constexpr int kRowLimit = 4096, kRows = 1024;

struct Session {
  // The order matters: the module is initialised first, then opening yields the instance that the
  // describe request must carry.
  Session() {
    xImportEntry(0, suites.StdParms(), &init, nullptr);
    OpenRecord open{};
    open.path = path.c_str();
    open.fileKey = 1;
    xImportEntry(39, suites.StdParms(), &fileHandle, &open);
    instance = open.privateData;
    FileDescriptionRecord describe{};
    describe.privateData = instance;
    xImportEntry(37, suites.StdParms(), nullptr, &describe);
  }
  host::HostSuites suites{host::CacheBudget::MiB(16)};
  InitRecord init{};
  std::u16string path = marrow::utility::UTF8to16(marrow::AsUTF8(VXM_SAMPLES "/orbit.vxm"));
  std::int64_t fileHandle = 0;
  void* instance = nullptr;
  std::uint8_t pixels[kRowLimit * kRows];
};

Session& TheSession() {
  static Session* session = new Session;  // lives for the whole run
  return *session;
}

// Reads the input front to back; past its end, zeros.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  template <typename T>
  T Take() {
    // When fewer bytes remain than T needs, they fill its first bytes and the rest stay zero; size
    // then stays at 0.
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
  // Both ends are included: Within(-2, 2) has five outcomes, and a drawn 7 gives 7 % 5 - 2 = 0.
  // Spent input draws 0 and so gives `low`.
  std::int32_t Within(std::int32_t low, std::int32_t high) {
    const std::uint32_t v = Take<std::uint32_t>();
    return low + std::int32_t(v % std::uint32_t(high - low + 1));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& s = TheSession();
  Input in{data, size};
  const std::int32_t selector = kSelectors[in.Take<std::uint8_t>() % (sizeof kSelectors / sizeof kSelectors[0])];
  const std::uint8_t flags = in.Take<std::uint8_t>();
  void* const instance = (flags & 1) ? s.instance : nullptr;
  // Aligned for the pointers and 64-bit fields of the records it is cast to, and it must be at
  // least as large as the largest of them.
  alignas(8) std::uint8_t record[512];
  // This takes 512 bytes after the selector and flags, so an input under 515 bytes leaves the
  // ranged fields below at their low ends.
  for (auto& b : record) b = in.Take<std::uint8_t>();
  void* param1 = (flags & 2) ? record : nullptr;
  void* param2 = (flags & 4) ? record : nullptr;
  void* slot = nullptr;
  HostFrameFormat formats[4];

  switch (selector) {
    case 5: {
      auto* r = reinterpret_cast<RenderIntoBufferRecord*>(record);
      r->privateData = instance;
      r->destPixels = (flags & 8) ? s.pixels : nullptr;
      r->destRowBytes = in.Within(-kRowLimit, kRowLimit);
      r->destWidth = in.Within(-16, kRowLimit / 4);
      r->destHeight = in.Within(-16, kRows);
      // The host's rectangle never has more rows than its buffer.
      r->destRect[0] = in.Within(-2048, 2048);
      r->destRect[1] = in.Within(-2048, 2048);
      // Right and bottom are drawn relative to left and top, which bounds the extent wherever the
      // corner lies and also yields empty and inverted rectangles.
      r->destRect[2] = r->destRect[0] + in.Within(-16, kRowLimit / 4);
      r->destRect[3] = r->destRect[1] + in.Within(-16, kRows);
      break;
    }
    case 14:
      // Here param1 carries a small index in the pointer itself, not an address.
      param1 = reinterpret_cast<void*>(std::intptr_t(in.Within(-2, 2)));
      break;
    case 27:
      reinterpret_cast<PixelFormatRecord*>(record)->privateData = instance;
      param1 = reinterpret_cast<void*>(std::intptr_t(in.Within(-2, 2)));
      break;
    case 45:
      reinterpret_cast<FrameSizeRecord*>(record)->privateData = instance;
      break;
    case 47: {
      auto* r = reinterpret_cast<RenderByTimeRecord*>(record);
      r->privateData = instance;
      for (auto& f : formats) {
        f.width = in.Within(-4, 512);
        f.height = in.Within(-4, 512);
      }
      r->formats = (flags & 8) ? formats : nullptr;
      // The upper bound must match the size of `formats`; a positive count can still meet a null
      // array.
      r->formatCount = in.Within(-2, 4);
      r->frameSlot = (flags & 16) ? &slot : nullptr;
      break;
    }
    case 37:
      if (!instance) return 0;  // a new instance would need a close the run does not make
      reinterpret_cast<FileDescriptionRecord*>(record)->privateData = instance;
      break;
    case 39: {
      if (!instance) return 0;
      auto* r = reinterpret_cast<OpenRecord*>(record);
      r->privateData = instance;
      r->path = (flags & 8) ? s.path.c_str() : nullptr;
      param1 = &s.fileHandle;
      break;
    }
    case 8:
      // This request takes the instance itself, not a record holding it.
      param2 = instance;
      break;
    default:
      break;
  }
  xImportEntry(selector, s.suites.StdParms(), param1, param2);
  // A frame left in the slot carries a reference owned by the caller; without this release,
  // buffers would pile up from run to run.
  if (slot) s.suites.Release(static_cast<TPixHandle>(slot));
  return 0;
}
