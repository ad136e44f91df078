#include <gtest/gtest.h>

#include <cstring>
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
    Kiln::alerts::SetPolicy({false, false, true});
    Kiln::alerts::ClearRecorded();
    ImporterVexel::suppressCreateAlert = ImporterVexel::suppressExceptionAlert =
        ImporterVexel::suppressOtherAlert = false;
  }
  void TearDown() override {
    Kiln::alerts::SetPolicy({});
    Kiln::alerts::ClearRecorded();
  }
  std::int32_t Dispatch(std::int32_t selector, void* param1, void* param2) {
    return Importer::DispatchSelector(nullptr, selector, &stdParms, param1, param2);
  }
  template <typename Record>
  static void PutInstance(Record& record, std::size_t offset, Importer* instance) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &instance, sizeof instance);
  }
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
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {2, 3}, {58, 3}, {100, 3}, {-1, 3}, {25, 0}, {28, 100}, {36, 101}, {57, 3}, {1 << 30, 3}, {-(1 << 30), 3}};
  for (auto [selector, expected] : cases) EXPECT_EQ(Dispatch(selector, record, record), expected) << selector;
  for (std::int32_t selector : {2, 3, 4, 6, 7, 10, 11, 12, 13, 15, 20, 24, 26, 29, 35, 38, 40, 44, 48, 55, 57}) {
    EXPECT_EQ(Dispatch(selector, record, record), 3) << selector;
  }
  EXPECT_TRUE(TheScript().calls.empty());
  EXPECT_EQ(TheScript().created, 0);
}

TEST_F(Dispatcher, Selectors46And56TestTheFirstPointerOfTheirRecord) {
  void* record[2] = {nullptr, nullptr};
  for (std::int32_t selector : {46, 56}) {
    record[0] = nullptr;
    EXPECT_EQ(Dispatch(selector, record, nullptr), 5);
    record[0] = &record[1];
    EXPECT_EQ(Dispatch(selector, record, nullptr), 3);
    EXPECT_EQ(Dispatch(selector, nullptr, nullptr), 5);  // no record at all
  }
}

TEST_F(Dispatcher, ModuleWideSelectorsReachTheirHandlers) {
  InitRecord init{};
  EXPECT_EQ(Dispatch(0, &init, nullptr), 400);
  EXPECT_EQ(Dispatch(1, nullptr, nullptr), 0);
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
  EXPECT_EQ(Dispatch(9, nullptr, nullptr), 3);
  EXPECT_TRUE(TheScript().calls.empty());
}

TEST_F(Dispatcher, PerFileSelectorsReachTheInstanceInTheirSlot) {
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
  EXPECT_EQ(Dispatch(27, reinterpret_cast<void*>(std::intptr_t(1)), &pixelFormat), 301);
  EXPECT_EQ(Dispatch(27, nullptr, &pixelFormat), 0);
  EXPECT_EQ(+pixelFormat.pixelFormat, 0x61726762u);
  EXPECT_EQ(TheScript().calls, (std::vector<std::string>{"renderIntoBuffer", "release", "preferredFrameSize",
                                                         "describePixelFormat", "describePixelFormat"}));
  delete instance;
}

TEST_F(Dispatcher, CloseDestroysTheInstanceWhateverCloseAnswers) {
  for (std::int32_t closeCode : {0, 5}) {
    TheScript().close = [closeCode] { return closeCode; };
    const int destroyed = TheScript().destroyed;
    EXPECT_EQ(Dispatch(9, nullptr, new Importer), closeCode);
    EXPECT_EQ(TheScript().destroyed, destroyed + 1);
  }
  TheScript().close = []() -> std::int32_t { throw std::runtime_error("close failed"); };
  const int destroyed = TheScript().destroyed;
  EXPECT_EQ(Dispatch(9, nullptr, new Importer), 3);
  EXPECT_EQ(TheScript().destroyed, destroyed + 1);
}

