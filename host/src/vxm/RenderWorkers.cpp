#include "vxm/RenderWorkers.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vxm/Errors.h"
#include "vxm/Files.h"

extern char** environ;

namespace vxm {
namespace {

constexpr const char* kRoleVariable = "VXM_RENDER_WORKER";
// How many threads the engine rasterises on.
constexpr const char* kRasterThreadsVariable = "VEXEL_RASTER_THREADS";

struct Header {
  std::int64_t index;
  std::int32_t kind, width, height, frame;
  std::int64_t number;
  std::uint64_t text, bytes;  // the temporary file's name or the message; the encoded bytes
};

bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= std::size_t(n);
  }
  return true;
}

bool ReceiveAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= std::size_t(n);
  }
  return true;
}

bool Send(int fd, const Outcome& o) {
  const std::string& text = o.kind == Outcome::Kind::kEncoded ? o.encoded.temporary : o.message;
  const Header h{o.slot.index, std::int32_t(o.kind), o.encoded.width, o.encoded.height, o.slot.frame, o.slot.number,
                 text.size(), o.encoded.bytes.size()};
  return SendAll(fd, &h, sizeof h) && SendAll(fd, text.data(), text.size()) &&
         SendAll(fd, o.encoded.bytes.data(), o.encoded.bytes.size());
}

bool Receive(int fd, Outcome& o) {
  Header h;
  if (!ReceiveAll(fd, &h, sizeof h)) return false;
  if (h.kind < 0 || h.kind > 2 || h.text > (1u << 20) || h.bytes > (std::uint64_t(1) << 34)) return false;
  o.kind = Outcome::Kind(h.kind);
  o.slot = FrameSlot{h.index, h.frame, h.number};
  o.encoded.width = h.width, o.encoded.height = h.height;
  std::string text(h.text, '\0');
  o.encoded.bytes.resize(h.bytes);
  if (!ReceiveAll(fd, text.data(), text.size()) || !ReceiveAll(fd, o.encoded.bytes.data(), o.encoded.bytes.size())) {
    return false;
  }
  (o.kind == Outcome::Kind::kEncoded ? o.encoded.temporary : o.message) = std::move(text);
  return true;
}

std::string HowItEnded(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "ended";
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(WEXITSTATUS(status));
}

// The processors this process may use.
int Processors() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
}

}  // namespace

std::optional<WorkerRole> WorkerRoleFromEnvironment() {
  const char* value = std::getenv(kRoleVariable);
  if (!value) return std::nullopt;
  WorkerRole role;
  char tail = 0;
  const bool read = std::sscanf(value, "%d,%d,%ld,%d%c", &role.index, &role.count, &role.run, &role.channel, &tail) == 4;
  unsetenv(kRoleVariable);
  struct stat channel;
  // Only the pipe a first process made: a stray variable is not a role.
  if (!read || role.count < 2 || role.index < 0 || role.index >= role.count || role.run != long(getppid()) ||
      fstat(role.channel, &channel) != 0 || !S_ISFIFO(channel.st_mode)) {
    return std::nullopt;
  }
  return role;
}

int WorkerCount(int asked, std::size_t frames) {
  int count = asked;
  if (count <= 0) count = std::min(Processors(), 8);
  return int(std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(count), frames)));
}

void RunWorkerShare(const WorkerRole& role, const std::vector<FrameSlot>& slots,
                    const std::function<FrameView(const FrameSlot&)>& draw, const FrameSink& sink) {
  // A first process that is gone stops its workers as an interrupt would.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != role.run) return;
  signal(SIGPIPE, SIG_IGN);
  std::vector<FrameSlot> share;
  for (const FrameSlot& s : slots) {
    if (s.index % role.count == role.index) share.push_back(s);
  }
  DrawAndEncode(share, draw, sink, [&](Outcome&& o) {
    if (Send(role.channel, o)) return true;
    sink.Discard(o.encoded);  // the first process is gone
    return false;
  });
  close(role.channel);
  // Files handed over stay this worker's to remove until the first process
  // has committed them all: it closes standard input then, or stops the
  // worker with a signal after a failure.
  for (;;) {
    char byte;
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
}

void RunWorkers(const std::vector<std::string>& arguments, int count, long run, const std::vector<FrameSlot>& slots,
                const FrameSink& sink, const std::function<bool(Outcome&&)>& deliver) {
  std::vector<pid_t> workers;
  std::vector<int> channels;
  // The workers' standard input: closed when every frame is committed.
  int hold[2] = {-1, -1};
  // Ends the workers: at once after a failure, else as they finish.
  auto stop = [&](bool now) {
    // Stopped before their input closes: a worker that saw the end of it
    // would leave the files it handed over.
    for (pid_t pid : workers) {
      if (pid > 0 && now) kill(pid, SIGTERM);
    }
    for (int fd : channels) close(fd);
    channels.clear();
    if (hold[1] >= 0) close(hold[1]);
    hold[1] = -1;
    for (pid_t pid : workers) {
      if (pid > 0) waitpid(pid, nullptr, 0);
    }
    interrupt::GuardWorkers(nullptr);
  };
  std::vector<char*> argv;
  std::vector<std::string> args(arguments);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  workers.reserve(std::size_t(count));
  interrupt::Install();
  if (pipe2(hold, O_CLOEXEC) != 0) throw Failed(std::string("cannot start the render's workers: ") + std::strerror(errno));
  const int holdRead = fcntl(hold[0], F_DUPFD_CLOEXEC, 10);
  close(hold[0]);
  for (int i = 0; i < count; ++i) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      close(holdRead);
      stop(true);
      throw Failed(std::string("cannot start the render's workers: ") + std::strerror(errno));
    }
    // The worker finds its end as descriptor 3; keep both ends clear of it.
    const int readEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, 10), writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    close(ends[0]);
    close(ends[1]);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, kRoleVariable, std::strlen(kRoleVariable)) != 0) variables.emplace_back(*e);
    }
    // The workers share the processors: each engine rasterises on its share
    // (unless the person running vxm said how many threads).
    if (!std::getenv(kRasterThreadsVariable)) {
      variables.push_back(std::string(kRasterThreadsVariable) + "=" + std::to_string(std::max(1, Processors() / count)));
    }
    variables.push_back(std::string(kRoleVariable) + "=" + std::to_string(i) + "," + std::to_string(count) + "," +
                        std::to_string(run) + ",3");
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, holdRead, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(writeEnd);
    if (error != 0) {
      close(readEnd);
      close(holdRead);
      stop(true);
      throw Failed(std::string("cannot start the render's workers: ") + std::strerror(error));
    }
    workers.push_back(pid);
    channels.push_back(readEnd);
    interrupt::GuardWorkers(&workers);
  }
  close(holdRead);
  for (const FrameSlot& slot : slots) {
    const std::size_t w = std::size_t(slot.index % count);
    Outcome o;
    if (!Receive(channels[w], o) || o.slot.index != slot.index) {
      sink.Discard(o.encoded);
      const pid_t pid = workers[w];
      kill(pid, SIGTERM);
      const std::string ended = HowItEnded(pid);
      workers[w] = 0;  // reaped: its id may be another process's now
      o = Outcome{};
      o.kind = Outcome::Kind::kFailed;
      o.slot = slot;
      o.message = "the render's worker process " + std::to_string(pid) + " " + ended + " before frame " +
                  std::to_string(slot.frame);
    }
    if (!deliver(std::move(o))) {
      stop(true);
      return;
    }
  }
  stop(false);
}

}  // namespace vxm
