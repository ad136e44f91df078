/*
 * Compares each alert text with a whole literal string, so the doubled blanks and the closing
 * newline are pinned along with the values put between them.
 */
#include <gtest/gtest.h>

#include "dispatch/AlertTexts.h"

namespace {

using namespace ImporterVexel::alerts;

TEST(AlertTexts, AreBuiltPieceByPiece) {
  // Only the low 32 bits of the instance print, in lower-case hex.
  EXPECT_EQ(ExceptionAlert(0x1000000ABull, 47, "X"),
            "plugin.TsImportModule  importmod:0xab Threw an EXCEPTION during  selector:47. what() returned X\n");
  // An empty what() still leaves the blank before the newline, and a negative selector prints with
  // its sign.
  EXPECT_EQ(ExceptionAlert(0, -1, ""),
            "plugin.TsImportModule  importmod:0x0 Threw an EXCEPTION during  selector:-1. what() returned \n");
  EXPECT_EQ(OtherExceptionAlert(0xFFFFFFFFDEADBEEFull, 9),
            "plugin.TsImportModule  importmod:0xdeadbeef Threw an unknown EXCEPTION during  selector:9\n");
  EXPECT_EQ(CreationAlert("N13ImporterVexel13ImporterVexelE", "std::bad_alloc"),
            "<plugin.TsImportModule> An exception occured creating ImportModule N13ImporterVexel13ImporterVexelE "
            "what() returned std::bad_alloc\n");
}

}  // namespace
