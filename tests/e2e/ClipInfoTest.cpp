// The host's time arithmetic on a clip whose time base is not set (a file not
// described yet) or not usable: every time and frame is 0, never a division
// by zero.
#include <gtest/gtest.h>

#include "host/ImporterHost.h"

namespace {

TEST(ClipInfo, AnUnsetOrUnusableTimeBaseGivesZero) {
  struct Case {
    std::int32_t unitsPerSecond, unitsPerFrame;
    std::int64_t ticksPerSecond;
  } cases[] = {
      {0, 0, 0},      {0, 100, 254016000000}, {2400, 0, 254016000000}, {2400, 100, 0},
      {-2400, 100, 1000}, {2400, -100, 1000},     {2400, 100, -1000},
  };
  for (const Case& c : cases) {
    host::ClipInfo clip;
    clip.unitsPerSecond = c.unitsPerSecond;
    clip.unitsPerFrame = c.unitsPerFrame;
    EXPECT_EQ(clip.TimeOfFrame(7, c.ticksPerSecond), 0) << c.unitsPerSecond << " " << c.unitsPerFrame << " " << c.ticksPerSecond;
    EXPECT_EQ(clip.FrameAtTime(123456, c.ticksPerSecond), 0)
        << c.unitsPerSecond << " " << c.unitsPerFrame << " " << c.ticksPerSecond;
  }
  // A usable one, for contrast: frame 7 at 24 a second starts at 7/24 s.
  host::ClipInfo clip;
  clip.unitsPerSecond = 2400;
  clip.unitsPerFrame = 100;
  EXPECT_EQ(clip.TimeOfFrame(7, 24000), 7000);
  EXPECT_EQ(clip.FrameAtTime(7000, 24000), 7);
}

}  // namespace
