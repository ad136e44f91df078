/*
 * Writes files through a temporary name and a rename, and cleans up when a signal ends the
 * process. A writer opens a WriteWindow, which counts it in `writing` and holds signals back from
 * its thread, while the handler sets `stopping`, waits for that count to fall, stops the workers
 * and then unlinks what the guards name. The guards are plain pointers and atomics that the
 * handler reads, so they must be set before a temporary file appears and cleared before the
 * objects behind them go away.
 */
#include "vxm/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "vxm/BoundedText.h"
#include "vxm/Errors.h"

namespace vxm {
namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

// Works in the caller's buffer without allocating, so that the signal handler can build names too.
// For "a/b.png" and run 42 the folder part is the first 2 characters, which gives
// "a/.b.png.vxm-42.part". The chain stops at the first piece that does not fit; a negative run
// counts as 0.
bool TemporaryName(const char* path, long run, char* out, std::size_t capacity) {
  const char* slash = std::strrchr(path, '/');
  const std::size_t folder = slash ? std::size_t(slash - path + 1) : 0;
  std::size_t at = 0;
  return AppendText(out, capacity, at, path, folder) && AppendText(out, capacity, at, ".", 1) &&
         AppendText(out, capacity, at, path + folder, std::strlen(path + folder)) &&
         AppendText(out, capacity, at, ".vxm-", 5) &&
         AppendNumber(out, capacity, at, run < 0 ? 0 : static_cast<std::uint64_t>(run)) &&
         AppendText(out, capacity, at, ".part", 5);
}

std::string TemporaryName(const std::string& path, long run) {
  // 64 spare characters cover the additions: 11 of fixed text, at most 20 digits and the
  // terminator.
  std::string name(path.size() + 64, '\0');
  TemporaryName(path.c_str(), run, name.data(), name.size());
  name.resize(std::strlen(name.c_str()));
  return name;
}

namespace interrupt {
namespace {
std::atomic<bool> stopping{false};
std::atomic<int> writing{0};
}  // namespace
}  // namespace interrupt

namespace {

// While a temporary file is made and written, the signals that end vxm wait
// for this thread; a handler running on another waits for it (`writing`),
// and a file that was made after the handler began is removed here.
class WriteWindow {
 public:
  // The signals are blocked before the count rises. The other way round, a signal landing in
  // between would run the handler on this thread, where it would wait for a count that this very
  // thread holds up.
  WriteWindow() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    interrupt::writing.fetch_add(1);
  }
  // Undone in reverse for the same reason: a pending signal may be delivered as soon as the mask
  // is restored, and by then this writer must no longer be counted.
  ~WriteWindow() {
    interrupt::writing.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  WriteWindow(const WriteWindow&) = delete;
  WriteWindow& operator=(const WriteWindow&) = delete;
  static bool Stopping() { return interrupt::stopping.load(); }

 private:
  sigset_t previous;
};

}  // namespace

void WriteTemporary(const std::string& temporary, const std::string& path, const void* data, std::size_t size) {
  const WriteWindow window;
  // The count is already raised here and the handler sets `stopping` before it reads the count, so
  // either this check sees the interrupt or the handler sees the writer and waits.
  if (WriteWindow::Stopping()) throw Failed("cannot write " + path + ": interrupted");
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = open(temporary.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Left by a process of the same id that was killed outright: ours by its name.
    unlink(temporary.c_str());
    fd = open(temporary.c_str(), flags, 0666);
  }
  if (fd < 0) throw Failed("cannot write " + path + ": " + Reason(errno));
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  int error = 0;
  // write may take fewer bytes than asked, so the loop goes on from `done`. An interrupted call is
  // repeated; a result of 0 sets no errno and is reported as a full disk, which also keeps the
  // loop from spinning.
  while (done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += std::size_t(n);
  }
  // close can be the first call to report a failed write, but it must not replace an earlier
  // error.
  if (close(fd) != 0 && error == 0) error = errno;
  // Checked again because a signal may have reached another thread during the write; that handler
  // is waiting for this window to close, so the file is removed here first.
  if (error != 0 || WriteWindow::Stopping()) {
    unlink(temporary.c_str());
    throw Failed("cannot write " + path + ": " + (error != 0 ? Reason(error) : std::string("interrupted")));
  }
}

void CommitTemporary(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return;
  // Saved before unlink, which may overwrite errno.
  const int error = errno;
  unlink(temporary.c_str());
  throw Failed("cannot write " + path + ": " + Reason(error));
}

// Messages name `given`, the name the caller typed, while the work is done on `path`, which may be
// the target of a link. Renaming over the link itself would replace the link and leave its target
// as it was.
void WriteWholeFile(const std::string& given, const void* data, std::size_t size) {
  std::error_code error;
  std::string path = given;
  if (std::filesystem::is_symlink(given, error)) path = std::filesystem::weakly_canonical(given, error).string();
  if (error) path = given;
  const auto status = std::filesystem::status(path, error);
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    if (std::filesystem::is_directory(status)) throw Failed("cannot write " + given + ": it is a folder");
    // A device or a pipe has no folder beside it to rename in.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw Failed("cannot write " + given + ": " + Reason(errno));
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    int failure = 0;
    while (done < size) {
      const ssize_t n = write(fd, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure = n < 0 ? errno : ENOSPC;
        break;
      }
      done += std::size_t(n);
    }
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) throw Failed("cannot write " + given + ": " + Reason(failure));
    return;
  }
  interrupt::Install();
  const std::string temporary = TemporaryName(path, long(getpid()));
  // Guarded before the file exists, so that there is no moment at which an interrupt would miss
  // it. The guard points into `temporary`, hence the reset on both ways out before that string is
  // destroyed. After the rename the guarded name no longer exists, and unlinking it does nothing.
  interrupt::GuardFile(temporary.c_str());
  try {
    WriteTemporary(temporary, given, data, size);
    CommitTemporary(temporary, path);
  } catch (...) {
    interrupt::GuardFile(nullptr);
    throw;
  }
  interrupt::GuardFile(nullptr);
}

