// The vxm producer through MLT's own interface, in this process: what a
// consumer or filter reads from its frames, and that closing it frees it.
#include <gtest/gtest.h>
#include <framework/mlt.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A repository folder of the producer alone (and the module it finds beside
// itself), so that no other MLT module is loaded into the test.
class InProcess : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path built = VXM_MLT_REPOSITORY;
    repository = fs::path(testing::TempDir()) / ("vxm-producer-repository-" + std::to_string(getpid()));
    fs::remove_all(repository);
    fs::create_directories(repository);
    fs::create_symlink(fs::canonical(built / "libmltvxm.so"), repository / "libmltvxm.so");
    fs::create_directory_symlink(fs::canonical(built / "importer-vexel"), repository / "importer-vexel");
    setenv("MLT_DATA", VXM_MLT_DATA, 1);
    ASSERT_NE(mlt_factory_init(repository.c_str()), nullptr);
  }
  static void TearDownTestSuite() {
    mlt_factory_close();
    fs::remove_all(repository);
  }
  void SetUp() override { profile = mlt_profile_init("atsc_1080p_24"); }
  void TearDown() override { mlt_profile_close(profile); }

  mlt_producer Open(const std::string& movie) {
    return mlt_factory_producer(profile, "vxm", (std::string(VXM_SAMPLES) + "/" + movie).c_str());
  }

  static inline fs::path repository;
  mlt_profile profile = nullptr;
};

// Every frame says what it holds: whole (progressive) frames of square pixels
// at the movie's size, so that no deinterlacer or scaler alters them.
TEST_F(InProcess, FramesSayTheyAreProgressiveSquarePixelsAtTheMoviesSize) {
  mlt_producer producer = Open("orbit.vxm");  // 320 x 240
  ASSERT_NE(producer, nullptr);
  for (int position : {0, 5}) {
    mlt_producer_seek(producer, position);
    mlt_frame frame = nullptr;
    ASSERT_EQ(mlt_service_get_frame(MLT_PRODUCER_SERVICE(producer), &frame, 0), 0);
    ASSERT_NE(frame, nullptr);
    mlt_properties p = MLT_FRAME_PROPERTIES(frame);
    EXPECT_EQ(mlt_properties_get_int(p, "progressive"), 1);
    EXPECT_EQ(mlt_properties_get_int(p, "meta.media.progressive"), 1);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(p, "aspect_ratio"), 1.0);
    EXPECT_EQ(mlt_properties_get_int(p, "width"), 320);
    EXPECT_EQ(mlt_properties_get_int(p, "height"), 240);
    EXPECT_EQ(mlt_properties_get_int(p, "format"), int(mlt_image_rgba));
    EXPECT_EQ(mlt_frame_get_position(frame), position);
    mlt_frame_close(frame);
  }
  mlt_producer_close(producer);
}

// Closing the producer lets go of everything MLT made for it: its properties
// go with it (a witness stored among them is destroyed).
TEST_F(InProcess, ClosingTheProducerFreesItsProperties) {
  mlt_producer producer = Open("orbit.vxm");
  ASSERT_NE(producer, nullptr);
  bool freed = false;
  mlt_properties_set_data(MLT_PRODUCER_PROPERTIES(producer), "test.witness", &freed, 0,
                          [](void* flag) { *static_cast<bool*>(flag) = true; }, nullptr);
  mlt_producer_close(producer);
  EXPECT_TRUE(freed);
}

}  // namespace
