/*
 * Checks, records and can deliberately fail calls into the engine, with the bookkeeping held in
 * one process-wide state behind a mutex. A CallScope decides on construction whether its call may
 * go on, Finish may replace that result, and destruction moves the record into the journal. The
 * functions in the control namespace read and steer the same state, so a failure set there affects
 * later scopes of that name.
 */
#include "Control.h"

#include <atomic>
#include <map>
#include <vector>

#include "LottieMovie.h"

namespace vexel {
namespace {

struct Forced {
  std::int32_t error;
  int skip;
  int times;
};

struct State {
  std::mutex mutex;
  bool initialized = false;
  bool threadBound = false;
  std::thread::id engineThread;
  std::vector<control::CallRecord> journal;
  std::map<std::string, Forced> failures;
  std::string lastError;
  long wrongThreadCalls = 0;
};

// Built on first use. The mutex is not recursive, so nothing holding it may call SetLastError or
// another function here that locks.
State& TheState() {
  static State state;
  return state;
}

constexpr std::size_t kJournalLimit = 1u << 18;
// Atomic and outside State, so counting players never waits for the mutex.
std::atomic<long> gLivePlayers{0};

}  // namespace

CallScope::CallScope(const char* name, const void* player, std::initializer_list<std::int64_t> args,
                     bool needsEngineThread) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  record.call = name;
  record.player = player;
  record.args = args;
  record.thread = std::this_thread::get_id();
  if (needsEngineThread) {
    if (!s.initialized) {
      error = control::kNotInitialized;
      s.lastError = std::string(name) + " before VPW_Initialize";
    } else if (!s.threadBound) {
      // Binding happens even if a forced failure then fails this same call.
      s.threadBound = true;  // the first call after initialise picks the engine's thread
      s.engineThread = record.thread;
    } else if (s.engineThread != record.thread) {
      error = control::kWrongThread;
      ++s.wrongThreadCalls;
      s.lastError = std::string(name) + " called off the engine's thread";
    }
  }
  // A call already refused above uses up neither skip nor times. With skip 2 and times 1, the
  // first two calls pass, the third fails and later ones pass again; a negative times fails every
  // call after the skipped ones.
  if (error == 0) {
    const auto forced = s.failures.find(name);
    if (forced != s.failures.end()) {
      Forced& f = forced->second;
      if (f.skip > 0) {
        --f.skip;
      } else if (f.times != 0) {
        error = f.error;
        if (f.times > 0) --f.times;
        s.lastError = std::string(name) + " failed as forced";
      }
    }
  }
  record.result = error;
}

CallScope::~CallScope() {
  State& s = TheState();
  // Records are added as scopes end, so a nested call comes before the one around it. Dropping the
  // older half at once keeps the costly shift of the vector rare.
  std::lock_guard<std::mutex> lock(s.mutex);
  // A long run keeps only its recent history.
  if (s.journal.size() >= kJournalLimit) s.journal.erase(s.journal.begin(), s.journal.begin() + kJournalLimit / 2);
  s.journal.push_back(std::move(record));
}

std::int32_t CallScope::Finish(std::int32_t code, const std::string& message) {
  record.result = code;
  error = code;
  // With an empty message the previous error text stays.
  if (code != 0 && !message.empty()) SetLastError(message);
  return code;
}

void MarkInitialized(bool initialized) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.initialized = initialized;
  // Unbinds the thread on either change, so a new initialisation may be followed by calls from a
  // different thread.
  s.threadBound = false;
}

void SetLastError(const std::string& message) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lastError = message;
}

void AddLivePlayers(long delta) { gLivePlayers.fetch_add(delta); }

namespace control {

std::vector<CallRecord> Journal() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.journal;
}

std::vector<CallRecord> Calls(const std::string& call) {
  std::vector<CallRecord> matching;
  // Journal() returns a copy, so moving records out of it leaves the real journal whole.
  for (CallRecord& r : Journal())
    if (r.call == call) matching.push_back(std::move(r));
  return matching;
}

void ClearJournal() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.journal.clear();
}

void FailCall(const std::string& call, std::int32_t error, int skip, int times) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Replaces an earlier setting for the same call, including its remaining counts.
  s.failures[call] = Forced{error, skip, times};
}

void ClearFailures() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failures.clear();
}

std::string LastError() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lastError;
}

long WrongThreadCalls() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.wrongThreadCalls;
}

long LivePlayers() { return gLivePlayers.load(); }

void EnforceLottieBudget(bool enforced) { gLottieBudgetEnforced.store(enforced); }

}  // namespace control
}  // namespace vexel
