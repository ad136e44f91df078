#pragma once
// Lottie documents that would take the host's memory or time, or make
// rlottie read files, and the pictures they embed: real PNG files that
// decode to the size their headers state.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

namespace png {

inline std::uint32_t Crc(const std::string& bytes) {
  static const std::vector<std::uint32_t> table = [] {
    std::vector<std::uint32_t> t(256);
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (const char b : bytes) c = table[(c ^ std::uint8_t(b)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

inline std::string BigEndian(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

inline std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian(std::uint32_t(data.size())) + type + data + BigEndian(Crc(type + data));
}

// Deflate's bits, least significant first; Huffman codes go in from their
// most significant bit.
class Bits {
 public:
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) PutBit((value >> i) & 1);
  }
  void PutCode(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1);
  }
  std::string Done() {
    if (used) bytes += char(current);
    return bytes;
  }

 private:
  void PutBit(std::uint32_t bit) {
    current |= std::uint8_t(bit << used);
    if (++used == 8) {
      bytes += char(current);
      current = 0;
      used = 0;
    }
  }
  std::string bytes;
  std::uint8_t current = 0;
  int used = 0;
};

// A zlib stream of `count` zero bytes: one literal, then matches of 258
// bytes at distance 1, in one block of deflate's fixed codes.
inline std::string Zeros(std::uint64_t count) {
  Bits bits;
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // fixed codes
  std::uint64_t left = count;
  if (left > 0) {
    bits.PutCode(0x30, 8);  // the literal 0
    --left;
  }
  for (; left >= 258; left -= 258) {
    bits.PutCode(0xc5, 8);  // length 258
    bits.PutCode(0, 5);     // distance 1
  }
  for (; left > 0; --left) bits.PutCode(0x30, 8);
  bits.PutCode(0, 7);  // end of block
  // Adler-32 of zeros: a = 1, b = count mod 65521.
  return std::string("\x78\x01", 2) + bits.Done() + BigEndian(std::uint32_t(count % 65521) << 16 | 1);
}

// A zlib stream of `raw` in stored blocks.
inline std::string Stored(const std::string& raw) {
  std::string out("\x78\x01", 2);
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + std::uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    out += char(last ? 1 : 0);
    out += char(n & 0xff);
    out += char(n >> 8);
    out += char(~n & 0xff);
    out += char((~n >> 8) & 0xff);
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  return out + BigEndian((b << 16) | a);
}

inline std::string File(std::uint32_t width, std::uint32_t height, int depth, int colour, const std::string& zlib) {
  const std::string header = BigEndian(width) + BigEndian(height) + char(depth) + char(colour) + std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) + Chunk("IEND", "");
}

}  // namespace png

// A black PNG of `width` x `height` pixels, one bit each: a few bytes that
// decode to width x height x 4 bytes.
inline std::string BlankPng(std::uint32_t width, std::uint32_t height) {
  return png::File(width, height, 1, 0, png::Zeros(std::uint64_t(height) * ((width + 7) / 8 + 1)));
}

// A PNG of `width` x `height` pixels all of `rgba` (0xRRGGBBAA).
inline std::string SolidPng(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
  std::string row(1, '\0');
  for (std::uint32_t x = 0; x < width; ++x) row += png::BigEndian(rgba);
  std::string raw;
  for (std::uint32_t y = 0; y < height; ++y) raw += row;
  return png::File(width, height, 8, 6, png::Stored(raw));
}

inline std::string Base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= std::uint8_t(bytes[i + 2]);
    text += alphabet[n >> 18];
    text += alphabet[(n >> 12) & 63];
    text += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
  }
  return text;
}

inline std::string PngUri(const std::string& png) { return "data:image/png;base64," + Base64(png); }

