// The vxm producer through MLT's own interface, in this process: what a
// consumer or filter reads from its frames, and that closing it frees it.
#include <gtest/gtest.h>
#include <framework/mlt.h>

#include <unistd.h>

#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// The image comes as straight RGBA rows, top-down, at the size the consumer
// names (rescale_width and rescale_height) or else at the movie's, whichever
// way it is drawn: at the movie's size by position, at others through the
// transform, whose rows come bottom-up (an odd count of them leaves a middle
// row). Frame 0 of orbit.vxm: clear (the module draws no background), a red
// rectangle of alpha 0.85 over x 20-100, y 30-80 of 320 x 240, nothing below it,
// a blue ellipse at the middle.
TEST_F(InProcess, ImagesAreStraightRgbaTopDownAtTheSizeAsked) {
  mlt_producer producer = Open("orbit.vxm");
  ASSERT_NE(producer, nullptr);
  const struct {
    int rescaleWidth, rescaleHeight, width, height;
  } cases[] = {{0, 0, 320, 240},     {160, 121, 160, 121}, {160, 120, 160, 120}, {160, 122, 160, 122},
               {640, 481, 640, 481}, {160, 0, 320, 240},   {0, 120, 320, 240}};  // one of the two: the movie's
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    mlt_producer_seek(producer, 0);
    mlt_frame frame = nullptr;
    ASSERT_EQ(mlt_service_get_frame(MLT_PRODUCER_SERVICE(producer), &frame, 0), 0);
    if (c.rescaleWidth || c.rescaleHeight) {
      mlt_properties_set_int(MLT_FRAME_PROPERTIES(frame), "rescale_width", c.rescaleWidth);
      mlt_properties_set_int(MLT_FRAME_PROPERTIES(frame), "rescale_height", c.rescaleHeight);
    }
    mlt_image_format format = mlt_image_rgba;
    int width = 0, height = 0;
    std::uint8_t* image = nullptr;
    ASSERT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(format, mlt_image_rgba);
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    const auto pixel = [&](int x, int y) {
      const std::uint8_t* q = image + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
      return std::vector<int>{q[0], q[1], q[2], q[3]};
    };
    const std::vector<int> background{0, 0, 0, 0};
    for (const auto& [x, y] : {std::pair{0, 0}, {0, height / 2}, {width - 1, height / 2}, {0, height - 1}}) {
      EXPECT_EQ(pixel(x, y), background) << x << ", " << y;
    }
    const int x = 60 * width / 320, y = 55 * height / 240;
    const std::vector<int> red = pixel(x, y);
    EXPECT_EQ(red[3], 217) << "the rectangle";  // 0.85 × 255, rounded
    EXPECT_GT(red[0], red[2]) << "the rectangle's red before its blue";
    EXPECT_EQ(pixel(x, height - 1 - y), background) << "below the rectangle";
    const std::vector<int> blue = pixel(width / 2, height / 2);  // the ellipse (#30a0e0) in the middle row
    EXPECT_GT(blue[3], 0) << "the ellipse";
    EXPECT_GT(blue[2], blue[0]) << "the ellipse's blue after its red";
    mlt_frame_close(frame);
  }
  mlt_producer_close(producer);
}

std::string gLogged;  // the errors logged since a test began listening (it listens to the end)
void Listen(void*, int level, const char* format, va_list args) {
  if (level > MLT_LOG_ERROR) return;
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  gLogged += line;
}

// MLT's loader may hand the name as vxm:FILE; no name at all is refused with
// a reason, as a movie the module refuses is.
TEST_F(InProcess, OpensANameAfterItsPrefixAndRefusesNoNameWithAReason) {
  mlt_producer prefixed =
      mlt_factory_producer(profile, "vxm", ("vxm:" + std::string(VXM_SAMPLES) + "/orbit.vxm").c_str());
  ASSERT_NE(prefixed, nullptr);
  EXPECT_EQ(mlt_properties_get_int(MLT_PRODUCER_PROPERTIES(prefixed), "length"), 48);
  EXPECT_EQ(std::string(mlt_properties_get(MLT_PRODUCER_PROPERTIES(prefixed), "resource")),
            std::string(VXM_SAMPLES) + "/orbit.vxm");
  mlt_producer_close(prefixed);

  mlt_log_set_callback(Listen);
  for (const char* name : {"", "vxm:"}) {
    gLogged.clear();
    EXPECT_EQ(mlt_factory_producer(profile, "vxm", name), nullptr) << name;
    EXPECT_NE(gLogged.find("no movie file named"), std::string::npos) << name << ": " << gLogged;
  }
  gLogged.clear();
  EXPECT_EQ(mlt_factory_producer(profile, "vxm", "/no/such/movie.vxm"), nullptr);
  EXPECT_NE(gLogged.find("/no/such/movie.vxm"), std::string::npos) << gLogged;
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
