#include "playerhost/KinetraHostApp.h"

#include "playerhost/ApplicationFuncs.h"
#include "playerhost/BitmapGeometry.h"
#include "playerhost/EngineCall.h"

namespace ImporterVexel {

KinetraHostApp::KinetraHostApp() = default;

// The player is the engine's and DestroyPlayer's to end; a buffer still held
// here (its player's destruction failed) would otherwise be lost.
KinetraHostApp::~KinetraHostApp() { FreePixelBuffer(); }

void KinetraHostApp::ReleaseBitmap() { FreePixelBuffer(); }

void KinetraHostApp::AllocatePixelBuffer() {
  const std::int64_t bytes = BufferBytesFor(width, height);
  if (bytes < 0) throw IVException(result::kGeneralFailure);  // never allocate a wrapped size
  pixels = new std::uint8_t[static_cast<std::size_t>(bytes)];
}

std::intptr_t KinetraHostApp::PlatformCallbackA(std::intptr_t, std::intptr_t) {
  return static_cast<std::intptr_t>(CallbackReturnZero());
}

std::intptr_t KinetraHostApp::PlatformCallbackB(std::intptr_t, std::intptr_t) {
  return static_cast<std::intptr_t>(CallbackReturnZero());
}

void KinetraHostApp::DescribeBitmap() {
  bitmap = BitmapDescriptor(pixels, width, height);
  Check(VPW_SetBitmap(&player, &bitmap));
}

void KinetraHostApp::FreePixelBuffer() {
  if (!pixels) return;
  delete[] pixels;
  pixels = nullptr;
}

}  // namespace ImporterVexel
