/*
 * Checks the module's life cycle and its fixed answers by calling it as a host would and comparing
 * return codes and record bytes. Tests on the plain fixture get a module that is already
 * initialised and is shut down after them, while those on the derived fixture make these calls
 * themselves. Records are mostly filled with a pattern beforehand, so a field the module wrote can
 * be told from one it left alone.
 */
#include <algorithm>
#include <cstring>

#include "ModuleFixture.h"
#include "marrow/config/Localizer.h"
#include "marrow/threads/NamedThread.h"

namespace {

using namespace e2e;

bool WorkerRunning() {
  const auto names = marrow::threads::RunningThreadNames();
  return std::count(names.begin(), names.end(), "ImporterVexelMarshallingThread") > 0;
}

class Uninitialized : public Module {
 protected:
  // Set in the constructor because SetUp reads it right afterwards. TearDown reads it too and then
  // skips Shutdown, so a test that starts the worker must end it itself.
  Uninitialized() { initialize = false; }
};

TEST_F(Uninitialized, InitialiseStartsTheWorkerAndShutDownEndsIt) {
  EXPECT_FALSE(WorkerRunning());
  InitRecord record;
  std::memset(&record, 0xAB, sizeof record);
  EXPECT_EQ(host->Initialize(&record), 400);
  EXPECT_TRUE(WorkerRunning());
  EXPECT_EQ(+record.field16, 1);
  EXPECT_EQ(+record.field20, 0);
  EXPECT_EQ(+record.field48, 0);
  EXPECT_EQ(+record.field52, 1);
  EXPECT_EQ(+record.field56, 0);
  EXPECT_EQ(+record.field68, 0);
  EXPECT_EQ(+record.hostOwned0[0], 0xAB);  // the host's fields stay as they were
  EXPECT_EQ(+record.hostOwned60[0], 0xAB);
  // A second initialise keeps the one worker.
  EXPECT_EQ(host->Initialize(&record), 400);
  const auto names = marrow::threads::RunningThreadNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string("ImporterVexelMarshallingThread")), 1);
  EXPECT_EQ(host->Shutdown(), 0);
  EXPECT_FALSE(WorkerRunning());
  EXPECT_EQ(host->Shutdown(), 0);  // without a worker: still 0
  // SetUp clears the journal last, so both entries come from this test: the engine is shut down
  // even by the call that finds no worker.
  EXPECT_EQ(vexel::control::Calls("VPW_Shutdown").size(), 2u);
}

TEST_F(Uninitialized, AFailingEngineGivesThirteenAndNoWorker) {
  vexel::control::FailCall("VPW_Initialize");
  InitRecord record{};
  // Starting from 7 shows that the module writes these fields even when the engine fails.
  record.field16 = 7;
  record.field52 = 7;
  EXPECT_EQ(host->Initialize(&record), 13);
  EXPECT_EQ(+record.field16, 1);
  EXPECT_EQ(+record.field52, 1);
  EXPECT_FALSE(WorkerRunning());
  EXPECT_EQ(host->Call(host::selector::kInitialize, nullptr, nullptr), 5);  // no record at all
}

TEST_F(Module, DescribeFormatFillsTheRecord) {
  // Translations sit in a shared localizer, and the names expected below are the untranslated
  // defaults.
  marrow::config::Localizer::Get().ClearTranslations();
  FormatRecord record;
  std::memset(&record, 0xCD, sizeof record);
  ASSERT_EQ(host->DescribeFormat(0, record), 0);
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), (std::vector<std::uint8_t>{0x20, 0x4D, 0x58, 0x56}));
  EXPECT_EQ(+record.flags, 0xE008u);
  EXPECT_STREQ(+record.longName, "Kordane vexel object");
  EXPECT_STREQ(+record.shortName, "VXM ");  // the key's default ends with a space
  // Five bytes are written from offset 300, and the fill surviving at 305 shows that the write
  // ends there.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes + 300, bytes + 305), (std::vector<std::uint8_t>{'v', 'x', 'm', 0, 0}));
  EXPECT_EQ(bytes[305], 0xCD);
  EXPECT_EQ(bytes[8], 0xCD);  // not the module's to write

  // Only index 0 names a format; a refused index must leave every byte of the record as it was.
  for (std::int32_t index : {1, -1, 0x7FFFFFFF}) {
    FormatRecord untouched;
    std::memset(&untouched, 0xEE, sizeof untouched);
    EXPECT_EQ(host->DescribeFormat(index, untouched), 301) << index;
    const std::uint8_t* u = reinterpret_cast<const std::uint8_t*>(&untouched);
    EXPECT_TRUE(std::all_of(u, u + sizeof untouched, [](std::uint8_t b) { return b == 0xEE; })) << index;
  }
}

TEST_F(Module, LongLocalizedNamesAreCutBetweenCharacters) {
  auto& localizer = marrow::config::Localizer::Get();
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "\xc3\xa9";  // 400 bytes of "é"
  localizer.SetTranslation("$$$/Zentro/Importers/ImporterVexel/Name", longName);
  // The leading single byte makes character boundaries odd: 1 + 15 * 2 = 31, and a sixteenth
  // character would need 33.
  localizer.SetTranslation("$$$/Zentro/Importers/ImporterVexel/ShortName", "a" + longName.substr(0, 40));
  FormatRecord record{};
  ASSERT_EQ(host->DescribeFormat(0, record), 0);
  localizer.ClearTranslations();
  EXPECT_EQ(std::strlen(record.longName), 254u);  // 127 whole characters fit in 255 bytes
  EXPECT_EQ(std::string(record.longName), longName.substr(0, 254));
  EXPECT_EQ(std::strlen(record.shortName), 31u);  // "a" and 15 characters
}

TEST_F(Module, DescribePixelFormatIsBGRA) {
  TempMovie movie(testsupport::MovingSquareMovie());
  host::HostFile& file = OpenMovie(movie.Path());
  std::uint32_t format = 0;
  EXPECT_EQ(file.PixelFormat(0, format), 0);
  // Compared as bytes in memory, so the channel order is checked whatever the integer's value.
  EXPECT_EQ(std::memcmp(&format, "bgra", 4), 0);
  EXPECT_EQ(file.PixelFormat(1, format), 301);
  PixelFormatRecord empty{};
  EXPECT_EQ(host->Call(host::selector::kDescribePixelFormat, nullptr, &empty), 5);
}

TEST_F(Module, UnknownSelectorsAndFixedAnswers) {
  // Both arguments are null, so these answers must come from the selector alone.
  for (auto [selector, expected] : {std::pair<int, int>{2, 3}, {58, 3}, {100, 3}, {-1, 3}, {25, 0}, {28, 100},
                                    {36, 101}}) {
    EXPECT_EQ(host->Call(selector, nullptr, nullptr), expected) << selector;
  }
}

}  // namespace
