#pragma once
// A large Lottie animation written the way an animation tool's exporter
// writes one (minified, every property an object with "a" and "k", easing
// handles on every keyframe, names and match names, six decimals of float
// noise): precompositions used several times, shape layers of groups with
// keyframed paths, fills, strokes and gradients, masks with keyframed paths,
// a track matte, and many keyframes. Deterministic: the same text every run.
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

class ExportedLottieWriter {
 public:
  // `precomps` precompositions of `layersEach` shape layers, the main
  // composition using each of them twice: about 1.7 MB with the defaults.
  std::string Write(int precomps = 5, int layersEach = 6) {
    out.clear();
    out += R"({"v":"5.7.4","fr":29.9700012207031,"ip":0,"op":300.00001221925,"w":1920,"h":1080,"nm":"Exported","ddd":0,"assets":[)";
    for (int p = 0; p < precomps; ++p) {
      if (p > 0) out += ',';
      out += R"({"id":"comp_)" + std::to_string(p) + R"(","nm":"Precomp )" + std::to_string(p) + R"(","fr":29.9700012207031,"layers":[)";
      for (int l = 0; l < layersEach; ++l) {
        if (l > 0) out += ',';
        ShapeLayer(l + 1, l % 3 == 0, l == 1, l == 0);
      }
      out += "]}";
    }
    out += R"(],"layers":[)";
    int index = 1;
    for (int p = 0; p < precomps; ++p) {
      for (int use = 0; use < 2; ++use) {
        if (index > 1) out += ',';
        PrecompLayer(index++, p);
      }
    }
    for (int l = 0; l < 6; ++l) {
      out += ',';
      ShapeLayer(index++, l % 2 == 0, false);
    }
    out += R"(],"markers":[]})";
    return out;
  }

