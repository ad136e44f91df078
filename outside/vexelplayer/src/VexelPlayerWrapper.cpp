// The VPW_ calls: argument checks, bookkeeping and the player's state. Every
// call but VPW_Initialize and VPW_Shutdown must come from the engine's one
// thread, the first to call after VPW_Initialize.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "Control.h"
#include "Player.h"
#include "RasterThreads.h"
#include "platform/VexelPlayer.h"

using namespace vexel;
using vexel::control::Error;

namespace {

// The cast is unchecked, so Func must be the type that belongs to the slot. The slot is not tested
// for null here: optional ones are tested by the caller, required ones in VPW_NewWithCallbacks.
template <typename Func>
Func Entry(const Player& p, int index) {
  return reinterpret_cast<Func>(p.callbacks->entries[index]);
}

// A null record and a record without a player give the same answer, so Enter reports both as
// kBadPlayer.
Player* PlayerOf(VPP* vpp) { return vpp ? static_cast<Player*>(vpp->handle) : nullptr; }

std::int64_t Arg(const void* p) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p)); }

// Starts a call on an existing player; answers it, or null after finishing
// the call with the failure.
Player* Enter(CallScope& call, VPP* vpp) {
  // The scope already holds its error, and callers return call.Error() whenever they get null.
  if (call.Failed()) return nullptr;
  Player* p = PlayerOf(vpp);
  if (!p) {
    call.Finish(Error::kBadPlayer, "no player in this VPP record");
    return nullptr;
  }
  return p;
}

}  // namespace

