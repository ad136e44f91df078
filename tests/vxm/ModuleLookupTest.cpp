// Where vxm looks for the module when no --module names it: beside the
// program first, then in the library folder of an installed layout
// (bin/../lib/importer-vexel); when neither holds it, the error names the
// place beside the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Answer {
  int status = -1;
  std::string said;
};

// `program` with `arguments` (quoted as the shell needs them), both streams.
Answer RunProgram(const fs::path& program, const std::string& arguments) {
  Answer run;
  const std::string command = "'" + program.string() + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.said.append(buffer, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

Answer Info(const fs::path& program) { return RunProgram(program, "info '" + std::string(VXM_SAMPLES) + "/orbit.vxm'"); }

TEST(VxmModuleLookup, BesideTheProgramFirstThenTheInstalledLayout) {
  const fs::path built = fs::path(VXM_PROGRAM).parent_path();
  // One folder a process: builds beside each other share the temporary folder.
  const fs::path root = fs::path(testing::TempDir()) / ("vxm_module_lookup_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path bin = root / "bin", lib = root / "lib/importer-vexel";
  fs::create_directories(bin);
  fs::create_directories(lib);
  // The program's own libraries stay beside it (its run path).
  for (const char* name : {"vxm", "libmarrow.so", "libkiln.so", "libVexelPlayerWrapper.so", "libPixelMill.so"}) {
    fs::copy_file(built / name, bin / name);
  }
  for (const char* name : {"ImporterVexel.so", "libmarrow.so", "libkiln.so", "libVexelPlayerWrapper.so", "libPixelMill.so"}) {
    fs::copy_file(built / name, lib / name);
  }
  fs::copy_file(built / "ImporterVexel.so", bin / "ImporterVexel.so");
  // Both places hold one: the one beside the program answers, not the other,
  // here no library at all.
  std::ofstream(lib / "ImporterVexel.so", std::ios::trunc) << "not a library";
  Answer run = Info(bin / "vxm");
  EXPECT_EQ(run.status, 0) << run.said;
  EXPECT_NE(run.said.find("frames:      48"), std::string::npos) << run.said;
  // None beside it: the installed layout's is the one loaded.
  fs::remove(bin / "ImporterVexel.so");
  run = Info(bin / "vxm");
  EXPECT_EQ(run.status, 1) << run.said;
  EXPECT_NE(run.said.find("cannot load module " + (bin / "../lib/importer-vexel/ImporterVexel.so").string()),
            std::string::npos)
      << run.said;
  // Neither: the error names the place beside the program.
  fs::remove(lib / "ImporterVexel.so");
  run = Info(bin / "vxm");
  EXPECT_EQ(run.status, 1) << run.said;
  EXPECT_NE(run.said.find("cannot load module " + (bin / "ImporterVexel.so").string()), std::string::npos) << run.said;
  fs::remove_all(root);
}

// vxm probe names the module it loaded (the one beside the program), then the
// module's resources and its fixed answers, one a line.
TEST(VxmProbe, NamesTheModuleItsResourcesAndAnswers) {
  const fs::path built = fs::path(VXM_PROGRAM).parent_path();
  const Answer run = RunProgram(VXM_PROGRAM, "probe");
  EXPECT_EQ(run.status, 0) << run.said;
  const std::string& said = run.said;
  EXPECT_EQ(said.rfind("module: " + (built / "ImporterVexel.so").string() + "\n", 0), 0u) << said;
  for (const char* line : {"resource IMPT  1000", "resource TYPE  1000", "resource TEXT 10000",
                           "selector 28 -> 100 (fixed answer of selector 28)",
                           "selector 36 -> 101 (fixed answer of selector 36)"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
  }
}

}  // namespace
