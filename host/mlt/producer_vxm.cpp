// The vxm producer: an MLT producer that asks the importer module for frames
// as a host does, at the size the consumer asks for.
#include <framework/mlt.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "ClipTiming.h"
#include "SharedModule.h"
#include "host/RenderPath.h"
#include "host/StraightAlpha.h"
#include "platform/ResultCodes.h"

namespace vxmmlt {
namespace {

struct Producer {
  mlt_producer producer;
  std::unique_ptr<ModuleFile> movie;
  std::mutex budgetMutex;
  std::string budgetText;  // the cache_mib property as last applied
};

Producer* Of(mlt_producer producer) { return static_cast<Producer*>(producer->child); }

// A movie of one frame is a still image to MLT: no rate of its own, and the
// length MLT gives a producer that sets none, as its image producers do, for
// an editor to trim; every position shows it. (Shotcut and Kdenlive 22.12
// keep their still duration for pictures and show it at this length.)
bool IsStill(const host::ClipInfo& clip) { return clip.FrameCount() == 1; }

ClipTiming TimingFor(Producer& self) {
  const mlt_profile profile = mlt_service_profile(MLT_PRODUCER_SERVICE(self.producer));
  return ClipTiming(self.movie->Clip(), profile ? profile->frame_rate_num : 0, profile ? profile->frame_rate_den : 0);
}

// The engine's premultiplied BGRA rows in `image`, turned in place into the
// straight RGBA rows MLT takes; bottom-up rows are turned top-down on the way.
void ToStraightRgbaInPlace(std::uint8_t* image, int width, int height, bool bottomUp) {
  const std::size_t rowBytes = std::size_t(width) * 4;
  if (!bottomUp) {
    host::PremultipliedBgraToStraightRgba(image, image, std::int32_t(std::size_t(width) * std::size_t(height)));
    return;
  }
  static thread_local std::vector<std::uint8_t> row;
  row.resize(rowBytes);
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* t = image + std::size_t(top) * rowBytes;
    std::uint8_t* b = image + std::size_t(bottom) * rowBytes;
    std::memcpy(row.data(), t, rowBytes);
    host::PremultipliedBgraToStraightRgba(b, t, width);
    host::PremultipliedBgraToStraightRgba(row.data(), b, width);
  }
  if (height % 2) {
    std::uint8_t* middle = image + std::size_t(height / 2) * rowBytes;
    host::PremultipliedBgraToStraightRgba(middle, middle, width);
  }
}

// The cache_mib property, applied when it changes (an editor may set it at
// any time); a value that is no budget is logged and leaves the budget as it was.
void ApplyCacheBudget(Producer& self) {
  const char* text = mlt_properties_get(MLT_PRODUCER_PROPERTIES(self.producer), "cache_mib");
  const std::string wanted = text ? text : "";
  std::lock_guard<std::mutex> lock(self.budgetMutex);
  if (wanted == self.budgetText) return;
  self.budgetText = wanted;
  const std::optional<host::CacheBudget> budget =
      wanted.empty() ? host::CacheBudget() : host::CacheBudget::Parse(wanted);
  if (!budget) {
    mlt_log_error(MLT_PRODUCER_SERVICE(self.producer),
                  "cache_mib=%s is not a whole number of MiB from 0 to %zu: the frame cache keeps %zu MiB\n",
                  wanted.c_str(), host::CacheBudget::kMaxMiB, self.movie->CacheBudget().Mebibytes());
    return;
  }
  self.movie->SetCacheBudget(*budget);
}

int Failed(Producer& self, int frame, std::int32_t code, const char* how) {
  mlt_log_error(MLT_PRODUCER_SERVICE(self.producer), "frame %d of %s %s failed: result %d (%s)\n", frame,
                mlt_properties_get(MLT_PRODUCER_PROPERTIES(self.producer), "resource"), how, code,
                ImporterVexel::result::Describe(code));
  return 1;
}

int GetImage(mlt_frame frame, std::uint8_t** buffer, mlt_image_format* format, int* width, int* height, int) {
  Producer& self = *Of(static_cast<mlt_producer>(mlt_frame_pop_service(frame)));
  const host::ClipInfo& clip = self.movie->Clip();
  const int movieFrame = TimingFor(self).FrameAt(mlt_frame_original_position(frame));
  // MLT's scaler asks for the movie's own size and names the size it wants in
  // the end as rescale_width and rescale_height: drawing at that size spares
  // it the scaling, and the frame stays sharp.
  mlt_properties p = MLT_FRAME_PROPERTIES(frame);
  const int wantedWidth = mlt_properties_get_int(p, "rescale_width");
  const int wantedHeight = mlt_properties_get_int(p, "rescale_height");
  if (wantedWidth > 0 && wantedHeight > 0) {
    *width = wantedWidth;
    *height = wantedHeight;
  } else if (*width <= 0 || *height <= 0) {
    *width = clip.width;
    *height = clip.height;
  }
  const int w = *width, h = *height;
  if (std::int64_t(w) * h * 4 > INT32_MAX) {  // MLT sizes images in int
    mlt_log_error(MLT_PRODUCER_SERVICE(self.producer), "a %d x %d frame is too large\n", w, h);
    return 1;
  }
  mlt_log_debug(MLT_PRODUCER_SERVICE(self.producer), "frame %d at %d x %d\n", movieFrame, w, h);
  // The frame takes the image once it is drawn; a failed frame has none.
  const int size = mlt_image_format_size(mlt_image_rgba, w, h, nullptr);
  std::unique_ptr<void, void (*)(void*)> pooled(mlt_pool_alloc(size), mlt_pool_release);
  auto* image = static_cast<std::uint8_t*>(pooled.get());
  if (!image) {
    mlt_log_error(MLT_PRODUCER_SERVICE(self.producer), "no memory for a %d x %d frame\n", w, h);
    return 1;
  }
  // With a budget for the host's frame cache, frames at the movie's size come
  // by time through it, so that a frame shown again is not drawn again; all
  // else is drawn straight into the frame's image, at any size but the
  // movie's through a scaling transform, so that edges stay sharp where a
  // bitmap scaled afterwards would blur.
  const host::RenderRule rule{self.movie->CacheBudget().KeepsFrames(), false};
  const host::RenderPath path = host::ChooseRenderPath(clip, w, h, rule);
  if (path == host::RenderPath::kByTime) {
    TPixHandle tpix = nullptr;
    const std::int32_t code = self.movie->File().RenderByTime(
        clip.TimeOfFrame(movieFrame, self.movie->TicksPerSecond()), w, h, tpix);
    if (code != 0) {
      if (tpix) self.movie->Suites().Release(tpix);
      return Failed(self, movieFrame, code, "by time");
    }
    const host::TPix* pix = host::HostSuites::Of(tpix);
    for (int y = 0; y < h; ++y) {
      host::PremultipliedBgraToStraightRgba(pix->Row(y), image + std::size_t(y) * std::size_t(w) * 4, w);
    }
    self.movie->Suites().Release(tpix);
  } else {
    const bool byPosition = path == host::RenderPath::kIntoBuffer;
    std::int32_t code = 0;
    if (byPosition) {
      code = self.movie->File().RenderIntoBuffer(movieFrame, 1, image, w * 4, w, h);
    } else {
      const host::StageScale scale(clip, w, h);
      code = self.movie->File().RenderIntoBufferTransformed(movieFrame, 1, image, w * 4, scale.matrix, scale.rect);
    }
    if (code != 0) return Failed(self, movieFrame, code, byPosition ? "by position" : "through the transform");
    // The transform delivers its rows bottom-up.
    ToStraightRgbaInPlace(image, w, h, !byPosition);
  }
  mlt_frame_set_image(frame, static_cast<std::uint8_t*>(pooled.release()), size, mlt_pool_release);
  *buffer = image;
  *format = mlt_image_rgba;
  return 0;
}

// What the movie is, on the producer and on every frame, for the consumer's
// scaler and for profiles taken from the clip.
void SetMediaProperties(mlt_properties p, const host::ClipInfo& clip) {
  const int divisor = std::gcd(std::max(clip.unitsPerSecond, 1), std::max(clip.unitsPerFrame, 1));
  mlt_properties_set_int(p, "meta.media.width", clip.width);
  mlt_properties_set_int(p, "meta.media.height", clip.height);
  if (!IsStill(clip)) {
    mlt_properties_set_int(p, "meta.media.frame_rate_num", std::max(clip.unitsPerSecond, 1) / divisor);
    mlt_properties_set_int(p, "meta.media.frame_rate_den", std::max(clip.unitsPerFrame, 1) / divisor);
  }
  mlt_properties_set_int(p, "meta.media.sample_aspect_num", 1);
  mlt_properties_set_int(p, "meta.media.sample_aspect_den", 1);
  mlt_properties_set_int(p, "meta.media.progressive", 1);
  mlt_properties_set_int(p, "meta.media.colorspace", 709);
}

int GetFrame(mlt_producer producer, mlt_frame_ptr frame, int) {
  Producer& self = *Of(producer);
  ApplyCacheBudget(self);
  *frame = mlt_frame_init(MLT_PRODUCER_SERVICE(producer));
  if (*frame) {
    mlt_properties p = MLT_FRAME_PROPERTIES(*frame);
    // The absolute frame: the position counts from the in point.
    mlt_frame_set_position(*frame, mlt_producer_frame(producer));
    SetMediaProperties(p, self.movie->Clip());
    mlt_properties_set_int(p, "progressive", 1);
    mlt_properties_set_double(p, "aspect_ratio", 1.0);
    mlt_properties_set_int(p, "format", mlt_image_rgba);
    mlt_properties_set_int(p, "width", self.movie->Clip().width);
    mlt_properties_set_int(p, "height", self.movie->Clip().height);
    mlt_frame_push_service(*frame, producer);
    mlt_frame_push_get_image(*frame, GetImage);
  }
  mlt_producer_prepare_next(producer);
  return 0;
}

// Closes a producer of mlt_producer_new's and frees its own allocation:
// closing frees only what it holds.
void CloseAndFree(mlt_producer producer) {
  mlt_producer_close(producer);
  free(producer);
}

void Close(mlt_producer producer) {
  delete Of(producer);
  producer->child = nullptr;
  producer->close = nullptr;
  CloseAndFree(producer);
}

}  // namespace
}  // namespace vxmmlt