extern "C" {

// A failed scope leaves before anything is changed. The thread count is worked out again on each
// initialization.
VPError VPW_Initialize(void) {
  CallScope call("VPW_Initialize", nullptr, {}, false);
  if (call.Failed()) return call.Error();
  MarkInitialized(true);
  ConfigureRasterThreads();
  return 0;
}

// Undoes VPW_Initialize in reverse: the raster threads stop before the mark is cleared.
void VPW_Shutdown(void) {
  CallScope call("VPW_Shutdown", nullptr, {}, false);
  StopRasterThreads();
  MarkInitialized(false);
}

VPError VPW_NewWithCallbacks(VPP* vpp, const _VPApplicationFuncs* callbacks) {
  CallScope call("VPW_NewWithCallbacks", vpp, {Arg(callbacks)});
  if (call.Failed()) return call.Error();
  if (!vpp || !callbacks) return call.Finish(Error::kBadArgument, "VPW_NewWithCallbacks needs a record and callbacks");
  // Checked once here so that later calls can use these slots without a test. The two forward
  // callbacks are optional and are tested where they are used.
  for (int entry : {kVPEntryHostReady, kVPEntryAllocate, kVPEntryFree, kVPEntryScreenSize}) {
    if (!callbacks->entries[entry]) return call.Finish(Error::kBadArgument, "a required host callback is missing");
  }
  // Asked before the allocation, so a refusal leaves nothing to give back.
  if (!reinterpret_cast<VPHostReadyFunc>(callbacks->entries[kVPEntryHostReady])()) {
    return call.Finish(Error::kBadArgument, "the host says it is not ready");
  }
  void* memory = reinterpret_cast<VPAllocateFunc>(callbacks->entries[kVPEntryAllocate])(sizeof(Player));
  if (!memory) return call.Finish(Error::kOutOfMemory, "the host's allocator has no memory for a player");
  // Built inside the host's memory, so it must not be deleted: VPW_Destroy runs the destructor by
  // hand and returns the memory through the free callback.
  Player* p = new (memory) Player();
  // Only the pointer is kept, so the host's table must stay valid until the player is destroyed.
  p->callbacks = callbacks;
  vpp->handle = p;
  AddLivePlayers(1);
  return 0;
}

VPError VPW_Destroy(VPP* vpp) {
  CallScope call("VPW_Destroy", vpp, {});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  // Runs while the player is still whole and the record still points to it.
  if (p->callbacks->entries[kVPEntryForwardB]) Entry<VPForwardFunc>(*p, kVPEntryForwardB)(vpp, 0, 0);
  // Copied out because the player's own field cannot be read once its destructor has run, and the
  // free callback is still needed.
  const _VPApplicationFuncs* callbacks = p->callbacks;
  p->~Player();
  reinterpret_cast<VPFreeFunc>(callbacks->entries[kVPEntryFree])(p);
  // Later calls with this record then end in kBadPlayer instead of reaching freed memory.
  vpp->handle = nullptr;
  AddLivePlayers(-1);
  return 0;
}

VPError VPW_SetTransparentBackground(VPP* vpp, bool transparent) {
  CallScope call("VPW_SetTransparentBackground", vpp, {transparent});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  p->transparentBackground = transparent;
  return 0;
}

VPError VPW_SetQuality(VPP* vpp, int32_t quality) {
  CallScope call("VPW_SetQuality", vpp, {quality});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  // DecodeCamera shifts 1 by this value, so the range gives factors from 1 to 8. DrawRegion turns
  // antialiasing off at 0.
  if (quality < 0 || quality > 3) return call.Finish(Error::kBadArgument, "quality must lie between 0 and 3");
  // A camera that was already decoded keeps the scale of the earlier quality, so a change counts
  // from the next VPW_SetCamera.
  p->quality = quality;
  return 0;
}

int32_t VPW_GetQuality(VPP* vpp) {
  CallScope call("VPW_GetQuality", vpp, {});
  Player* p = Enter(call, vpp);
  // There is no room for an error code in the result: 0 is the lowest quality as well as the
  // answer without a player.
  return p ? p->quality : 0;
}

VPError VPW_LoadMovie(VPP* vpp, int32_t flags, const char* path, bool wait) {
  CallScope call("VPW_LoadMovie", vpp, {flags, wait});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  if (!path) return call.Finish(Error::kBadArgument, "VPW_LoadMovie without a path");
  if (p->callbacks->entries[kVPEntryForwardA]) Entry<VPForwardFunc>(*p, kVPEntryForwardA)(vpp, 1, 0);
  // Parsed into a local because a failed parse leaves its target unspecified. The player keeps its
  // previous movie and frame when loading fails.
  Movie movie;
  const LoadResult loaded = LoadMovieFile(path, movie);
  // The LoadError number itself becomes the call's error code, e.g. 10 for a missing file.
  if (loaded.error != LoadError::kNone) return call.Finish(static_cast<std::int32_t>(loaded.error), loaded.message);
  p->movie = std::move(movie);
  p->loaded = true;
  // Only the frame starts over; the bitmap and the camera carry over to the new movie.
  p->currentFrame = 0;
  return 0;
}

VPError VPW_StopPlay(VPP* vpp) {
  CallScope call("VPW_StopPlay", vpp, {});
  // The player never plays on its own: frames change only by VPW_GotoFrame.
  return Enter(call, vpp) ? 0 : call.Error();
}

// With no playback running there is nothing to halt, so this only checks that the record holds a
// player.
VPError VPW_Suspend(VPP* vpp) {
  CallScope call("VPW_Suspend", vpp, {});
  Player* p = Enter(call, vpp);
  return p ? 0 : call.Error();
}

VPError VPW_GetMovieBounds(VPP* vpp, int32_t* width, int32_t* height) {
  CallScope call("VPW_GetMovieBounds", vpp, {});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  if (!p->loaded) return call.Finish(Error::kNoMovie, "VPW_GetMovieBounds before a movie was loaded");
  // Both outputs are tested before either is written, so a failed call leaves them untouched.
  if (!width || !height) return call.Finish(Error::kBadArgument, "VPW_GetMovieBounds needs two outputs");
  *width = p->movie.width;
  *height = p->movie.height;
  return 0;
}

VPError VPW_SetBitmap(VPP* vpp, const VPBitmap* bitmap) {
  CallScope call("VPW_SetBitmap", vpp,
                 {bitmap ? bitmap->width : -1, bitmap ? bitmap->height : -1, bitmap ? bitmap->rowBytes : -1,
                  bitmap ? Arg(bitmap->pixelData) : 0});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  if (!bitmap) return call.Finish(Error::kBadBitmap, "VPW_SetBitmap without a bitmap");
  const VPBitmap& b = *bitmap;
  // The layout DrawRegion gives to cairo: four bytes a pixel, first row on top.
  if (b.kind != 0 || b.origin != 0 || b.bitsPerPixel != 32 || b.topDown != 1 || b.bitsPerComponent != 8) {
    return call.Finish(Error::kBadBitmap, "the bitmap is not a 32-bit top-down bitmap of 8-bit components");
  }
  // The product is made in 64 bits because a width of 600000000 would overflow 32. Cairo needs
  // rows of a multiple of 4 bytes, and a negative row length fails the comparison with the width.
  if (b.width < 0 || b.height < 0 || b.rowBytes < std::int64_t(b.width) * 4 || b.rowBytes % 4 != 0) {
    return call.Finish(Error::kBadBitmap, "the bitmap's size or row bytes are inconsistent");
  }
  if (!b.pixelData && b.width > 0 && b.height > 0) return call.Finish(Error::kBadBitmap, "the bitmap has no pixels");
  // Copies the description, not the pixels. The host's pixel memory must stay valid until
  // VPW_FreeBuffer or another VPW_SetBitmap.
  p->bitmap = b;
  p->hasBitmap = true;
  return 0;
}

VPError VPW_FreeBuffer(VPP* vpp) {
  CallScope call("VPW_FreeBuffer", vpp, {});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  // Frees no pixels, since they belong to the host. It only forgets them, after which
  // VPW_DrawScreen answers kNoBitmap.
  p->hasBitmap = false;
  p->bitmap = VPBitmap{};
  return 0;
}

int32_t VPW_TotalFrames(VPP* vpp) {
  CallScope call("VPW_TotalFrames", vpp, {});
  Player* p = Enter(call, vpp);
  return p && p->loaded ? p->movie.frameCount : 0;
}

double VPW_GetFrameRate(VPP* vpp) {
  CallScope call("VPW_GetFrameRate", vpp, {});
  Player* p = Enter(call, vpp);
  // 0 can also come from a loaded movie that names no rate, so it does not prove a failure.
  return p && p->loaded ? p->movie.frameRate : 0.0;
}

int32_t VPW_CurrentFrame(VPP* vpp) {
  CallScope call("VPW_CurrentFrame", vpp, {});
  Player* p = Enter(call, vpp);
  return p ? p->currentFrame : 0;
}

VPError VPW_GotoFrame(VPP* vpp, int32_t frame) {
  CallScope call("VPW_GotoFrame", vpp, {frame});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  if (!p->loaded) return call.Finish(Error::kNoMovie, "VPW_GotoFrame before a movie was loaded");
  if (frame < 0) return call.Finish(Error::kBadFrame, "VPW_GotoFrame to a negative frame");
  // Past the end the player stops on the last frame, as when it plays out.
  const std::int32_t last = p->movie.frameCount > 0 ? p->movie.frameCount - 1 : 0;
  // With 30 frames, a go-to 45 lands on 29; a movie without frames stays on 0.
  p->currentFrame = frame > last ? last : frame;
  // The new camera takes effect together with the new frame. A draw between VPW_SetCamera and this
  // call still shows the old view, and a refused go-to leaves the camera pending.
  if (p->cameraPending) {
    p->camera = p->pendingCamera;
    p->cameraPending = false;
  }
  return 0;
}

VPError VPW_SetCamera(VPP* vpp, const VPMatrix* camera) {
  CallScope call("VPW_SetCamera", vpp,
                 {camera ? camera->a : 0, camera ? camera->b : 0, camera ? camera->c : 0, camera ? camera->d : 0,
                  camera ? camera->tx : 0, camera ? camera->ty : 0});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  if (!camera) return call.Finish(Error::kBadArgument, "VPW_SetCamera without a camera");
  // Decoded with the quality in force now. A second call before the next go-to replaces the first.
  p->pendingCamera = DecodeCamera(*camera, p->quality);
  p->cameraPending = true;
  return 0;
}

VPError VPW_DrawScreen(VPP* vpp, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  CallScope call("VPW_DrawScreen", vpp, {top, left, bottom, right});
  Player* p = Enter(call, vpp);
  if (!p) return call.Error();
  if (!p->loaded) return call.Finish(Error::kNoMovie, "VPW_DrawScreen before a movie was loaded");
  if (!p->hasBitmap) return call.Finish(Error::kNoBitmap, "VPW_DrawScreen without a bitmap");
  // No accepted bitmap has a negative size, so a callback that writes nothing ends in the mismatch
  // below.
  std::int32_t screenWidth = -1, screenHeight = -1;
  Entry<VPScreenSizeFunc>(*p, kVPEntryScreenSize)(vpp, &screenWidth, &screenHeight);
  if (screenWidth != p->bitmap.width || screenHeight != p->bitmap.height) {
    return call.Finish(Error::kScreenMismatch, "the host's screen size (" + std::to_string(screenWidth) + " x " +
                                                   std::to_string(screenHeight) + ") is not the bitmap's (" +
                                                   std::to_string(p->bitmap.width) + " x " +
                                                   std::to_string(p->bitmap.height) + ")");
  }
  // Bottom and right are exclusive: 0, 0, height, width is the whole bitmap.
  if (top < 0 || left < 0 || bottom < top || right < left || bottom > p->bitmap.height || right > p->bitmap.width) {
    return call.Finish(Error::kBadRegion, "the region " + std::to_string(top) + ", " + std::to_string(left) + ", " +
                                              std::to_string(bottom) + ", " + std::to_string(right) +
                                              " is not inside the bitmap");
  }
  // Reversed edges were refused above, so only an empty region gets here, and it counts as drawn.
  if (bottom <= top || right <= left) return 0;
  // A C call answers every failure, one from inside rlottie included.
  std::string failure;
  // The bad_alloc handler has to come first, because std::exception is its base class and would
  // catch it too.
  try {
    failure = DrawRegion(*p, top, left, bottom, right);
  } catch (const std::bad_alloc&) {
    failure = "frame " + std::to_string(p->currentFrame) + " does not fit in memory";
  } catch (const std::exception& e) {
    failure = "frame " + std::to_string(p->currentFrame) + ": " + e.what();
  }
  // On failure the region may already hold the background and the shapes drawn before the one that
  // failed.
  return failure.empty() ? 0 : call.Finish(Error::kCannotDraw, failure);
}

}  // extern "C"
