/*
 * Builds a static callback table through which a player gets memory and its screen size. The
 * allocation callbacks share one counter, which tests can read to find blocks still held, while
 * the bitmap helpers make drawing targets.
 */
#include "support/EngineHost.h"

#include <cstdlib>

#include "playerhost/BitmapGeometry.h"

namespace testsupport {

namespace {

bool ReturnTrue() { return true; }

void* Allocate(std::int32_t size) {
  ++EngineAllocations();
  return size < 0 ? nullptr : std::malloc(std::size_t(size));
}

std::int32_t Free(void* p) {
  // Freeing null leaves the count unchanged.
  if (p) --EngineAllocations();
  std::free(p);
  return 0;
}

std::int32_t ScreenSize(VPP* player, std::int32_t* w, std::int32_t* h) {
  // The cast is unchecked, so userData must point at a live Screen whenever this runs.
  const auto* screen = static_cast<const Screen*>(player->userData);
  *w = screen->width;
  *h = screen->height;
  return 0;
}

}  // namespace

const _VPApplicationFuncs* EngineCallbacks() {
  static const _VPApplicationFuncs table = [] {
    // Value-initialised, so entries not assigned below stay null.
    _VPApplicationFuncs t{};
    t.entries[kVPEntryHostReady] = reinterpret_cast<VPCallback>(&ReturnTrue);
    t.entries[kVPEntryAllocate] = reinterpret_cast<VPCallback>(&Allocate);
    t.entries[kVPEntryFree] = reinterpret_cast<VPCallback>(&Free);
    t.entries[kVPEntryScreenSize] = reinterpret_cast<VPCallback>(&ScreenSize);
    return t;
  }();
  return &table;
}

long& EngineAllocations() {
  static long n = 0;
  return n;
}

Picture EngineBitmap(int width, int height, std::uint32_t fill) {
  return Picture(width, height, fill, int(ImporterVexel::RowBytesFor(width)));
}

VPBitmap DescriptorOf(Picture& bitmap) {
  // No row stride is passed, only the dimensions.
  return ImporterVexel::BitmapDescriptor(bitmap.Bytes(), bitmap.width, bitmap.height);
}

}  // namespace testsupport