namespace lottie {

// A document of `width` x `height` at 25 frames a second, 10 frames long.
inline std::string Document(const std::string& layers, const std::string& assets = "[]", int width = 64,
                            int height = 48) {
  return R"({"v":"5.7.4","fr":25,"ip":0,"op":10,"w":)" + std::to_string(width) + R"(,"h":)" + std::to_string(height) +
         R"(,"assets":)" + assets + R"(,"layers":)" + layers + "}";
}

inline std::string Transform(double scale = 100, double x = 0, double y = 0) {
  return R"({"o":{"a":0,"k":100},"p":{"a":0,"k":[)" + std::to_string(x) + "," + std::to_string(y) +
         R"(]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[)" + std::to_string(scale) + "," + std::to_string(scale) +
         R"(]},"r":{"a":0,"k":0}})";
}

// A shape layer of one group holding `items`.
inline std::string ShapeLayer(const std::string& items, int index = 1, const std::string& ks = Transform(),
                              const std::string& extra = "") {
  return R"({"ty":4,"ind":)" + std::to_string(index) + R"(,"ip":0,"op":10,"st":0)" + extra + R"(,"ks":)" + ks +
         R"(,"shapes":[{"ty":"gr","it":[)" + items + R"(,{"ty":"tr"}]}]})";
}

inline std::string Rect(double size, double x = 0, double y = 0) {
  return R"({"ty":"rc","p":{"a":0,"k":[)" + std::to_string(x) + "," + std::to_string(y) + R"(]},"s":{"a":0,"k":[)" +
         std::to_string(size) + "," + std::to_string(size) + R"(]},"r":{"a":0,"k":0}})";
}

inline std::string Fill(const char* rgba = "1,0,0,1") {
  return std::string(R"({"ty":"fl","c":{"a":0,"k":[)") + rgba + R"(]},"o":{"a":0,"k":100}})";
}

inline std::string Stroke(double width, int join = 2) {
  return R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":)" + std::to_string(width) +
         R"(},"lc":2,"lj":)" + std::to_string(join) + "}";
}

inline std::string Star(int points, double outer = 20) {
  return R"({"ty":"sr","sy":1,"pt":{"a":0,"k":)" + std::to_string(points) +
         R"(},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0},"ir":{"a":0,"k":)" + std::to_string(outer / 2) +
         R"(},"or":{"a":0,"k":)" + std::to_string(outer) + R"(},"is":{"a":0,"k":0},"os":{"a":0,"k":0}})";
}

// A linear gradient fill from red at x = 0 to blue at x = `length`.
inline std::string GradientFill(double length) {
  return R"({"ty":"gf","t":1,"s":{"a":0,"k":[0,0]},"e":{"a":0,"k":[)" + std::to_string(length) +
         R"(,0]},"g":{"p":2,"k":{"a":0,"k":[0,1,0,0,1,0,0,1]}},"o":{"a":0,"k":100}})";
}

// A poster of `width` x `height`: `circles` blue circles of radius 300 in
// rows over a red-to-blue gradient covering the stage; with `mattes`, as
// many more stage-sized gradients, each pair a track matte and its layer.
inline std::string Poster(int width, int height, int circles, int mattes = 0) {
  std::string layers;
  int index = 0;
  for (int i = 0; i < circles; ++i) {
    const std::string circle = R"({"ty":"el","p":{"a":0,"k":[)" + std::to_string(400 + i * 240 % (width - 400)) + "," +
                               std::to_string(600 + i % 5 * 500 % (height - 600)) + R"(]},"s":{"a":0,"k":[600,600]}})";
    layers += ShapeLayer(circle + "," + Fill("0,0,1,1"), ++index) + ",";
  }
  const std::string cover = R"({"ty":"rc","p":{"a":0,"k":[)" + std::to_string(width / 2.0) + "," +
                            std::to_string(height / 2.0) + R"(]},"s":{"a":0,"k":[)" + std::to_string(width) + "," +
                            std::to_string(height) + R"(]},"r":{"a":0,"k":0}})";
  for (int i = 0; i < mattes; ++i) {
    layers += ShapeLayer(cover + "," + GradientFill(width), ++index, Transform(), i % 2 ? R"(,"tt":1)" : R"(,"td":1)") +
              ",";
  }
  layers += ShapeLayer(cover + "," + GradientFill(width), ++index);
  return Document("[" + layers + "]", "[]", width, height);
}

// A repeater of `copies` copies of what comes before it in its group.
inline std::string Repeater(int copies) {
  return R"({"ty":"rp","c":{"a":0,"k":)" + std::to_string(copies) + R"(},"o":{"a":0,"k":0},"tr":{"ty":"tr",)" +
         R"("p":{"a":0,"k":[1,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},)" +
         R"("so":{"a":0,"k":100},"eo":{"a":0,"k":100}}})";
}

// A layer that shows the precomposition `id`, clipped to `size`.
inline std::string PrecompLayer(const std::string& id, int index = 1, int size = 64) {
  return R"({"ty":0,"ind":)" + std::to_string(index) + R"(,"refId":")" + id + R"(","w":)" + std::to_string(size) +
         R"(,"h":)" + std::to_string(size) + R"(,"ip":0,"op":10,"st":0,"ks":{}})";
}

// `levels` precompositions, each of `uses` layers using the next; the last
// holds `uses` small squares.
inline std::string NestedPrecompositions(int levels, int uses) {
  std::string assets;
  for (int k = 0; k < levels; ++k) {
    std::string layers;
    for (int i = 0; i < uses; ++i) {
      layers += std::string(i ? "," : "") + (k + 1 < levels ? PrecompLayer("c" + std::to_string(k + 1), i + 1)
                                                            : ShapeLayer(Rect(4) + "," + Fill(), i + 1));
    }
    assets += std::string(k ? "," : "") + R"({"id":"c)" + std::to_string(k) + R"(","layers":[)" + layers + "]}";
  }
  return Document("[" + PrecompLayer("c0") + "]", "[" + assets + "]");
}

// A layer that shows the picture asset `id`.
inline std::string ImageLayer(const std::string& id, int index = 1, double scale = 100) {
  return R"({"ty":2,"ind":)" + std::to_string(index) + R"(,"refId":")" + id + R"(","ip":0,"op":10,"st":0,"ks":)" +
         Transform(scale) + "}";
}

// An image asset of `members` (besides "id", "w" and "h").
inline std::string ImageAsset(const std::string& id, int width, int height, const std::string& members) {
  return R"({)" + (id.empty() ? std::string() : R"("id":")" + id + R"(",)") + R"("w":)" + std::to_string(width) +
         R"(,"h":)" + std::to_string(height) + "," + members + "}";
}

}  // namespace lottie

}  // namespace testsupport
