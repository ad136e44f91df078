/*
 * Checks that a file object holds a valid handle only between a successful Create and Close, with
 * a space and a non-ASCII letter in the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kiln/File.h"
#include "marrow/utility/UTFConversion.h"

namespace {

marrow::UTF16String Wide(const std::string& s) { return marrow::utility::UTF8to16(marrow::AsUTF8(s)); }

TEST(KilnFile, OpensExistingFilesAndReportsInvalidHandleOtherwise) {
  const std::string path = testing::TempDir() + "kiln file \xc3\xa9.bin";
  std::ofstream(std::filesystem::u8path(path)) << "data";
  Kiln::File file;
  EXPECT_EQ(file.GetPlatformFileHandle(), Kiln::InvalidPlatformFileHandle());
  // The count covers all File objects, so the test compares against its starting value.
  const long open = Kiln::File::OpenCount();

  for (Kiln::FileAccessFlags::Type mode : {1u, 3u}) {
    EXPECT_EQ(file.Create(Wide(path), mode, mode, 8, 0, false), 0);
    EXPECT_NE(file.GetPlatformFileHandle(), Kiln::InvalidPlatformFileHandle());
    EXPECT_EQ(Kiln::File::OpenCount(), open + 1);  // reopening closed the first
  }
  // The second Close must do nothing; if it counted again, the total would fall below the start.
  file.Close();
  file.Close();
  EXPECT_EQ(file.GetPlatformFileHandle(), Kiln::InvalidPlatformFileHandle());
  EXPECT_EQ(Kiln::File::OpenCount(), open);

  // A failed Create must also leave the handle invalid.
  EXPECT_NE(file.Create(Wide(path + ".missing"), 1, 1, 8, 0, false), 0);  // open existing never creates
  EXPECT_EQ(file.GetPlatformFileHandle(), Kiln::InvalidPlatformFileHandle());
  std::filesystem::remove(std::filesystem::u8path(path));
}

}  // namespace
