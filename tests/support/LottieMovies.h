#pragma once
// Lottie documents written for tests, laid out as animation tools export them.
#include <string>

namespace testsupport {

// The moving square of MovingSquareMovie as a Lottie document: an opaque red
// 10 x 10 square from x = 0 at engine frame 0 to x = 20 at frame 10, at y = 5,
// numbered from Lottie frame `ip` (op = ip + frames); with `green`, also a
// half-transparent green 10 x 10 square standing at (30, 20).
inline std::string MovingSquareLottie(int width = 40, int height = 30, double rate = 10, int ip = 5,
                                      int frames = 11, bool green = false) {
  const std::string first = std::to_string(ip), last = std::to_string(ip + 10);
  const std::string greenLayer = R"(
  {"ddd":0,"ind":1,"ty":4,"nm":"green","sr":1,"ip":-100000,"op":100000,"st":0,"bm":0,
   "ks":{"o":{"a":0,"k":50},"r":{"a":0,"k":0},"p":{"a":0,"k":[30,20,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},
   "shapes":[{"ty":"gr","it":[
     {"ty":"rc","d":1,"s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[5,5]},"r":{"a":0,"k":0}},
     {"ty":"fl","c":{"a":0,"k":[0,1,0,1]},"o":{"a":0,"k":100},"r":1},
     {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]},)";
  return R"({"v":"5.7.4","fr":)" + std::to_string(rate) + R"(,"ip":)" + first + R"(,"op":)" +
         std::to_string(ip + frames) + R"(,"w":)" + std::to_string(width) + R"(,"h":)" + std::to_string(height) +
         R"(,"nm":"square","ddd":0,"assets":[],"layers":[)" + (green ? greenLayer : "") + R"(
  {"ddd":0,"ind":2,"ty":4,"nm":"red","sr":1,"ip":-100000,"op":100000,"st":0,"bm":0,
   "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},
     "p":{"a":1,"k":[{"t":)" + first + R"(,"s":[0,5,0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":)" + last +
         R"(,"s":[20,5,0]}]},
     "a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},
   "shapes":[{"ty":"gr","it":[
     {"ty":"rc","d":1,"s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[5,5]},"r":{"a":0,"k":0}},
     {"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1},
     {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]}]})";
}

}  // namespace testsupport
