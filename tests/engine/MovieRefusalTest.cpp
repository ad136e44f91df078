// The VXM parser's refusals, each with its code, its whole message and the
// JSON pointer of the value at fault, and what it reads from a movie it takes.
#include <gtest/gtest.h>

#include <string>

#include "Movie.h"
#include "support/HostileMovies.h"

namespace {

using testsupport::MovieHeader;
using vexel::LoadError;

// A 100 x 60 movie of one shape.
std::string WithShape(const std::string& shape) { return MovieHeader(100, 60) + R"("shapes":[)" + shape + "]}"; }
// The members follow a comma, so they must not be empty. No keyframes are supplied here; a row
// that needs them brings its own, mostly through Keyed.
std::string Rect(const std::string& members) {
  return WithShape(R"({"type":"rect","width":10,"height":10,"fill":"#ff0000",)" + members + "}");
}
// The text goes between the brackets as it is, so an empty string makes an empty array, which the
// parser must refuse.
std::string Keyed(const std::string& keyframes) { return Rect(R"("keyframes":[)" + keyframes + "]"); }
// The commands are the whole JSON value, brackets included, so that a row can also pass something
// that is not an array. Fill and keyframe are valid, which leaves the commands as the only thing
// to refuse.
std::string Path(const std::string& commands) {
  return WithShape(R"({"type":"path","fill":"#ff0000","keyframes":[{"frame":0}],"commands":)" + commands + "}");
}
// Format and version are right, so the parser gets as far as the members given. They follow a
// comma and must not be empty.
std::string Root(const std::string& members) { return R"({"format":"vxm","version":1,)" + members + "}"; }
// Adds a stage size that is accepted, for rows about the members read after it.
std::string Stage(const std::string& rest) { return Root(R"("width":100,"height":60,)" + rest); }

// Many rows stop at the member at fault and leave out the later ones, so they also fix the order
// of the checks: a movie with only a width of 0 must be refused for that width, not for its
// missing height. Limits are tried on both sides: 4096 x 4096 is 16777216 pixels and loads, 4096 x
// 4097 is 16781312 and does not, though each side alone is allowed.
TEST(MovieRefusal, EachRefusalSaysWhatAndWhere) {
  struct Case {
    std::string text;
    LoadError error;
    const char* message;  // "": the movie loads
    // A JSON pointer; the default, the empty pointer, means the whole document, as for a movie
    // that is an array. A missing member is reported at the object that lacks it (a stroke without
    // its colour at /shapes/0/stroke), and a bad path coordinate at its command, not at the
    // number.
    const char* pointer = "";
  } cases[] = {
      {"[]", LoadError::kMalformed, "the movie must be a JSON object"},
      {R"({"format":"vxn","version":1})", LoadError::kMalformed, "\"format\" must be \"vxm\", not \"vxn\"", "/format"},
      {R"({"format":1,"version":1})", LoadError::kMalformed, "\"format\" must be \"vxm\", not 1", "/format"},
      {R"({"format":"vxm","version":2})", LoadError::kVersion,
       "unknown format version 2 (this engine reads version 1)", "/version"},
      {R"({"format":"vxm","version":1.0})", LoadError::kVersion,
       "unknown format version 1.0 (this engine reads version 1)", "/version"},
      {Root(R"("width":0)"), LoadError::kOutOfRange, "width is 0, outside 1 to 16384", "/width"},
      {Root(R"("width":16385)"), LoadError::kOutOfRange, "width is 16385, outside 1 to 16384", "/width"},
      {Root(R"("width":1.5)"), LoadError::kMalformed, "width must be an integer, not 1.5", "/width"},
      {Root(R"("width":1,"height":16385)"), LoadError::kOutOfRange, "height is 16385, outside 1 to 16384", "/height"},
      {Root(R"("width":4096,"height":4097,"frameRate":1,"frameCount":1)"), LoadError::kOutOfRange,
       "the stage of 4096 x 4097 pixels is larger than the limit of 16777216 pixels (4096 x 4096)", "/height"},
      {Root(R"("width":4096,"height":4096,"frameRate":1,"frameCount":1)"), LoadError::kNone, ""},
      {Root(R"("width":16384,"height":1,"frameRate":1,"frameCount":1)"), LoadError::kNone, ""},
      {Stage(R"("frameRate":"10")"), LoadError::kMalformed, "frameRate must be a number, not \"10\"", "/frameRate"},
      {Stage(R"("frameRate":0.005)"), LoadError::kOutOfRange, "frameRate must be 0 or lie between 0.01 and 1000",
       "/frameRate"},
      {Stage(R"("frameRate":1000.5)"), LoadError::kOutOfRange, "frameRate must be 0 or lie between 0.01 and 1000",
       "/frameRate"},
      {Stage(R"("frameRate":-1)"), LoadError::kOutOfRange, "frameRate must be 0 or lie between 0.01 and 1000",
       "/frameRate"},
      {Stage(R"("frameRate":0,"frameCount":1)"), LoadError::kNone, ""},
      {Stage(R"("frameRate":0.01,"frameCount":1)"), LoadError::kNone, ""},
      {Stage(R"("frameRate":1000,"frameCount":10000000)"), LoadError::kNone, ""},
      {Stage(R"("frameRate":1,"frameCount":-1)"), LoadError::kOutOfRange, "frameCount is -1, outside 0 to 10000000",
       "/frameCount"},
      {Stage(R"("frameRate":1,"frameCount":10000001)"), LoadError::kOutOfRange,
       "frameCount is 10000001, outside 0 to 10000000", "/frameCount"},
      {Stage(R"("frameRate":1,"frameCount":1,"background":"#12345")"), LoadError::kMalformed,
       "background must look like #rrggbb or #rrggbbaa, not \"#12345\"", "/background"},
      {Stage(R"("frameRate":1,"frameCount":1,"shapes":{})"), LoadError::kMalformed, "\"shapes\" must be an array",
       "/shapes"},
      {Stage(R"("frameRate":1,"frameCount":1)"), LoadError::kNone, ""},

      {WithShape("1"), LoadError::kMalformed, "shape 0: a shape must be an object", "/shapes/0"},
      {WithShape(R"({"type":"star"})"), LoadError::kMalformed,
       "shape 0: unknown shape type \"star\" (rect, ellipse or path)", "/shapes/0/type"},
      {WithShape(R"({"type":"rect","width":100001})"), LoadError::kOutOfRange,
       "shape 0: rect width is 100001, outside -100000 to 100000", "/shapes/0/width"},
      {WithShape(R"({"type":"rect","width":1,"height":-100001})"), LoadError::kOutOfRange,
       "shape 0: rect height is -100001, outside -100000 to 100000", "/shapes/0/height"},
      {WithShape(R"({"type":"ellipse","rx":0.0005})"), LoadError::kOutOfRange,
       "shape 0: ellipse rx is 0.00050000000000000001, outside 0 to 100000 (or closer to 0 than 0.001)",
       "/shapes/0/rx"},
      {WithShape(R"({"type":"ellipse","rx":0,"ry":-1})"), LoadError::kOutOfRange,
       "shape 0: ellipse ry is -1, outside 0 to 100000 (or closer to 0 than 0.001)", "/shapes/0/ry"},
      {WithShape(R"({"type":"ellipse","rx":0,"ry":0.001,"fill":"#000000","keyframes":[{"frame":0}]})"),
       LoadError::kNone, ""},
      {WithShape(R"({"type":"rect","width":1,"height":1,"fill":5})"), LoadError::kMalformed,
       "shape 0: fill must be a \"#rrggbb\" string, not 5", "/shapes/0/fill"},
      {WithShape(R"({"type":"rect","width":1,"height":1,"fill":"#12345g"})"), LoadError::kMalformed,
       "shape 0: fill \"#12345g\" has a bad hex digit", "/shapes/0/fill"},
      {WithShape(R"({"type":"rect","width":1,"height":1,"fill":"#g2345600"})"), LoadError::kMalformed,
       "shape 0: fill \"#g2345600\" has a bad hex digit", "/shapes/0/fill"},
      {WithShape(R"({"type":"rect","width":1,"height":1,"fill":"1234567"})"), LoadError::kMalformed,
       "shape 0: fill must look like #rrggbb or #rrggbbaa, not \"1234567\"", "/shapes/0/fill"},
      {WithShape(R"({"type":"rect","width":1,"height":1,"fill":"#1234567"})"), LoadError::kMalformed,
       "shape 0: fill must look like #rrggbb or #rrggbbaa, not \"#1234567\"", "/shapes/0/fill"},
      {Rect(R"("fillAlpha":1.5)"), LoadError::kOutOfRange, "shape 0: fillAlpha must lie between 0 and 1",
       "/shapes/0/fillAlpha"},
      {Rect(R"("fillAlpha":"1")"), LoadError::kMalformed, "shape 0: fillAlpha must be a number, not \"1\"",
       "/shapes/0/fillAlpha"},
      {Rect(R"("stroke":1)"), LoadError::kMalformed, "shape 0: stroke must be an object", "/shapes/0/stroke"},
      {Rect(R"("stroke":{"color":"#000000","width":10001})"), LoadError::kOutOfRange,
       "shape 0: stroke width is 10001, outside 0 to 10000", "/shapes/0/stroke/width"},
      {Rect(R"("stroke":{"color":"#000000","alpha":-0.5})"), LoadError::kOutOfRange,
       "shape 0: stroke alpha must lie between 0 and 1", "/shapes/0/stroke/alpha"},
      {Rect(R"("stroke":{"width":1})"), LoadError::kMalformed, "shape 0: missing \"color\"", "/shapes/0/stroke"},
      {Rect(R"("stroke":{"color":"#000000"},"keyframes":7)"), LoadError::kMalformed,
       "shape 0: keyframes must be a non-empty array", "/shapes/0/keyframes"},
      {Keyed(""), LoadError::kMalformed, "shape 0: keyframes must be a non-empty array", "/shapes/0/keyframes"},
      {Keyed("1"), LoadError::kMalformed, "shape 0, keyframe 0: a keyframe must be an object", "/shapes/0/keyframes/0"},
      {Keyed(R"({"frame":0},{"frame":10000001})"), LoadError::kOutOfRange,
       "shape 0, keyframe 1: keyframe frame is 10000001, outside 0 to 10000000", "/shapes/0/keyframes/1/frame"},
      {Keyed(R"({"frame":0.5})"), LoadError::kMalformed,
       "shape 0, keyframe 0: keyframe frame must be an integer, not 0.5",
       "/shapes/0/keyframes/0/frame"},
      {Keyed(R"({"frame":0,"x":"1"})"), LoadError::kMalformed,
       "shape 0, keyframe 0: keyframe x must be a number, not \"1\"",
       "/shapes/0/keyframes/0/x"},
      {Keyed(R"({"frame":0,"y":100000.5})"), LoadError::kOutOfRange,
       "shape 0, keyframe 0: keyframe y is 100000.5, outside -100000 to 100000", "/shapes/0/keyframes/0/y"},
      {Keyed(R"({"frame":0,"rotation":-1000001})"), LoadError::kOutOfRange,
       "shape 0, keyframe 0: keyframe rotation is -1000001, outside -1000000 to 1000000",
       "/shapes/0/keyframes/0/rotation"},
      {Keyed(R"({"frame":0,"scale":0.0001})"), LoadError::kOutOfRange,
       "shape 0, keyframe 0: keyframe scale is 0.0001, outside -100 to 100 (or closer to 0 than 0.001)",
       "/shapes/0/keyframes/0/scale"},
      {Keyed(R"({"frame":0,"scale":100.5})"), LoadError::kOutOfRange,
       "shape 0, keyframe 0: keyframe scale is 100.5, outside -100 to 100 (or closer to 0 than 0.001)",
       "/shapes/0/keyframes/0/scale"},
      {Keyed(R"({"frame":0,"opacity":1.01})"), LoadError::kOutOfRange,
       "shape 0, keyframe 0: keyframe opacity must lie between 0 and 1", "/shapes/0/keyframes/0/opacity"},
      {Keyed(R"({"frame":0,"x":-100000,"y":100000,"rotation":1000000,"scale":-100,"opacity":0})"), LoadError::kNone,
       ""},
      {Keyed(R"({"frame":0,"scale":0.001},{"frame":10000000,"scale":100,"opacity":1})"), LoadError::kNone, ""},

      {Path("{}"), LoadError::kMalformed, "shape 0: path \"commands\" must be an array", "/shapes/0/commands"},
      {Path("[[]]"), LoadError::kMalformed,
       "shape 0: command 0: a path command must be [\"M\"|\"L\"|\"C\"|\"Z\", numbers...]", "/shapes/0/commands/0"},
      {Path("[[1,2,3]]"), LoadError::kMalformed,
       "shape 0: command 0: a path command must be [\"M\"|\"L\"|\"C\"|\"Z\", numbers...]", "/shapes/0/commands/0"},
      {Path(R"([["M",0,0],"L"])"), LoadError::kMalformed,
       "shape 0: command 1: a path command must be [\"M\"|\"L\"|\"C\"|\"Z\", numbers...]", "/shapes/0/commands/1"},
      {Path(R"([["Q",1,2]])"), LoadError::kMalformed, "shape 0: command 0: unknown path command \"Q\"",
       "/shapes/0/commands/0"},
      {Path(R"([["M",0,0],["L",1]])"), LoadError::kMalformed,
       "shape 0: command 1: path command \"L\" has the wrong count", "/shapes/0/commands/1"},
      {Path(R"([["M",0,0,0]])"), LoadError::kMalformed, "shape 0: command 0: path command \"M\" has the wrong count",
       "/shapes/0/commands/0"},
      {Path(R"([["C",1,2,3,4,5]])"), LoadError::kMalformed,
       "shape 0: command 0: path command \"C\" has the wrong count", "/shapes/0/commands/0"},
      {Path(R"([["Z",1]])"), LoadError::kMalformed, "shape 0: command 0: path command \"Z\" has the wrong count",
       "/shapes/0/commands/0"},
      {Path(R"([["M",0,200000]])"), LoadError::kOutOfRange,
       "shape 0: a path coordinate is 200000, outside -100000 to 100000", "/shapes/0/commands/0"},
      {Path(R"([["M",0,"x"]])"), LoadError::kMalformed, "shape 0: a path coordinate must be a number, not \"x\"",
       "/shapes/0/commands/0"},
      {Path(R"([["M",1,2],["L",3,4],["C",1,2,3,4,5,6],["Z"]])"), LoadError::kNone, ""},
  };
  // The checks in the loop do not stop the test, so one run shows every row that fails. The rows
  // have no names; the movie's text identifies them.
  for (const auto& c : cases) {
    // A new movie for each row, so that nothing read from one row can show up in the next.
    vexel::Movie movie;
    const vexel::LoadResult result = vexel::ParseMovie(c.text, movie);
    EXPECT_EQ(result.error, c.error) << c.text;
    // Compared for movies that load as well, whose message must be empty. Numbers appear as 17
    // significant digits give them: 0.0005 becomes 0.00050000000000000001, while 0.0001 stays
    // short.
    EXPECT_EQ(result.message, c.message) << c.text;
    if (*c.message) {
      // Checked for refusals only; the pointer after a successful load is left open.
      EXPECT_EQ(result.pointer, c.pointer) << c.text;
    }
  }
}

// What the parser reads: colours by their hex digits, alphas multiplied in,
// defaults, keyframes in order of frame, and how far each shape reaches.
TEST(MovieRefusal, ReadsTheValuesAMovieStates) {
  // The values are chosen so that the sums come out whole: 3-4-5 and 12-16-20 triangles for the
  // reaches, and a middle frame at which each interpolated value is exact. The keyframes of the
  // rectangle are out of order and two of them share frame 10, to test the sorting.
  const std::string text = MovieHeader(100, 60, 20) + R"("background":"#ff800040","shapes":[
      {"type":"rect","width":3,"height":4,"fill":"#336699","fillAlpha":0.5,
       "keyframes":[{"frame":10,"x":10,"y":-4,"rotation":90,"scale":3,"opacity":0},{"frame":0},{"frame":10,"x":7}]},
      {"type":"ellipse","rx":2,"ry":7,"fill":"#FFFFFF80","stroke":{"color":"#000000","width":2,"alpha":0.5},
       "keyframes":[{"frame":0}]},
      {"type":"path","commands":[["M",3,4],["L",-6,8],["C",0,1,2,3,-12,16],["Z"]],"fill":"#00ff00",
       "stroke":{"color":"#0000ff"},"keyframes":[{"frame":0}]}]})";
  vexel::Movie movie;
  const vexel::LoadResult result = vexel::ParseMovie(text, movie);
  // Stops the test on a refusal, since the checks below would read a movie that was never filled.
  ASSERT_EQ(result.error, LoadError::kNone) << result.message;
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(movie.width, 100);
  EXPECT_EQ(movie.height, 60);
  // The rate is not stated in the text above; it comes from the common header, as does the size.
  EXPECT_EQ(movie.frameRate, 10);
  EXPECT_EQ(movie.frameCount, 20);
  // Two hex digits a channel, each divided by 255, with alpha last: #ff800040 is 255, 128, 0 and
  // 64.
  EXPECT_DOUBLE_EQ(movie.background.r, 1);
  EXPECT_DOUBLE_EQ(movie.background.g, 128 / 255.0);
  EXPECT_DOUBLE_EQ(movie.background.b, 0);
  EXPECT_DOUBLE_EQ(movie.background.a, 64 / 255.0);
  // Must hold before the shapes are indexed below.
  ASSERT_EQ(movie.shapes.size(), 3u);

  const vexel::Shape& rect = movie.shapes[0];
  EXPECT_EQ(rect.kind, vexel::Shape::Kind::kRect);
  EXPECT_EQ(rect.width, 3);
  EXPECT_EQ(rect.height, 4);
  EXPECT_DOUBLE_EQ(rect.fill.r, 0x33 / 255.0);
  EXPECT_DOUBLE_EQ(rect.fill.g, 0x66 / 255.0);
  EXPECT_DOUBLE_EQ(rect.fill.b, 0x99 / 255.0);
  // Six digits mean an alpha of 1, which is multiplied by the fillAlpha of 0.5.
  EXPECT_DOUBLE_EQ(rect.fill.a, 0.5);
  EXPECT_FALSE(rect.hasStroke);
  // The distance from the shape's origin to its far corner (3, 4), the square root of 9 + 16. The
  // rectangle thus starts at the origin; centred on it, the reach would be 2.5. Without a stroke
  // nothing is added.
  EXPECT_DOUBLE_EQ(rect.reach, 5);
  // Both keyframes of frame 10 are kept; the second does not replace the first.
  ASSERT_EQ(rect.keyframes.size(), 3u);
  // Sorted by frame, those of one frame in the order the file gives them.
  EXPECT_EQ(rect.keyframes[0].frame, 0);
  // This keyframe states only its frame, so these are the defaults: no move, no turn, full size
  // and fully opaque.
  EXPECT_EQ(rect.keyframes[0].x, 0);
  EXPECT_EQ(rect.keyframes[0].y, 0);
  EXPECT_EQ(rect.keyframes[0].rotation, 0);
  EXPECT_EQ(rect.keyframes[0].scale, 1);
  EXPECT_EQ(rect.keyframes[0].opacity, 1);
  EXPECT_EQ(rect.keyframes[1].frame, 10);
  EXPECT_EQ(rect.keyframes[1].x, 10);
  EXPECT_EQ(rect.keyframes[1].y, -4);
  EXPECT_EQ(rect.keyframes[1].rotation, 90);
  EXPECT_EQ(rect.keyframes[1].scale, 3);
  EXPECT_EQ(rect.keyframes[1].opacity, 0);
  // The second keyframe given for frame 10 must stay behind the first, which takes a sort that
  // keeps the order of equal frames.
  EXPECT_EQ(rect.keyframes[2].x, 7);
  // Halfway from frame 0 to frame 10, so each value is the mean of its neighbours: scale (1 + 3) /
  // 2 = 2, opacity (1 + 0) / 2 = 0.5. The span ends at the first keyframe of frame 10, with x 10;
  // ending at the second, with x 7, it would give 3.5 instead of 5.
  const vexel::Keyframe half = rect.At(5);
  // Between keyframes the result carries the frame asked for, not that of a neighbour.
  EXPECT_EQ(half.frame, 5);
  EXPECT_DOUBLE_EQ(half.x, 5);
  EXPECT_DOUBLE_EQ(half.y, -2);
  EXPECT_DOUBLE_EQ(half.rotation, 45);
  EXPECT_DOUBLE_EQ(half.scale, 2);
  EXPECT_DOUBLE_EQ(half.opacity, 0.5);
  // Before the first keyframe the first one is returned unchanged, so its frame is 0 and not -3.
  EXPECT_EQ(rect.At(-3).frame, 0);
  EXPECT_EQ(rect.At(15).x, 7);  // past the last: the last as it stands

  const vexel::Shape& ellipse = movie.shapes[1];
  EXPECT_EQ(ellipse.kind, vexel::Shape::Kind::kEllipse);
  EXPECT_EQ(ellipse.rx, 2);
  EXPECT_EQ(ellipse.ry, 7);
  EXPECT_DOUBLE_EQ(ellipse.fill.r, 1);
  // Upper-case hex digits are read too. With no fillAlpha stated, the alpha is that of the last
  // two digits, 0x80, unscaled.
  EXPECT_DOUBLE_EQ(ellipse.fill.a, 128 / 255.0);
  EXPECT_TRUE(ellipse.hasStroke);
  EXPECT_EQ(ellipse.strokeWidth, 2);
  // The colour has no alpha digits and counts as opaque, so the stroke's own alpha of 0.5 is what
  // remains.
  EXPECT_DOUBLE_EQ(ellipse.stroke.a, 0.5);
  // The larger radius, 7, plus half the stroke width of 2.
  EXPECT_DOUBLE_EQ(ellipse.reach, 7 + 1);  // a round outline: the half width, no miter

  const vexel::Shape& path = movie.shapes[2];
  EXPECT_EQ(path.kind, vexel::Shape::Kind::kPath);
  // Z is kept as a command of its own, so there are four entries; the checks below index them.
  ASSERT_EQ(path.path.size(), 4u);
  EXPECT_EQ(path.path[0].op, 'M');
  EXPECT_EQ(path.path[1].op, 'L');
  // The numbers of a command are stored in the order the file gives them: x and y for L, and for C
  // two control points and then the end point, which is why the end is at 4 and 5.
  EXPECT_EQ(path.path[1].p[0], -6);
  EXPECT_EQ(path.path[1].p[1], 8);
  EXPECT_EQ(path.path[2].op, 'C');
  EXPECT_EQ(path.path[2].p[4], -12);
  EXPECT_EQ(path.path[2].p[5], 16);
  EXPECT_EQ(path.path[3].op, 'Z');
  EXPECT_DOUBLE_EQ(path.fill.g, 1);
  EXPECT_EQ(path.strokeWidth, 1);  // the default
  EXPECT_DOUBLE_EQ(path.stroke.b, 1);
  // The stroke states neither alpha digits nor an alpha member, and so is opaque.
  EXPECT_DOUBLE_EQ(path.stroke.a, 1);
  // The curve's end (-12, 16) lies 20 from the origin; a stroke of 1 may
  // reach 10 half widths past a corner.
  EXPECT_DOUBLE_EQ(path.reach, 20 + 0.5 * 10);
}

}  // namespace
