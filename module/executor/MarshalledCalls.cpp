/*
 * Turns player-host calls into jobs for the executor's worker thread. A Marshal function binds the
 * host pointer and arguments, Run looks up the current executor, and Execute blocks until the job
 * has finished. That blocking is what allows the jobs to hold references and raw pointers into the
 * caller's stack.
 */
#include "executor/MarshalledCalls.h"

#include <boost/bind/bind.hpp>
#include <boost/ref.hpp>

#include "common/IVException.h"
#include "executor/SingleThreadExecutor.h"
#include "platform/ResultCodes.h"

namespace ImporterVexel {
namespace {

void Run(const Job& job) {
  SingleThreadExecutor* executor = CurrentExecutor();
  // Before initialise or after shut down there is no worker to run the call.
  if (!executor) throw IVException(result::kGeneralFailure);
  executor->Execute(job);
}

}  // namespace

void MarshalGetFramesAndRate(KinetraHostApp* host, std::int32_t& frameCount, double& frameRate) {
  // bind stores copies, so without boost::ref the count and rate would be written into the job's
  // own copies and the caller's variables would keep their old values.
  Run(boost::bind(&KinetraHostAppXp::GetFrameCountAndRate, host, boost::ref(frameCount), boost::ref(frameRate)));
}

void MarshalRender(KinetraHostApp* host, std::int32_t frame, std::uint8_t* dest, std::int32_t destRowBytes,
                   std::int32_t destWidth, std::int32_t destHeight, bool flip) {
  Run(boost::bind(&KinetraHostAppXp::RenderFrame, host, frame, dest, destRowBytes, destWidth, destHeight, flip));
}

void MarshalRenderWithTransform(KinetraHostApp* host, std::int32_t frame, std::uint8_t* dest,
                                std::int32_t destRowBytes, const float (*transform)[3], RECT destRect) {
  // Only the pointer is shared here, not the nine floats, so the matrix must stay unchanged until
  // this returns; destRect is copied into the job.
  Run(boost::bind(&KinetraHostAppXp::RenderFrameWithTransform, host, frame, dest, destRowBytes,
                  boost::ref(transform), destRect));
}

void MarshalOpenMovie(KinetraHostApp* host, std::int32_t passedThrough, const char* path, std::int32_t& width,
                      std::int32_t& height, std::int32_t& third, std::int32_t& fourth) {
  // path is bound as a bare pointer; the caller's string must outlive the call.
  Run(boost::bind(&KinetraHostAppXp::OpenMovie, host, passedThrough, path, boost::ref(width), boost::ref(height),
                  boost::ref(third), boost::ref(fourth)));
}

void MarshalDestroyPlayer(KinetraHostApp* host) { Run(boost::bind(&KinetraHostAppXp::DestroyPlayer, host)); }

}  // namespace ImporterVexel
