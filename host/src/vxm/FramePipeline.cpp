/*
 * Runs drawing on the calling thread and encoding on a second one, joined by a short queue under
 * one mutex and one condition variable. Drawn pixels are copied into the queue, and a drawing
 * failure travels through it like a frame, so outcomes reach `deliver` in slot order. An end
 * marker closes the run in every case, and the encoder thread returns only once it has met that
 * marker.
 */
#include "vxm/FramePipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "vxm/Errors.h"
#include "vxm/Files.h"

namespace vxm {
namespace {

// A drawn frame copied out of the renderer's buffers, or the failure to draw it.
struct Drawn {
  FrameSlot slot;
  std::vector<std::uint8_t> pixels;  // premultiplied BGRA, top-down, tightly packed
  std::int32_t width = 0, height = 0;
  Outcome::Kind failure = Outcome::Kind::kEncoded;
  std::string message;
  bool last = false;
};

// std::invalid_argument, and with it UsageError, is caught before the general std::exception,
// which would otherwise take it and turn a usage mistake into a plain failure.
Outcome::Kind KindOf(const std::exception_ptr& error, std::string& message) {
  try {
    std::rethrow_exception(error);
  } catch (const std::invalid_argument& e) {
    message = e.what();
    return Outcome::Kind::kUsage;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "an unknown failure";
  }
  return Outcome::Kind::kFailed;
}

}  // namespace

void DrawAndEncode(const std::vector<FrameSlot>& slots, const std::function<FrameView(const FrameSlot&)>& draw,
                   const FrameSink& sink, const std::function<bool(Outcome&&)>& deliver) {
  // Bounds memory to two waiting frames, besides the one being encoded and the one being drawn.
  constexpr std::size_t kDepth = 2;  // frames drawn ahead of the encoder
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Drawn> queue;
  bool stop = false;

  std::thread encoder([&] {
    for (;;) {
      Drawn d;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !queue.empty(); });
        d = std::move(queue.front());
        queue.pop_front();
      }
      // Wakes a drawing thread that waits for room, before the slow encoding starts.
      changed.notify_all();
      if (d.last) return;
      Outcome outcome;
      outcome.slot = d.slot;
      if (d.failure != Outcome::Kind::kEncoded) {
        outcome.kind = d.failure;
        outcome.message = std::move(d.message);
      } else {
        try {
          // Announced before the sink makes any file, so that an interrupt during encoding knows
          // of this item.
          interrupt::FramesStarted(d.slot.index);
          const FrameView view{d.pixels.data(), d.width, d.height, std::ptrdiff_t(d.width) * 4};
          outcome.encoded = sink.Encode(view, d.slot);
        } catch (...) {
          outcome.kind = KindOf(std::current_exception(), outcome.message);
        }
      }
      const bool failed = outcome.kind != Outcome::Kind::kEncoded;
      // `deliver` runs on the encoder thread and outside the try block, so it must not throw. It
      // is called for a failure too, and the failure ends the run whatever it answers.
      const bool more = deliver(std::move(outcome)) && !failed;
      if (!more) {
        // Drop what is drawn; wait for the end marker unless it is here, so
        // that the drawing thread is done with the queue.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        const bool ended = std::any_of(queue.begin(), queue.end(), [](const Drawn& q) { return q.last; });
        queue.clear();
        changed.notify_all();
        if (ended) return;
      }
    }
  });

  auto push = [&](Drawn&& d) {
    std::unique_lock<std::mutex> lock(mutex);
    // The end marker ignores the depth limit and `stop`: were it held back or refused, the encoder
    // would wait forever and the join below with it.
    changed.wait(lock, [&] { return queue.size() < kDepth || stop || d.last; });
    if (stop && !d.last) return false;
    queue.push_back(std::move(d));
    changed.notify_all();
    return true;
  };
  for (const FrameSlot& slot : slots) {
    Drawn d;
    d.slot = slot;
    try {
      const FrameView view = draw(slot);
      d.width = view.width, d.height = view.height;
      const std::size_t row = std::size_t(view.width) * 4;
      // The copy is needed because the view is valid only until the next draw, which may begin
      // before this frame is encoded. Going row by row also packs away padding and turns a
      // bottom-up view top-down.
      d.pixels.resize(row * std::size_t(view.height));
      for (std::int32_t y = 0; y < view.height; ++y) std::memcpy(d.pixels.data() + row * std::size_t(y), view.Row(y), row);
    } catch (...) {
      d.failure = KindOf(std::current_exception(), d.message);
    }
    const bool failed = d.failure != Outcome::Kind::kEncoded;
    // A failed frame is pushed before the loop ends, so that its reason is delivered after the
    // frames drawn earlier.
    if (!push(std::move(d)) || failed) break;
  }
  Drawn end;
  end.last = true;
  push(std::move(end));
  encoder.join();
}

void Rethrow(const Outcome& failure) {
  if (failure.kind == Outcome::Kind::kUsage) throw UsageError(failure.message);
  throw Failed(failure.message);
}

}  // namespace vxm
