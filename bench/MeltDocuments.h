#pragma once
// Lottie documents for the melt benchmark, written as an animation tool
// exports them: shape layers with keyframed paths, transforms and colours,
// fills, gradients and strokes, precompositions used more than once, masks and
// a track matte. The same recipe writes the same bytes (every number is drawn
// in a fixed order from a fixed seed), so every run measures the same
// documents; the recipe's numbers set how large one is.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace meltbench {

struct Recipe {
  const char* name;
  int width, height, frames, rate;
  int layers;                // shape layers at the top level
  int precompositions;       // each used twice at the top level
  int precompositionLayers;  // shape layers inside each
  int keyframeStep;          // frames between two keyframes
  int pathPoints;            // vertices of each keyframed outline
};

class LottieWriter {
 public:
  explicit LottieWriter(const Recipe& r) : recipe(r) {}

  std::string Document() {
    std::string assets, layers;
    for (int c = 0; c < recipe.precompositions; ++c) {
      std::string inner;
      for (int i = 0; i < recipe.precompositionLayers; ++i) {
        if (i) inner += ',';
        inner += ShapeLayer(i + 1, recipe.width / 3.0, recipe.height / 3.0, i % 3 == 0, "");
      }
      if (c) assets += ',';
      assets += R"({"id":"comp_)" + std::to_string(c) + R"(","nm":"comp )" + std::to_string(c) + R"(","layers":[)" +
                inner + "]}";
    }
    int index = 1;
    // A matte and the layer it shows through, first, so that they lie on top.
    layers += ShapeLayer(index++, recipe.width / 2.0, recipe.height / 2.0, false, R"("td":1,)");
    layers += ',' + ShapeLayer(index++, recipe.width / 2.0, recipe.height / 2.0, false, R"("tt":1,)");
    for (int c = 0; c < recipe.precompositions; ++c) {
      for (int use = 0; use < 2; ++use) layers += ',' + PrecompositionLayer(index++, c);
    }
    for (int i = 0; i < recipe.layers; ++i) {
      layers += ',' + ShapeLayer(index++, recipe.width / 2.0, recipe.height / 2.0, i % 4 == 1, "");
    }
    return R"({"v":"5.7.4","fr":)" + std::to_string(recipe.rate) + R"(,"ip":0,"op":)" +
           std::to_string(recipe.frames) + R"(,"w":)" + std::to_string(recipe.width) + R"(,"h":)" +
           std::to_string(recipe.height) + R"(,"nm":")" + recipe.name + R"(","ddd":0,"assets":[)" + assets +
           R"(],"layers":[)" + layers + "]}";
  }

