/*
 * Drives Importer::DispatchSelector with hand-made records and checks the answer code, the
 * handlers called, the instances created and destroyed, and the alerts recorded. A test sets up
 * TheScript(), dispatches, then reads calls and counts back from that same script. The script, the
 * alert policy, the recorded alerts and the suppress flags are shared by the whole process, so the
 * fixture sets them afresh before each test. Instances travel as raw pointers inside the records,
 * at byte 0, 36, 92 or 198 depending on the record type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

#include "ScriptedImporter.h"
#include "kiln/Alerts.h"
#include "marrow/config/ErrorManager.h"

namespace {

using scripted::Importer;
using scripted::TheScript;

class Dispatcher : public testing::Test {
 protected:
  void SetUp() override {
    TheScript() = scripted::Script();
    // The first flag makes an alert site rethrow after its alert, the second makes it suppress
    // itself from then on. Both start off, and tests that need one set their own policy.
    Kiln::alerts::SetPolicy({false, false, true});
    Kiln::alerts::ClearRecorded();
    // A dispatch under a suppressing policy sets these globals, so one left true would silence
    // alerts that the next test expects.
    ImporterVexel::suppressCreateAlert = ImporterVexel::suppressExceptionAlert =
        ImporterVexel::suppressOtherAlert = false;
  }
  void TearDown() override {
    Kiln::alerts::SetPolicy({});
    Kiln::alerts::ClearRecorded();
  }
  // The fixture's own stdParms goes along with each request, so a test can check that a new
  // instance holds this very address.
  std::int32_t Dispatch(std::int32_t selector, void* param1, void* param2) {
    return Importer::DispatchSelector(nullptr, selector, &stdParms, param1, param2);
  }
  // Uses memcpy because a slot such as byte 198 is not aligned for a pointer, where a store
  // through a cast pointer would be undefined. The offset must leave room for a whole pointer in
  // the record.
  template <typename Record>
  static void PutInstance(Record& record, std::size_t offset, Importer* instance) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &instance, sizeof instance);
  }
  // Reads back what PutInstance or the dispatcher stored. A value-initialised record yields null,
  // which the tests take as no instance written.
  template <typename Record>
  static Importer* InstanceIn(const Record& record, std::size_t offset) {
    Importer* instance;
    std::memcpy(&instance, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof instance);
    return instance;
  }
  imStdParms stdParms{};
};

TEST_F(Dispatcher, FixedAnswersCallNothing) {
  std::uint8_t record[256] = {};
  // The values past either end, up to 1 << 30 and its negative, would catch a lookup that indexes
  // by selector without a bounds check.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {2, 3}, {58, 3}, {100, 3}, {-1, 3}, {25, 0}, {28, 100}, {36, 101}, {57, 3}, {1 << 30, 3}, {-(1 << 30), 3}};
  for (auto [selector, expected] : cases) EXPECT_EQ(Dispatch(selector, record, record), expected) << selector;
  for (std::int32_t selector : {2, 3, 4, 6, 7, 10, 11, 12, 13, 15, 20, 24, 26, 29, 35, 38, 40, 44, 48, 55, 57}) {
    EXPECT_EQ(Dispatch(selector, record, record), 3) << selector;
  }
  EXPECT_TRUE(TheScript().calls.empty());
  EXPECT_EQ(TheScript().created, 0);
}

// Every selector from -1 to 58 with an instance in every slot: each handled
// selector reaches its handler (whose answer the script makes unique), every
// other answers its fixed code and calls nothing.
TEST_F(Dispatcher, EverySelectorAnswersItsHandlerOrItsFixedCode) {
  // Each code is 1000 plus the selector, so an answer of 1014 can only come from describeFormat,
  // selector 14.
  const std::map<std::string, std::int32_t> answers = {
      {"initialize", 1000}, {"shutdown", 1001}, {"renderIntoBuffer", 1005}, {"release", 1008},
      {"close", 1009}, {"describeFormat", 1014}, {"describePixelFormat", 1027}, {"describeFile", 1037},
      {"open", 1039}, {"preferredFrameSize", 1045}};
  TheScript().answers = answers;
  // RenderByTime consults neither the answers map nor the call list, so it needs a lambda for its
  // code, and its entry below has an empty name.
  TheScript().render = [] { return 1047; };
  std::map<std::int32_t, std::pair<std::int32_t, std::string>> handled = {
      {0, {1000, "initialize"}},  {1, {1001, "shutdown"}},        {5, {1005, "renderIntoBuffer"}},
      {8, {1008, "release"}},     {9, {1009, "close"}},           {14, {1014, "describeFormat"}},
      {27, {1027, "describePixelFormat"}}, {37, {1037, "describeFile"}}, {39, {1039, "open"}},
      {45, {1045, "preferredFrameSize"}},  {47, {1047, ""}}};
  const std::map<std::int32_t, std::int32_t> fixed = {{25, 0}, {28, 100}, {36, 101}, {46, 3}, {56, 3}};
  for (std::int32_t selector = -1; selector <= 58; ++selector) {
    // A fresh instance each round, because selector 9 destroys the one it is given and the slots
    // would then hold a dangling pointer.
    auto* instance = new Importer;
    std::uint8_t record[256] = {};
    // With 8-byte pointers the slots cover bytes 0-7, 36-43, 92-99 and 198-205. They do not
    // overlap, so one buffer can play the record of any selector.
    for (std::size_t offset : {std::size_t(0), std::size_t(36), std::size_t(92), std::size_t(198)}) {
      std::memcpy(record + offset, &instance, sizeof instance);
    }
    TheScript().calls.clear();
    const bool takesInstance = selector == 8 || selector == 9;
    // Selectors 45, 46 and 56 take their record in param1, while 8 and 9 take the instance itself
    // as param2. For 46 and 56 the record's first pointer is not null here, hence the 3 in the
    // fixed answers.
    void* param1 = selector == 45 || selector == 46 || selector == 56 ? static_cast<void*>(record) : nullptr;
    void* param2 = takesInstance ? static_cast<void*>(instance) : static_cast<void*>(record);
    const std::int32_t answer = Dispatch(selector, param1, param2);
    const auto h = handled.find(selector);
    if (h != handled.end()) {
      EXPECT_EQ(answer, h->second.first) << "selector " << selector;
      const auto want = h->second.second.empty() ? std::vector<std::string>{} : std::vector<std::string>{h->second.second};
      EXPECT_EQ(TheScript().calls, want) << "selector " << selector;
    } else {
      const auto f = fixed.find(selector);
      EXPECT_EQ(answer, f != fixed.end() ? f->second : 3) << "selector " << selector;
      EXPECT_TRUE(TheScript().calls.empty()) << "selector " << selector;
    }
    if (selector != 9) delete instance;  // close destroyed it
  }
}

// A handler that throws names its instance in the alert, whatever its
// selector's record looks like.
TEST_F(Dispatcher, TheAlertOfAThrowingHandlerCarriesItsInstance) {
  struct Case {
    std::int32_t selector;
    const char* handler;
  } cases[] = {{5, "renderIntoBuffer"}, {8, "release"}, {9, "close"}, {27, "describePixelFormat"},
               {45, "preferredFrameSize"}, {47, "renderByTime"}};
  for (const auto& c : cases) {
    auto* instance = new Importer;
    std::uint8_t record[256] = {};
    // Of the selectors in this list, 5 finds its instance at byte 92, and 27, 45 and 47 find
    // theirs at byte 0.
    for (std::size_t offset : {std::size_t(0), std::size_t(92)}) std::memcpy(record + offset, &instance, sizeof instance);
    // The scripted exception carries the handler's name as its what(), so the expected alert can
    // be built from c.handler.
    TheScript().throwIn = c.handler;
    Kiln::alerts::ClearRecorded();
    const bool takesInstance = c.selector == 8 || c.selector == 9;
    void* param1 = c.selector == 45 ? static_cast<void*>(record) : nullptr;
    void* param2 = takesInstance ? static_cast<void*>(instance) : static_cast<void*>(record);
    EXPECT_EQ(Dispatch(c.selector, param1, param2), 3) << c.selector;
    // Comparing the whole list also shows that one alert was raised, not two. After selector 9 the
    // instance is already gone, so just its address is used here.
    EXPECT_EQ(Kiln::alerts::Recorded(), (std::vector<std::string>{ImporterVexel::alerts::ExceptionAlert(
                                            reinterpret_cast<std::uintptr_t>(instance), c.selector, c.handler)}))
        << c.selector;
    if (c.selector != 9) delete instance;
  }
}

// Describe file and open file name no instance in their alerts, also when
// their slot holds one.
TEST_F(Dispatcher, TheAlertOfACreatingSelectorCarriesNoInstance) {
  for (const char* handler : {"describeFile", "open"}) {
    auto* instance = new Importer;
    // Both slots are filled, so the handler runs on an existing instance, and yet the alert is
    // expected to print 0 for it.
    FileDescriptionRecord describeRecord{};
    PutInstance(describeRecord, 198, instance);
    OpenRecord openRecord{};
    PutInstance(openRecord, 36, instance);
    TheScript().throwIn = handler;
    Kiln::alerts::ClearRecorded();
    const bool describe = std::string(handler) == "describeFile";
    const std::int32_t selector = describe ? 37 : 39;
    EXPECT_EQ(describe ? Dispatch(37, nullptr, &describeRecord) : Dispatch(39, nullptr, &openRecord), 3) << handler;
    EXPECT_EQ(Kiln::alerts::Recorded(),
              (std::vector<std::string>{ImporterVexel::alerts::ExceptionAlert(0, selector, handler)}))
        << handler;
    // A throw leaves an instance that was already in the slot alive, so the test still owns it.
    delete instance;
  }
}

// A new instance whose first describe file or open throws goes again, and the
// record's slot is not written; the answer is the result as it stood.
TEST_F(Dispatcher, ANewInstanceGoesWhenItsFirstRequestThrows) {
  for (const char* handler : {"describeFile", "open"}) {
    // A new script for each handler starts created and destroyed at zero again.
    TheScript() = scripted::Script();
    TheScript().throwIn = handler;
    const bool describe = std::string(handler) == "describeFile";
    FileDescriptionRecord describeRecord{};
    OpenRecord openRecord{};
    const std::int32_t answer =
        describe ? Dispatch(37, nullptr, &describeRecord) : Dispatch(39, nullptr, &openRecord);
    EXPECT_EQ(answer, 3) << handler;
    EXPECT_EQ(TheScript().created, 1) << handler;
    EXPECT_EQ(TheScript().destroyed, 1) << handler;
    // Only one of the two records was dispatched. The other is null from its initialiser, so both
    // can be checked without a branch.
    EXPECT_EQ(InstanceIn(describeRecord, 198), nullptr);
    EXPECT_EQ(InstanceIn(openRecord, 36), nullptr);
  }
}

TEST_F(Dispatcher, Selectors46And56TestTheFirstPointerOfTheirRecord) {
  void* record[2] = {nullptr, nullptr};
  for (std::int32_t selector : {46, 56}) {
    record[0] = nullptr;
    EXPECT_EQ(Dispatch(selector, record, nullptr), 5);
    // The address of record[1] merely serves as a pointer that is not null.
    record[0] = &record[1];
    EXPECT_EQ(Dispatch(selector, record, nullptr), 3);
    EXPECT_EQ(Dispatch(selector, nullptr, nullptr), 5);  // no record at all
  }
}

TEST_F(Dispatcher, ModuleWideSelectorsReachTheirHandlers) {
  InitRecord init{};
  // 400, like 301 below, is the scripted handler's own code, so this shows that the dispatcher
  // hands a handler's answer back unchanged.
  EXPECT_EQ(Dispatch(0, &init, nullptr), 400);
  EXPECT_EQ(Dispatch(1, nullptr, nullptr), 0);
  // The scripted handler answers 0 for index 0 and 301 for any other. An answer of 0 to
  // 0x100000000 therefore shows that the upper half was dropped.
  FormatRecord format{};
  EXPECT_EQ(Dispatch(14, reinterpret_cast<void*>(std::intptr_t(0)), &format), 0);
  // Only the low 32 bits of param1 are the index.
  EXPECT_EQ(Dispatch(14, reinterpret_cast<void*>(std::intptr_t(0x100000000)), &format), 0);
  EXPECT_EQ(Dispatch(14, reinterpret_cast<void*>(std::intptr_t(1)), &format), 301);
  EXPECT_EQ(TheScript().calls,
            (std::vector<std::string>{"initialize", "shutdown", "describeFormat", "describeFormat", "describeFormat"}));
}

TEST_F(Dispatcher, PerFileSelectorsWithoutAnInstanceAnswerFive) {
  RenderIntoBufferRecord intoBuffer{};
  FrameSizeRecord frameSize{};
  PixelFormatRecord pixelFormat{};
  RenderByTimeRecord byTime{};
  EXPECT_EQ(Dispatch(5, nullptr, &intoBuffer), 5);
  EXPECT_EQ(Dispatch(8, nullptr, nullptr), 5);
  EXPECT_EQ(Dispatch(45, &frameSize, nullptr), 5);
  EXPECT_EQ(Dispatch(27, nullptr, &pixelFormat), 5);
  EXPECT_EQ(Dispatch(47, nullptr, &byTime), 5);
  // Close differs from the others: without an instance it answers 3, not 5.
  EXPECT_EQ(Dispatch(9, nullptr, nullptr), 3);
  // Without a record, describe file and open file create nothing.
  EXPECT_EQ(Dispatch(37, nullptr, nullptr), 5);
  EXPECT_EQ(Dispatch(39, nullptr, nullptr), 5);
  EXPECT_TRUE(TheScript().calls.empty());
  EXPECT_EQ(TheScript().created, 0);
}

TEST_F(Dispatcher, PerFileSelectorsReachTheInstanceInTheirSlot) {
  // None of the selectors used here destroys its instance, so one serves all the records and is
  // deleted once at the end.
  auto* instance = new Importer;
  RenderIntoBufferRecord intoBuffer{};
  PutInstance(intoBuffer, 92, instance);
  FrameSizeRecord frameSize{};
  PutInstance(frameSize, 0, instance);
  PixelFormatRecord pixelFormat{};
  PutInstance(pixelFormat, 0, instance);
  EXPECT_EQ(Dispatch(5, nullptr, &intoBuffer), 0);
  EXPECT_EQ(Dispatch(8, nullptr, instance), 0);
  EXPECT_EQ(Dispatch(45, &frameSize, nullptr), 0);
  // Index 1 goes first: the handler refuses it without writing a format, so the value checked
  // below must come from index 0.
  EXPECT_EQ(Dispatch(27, reinterpret_cast<void*>(std::intptr_t(1)), &pixelFormat), 301);
  EXPECT_EQ(Dispatch(27, nullptr, &pixelFormat), 0);
  // EXPECT_EQ takes its arguments by reference. The unary plus passes a temporary copy, which also
  // works for a field that is not aligned.
  EXPECT_EQ(+pixelFormat.pixelFormat, 0x61726762u);
  EXPECT_EQ(TheScript().calls, (std::vector<std::string>{"renderIntoBuffer", "release", "preferredFrameSize",
                                                         "describePixelFormat", "describePixelFormat"}));
  delete instance;
}

TEST_F(Dispatcher, CloseDestroysTheInstanceWhateverCloseAnswers) {
  for (std::int32_t closeCode : {0, 5}) {
    TheScript().close = [closeCode] { return closeCode; };
    // The count runs on through the test, so each round compares with the value just before its
    // own dispatch.
    const int destroyed = TheScript().destroyed;
    // Selector 9 takes ownership, so the new instance is neither kept nor deleted here.
    EXPECT_EQ(Dispatch(9, nullptr, new Importer), closeCode);
    EXPECT_EQ(TheScript().destroyed, destroyed + 1);
  }
  TheScript().close = []() -> std::int32_t { throw std::runtime_error("close failed"); };
  const int destroyed = TheScript().destroyed;
  // The exception turns into a 3, and the instance is destroyed on that path too.
  EXPECT_EQ(Dispatch(9, nullptr, new Importer), 3);
  EXPECT_EQ(TheScript().destroyed, destroyed + 1);
}

TEST_F(Dispatcher, DescribeFileCreatesAnInstanceAndKeepsItWhateverDescribeAnswers) {
  for (std::int32_t describeCode : {0, 5}) {
    TheScript().describe = [describeCode] { return describeCode; };
    FileDescriptionRecord record{};
    EXPECT_EQ(Dispatch(37, nullptr, &record), describeCode);
    // A failing describe, code 5, still leaves its new instance in the slot, unlike a failing
    // open.
    Importer* instance = InstanceIn(record, 198);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->StdParms(), &stdParms);
    EXPECT_EQ(TheScript().destroyed, 0);
    // The next request finds the instance in the slot.
    EXPECT_EQ(Dispatch(37, nullptr, &record), describeCode);
    EXPECT_EQ(TheScript().created, 1);
    delete instance;
    // Reset after the delete, because the destructor counts as well. In the other order a 1 would
    // be carried into the next round and fail its check for 0.
    TheScript().created = TheScript().destroyed = 0;
  }
}

TEST_F(Dispatcher, OpenKeepsTheNewInstanceOnlyWhenOpenSucceeds) {
  OpenRecord record{};
  // A code other than 0 makes the dispatcher destroy the instance it has just created and leave
  // the slot null.
  TheScript().open = [] { return 2; };
  EXPECT_EQ(Dispatch(39, nullptr, &record), 2);
  EXPECT_EQ(InstanceIn(record, 36), nullptr);
  EXPECT_EQ(TheScript().created, 1);
  EXPECT_EQ(TheScript().destroyed, 1);

  TheScript().open = [] { return 0; };
  EXPECT_EQ(Dispatch(39, nullptr, &record), 0);
  Importer* instance = InstanceIn(record, 36);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(Dispatch(39, nullptr, &record), 0);  // reopen through the slot
  // One creation for the refused open and one for the successful open; the reopen adds none.
  EXPECT_EQ(TheScript().created, 2);
  EXPECT_EQ(Dispatch(9, nullptr, instance), 0);
  // The refused open destroyed the first instance, close the second.
  EXPECT_EQ(TheScript().destroyed, 2);
}

TEST_F(Dispatcher, FailedCreationAnswers99WithTheCreationAlert) {
  // The scripted constructor throws before it counts, so creation fails with no object to destroy.
  TheScript().constructorThrows = true;
  FileDescriptionRecord describe{};
  OpenRecord open{};
  EXPECT_EQ(Dispatch(37, nullptr, &describe), 99);
  EXPECT_EQ(InstanceIn(describe, 198), nullptr);
  EXPECT_EQ(Dispatch(39, nullptr, &open), 99);
  const auto alerts = Kiln::alerts::Recorded();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0], ImporterVexel::alerts::CreationAlert(typeid(Importer).name(), "constructor failed"));

  // Once the service suppresses the site, creation fails quietly.
  Kiln::alerts::SetPolicy({false, true, true});
  // The first request under the new policy still raises its alert, the third in all, and sets the
  // flag. The second one finds the flag set and stays quiet, hence 3 alerts and not 4.
  EXPECT_EQ(Dispatch(37, nullptr, &describe), 99);
  EXPECT_TRUE(ImporterVexel::suppressCreateAlert);
  EXPECT_EQ(Dispatch(37, nullptr, &describe), 99);
  EXPECT_EQ(Kiln::alerts::Recorded().size(), 3u);
}

TEST_F(Dispatcher, RethrownCreationFailureReachesTheDispatcherGuard) {
  TheScript().constructorThrows = true;
  // With rethrow on, a failed creation does not become 99. The exception goes on to the
  // dispatcher's guard, which raises its own alert and rethrows in turn, so it reaches the test.
  Kiln::alerts::SetPolicy({true, false, true});
  FileDescriptionRecord describe{};
  EXPECT_THROW(Dispatch(37, nullptr, &describe), std::runtime_error);
  // First the creation alert, then the dispatcher's own.
  const auto alerts = Kiln::alerts::Recorded();
  ASSERT_EQ(alerts.size(), 2u);
  // No instance exists at this point, so the guard's alert carries 0.
  EXPECT_EQ(alerts[1], ImporterVexel::alerts::ExceptionAlert(0, 37, "constructor failed"));
}

TEST_F(Dispatcher, EscapedExceptionsBecomeAlertsAndThree) {
  auto* instance = new Importer;
  RenderByTimeRecord record{};
  PutInstance(record, 0, instance);
  const auto value = reinterpret_cast<std::uintptr_t>(instance);

  TheScript().render = []() -> std::int32_t { throw std::runtime_error("X"); };
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  // An int is no std::exception and has no what(), so this throw leads to the other alert text.
  TheScript().render = []() -> std::int32_t { throw 42; };
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  EXPECT_EQ(Kiln::alerts::Recorded(), (std::vector<std::string>{ImporterVexel::alerts::ExceptionAlert(value, 47, "X"),
                                                                  ImporterVexel::alerts::OtherExceptionAlert(value, 47)}));

  // Suppressed sites raise nothing more.
  Kiln::alerts::SetPolicy({false, true, true});
  TheScript().render = []() -> std::int32_t { throw std::bad_alloc(); };
  // The two kinds of exception have separate flags. The first bad_alloc raises an alert and the
  // second does not, and the same goes for 42 below. With the two alerts from before, that makes 2
  // + 1 + 1 = 4, while each answer stays 3.
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  TheScript().render = []() -> std::int32_t { throw 42; };
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  EXPECT_EQ(Kiln::alerts::Recorded().size(), 4u);
  delete instance;
}

TEST_F(Dispatcher, RethrowReachesTheErrorManagerWhichReportsFailure) {
  auto* instance = new Importer;
  RenderByTimeRecord record{};
  PutInstance(record, 0, instance);
  Kiln::alerts::SetPolicy({true, false, true});
  TheScript().render = []() -> std::int32_t { throw std::runtime_error("again"); };
  auto& errors = marrow::config::ErrorManager::Get(false);
  // The exception leaves Dispatch before the assignment, so -1 must still stand afterwards.
  // RunGuarded answers 1 for the exception it caught.
  std::int32_t result = -1;
  EXPECT_EQ(errors.RunGuarded([&] { result = Dispatch(47, nullptr, &record); }), 1);
  EXPECT_EQ(result, -1);
  delete instance;
}

TEST_F(Dispatcher, ConcurrentRequestsEachGetTheirOwnAnswer) {
  TheScript().render = [] { return 0; };
  // Selectors 28 and 46 call no handler, so the threads never touch the script, which has no lock.
  // Each thread has its own record and its own counter.
  auto worker = [this](std::int32_t selector, std::int32_t expected, int* mismatches) {
    void* record[2] = {&record[1], nullptr};
    for (int i = 0; i < 20000; ++i)
      if (Dispatch(selector, record, record) != expected) ++*mismatches;
  };
  // The counters are read after both joins, which makes the plain ints written by the threads
  // visible here.
  int m1 = 0, m2 = 0;
  std::thread a(worker, 28, 100, &m1), b(worker, 46, 3, &m2);
  a.join();
  b.join();
  EXPECT_EQ(m1 + m2, 0);
}

}  // namespace
