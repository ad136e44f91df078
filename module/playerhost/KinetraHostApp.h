#pragma once
// The platform player host: the pixel buffer on the standard allocator and the
// bitmap descriptor as the engine wants it.
#include "playerhost/KinetraHostAppXp.h"

namespace ImporterVexel {

class KinetraHostApp : public KinetraHostAppXp {
 public:
  KinetraHostApp();
  ~KinetraHostApp() override;

  void ReleaseBitmap() override;
  void AllocatePixelBuffer() override;
  std::intptr_t PlatformCallbackA(std::intptr_t first, std::intptr_t second) override;
  std::intptr_t PlatformCallbackB(std::intptr_t first, std::intptr_t second) override;
  void DescribeBitmap() override;
  void FreePixelBuffer() override;
};

}  // namespace ImporterVexel
