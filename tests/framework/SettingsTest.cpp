/*
 * Covers text lookup, the debug settings and the exception guard. All three are reached through
 * shared instances, so the first two tests clear what they changed, before and after.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "marrow/config/ErrorManager.h"
#include "marrow/config/Localizer.h"
#include "marrow/debug/DebugDatabase.h"

namespace {

using marrow::AsUTF8;

TEST(Localizer, AnswersTheDefaultTextUnlessTranslated) {
  auto& localizer = marrow::config::Localizer::Get();
  localizer.ClearTranslations();
  EXPECT_EQ(localizer.Localize("$$$/Zentro/Importers/ImporterVexel/ShortName=VXM "), u"VXM ");
  // Without an equals sign there is no default, and the answer is empty.
  EXPECT_EQ(localizer.Localize("$$$/No/Default"), u"");
  // Only the first equals sign separates key from text.
  EXPECT_EQ(localizer.Localize("$$$/A=b=c"), u"b=c");

  const std::string path = testing::TempDir() + "translations.txt";
  std::ofstream(path) << "# German\n$$$/Zentro/Importers/ImporterVexel/Name=Kordane-Vektorobjekt \xc3\xa4\n";
  ASSERT_TRUE(localizer.LoadTranslations(path));
  // The key before the equals sign finds the translation, which replaces the default given here.
  EXPECT_EQ(localizer.Localize("$$$/Zentro/Importers/ImporterVexel/Name=Kordane vexel object"),
            u"Kordane-Vektorobjekt \u00e4");
  EXPECT_FALSE(localizer.LoadTranslations(path + ".missing"));
  localizer.ClearTranslations();
  std::remove(path.c_str());
}

TEST(DebugDatabase, AnswersEntriesOrTheDefault) {
  auto& db = marrow::debug::DebugDatabase::Instance();
  db.Clear();
  EXPECT_EQ(db.GetEntry(AsUTF8("Key"), AsUTF8("false")), AsUTF8("false"));
  db.SetEntry(AsUTF8("Key"), AsUTF8("true"));
  EXPECT_EQ(db.GetEntry(AsUTF8("Key"), AsUTF8("false")), AsUTF8("true"));
  // Both a semicolon and a line break end a pair.
  db.LoadPairs("A=1;B=two\nC=3");
  EXPECT_EQ(db.GetEntry(AsUTF8("B"), AsUTF8("")), AsUTF8("two"));
  EXPECT_EQ(db.GetEntry(AsUTF8("C"), AsUTF8("")), AsUTF8("3"));
  db.RemoveEntry(AsUTF8("Key"));
  EXPECT_EQ(db.GetEntry(AsUTF8("Key"), AsUTF8("d")), AsUTF8("d"));
  db.Clear();
}

TEST(ErrorManager, StopsEveryExceptionAndSaysSo) {
  auto& errors = marrow::config::ErrorManager::Get(false);
  int ran = 0;
  EXPECT_EQ(errors.RunGuarded([&] { ++ran; }), 0);
  EXPECT_EQ(errors.RunGuarded([] { throw std::runtime_error("x"); }), 1);
  // A thrown value that is no std::exception must be caught too, with the same answer of 1.
  EXPECT_EQ(errors.RunGuarded([] { throw 7; }), 1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