 private:
  // A fixed sequence of numbers in [0, 1).
  double Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(state >> 11) / double(1ULL << 53);
  }
  double Between(double low, double high) { return low + (high - low) * Next(); }
  static std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
  }
  static std::string Easing(int dimensions) {
    std::string x = "[", y = "[", ox = "[", oy = "[";
    for (int d = 0; d < dimensions; ++d) {
      const char* sep = d ? "," : "";
      x += std::string(sep) + "0.667";
      y += std::string(sep) + "1";
      ox += std::string(sep) + "0.333";
      oy += std::string(sep) + "0";
    }
    return R"("i":{"x":)" + x + R"(],"y":)" + y + R"(]},"o":{"x":)" + ox + R"(],"y":)" + oy + "]}";
  }
  template <typename Value>
  std::string Keyframed(int dimensions, Value value) {
    std::string k = R"({"a":1,"k":[)";
    for (int t = 0;; t += recipe.keyframeStep) {
      const bool last = t >= recipe.frames - 1;
      if (last) t = recipe.frames - 1;
      k += R"({"t":)" + std::to_string(t) + R"(,"s":)" + value() + (last ? "" : "," + Easing(dimensions)) + "}";
      if (last) break;
      k += ',';
    }
    return k + "]}";
  }
  std::string Static(const std::string& value) { return R"({"a":0,"k":)" + value + "}"; }
  std::string Outline(double radius) {
    std::string v = "[", in = "[", out = "[";
    const int n = recipe.pathPoints;
    for (int p = 0; p < n; ++p) {
      const double angle = 2 * 3.14159265358979323846 * p / n, r = radius * Between(0.6, 1.0);
      const double x = r * std::cos(angle), y = r * std::sin(angle);
      const double tx = -std::sin(angle) * r * 0.3, ty = std::cos(angle) * r * 0.3;
      const char* sep = p ? "," : "";
      v += std::string(sep) + "[" + Num(x) + "," + Num(y) + "]";
      in += std::string(sep) + "[" + Num(-tx) + "," + Num(-ty) + "]";
      out += std::string(sep) + "[" + Num(tx) + "," + Num(ty) + "]";
    }
    return R"([{"i":)" + in + R"(],"o":)" + out + R"(],"v":)" + v + R"(],"c":true}])";
  }
  // `count` numbers in [0, 1), drawn in order, with commas between.
  std::string Numbers(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + Num(Next());
    return out;
  }
  std::string Colour() { return "[" + Numbers(3) + ",1]"; }
  std::string GroupTransform() {
    return R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},)"
           R"("o":{"a":0,"k":100},"sk":{"a":0,"k":0},"sa":{"a":0,"k":0},"nm":"Transform"})";
  }
  std::string Group(double radius, bool gradient) {
    std::string fill;
    if (gradient) {
      const std::string first = Numbers(3), middle = Numbers(3), last = Numbers(3);
      fill = R"({"ty":"gf","o":{"a":0,"k":100},"r":1,"t":1,"s":{"a":0,"k":[)" + Num(-radius) +
             R"(,0]},"e":{"a":0,"k":[)" + Num(radius) + R"(,0]},"g":{"p":3,"k":{"a":0,"k":[0,)" + first + ",0.5," +
             middle + ",1," + last + R"(]}},"nm":"Gradient"})";
    } else {
      const std::string colour = Keyframed(4, [&] { return Colour(); });
      fill = R"({"ty":"fl","c":)" + colour + R"(,"o":{"a":0,"k":100},"r":1,"nm":"Fill"})";
    }
    const std::string path = Keyframed(1, [&] { return Outline(radius); });
    const std::string stroke = Colour(), width = Num(Between(1, 4));
    return R"({"ty":"gr","nm":"group","it":[{"ty":"sh","ks":)" + path + R"(,"nm":"Path"},)" + fill +
           R"(,{"ty":"st","c":{"a":0,"k":)" + stroke + R"(},"o":{"a":0,"k":100},"w":{"a":0,"k":)" + width +
           R"(},"lc":2,"lj":2,"ml":4,"nm":"Stroke"},)" + GroupTransform() + "]}";
  }
  std::string LayerTransform(double cx, double cy) {
    const double reach = std::min(recipe.width, recipe.height) / 3.0;
    const std::string rotation = Keyframed(1, [&] { return "[" + Num(Between(-180, 180)) + "]"; });
    const std::string position = Keyframed(3, [&] {
      const double x = cx + Between(-reach, reach), y = cy + Between(-reach, reach);
      return "[" + Num(x) + "," + Num(y) + ",0]";
    });
    const std::string scale = Keyframed(3, [&] {
      const double s = Between(60, 130);
      return "[" + Num(s) + "," + Num(s) + ",100]";
    });
    return R"({"o":{"a":0,"k":100},"r":)" + rotation + R"(,"p":)" + position + R"(,"a":{"a":0,"k":[0,0,0]},"s":)" +
           scale + "}";
  }
  std::string Mask(double radius) {
    return R"("hasMask":true,"masksProperties":[{"inv":false,"mode":"a","pt":)" +
           Keyframed(1, [&] { return Outline(radius); }) +
           R"(,"o":{"a":0,"k":100},"x":{"a":0,"k":0},"nm":"Mask"}],)";
  }
  std::string ShapeLayer(int index, double cx, double cy, bool masked, const std::string& matte) {
    const double radius = std::min(recipe.width, recipe.height) / Between(6, 12);
    std::string shapes;
    for (int g = 0; g < 3; ++g) shapes += std::string(g ? "," : "") + Group(radius * (1 - 0.25 * g), g == 1);
    const std::string mask = masked ? Mask(radius * 1.2) : "", transform = LayerTransform(cx, cy);
    return R"({"ddd":0,"ind":)" + std::to_string(index) + R"(,"ty":4,"nm":"layer )" + std::to_string(index) +
           R"(","sr":1,)" + matte + mask + R"("ks":)" + transform + R"(,"ao":0,"shapes":[)" + shapes + R"(],"ip":0,"op":)" + std::to_string(recipe.frames) +
           R"(,"st":0,"bm":0})";
  }
  std::string PrecompositionLayer(int index, int composition) {
    const double w = recipe.width, h = recipe.height;
    return R"({"ddd":0,"ind":)" + std::to_string(index) + R"(,"ty":0,"nm":"use of comp )" +
           std::to_string(composition) + R"(","refId":"comp_)" + std::to_string(composition) + R"(","sr":1,"ks":)" +
           LayerTransform(w / 2 - w / 6, h / 2 - h / 6) + R"(,"ao":0,"w":)" + std::to_string(recipe.width) +
           R"(,"h":)" + std::to_string(recipe.height) + R"(,"ip":0,"op":)" + std::to_string(recipe.frames) +
           R"(,"st":0,"bm":0})";
  }

  Recipe recipe;
  std::uint64_t state = 0x5eed;
};

}  // namespace meltbench
