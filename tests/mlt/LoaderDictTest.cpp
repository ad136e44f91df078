// The build step that writes the MLT loader dictionary fails the build with
// a line that says why, never silently.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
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

// The module's extensions (lower case) and the Lottie names go first, each
// once with vxm before MLT's producers for it; MLT's other lines follow as
// they were, a line without `=` among them.
TEST(LoaderDictionaryStep, PutsVxmFirstOnItsPatternsAndKeepsTheRest) {
  const std::string dir = testing::TempDir();
  const std::string system = dir + "loader_dict_step_keeps.dict", out = dir + "loader_dict_step_keeps.out";
  std::ofstream(system) << "<?xml*=xml-string\n*.json=color\n*.tgs=vxm,glaxnimate\n*.VXM=other\n"
                           "*.lottie=vxm,,vxm\n*.tgs\n*=avformat\n";
  const Step step = RunStep(Quoted(VXM_MODULE_PATH) + " " + Quoted(system) + " " + Quoted(out));
  ASSERT_EQ(step.status, 0) << step.said;
  EXPECT_EQ(step.said, "");
  std::ifstream written(out, std::ios::binary);
  const std::string dict((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(dict,
            "*.vxm=vxm\n*.json=vxm,color\n*.lottie=vxm\n*.tgs=vxm,glaxnimate\n"
            "<?xml*=xml-string\n*.VXM=other\n*.tgs\n*=avformat\n");
  std::remove(system.c_str());
  std::remove(out.c_str());
}

}  // namespace