TEST_F(Dispatcher, DescribeFileCreatesAnInstanceAndKeepsItWhateverDescribeAnswers) {
  for (std::int32_t describeCode : {0, 5}) {
    TheScript().describe = [describeCode] { return describeCode; };
    FileDescriptionRecord record{};
    EXPECT_EQ(Dispatch(37, nullptr, &record), describeCode);
    Importer* instance = InstanceIn(record, 198);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->StdParms(), &stdParms);
    EXPECT_EQ(TheScript().destroyed, 0);
    // The next request finds the instance in the slot.
    EXPECT_EQ(Dispatch(37, nullptr, &record), describeCode);
    EXPECT_EQ(TheScript().created, 1);
    delete instance;
    TheScript().created = TheScript().destroyed = 0;
  }
}

TEST_F(Dispatcher, OpenKeepsTheNewInstanceOnlyWhenOpenSucceeds) {
  OpenRecord record{};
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
  EXPECT_EQ(TheScript().created, 2);
  EXPECT_EQ(Dispatch(9, nullptr, instance), 0);
  EXPECT_EQ(TheScript().destroyed, 2);
}

TEST_F(Dispatcher, FailedCreationAnswers99WithTheCreationAlert) {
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
  EXPECT_EQ(Dispatch(37, nullptr, &describe), 99);
  EXPECT_TRUE(ImporterVexel::suppressCreateAlert);
  EXPECT_EQ(Dispatch(37, nullptr, &describe), 99);
  EXPECT_EQ(Kiln::alerts::Recorded().size(), 3u);
}

TEST_F(Dispatcher, RethrownCreationFailureReachesTheDispatcherGuard) {
  TheScript().constructorThrows = true;
  Kiln::alerts::SetPolicy({true, false, true});
  FileDescriptionRecord describe{};
  EXPECT_THROW(Dispatch(37, nullptr, &describe), std::runtime_error);
  // First the creation alert, then the dispatcher's own.
  const auto alerts = Kiln::alerts::Recorded();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1], ImporterVexel::alerts::ExceptionAlert(0, 37, "constructor failed"));
}

TEST_F(Dispatcher, EscapedExceptionsBecomeAlertsAndThree) {
  auto* instance = new Importer;
  RenderByTimeRecord record{};
  PutInstance(record, 0, instance);
  const auto value = reinterpret_cast<std::uintptr_t>(instance);

  TheScript().render = []() -> std::int32_t { throw std::runtime_error("X"); };
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  TheScript().render = []() -> std::int32_t { throw 42; };
  EXPECT_EQ(Dispatch(47, nullptr, &record), 3);
  EXPECT_EQ(Kiln::alerts::Recorded(), (std::vector<std::string>{ImporterVexel::alerts::ExceptionAlert(value, 47, "X"),
                                                                  ImporterVexel::alerts::OtherExceptionAlert(value, 47)}));

  // Suppressed sites raise nothing more.
  Kiln::alerts::SetPolicy({false, true, true});
  TheScript().render = []() -> std::int32_t { throw std::bad_alloc(); };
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
  std::int32_t result = -1;
  EXPECT_EQ(errors.RunGuarded([&] { result = Dispatch(47, nullptr, &record); }), 1);
  EXPECT_EQ(result, -1);
  delete instance;
}

TEST_F(Dispatcher, ConcurrentRequestsEachGetTheirOwnAnswer) {
  TheScript().render = [] { return 0; };
  auto worker = [this](std::int32_t selector, std::int32_t expected, int* mismatches) {
    void* record[2] = {&record[1], nullptr};
    for (int i = 0; i < 20000; ++i)
      if (Dispatch(selector, record, record) != expected) ++*mismatches;
  };
  int m1 = 0, m2 = 0;
  std::thread a(worker, 28, 100, &m1), b(worker, 46, 3, &m2);
  a.join();
  b.join();
  EXPECT_EQ(m1 + m2, 0);
}

}  // namespace
