// Checks of the built module file, as a host sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "host/ModuleLibrary.h"
#include "kiln/LibraryResources.h"
#include "kiln/Module.h"

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#else
#include <dlfcn.h>
#endif

namespace {

const char* kModulePath = VXM_MODULE_PATH;

using Bytes = std::vector<std::uint8_t>;

TEST(LibraryFile, CarriesTheThreeResources) {
  const auto resources = Kiln::ReadLibraryResources(kModulePath);
  ASSERT_TRUE(resources.has_value());
  struct Expected {
    const char* type;
    std::uint32_t id;
    Bytes bytes;
  } expected[] = {
      {"IMPT", 1000, {0x00, 0x00, 0x20, 0x4D, 0x58, 0x56}},
      {"TYPE", 1000, {0x00, 0x00, 0x54, 0x50, 0x4D, 0x49}},
      {"TEXT", 10000, {0x76, 0x78, 0x6D, 0x00, 0x00}},
  };
  // Exactly three entries, together with three different expected ones each being found, rules out
  // extras and duplicates without relying on their order.
  ASSERT_EQ(resources->size(), 3u);
  for (const auto& e : expected) {
    // Without this flag a resource missing from the file would pass, since the checks inside the
    // loop would simply not run.
    bool found = false;
    for (const auto& r : *resources) {
      if (r.type != e.type || r.id != e.id) continue;
      found = true;
      EXPECT_EQ(r.bytes, e.bytes) << e.type;
      EXPECT_EQ(r.language, 1033) << e.type;
#if !defined(_WIN32)  // the Windows resource API does not report code pages
      EXPECT_EQ(r.codePage, 1252) << e.type;
#endif
    }
    EXPECT_TRUE(found) << e.type;
  }
}

TEST(LibraryFile, ReadingSomethingElseFailsCleanly) {
  EXPECT_FALSE(Kiln::ReadLibraryResources(std::string(kModulePath) + ".missing").has_value());
  const std::string junk = testing::TempDir() + "junk.so";
  // Opening for writing and closing at once leaves an empty file. The reset runs fclose before the
  // reader looks at it, and a failed fopen skips the deleter because the pointer is null.
  std::unique_ptr<FILE, int (*)(FILE*)>(std::fopen(junk.c_str(), "wb"), std::fclose).reset();
  EXPECT_FALSE(Kiln::ReadLibraryResources(junk).has_value());
  std::remove(junk.c_str());
}

// The module's entry function reads its resources from its mapped image: on
// Windows it runs under the loader lock, where loading or freeing a library is
// forbidden. The image's resources are there even when its file is gone.
TEST(LibraryFile, ALoadedLibrarysResourcesComeFromItsImage) {
  const auto fromFile = Kiln::ReadLibraryResources(kModulePath);
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_FALSE(Kiln::ReadLoadedLibraryResources(nullptr).has_value());
#if defined(_WIN32)
  const std::string copy = testing::TempDir() + "vxm_image_copy.dll";
  const std::string moved = copy + ".moved";
  // Clears what a run that stopped early may have left under this name.
  std::filesystem::remove(moved);
  char program[MAX_PATH * 4];
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  // Joining with an absolute kModulePath gives that path unchanged, so both a relative and an
  // absolute setting work here.
  const auto original = std::filesystem::path(program).parent_path() / kModulePath;  // beside the program
  // The test loads and renames a copy, so the built module stays in place for the other tests.
  std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
  HMODULE library = LoadLibraryA(copy.c_str());
  ASSERT_NE(library, nullptr);
  std::filesystem::rename(copy, moved);  // a loaded library's file may move, not vanish
  const auto fromImage = Kiln::ReadLoadedLibraryResources(library);
  // The comparison comes after the library is unloaded, so the list must own its bytes and not
  // point into the image.
  FreeLibrary(library);
  std::filesystem::remove(moved);
#else
  void* library = dlopen(kModulePath, RTLD_NOW);
  ASSERT_NE(library, nullptr);
  // Outside Windows the reader is given an address within the library, not the dlopen handle; the
  // exported function supplies one.
  void* inside = dlsym(library, "xImportEntry");
  const auto fromImage = Kiln::ReadLoadedLibraryResources(inside);
  dlclose(library);
#endif
  ASSERT_TRUE(fromImage.has_value());
  ASSERT_EQ(fromImage->size(), fromFile->size());
  // Entries are compared position by position, so both readers must list them in the same order.
  // The size check above keeps the index in range for both.
  for (std::size_t i = 0; i < fromFile->size(); ++i) {
    EXPECT_EQ((*fromImage)[i].type, (*fromFile)[i].type);
    EXPECT_EQ((*fromImage)[i].id, (*fromFile)[i].id);
    EXPECT_EQ((*fromImage)[i].bytes, (*fromFile)[i].bytes);
  }
}

TEST(LibraryFile, ExportsOnlyTheEntryPoint) {
#if defined(_WIN32)
  GTEST_SKIP() << "checked from the build machine with the cross toolchain's objdump (the dll_exports test)";
#else
  // The single quotes keep the shell from splitting a path that contains spaces.
  const std::string command = std::string("nm -D --defined-only '") + kModulePath + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    const auto space = text.rfind(' ');
    // Keeps the name after the last space and drops the newline. For "0000 T xImportEntry\n" the
    // size is 20 and the space is at 6, so 20 - 6 - 2 = 12 characters are taken from position 7.
    symbols.push_back(text.substr(space + 1, text.size() - space - 2));
  }
  // An nm that fails or prints nothing leaves the list empty, which fails here too.
  EXPECT_EQ(symbols, std::vector<std::string>{"xImportEntry"});
#endif
}

TEST(LibraryFile, LoadsLikeAHostLoadsItAndReleasesItsModuleObjectOnUnload) {
  const long modules = Kiln::Module::LiveCount();
  {
    // The inner scope ends the library's life, and so unloads it, before the last count is read.
    // The count read by the test program moves with the loaded module, so the two share one
    // counter.
    host::ModuleLibrary library(kModulePath);
    EXPECT_EQ(Kiln::Module::LiveCount(), modules + 1);  // made on process attach
    EXPECT_EQ(library.Call(2, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(library.Call(28, nullptr, nullptr, nullptr), 100);
  }
  EXPECT_EQ(Kiln::Module::LiveCount(), modules);  // released on process detach
  EXPECT_THROW(host::ModuleLibrary("no-such-module.so"), std::runtime_error);
}

}  // namespace
