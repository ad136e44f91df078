#include "LottieEvents.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vexel {
namespace {

// The document's values as rlottie's events. rlottie keeps the strings it
// is handed (and compares member names) as C strings that stay put for the
// whole load: each name is copied once, each string value as it is handed.
class DocumentEvents final : public rlottie::Animation::JsonEvents {
 public:
  explicit DocumentEvents(CompactDocument& document) : drain(document) {}

  std::size_t next(Event* events, std::size_t room) override {
    Sink sink{events, room, *this};
    while (sink.written < room && drain.Step(sink)) {
    }
    return sink.written;
  }

 private:
  // Writes each event it is handed.
  struct Sink {
    Event* events;
    std::size_t room;
    DocumentEvents& document;
    std::size_t written = 0;

    std::size_t Room() const { return room - written; }
    Event& Add(Event::Kind kind) {
      Event& event = events[written++];
      event.kind = kind;
      return event;
    }
    void Null() { Add(Event::Null); }
    void Boolean(bool value) { Add(value ? Event::True : Event::False); }
    void Integer(std::int64_t value) { Add(Event::Integer).integer = value; }
    void Unsigned(std::uint64_t value) { Add(Event::Unsigned).unsignedInteger = value; }
    void Real(double value) { Add(Event::Real).real = value; }
    void String(std::string_view text) { Text(Add(Event::String), document.strings.emplace_back(text)); }
    void Key(std::string_view text, std::size_t name) {
      std::vector<const std::string*>& names = document.names;
      if (names.size() <= name) names.resize(name + 1, nullptr);
      if (!names[name]) names[name] = &document.strings.emplace_back(text);
      Text(Add(Event::Key), *names[name]);
    }
    void StartObject() { Add(Event::StartObject); }
    void EndObject() { Add(Event::EndObject); }
    void StartArray() { Add(Event::StartArray); }
    void EndArray() { Add(Event::EndArray); }

    static void Text(Event& event, const std::string& kept) {
      event.text = kept.c_str();
      event.length = std::uint32_t(kept.size());
    }
  };

  CompactDocument::Drain drain;
  std::deque<std::string> strings;        // copies of what was handed; a deque's elements stay put
  std::vector<const std::string*> names;  // by name number: its copy in strings, once handed
};

}  // namespace

std::unique_ptr<rlottie::Animation> LoadLottieFromDocument(CompactDocument& document) {
  DocumentEvents events(document);
  return rlottie::Animation::loadFromEvents(events, "");
}

}  // namespace vexel
