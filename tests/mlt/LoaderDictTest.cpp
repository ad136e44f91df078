// The build step that writes the MLT loader dictionary fails the build with
// a line that says why, never silently.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Step {
  int status = -1;
  std::string said;  // both streams
};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// As the build runs it: under a sanitizer, what the engine's libraries keep
// from loading is not the step's concern.
Step RunStep(const std::string& args) {
  Step step;
  FILE* pipe = popen(("ASAN_OPTIONS=detect_leaks=0 " + Quoted(VXM_MLT_LOADER_DICT) + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return step;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) step.said.append(buffer, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) step.status = WEXITSTATUS(status);
  return step;
}

TEST(LoaderDictionaryStep, AFailingStepSaysWhy) {
  const std::string dir = testing::TempDir();
  const std::string system = dir + "loader_dict_step_system.dict";
  std::ofstream(system) << "*.json=color\n*=avformat\n";
  const std::string module = Quoted(VXM_MODULE_PATH);
  struct Case {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {module + " " + Quoted(system), 2, "usage: vxm_mlt_loader_dict MODULE MLT_DICTIONARY OUTPUT"},
      {"/no/such/module.so " + Quoted(system) + " " + Quoted(dir + "out.dict"), 1,
       "vxm_mlt_loader_dict: cannot load module /no/such/module.so"},
      {module + " /no/such/loader.dict " + Quoted(dir + "out.dict"), 1,
       "vxm_mlt_loader_dict: cannot read /no/such/loader.dict"},
      {module + " " + Quoted(system) + " /no/such/folder/loader.dict", 1,
       "vxm_mlt_loader_dict: cannot write /no/such/folder/loader.dict"},
  };
  for (const Case& c : cases) {
    const Step step = RunStep(c.args);
    EXPECT_EQ(step.status, c.status) << c.args << "\n" << step.said;
    EXPECT_NE(step.said.find(c.says), std::string::npos) << c.args << "\n" << step.said;
  }
  std::remove(system.c_str());
}

}  // namespace