 private:
  // Float noise as exporters write it: six decimals.
  double Next() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return double(seed >> 11) / double(1ull << 53);
  }
  void Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    out += text;
  }
  void Numbers(int count, double low, double high) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      Number(low + (high - low) * Next());
    }
  }
  void Easing(int components) {
    out += R"("i":{"x":[)";
    for (int i = 0; i < components; ++i) out += i ? ",0.667" : "0.667";
    out += R"(],"y":[)";
    for (int i = 0; i < components; ++i) out += i ? ",1" : "1";
    out += R"(]},"o":{"x":[)";
    for (int i = 0; i < components; ++i) out += i ? ",0.333" : "0.333";
    out += R"(],"y":[)";
    for (int i = 0; i < components; ++i) out += i ? ",0" : "0";
    out += "]},";
  }
  // A property keyframed every `step` frames over the animation.
  void Animated(int components, double low, double high, int index, int step = 25) {
    out += R"({"a":1,"k":[)";
    for (int t = 0; t <= 300; t += step) {
      if (t > 0) out += ',';
      out += '{';
      if (t < 300) Easing(components);
      out += R"("t":)" + std::to_string(t) + R"(,"s":[)";
      Numbers(components, low, high);
      out += "]}";
    }
    out += R"(],"ix":)" + std::to_string(index) + "}";
  }
  void Static(int components, double low, double high, int index) {
    out += R"({"a":0,"k":[)";
    Numbers(components, low, high);
    out += R"(],"ix":)" + std::to_string(index) + "}";
  }
  void Transform(bool layer) {
    out += layer ? R"("ks":{"o":)" : R"({"ty":"tr","o":)";
    Animated(1, 0, 100, 11, 50);
    out += R"(,"r":)";
    Animated(1, -180, 180, 10, 30);
    out += R"(,"p":)";
    Animated(3, 0, 1000, 2, 20);
    out += R"(,"a":)";
    Static(3, -50, 50, 1);
    out += R"(,"s":)";
    Animated(3, 40, 90, 6, 30);
    out += layer ? "}" : R"(,"nm":"Transform"})";
  }
  void PathValue(int points) {
    out += R"({"i":[)";
    for (int i = 0; i < points; ++i) {
      out += i ? ",[" : "[";
      Numbers(2, -10, 10);
      out += ']';
    }
    out += R"(],"o":[)";
    for (int i = 0; i < points; ++i) {
      out += i ? ",[" : "[";
      Numbers(2, -10, 10);
      out += ']';
    }
    out += R"(],"v":[)";
    for (int i = 0; i < points; ++i) {
      out += i ? ",[" : "[";
      Numbers(2, -80, 80);
      out += ']';
    }
    out += R"(],"c":true})";
  }
  void AnimatedPath(int points, int step) {
    out += R"({"a":1,"k":[)";
    for (int t = 0; t <= 300; t += step) {
      if (t > 0) out += ',';
      out += '{';
      if (t < 300) Easing(1);
      out += R"("t":)" + std::to_string(t) + R"(,"s":[)";
      PathValue(points);
      out += "]}";
    }
    out += R"(],"ix":2})";
  }
  void Group(int g) {
    out += R"({"ty":"gr","it":[{"ind":0,"ty":"sh","ix":1,"ks":)";
    AnimatedPath(8, 50);
    out += R"(,"nm":"Path 1","mn":"ADBE Vector Shape - Group","hd":false},)";
    if (g % 3 == 2) {
      out += R"({"ty":"gf","o":{"a":0,"k":100,"ix":10},"r":1,"bm":0,"g":{"p":3,"k":{"a":0,"k":[0,1,0.5,0,0.5,0.2,0.8,0.1,1,0,0,1],"ix":9}},"s":)";
      Static(2, -100, 0, 5);
      out += R"(,"e":)";
      Static(2, 0, 100, 6);
      out += R"(,"t":1,"nm":"Gradient Fill 1","mn":"ADBE Vector Graphic - G-Fill","hd":false},)";
    } else {
      out += R"({"ty":"fl","c":)";
      Animated(4, 0, 1, 4, 60);
      out += R"(,"o":{"a":0,"k":100,"ix":5},"r":1,"bm":0,"nm":"Fill 1","mn":"ADBE Vector Graphic - Fill","hd":false},)";
    }
    out += R"({"ty":"st","c":)";
    Static(4, 0, 1, 3);
    out += R"(,"o":{"a":0,"k":100,"ix":4},"w":)";
    Animated(1, 1, 12, 5, 75);
    out += R"(,"lc":2,"lj":2,"bm":0,"nm":"Stroke 1","mn":"ADBE Vector Graphic - Stroke","hd":false},)";
    Transform(false);
    out += R"(],"nm":"Group )" + std::to_string(g) + R"(","np":3,"cix":2,"bm":0,"ix":1,"mn":"ADBE Vector Group","hd":false})";
  }
  void Mask() {
    out += R"({"inv":false,"mode":"a","pt":)";
    AnimatedPath(6, 50);
    out += R"(,"o":{"a":0,"k":100,"ix":3},"x":{"a":0,"k":0,"ix":4},"nm":"Mask 1"})";
  }
  void ShapeLayer(int index, bool masked, bool matte, bool matteSource = false) {
    out += R"({"ddd":0,"ind":)" + std::to_string(index) + R"(,"ty":4,"nm":"Shape Layer )" + std::to_string(index) + '"';
    if (matte) out += R"(,"tt":1)";
    if (matteSource) out += R"(,"td":1)";
    out += R"(,"sr":1,)";
    Transform(true);
    out += R"(,"ao":0)";
    if (masked) {
      out += R"(,"hasMask":true,"masksProperties":[)";
      Mask();
      out += "]";
    }
    out += R"(,"shapes":[)";
    for (int g = 0; g < 4; ++g) {
      if (g > 0) out += ',';
      Group(g);
    }
    out += R"(],"ip":0,"op":300.00001221925,"st":0,"bm":0})";
  }
  void PrecompLayer(int index, int precomp) {
    out += R"({"ddd":0,"ind":)" + std::to_string(index) + R"(,"ty":0,"nm":"Precomp )" + std::to_string(precomp) +
           R"(","refId":"comp_)" + std::to_string(precomp) + R"(","sr":1,)";
    Transform(true);
    out += R"(,"ao":0,"w":1920,"h":1080,"ip":0,"op":300.00001221925,"st":0,"bm":0})";
  }

  std::string out;
  std::uint64_t seed = 20240601;
};

inline std::string ExportedLottie() { return ExportedLottieWriter().Write(); }

}  // namespace bench