namespace interrupt {
namespace {

// Read by the handler; written only before it can see them or atomically.
std::atomic<const char*> guardedFile{nullptr};
std::atomic<const std::vector<pid_t>*> guardedWorkers{nullptr};
struct Frames {
  const OutputTarget* target = nullptr;
  const std::vector<std::int32_t>* frames = nullptr;
  std::optional<std::int64_t> start;
  long run = 0;
  int shareIndex = 0, shareCount = 1;
};
// Not atomic itself: `framesGuarded` is lowered before it changes and raised after, and the
// handler reads it only while that flag is up.
Frames frames;
std::atomic<bool> framesGuarded{false};
std::atomic<std::int64_t> started{-1}, committed{0};
std::atomic<bool> installed{false};
std::atomic_flag handling = ATOMIC_FLAG_INIT;

// Covers the items from `committed` up to and including `started`, cut to the list's length. With
// started 7, committed 3 and share 1 of 3, items 4 and 7 are this process's; with a start of 100
// they are numbered 104 and 107. Before any frame starts, `started` is -1 and the loop is empty.
void RemoveFrames() {
  if (!framesGuarded.load()) return;
  const std::int64_t last = std::min<std::int64_t>(started.load(), std::int64_t(frames.frames->size()) - 1);
  char name[4096], temporary[4200];
  for (std::int64_t k = committed.load(); k <= last; ++k) {
    if (k % frames.shareCount != frames.shareIndex) continue;
    const std::int64_t number = frames.start ? *frames.start + k : (*frames.frames)[std::size_t(k)];
    if (frames.target->FileFor(number, name, sizeof name) && TemporaryName(name, frames.run, temporary, sizeof temporary)) {
      unlink(temporary);
    }
  }
}

// The order matters: new writes are refused first, then running ones are waited for, then workers
// are stopped, and files are unlinked last, when nobody should be making more.
void OnSignal(int signal) {
  if (handling.test_and_set()) return;  // another thread is cleaning up already
  stopping.store(true);
  // Files being written on other threads are finished and removed there
  // (their writers see `stopping`); a few seconds at most.
  for (int waited = 0; writing.load() > 0 && waited < 5000; ++waited) {
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
  if (const std::vector<pid_t>* workers = guardedWorkers.load()) {
    // All workers are signalled before any is waited for, so that they shut down side by side.
    for (pid_t pid : *workers) {
      if (pid > 0) kill(pid, SIGTERM);
    }
    for (pid_t pid : *workers) {
      if (pid > 0) waitpid(pid, nullptr, 0);
    }
  }
  if (const char* file = guardedFile.load()) unlink(file);
  RemoveFrames();
  // End as the signal would have: its default action once this handler returns.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

// Repeated calls do nothing. The mask holds back all three signals while the handler runs, so the
// raise at its end takes effect after it returns.
void Install() {
  if (installed.exchange(true)) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous;
    // A signal ignored when vxm started (nohup) stays ignored.
    if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

void GuardFile(const char* temporary) { guardedFile.store(temporary); }

void GuardFrames(const OutputTarget* target, const std::vector<std::int32_t>* list, std::optional<std::int64_t> start,
                 long run, int shareIndex, int shareCount) {
  framesGuarded.store(false);
  if (!target || !list) return;
  // A share count of 0 or less becomes 1, since RemoveFrames divides by it.
  frames = Frames{target, list, start, run, shareIndex, shareCount > 0 ? shareCount : 1};
  started.store(-1);
  committed.store(0);
  framesGuarded.store(true);
}

void FramesStarted(std::int64_t upTo) { started.store(upTo); }
void FramesCommitted(std::int64_t below) { committed.store(below); }
void GuardWorkers(const std::vector<pid_t>* workers) { guardedWorkers.store(workers); }

}  // namespace interrupt

}  // namespace vxm
