// The hostile Lottie tests run under a ceiling on memory, so that a document
// the budget let through by mistake ends the process (rlottie, built without
// exceptions, aborts when an allocation fails) instead of passing because
// the machine had memory to spare. Set before anything runs.
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory does not mix with a limit on the address
// space: it watches the resident memory instead.
// Seen by the sanitizer's runtime library only when exported.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "hard_rss_limit_mb=3072";
}
#elif !defined(_WIN32) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr rlim_t kCeiling = rlim_t(2) << 30;

const bool ceiling = [] {
  // Each thread's malloc arena reserves address space it may never use;
  // rlottie starts a thread for each core.
  mallopt(M_ARENA_MAX, 2);
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kCeiling) {
    limit.rlim_cur = kCeiling;
    setrlimit(RLIMIT_AS, &limit);
  }
  return true;
}();

}  // namespace
#endif
