#pragma once
// An exported Lottie animation with its picture in a folder beside it
// (anim.json and images/img_0.png, as exporters write them), and the same
// animation as a dotLottie file (the picture inside the archive) and as a
// Telegram sticker (which holds pictures only embedded), in a folder of one
// test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/Containers.h"
#include "support/HostileLotties.h"

namespace testsupport {

// An 8 x 8 PNG of four opaque quadrants: red, green (top), blue, white (bottom).
inline std::string QuadrantsPng() {
  std::string raw;
  for (int y = 0; y < 8; ++y) {
    raw += '\0';
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t rgba = y < 4 ? (x < 4 ? 0xff0000ffu : 0x00ff00ffu) : (x < 4 ? 0x0000ffffu : 0xffffffffu);
      raw += png::BigEndian(rgba);
    }
  }
  return png::File(8, 8, 8, 6, png::Stored(raw));
}

struct PictureExport {
  static constexpr int kWidth = 64, kHeight = 48, kFrames = 10;

  // A 64 x 48 stage of 10 frames showing the picture 4 times its size at the
  // top left: each quadrant 16 x 16 pixels, the rest transparent.
  static std::string Document(const std::string& pictureMembers) {
    return lottie::Document("[" + lottie::ImageLayer("img_0", 1, 400) + "]",
                            "[" + lottie::ImageAsset("img_0", 8, 8, pictureMembers) + "]", kWidth, kHeight);
  }

  // Pixels of a frame (0xAARRGGBB, straight or premultiplied alike) that
  // show the picture was drawn, upright: within kTolerance in each channel
  // (rlottie draws an opaque picture scaled up at alpha 253).
  struct Known {
    int x, y;
    std::uint32_t colour;
  };
  static constexpr Known kKnown[] = {{8, 8, 0xFFFF0000},   {24, 8, 0xFF00FF00},  {8, 24, 0xFF0000FF},
                                     {24, 24, 0xFFFFFFFF}, {48, 8, 0x00000000},  {8, 40, 0x00000000}};

  static constexpr int kTolerance = 4;
  static bool Near(std::uint32_t drawn, std::uint32_t colour) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = int(drawn >> shift & 0xff), b = int(colour >> shift & 0xff);
      if (a - b > kTolerance || b - a > kTolerance) return false;
    }
    return true;
  }

  PictureExport() {
    folder = std::filesystem::path(testing::TempDir()) /
             ("vxm_export_" + std::to_string(std::random_device()()) + "_" + std::to_string(++Counter()));
    std::filesystem::create_directories(folder / "images");
    picture = QuadrantsPng();
    Write("images/img_0.png", picture);
    json = Write("anim.json", Document(R"("u":"images/","p":"img_0.png","e":0)"));
    lottie = Write("anim.lottie", DotLottie(Document(R"("u":"/images/","p":"img_0.png","e":0)"), "anim",
                                            {ZipEntry::Stored("images/img_0.png", picture)}));
    tgs = Write("anim.tgs", Gzip(Document(R"("e":1,"p":")" + PngUri(picture) + "\"")));
  }
  ~PictureExport() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  PictureExport(const PictureExport&) = delete;
  PictureExport& operator=(const PictureExport&) = delete;

  // Writes `bytes` to `name` inside the folder; answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = folder / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

  std::filesystem::path folder;
  std::string picture;
  std::string json, lottie, tgs;  // paths

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
};

}  // namespace testsupport