extern "C" mlt_producer producer_vxm_init(mlt_profile profile, mlt_service_type, const char*, const char* resource) {
  using namespace vxmmlt;
  mlt_producer producer = mlt_producer_new(profile);
  if (!producer) return nullptr;
  auto self = std::make_unique<Producer>();
  self->producer = producer;
  mlt_properties p = MLT_PRODUCER_PROPERTIES(producer);
  // MLT's loader hands a name such as vxm:FILE on whole where its dictionary
  // matches it (MLT's XML loader asks so for a clip it could not open): the
  // movie is FILE.
  std::string file = resource ? resource : "";
  std::error_code noFile;
  if (file.rfind("vxm:", 0) == 0 && !std::filesystem::exists(file, noFile)) file.erase(0, 4);
  // Named before opening, so that a refusal is logged as this producer's.
  mlt_properties_set(p, "mlt_service", "vxm");
  mlt_properties_set(p, "resource", file.c_str());
  try {
    if (file.empty()) throw std::runtime_error("no movie file named");
    self->movie = std::make_unique<ModuleFile>(file);
  } catch (const std::exception& e) {
    mlt_log_error(MLT_PRODUCER_SERVICE(producer), "%s\n", e.what());
    CloseAndFree(producer);
    return nullptr;
  }
  producer->child = self.get();
  producer->get_frame = GetFrame;
  producer->close = reinterpret_cast<mlt_destructor>(Close);
  SetMediaProperties(p, self->movie->Clip());
  if (!IsStill(self->movie->Clip())) {
    const std::int32_t length = TimingFor(*self).Length();
    mlt_properties_set_position(p, "length", length);
    mlt_properties_set_position(p, "out", length - 1);
  }
  mlt_properties_set_int(p, "seekable", 1);
  mlt_properties_set_int(p, "progressive", 1);
  mlt_properties_set_double(p, "aspect_ratio", 1.0);  // square pixels, not the profile's
  mlt_properties_set_int(p, "meta.media.nb_streams", 1);
  mlt_properties_set(p, "meta.media.0.stream.type", "video");
  mlt_properties_set(p, "meta.media.0.codec.name", "vxm");
  self.release();
  return producer;
}
