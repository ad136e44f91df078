// Feeds arbitrary bytes to the container step (dotLottie through libzip,
// .tgs through zlib): it must answer, never crash, and what it opens stays
// within the limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "LottieContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vexel::LottieContainer container;
  const vexel::LoadResult result =
      vexel::OpenLottieContainer(std::string(reinterpret_cast<const char*>(data), size), container);
  if (result.error != vexel::LoadError::kNone) {
    if (result.message.empty()) __builtin_trap();
    return 0;
  }
  if (container.kind == vexel::LottieContainer::Kind::kPlain && container.document.size() != size) __builtin_trap();
  std::uint64_t total = container.document.size();
  for (const auto& [name, bytes] : container.pictures) {
    // A picture's path stays inside the archive: relative, no ".." step.
    if (name.empty() || name[0] == '/') __builtin_trap();
    const std::string steps = "/" + name + "/";
    if (steps.find("/../") != std::string::npos) __builtin_trap();
    total += bytes.size();
  }
  if (container.kind == vexel::LottieContainer::Kind::kDotLottie && total > vexel::kMaxZipTotalBytes) __builtin_trap();
  if (container.kind == vexel::LottieContainer::Kind::kTelegramSticker && total > vexel::kMaxGzipBytes) __builtin_trap();
  return 0;
}
