/*
 * Handlers take their answers from one process-wide Script and note their calls in it, so a test
 * sets the script, dispatches, and reads the outcome from the same object. Apart from RenderByTime
 * they go through Note, where a scripted throw comes before a scripted answer, and that before the
 * handler's own code. Nothing is locked, so two threads must not dispatch to these handlers at
 * once.
 */
#pragma once
// An importer whose handlers do what the test says, for driving the
// dispatcher on its own.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "dispatch/TsImportModule.h"

namespace scripted {

struct Script {
  std::function<std::int32_t()> open = [] { return 0; };
  std::function<std::int32_t()> describe = [] { return 0; };
  std::function<std::int32_t()> close = [] { return 0; };
  std::function<std::int32_t()> render = [] { return 0; };
  bool constructorThrows = false;
  // The handler of this name throws std::runtime_error(its name).
  std::string throwIn;
  // Answers that replace a handler's own, by handler name.
  std::map<std::string, std::int32_t> answers;
  int created = 0;
  int destroyed = 0;
  std::vector<std::string> calls;
};

inline Script& TheScript() {
  static Script script;
  return script;
}

class Importer : public ImporterVexel::TsImportModule<Importer> {
 public:
  Importer() {
    // Thrown before the count. No destructor runs for an object whose constructor throws, so
    // created and destroyed stay in balance.
    if (TheScript().constructorThrows) throw std::runtime_error("constructor failed");
    ++TheScript().created;
  }
  ~Importer() override { ++TheScript().destroyed; }

  static std::int32_t Initialize(InitRecord*) { return Note("initialize", 400); }
  static std::int32_t Shutdown() { return Note("shutdown", 0); }
  static std::int32_t DescribeFormat(Kiln::Module*, std::int32_t index, FormatRecord*) {
    return Note("describeFormat", index == 0 ? 0 : 301);
  }
  static std::int32_t DescribePixelFormat(std::int32_t index, std::uint32_t* pixelFormat) {
    if (index != 0) return Note("describePixelFormat", 301);
    *pixelFormat = 0x61726762;
    return Note("describePixelFormat", 0);
  }
  // The lambda runs before Note does, so if it throws, the call is not recorded and throwIn is not
  // consulted.
  std::int32_t OpenFile(void*, OpenRecord*) { return Note("open", TheScript().open()); }
  std::int32_t DescribeFile(FileDescriptionRecord*) { return Note("describeFile", TheScript().describe()); }
  std::int32_t PreferredFrameSize(FrameSizeRecord*) { return Note("preferredFrameSize", 0); }
  std::int32_t ReleaseFile() { return Note("release", 0); }
  std::int32_t CloseFile() { return Note("close", TheScript().close()); }
  // Leaves no entry in calls and ignores answers, so a test sets its code through render alone.
  std::int32_t RenderByTime(RenderByTimeRecord*) {
    if (TheScript().throwIn == "renderByTime") throw std::runtime_error("renderByTime");
    return TheScript().render();
  }
  std::int32_t RenderIntoBuffer(RenderIntoBufferRecord*) { return Note("renderIntoBuffer", 0); }

  imStdParms* StdParms() const { return stdParms; }

 private:
  static std::int32_t Note(const char* call, std::int32_t code) {
    Script& script = TheScript();
    // Recorded before the throw, so a handler told to throw still appears in calls.
    script.calls.push_back(call);
    if (script.throwIn == call) throw std::runtime_error(call);
    const auto answer = script.answers.find(call);
    return answer != script.answers.end() ? answer->second : code;
  }
};

}  // namespace scripted
