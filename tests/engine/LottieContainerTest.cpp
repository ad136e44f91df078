// dotLottie and Telegram sticker files opened by the engine's container step:
// recognised by content, the animation the manifest chooses, pictures by
// name, and hostile archives and streams refused within their limits.
#include <gtest/gtest.h>

#include <string>

#include "LottieContainer.h"
#include "executor/FailingAllocation.h"
#include "Movie.h"
#include "support/Containers.h"
#include "support/LottieMovies.h"
#include "support/TempMovie.h"

namespace {

using testsupport::Deflate;
using testsupport::DotLottie;
using testsupport::Gzip;
using testsupport::Manifest;
using testsupport::Zip;
using testsupport::ZipEntry;
using vexel::LoadError;
using vexel::LottieContainer;

// Read during static initialisation, before any test runs, so a failed read cannot be reported
// here; the first test asserts that the text is not empty.
const std::string kBounce = testsupport::ReadFile(VXM_SAMPLES "/bounce.json");
// A second animation with different text, so that a test can tell which of two was chosen.
const std::string kSquare = testsupport::MovingSquareLottie();

// For bytes that are expected to open. A failure is recorded with the engine's message but does
// not stop the caller, which still gets the container and goes on to its own checks.
LottieContainer Opened(const std::string& bytes) {
  LottieContainer container;
  const vexel::LoadResult result = vexel::OpenLottieContainer(bytes, container);
  EXPECT_EQ(result.error, LoadError::kNone) << result.message;
  return container;
}

TEST(LottieContainer, OpensEachContainerByItsContent) {
  // With an empty sample the comparisons below would prove nothing, so the test stops here.
  ASSERT_FALSE(kBounce.empty());
  // The second version keeps its animations under a/ instead of animations/ and names the one to
  // play in an "initial" object, so this manifest is written out by hand.
  const std::string version2 =
      Zip({ZipEntry::Deflated("manifest.json", R"({"version":"2","animations":[{"id":"b"}],"initial":{"animation":"b"}})"),
           ZipEntry::Stored("a/b.json", kBounce)});
  // `animation` is the path of the chosen entry inside the archive. It is empty for plain text and
  // gzip, which have no entries.
  struct Case {
    const char* name;
    std::string bytes;
    LottieContainer::Kind kind;
    const char* animation;
  } const cases[] = {
      {"plain text", kBounce, LottieContainer::Kind::kPlain, ""},
      {"gzip", Gzip(kBounce), LottieContainer::Kind::kTelegramSticker, ""},
      {"dotLottie", DotLottie(kBounce, "bounce"), LottieContainer::Kind::kDotLottie, "animations/bounce.json"},
      {"dotLottie, second version", version2, LottieContainer::Kind::kDotLottie, "a/b.json"},
  };
  for (const Case& c : cases) {
    // The trace also labels failures recorded inside Opened, which does not know the case.
    SCOPED_TRACE(c.name);
    const LottieContainer opened = Opened(c.bytes);
    EXPECT_EQ(opened.kind, c.kind);
    EXPECT_EQ(opened.animation, c.animation);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both documents on a
    // failure.
    EXPECT_TRUE(opened.document == kBounce);
  }
  // Bytes that are not JSON pass through untouched, for the VXM reader to refuse.
  EXPECT_EQ(Opened(std::string("PK\3", 3)).document, std::string("PK\3", 3));
  // One byte is too short for gzip's two-byte mark, so it counts as plain even though it matches
  // the first half.
  EXPECT_EQ(Opened("\x1f").kind, LottieContainer::Kind::kPlain);
  // Only a zip's own marks (PK 3 4, PK 5 6, PK 7 8) and gzip's (1f 8b) open a container.
  for (const std::string& plain : {std::string("PK\3\5", 4), std::string("PK\5\4", 4), std::string("PK\7\7", 4),
                                   std::string("PKZIP"), std::string("Pk\3\4", 4), std::string("QK\3\4", 4),
                                   std::string("\x1f\x8c"), std::string("\x1e\x8b")}) {
    // The third and fourth bytes of a zip mark must match as a pair: PK 5 4 takes its third byte
    // from one mark and its fourth from another, and stays plain.
    EXPECT_EQ(Opened(plain).kind, LottieContainer::Kind::kPlain) << plain;
  }
  // The mark alone decides the kind. Zeros after it make no readable archive, so opening fails,
  // and the prefix of the message shows that the zip reader was the one to refuse it.
  for (const std::string& zip : {std::string("PK\3\4", 4), std::string("PK\5\6", 4), std::string("PK\x07\x08", 4)}) {
    LottieContainer container;
    const vexel::LoadResult result = vexel::OpenLottieContainer(zip + std::string(30, '\0'), container);
    // rfind with position 0 looks only at the start of the text, so this tests for a prefix.
    EXPECT_EQ(result.message.rfind("dotLottie (zip): ", 0), 0u) << result.message;
  }
}

TEST(LottieContainer, PlaysTheActiveAnimationElseTheFirst) {
  // The archive holds "one" before "two" in every case, so when "two" is played the choice must
  // come from the manifest and not from the order of the entries.
  auto archive = [](const std::string& manifest) {
    return Zip({ZipEntry::Deflated("manifest.json", manifest), ZipEntry::Deflated("animations/one.json", kBounce),
                ZipEntry::Deflated("animations/two.json", kSquare)});
  };
  // The first two manifests name no active animation, so the first one listed plays. The last two
  // name "two", which wins over its second place in the list.
  EXPECT_TRUE(Opened(archive(Manifest({"one", "two"}))).document == kBounce);
  EXPECT_TRUE(Opened(archive(Manifest({"two", "one"}))).document == kSquare);
  EXPECT_TRUE(Opened(archive(Manifest({"one", "two"}, "two"))).document == kSquare);
  // This manifest states no version and its animations lie under animations/, so the "initial"
  // object is honoured without the other signs of the second version.
  EXPECT_TRUE(Opened(archive(R"({"animations":[{"id":"one"},{"id":"two"}],"initial":{"animation":"two"}})")).document ==
              kSquare);
}

TEST(LottieContainer, CollectsPicturesByTheirPathInTheArchive) {
  // Files under images/ and i/ are collected, subfolders included. The directory entry "images/"
  // and anything under other/ are left out. "..a..png" merely contains dots and is not a ".."
  // step, so it is an ordinary name.
  const LottieContainer opened = Opened(DotLottie(
      kBounce, "bounce",
      {ZipEntry::Stored("images/img_0.png", "png zero"), ZipEntry::Deflated("images/sub/img_1.png", "png one"),
       ZipEntry::Stored("i/img_2.png", "png two"), ZipEntry::Stored("images/", ""), ZipEntry::Stored("images/..a..png", "dots"),
       ZipEntry::Stored("other/img_3.png", "not a picture of the animation")}));
  // The expected names are sorted by path, not in archive order: "i/" comes before "images/"
  // because "/" sorts before "m".
  std::vector<std::string> names;
  for (const auto& picture : opened.pictures) names.push_back(picture.first);
  EXPECT_EQ(names, (std::vector<std::string>{"i/img_2.png", "images/..a..png", "images/img_0.png", "images/sub/img_1.png"}));
  // The folder and file name are joined to a path in the archive. A leading "/" or "./" and a
  // missing final "/" make no difference, so "/images/", "images" and "./images/" all lead to
  // images/img_0.png, as does an empty folder with the path in the file name. An empty file name
  // finds nothing.
  struct Case {
    const char *u, *p;
    const char* found;  // null: no such picture
  } const cases[] = {
      {"/images/", "img_0.png", "png zero"},  {"images/", "img_0.png", "png zero"},
      {"images", "img_0.png", "png zero"},     {"./images/", "img_0.png", "png zero"},
      {"", "images/img_0.png", "png zero"},    {"/images/", "sub/img_1.png", "png one"},
      {"/i/", "img_2.png", "png two"},         {"/images/", "img_9.png", nullptr},
      {"/other/", "img_3.png", nullptr},       {"/images/", "", nullptr},
      {"/images/", "..a..png", "dots"},
  };
  for (const Case& c : cases) {
    // The result is a pointer that is null when there is no such picture. Both sides turn null
    // into "(none)", so a miss can be compared without dereferencing it.
    const std::string* picture = opened.Picture(c.u, c.p);
    EXPECT_EQ(picture ? *picture : "(none)", c.found ? c.found : "(none)") << c.u << " + " << c.p;
  }
}

// An entry whose headers state `size` inflated bytes for the zeros it holds.
ZipEntry Lying(const std::string& name, std::uint32_t mebibytes, std::uint32_t size) {
  // The entry really holds `mebibytes` MiB of zeros and only the stated size is overwritten:
  // Lying(name, 1024, 1000) claims 1000 bytes for 1 GiB. The reader can notice this only while
  // inflating, not from the directory.
  ZipEntry entry = ZipEntry::Zeros(name, mebibytes);
  entry.size = size;
  return entry;
}

// An entry of 1 MiB in the archive whose headers state `size` inflated bytes.
ZipEntry Stated(const std::string& name, std::uint32_t size) { return {name, std::string(1u << 20, '\0'), size, 0, 8}; }

// The manifest goes first and lists the animation "a", which is played from animations/a.json.
// Several cases leave that entry out and still expect the fault in another entry's name, so names
// are checked before the animation is looked up.
std::vector<ZipEntry> WithManifest(std::vector<ZipEntry> entries) {
  entries.insert(entries.begin(), ZipEntry::Deflated("manifest.json", Manifest({"a"})));
  return entries;
}

// Each case breaks one rule and expects the error kind, part of the message and the place. The
// size limits are tested apart: 60 MiB of zeros is under 64 MiB for one entry but deflates more
// than 200 times, while three entries of 50 MiB each pass both of those limits and together exceed
// 128 MiB.
TEST(LottieContainer, RefusesHostileContainersWithinTheirLimits) {
  const std::string good = DotLottie(kBounce, "a");
  std::vector<ZipEntry> many = WithManifest({ZipEntry::Deflated("animations/a.json", kSquare)});
  // The manifest, the animation and 999 pictures make 1001 entries, one more than the limit.
  for (int i = 0; i < 999; ++i) many.push_back(ZipEntry::Stored("images/" + std::to_string(i) + ".png", "x"));
  std::string corrupt = good;
  // The first match is the name in the entry's local header. The name is 17 characters long, so
  // adding 17 reaches the data behind it and 40 more lands inside the deflated stream, leaving the
  // headers intact.
  corrupt[good.find("animations/a.json") + 17 + 40] ^= 0x55;  // inside the deflated animation
  std::string badCrc = Gzip(kBounce);
  // A gzip stream ends with four bytes of CRC and four of length, so the sixth byte from the end
  // belongs to the CRC. The data still inflates and only the final check fails.
  badCrc[badCrc.size() - 6] ^= 1;
  std::string fakeEnds;
  // An end-of-archive record without a comment is 22 bytes: a 4-byte mark and 18 more. Four of
  // these in the comment and the archive's own real one make five, over the limit of 4.
  for (int i = 0; i < 4; ++i) fakeEnds += std::string("PK\5\6", 4) + std::string(18, '\0');
  std::uint32_t crc = 0;
  // The size is given in MiB, so this is 1 GiB of zeros. The call also fills in `crc`, so it must
  // come before the table, where GzipOf uses that value.
  const std::string gigabyte = testsupport::DeflatedZeros(1024, crc);
  struct Case {
    const char* name;
    std::string bytes;
    LoadError error;
    const char* says;  // part of the message
    // A name that is too long is reported by its first 64 bytes: the case has "b" and 1999
    // letters, and expects "b" and 63.
    std::string where = "";  // the entry or file at fault, if one is
  } const cases[] = {
      {"a zip bomb: one entry of 1 GiB", Zip(WithManifest({ZipEntry::Zeros("animations/a.json", 1024)})),
       LoadError::kOutOfRange, "inflates to 1073741824 bytes, over the limit of 64 MiB for one entry", "animations/a.json"},
      {"a zip bomb within the size limit", Zip(WithManifest({ZipEntry::Zeros("animations/a.json", 60)})),
       LoadError::kOutOfRange, "times its compressed size, over the limit of 200 (a zip bomb)", "animations/a.json"},
      {"an entry that inflates past its stated size", Zip(WithManifest({Lying("animations/a.json", 1024, 1000)})),
       LoadError::kMalformed, "the entry \"animations/a.json\" inflates past the size its directory states (1000 bytes)", "animations/a.json"},
      {"entries over the total", Zip(WithManifest({Stated("animations/a.json", 50u << 20), Stated("images/1.png", 50u << 20),
                                                   Stated("images/2.png", 50u << 20)})),
       LoadError::kOutOfRange, "inflate to more than the limit of 128 MiB in all"},
      {"1001 entries", Zip(many), LoadError::kOutOfRange, "lists 1001 entries, more than the limit of 1000"},
      {"end records in the comment", Zip(WithManifest({}), fakeEnds),
       LoadError::kMalformed, "more than 4 end-of-archive records"},
      {"a name with ..", Zip(WithManifest({ZipEntry::Stored("images/../../x.png", "x")})), LoadError::kMalformed,
       "the entry \"images/../../x.png\" leaves the archive", "images/../../x.png"},
      {"a name that is only ..", Zip(WithManifest({ZipEntry::Stored("..", "x")})), LoadError::kMalformed, "leaves the archive", ".."},
      {"an absolute name", Zip(WithManifest({ZipEntry::Stored("/etc/x.png", "x")})), LoadError::kMalformed,
       "is not a relative path", "/etc/x.png"},
      {"a drive name", Zip(WithManifest({ZipEntry::Stored("C:/x.png", "x")})), LoadError::kMalformed, "is not a relative path", "C:/x.png"},
      {"a name with backslashes", Zip(WithManifest({ZipEntry::Stored("images\\..\\x.png", "x")})), LoadError::kMalformed,
       "is not a relative path", "images\\..\\x.png"},
      {"a long name", Zip(WithManifest({ZipEntry::Stored("b" + std::string(1999, 'a'), "x")})), LoadError::kOutOfRange,
       "longer than 1024 bytes", "b" + std::string(63, 'a')},
      {"two entries of one name", Zip(WithManifest({ZipEntry::Stored("images/x.png", "1"), ZipEntry::Stored("images/x.png", "2")})),
       LoadError::kMalformed, "two entries share a name"},
      {"no manifest", Zip({ZipEntry::Deflated("animations/a.json", kBounce)}), LoadError::kMalformed, "no manifest.json"},
      {"a manifest that is not JSON", Zip({ZipEntry::Deflated("manifest.json", "{\"animations\":[")}),
       LoadError::kMalformed, "manifest.json: not JSON", "manifest.json"},
      {"a manifest without animations", Zip({ZipEntry::Deflated("manifest.json", R"({"animations":[]})")}),
       LoadError::kMalformed, "manifest.json lists no animations", "manifest.json"},
      {"an animation without id", Zip({ZipEntry::Deflated("manifest.json", R"({"animations":[{"speed":1}]})")}),
       LoadError::kMalformed, "has no \"id\"", "manifest.json"},
      {"a manifest naming an animation that is not there", Zip(WithManifest({ZipEntry::Deflated("animations/b.json", kBounce)})),
       LoadError::kMalformed, "names the animation \"a\", but the archive holds no animations/a.json"},
      {"an active animation not listed", Zip({ZipEntry::Deflated("manifest.json", Manifest({"a"}, "b")), ZipEntry::Deflated("animations/a.json", kBounce)}),
       LoadError::kMalformed, "the manifest's active animation \"b\" is not among its animations", "manifest.json"},
      {"a truncated zip", good.substr(0, good.size() / 2), LoadError::kMalformed, "not a zip archive that can be read"},
      {"a zip cut short by one byte", good.substr(0, good.size() - 1), LoadError::kMalformed, "not a zip archive that can be read"},
      {"an empty zip", Zip({}), LoadError::kMalformed, "no manifest.json"},
      {"corrupt deflated data", corrupt, LoadError::kMalformed, "the entry \"animations/a.json\" cannot be read", "animations/a.json"},
      {"an unknown compression method", Zip(WithManifest({ZipEntry{"animations/a.json", kBounce, std::uint32_t(kBounce.size()), testsupport::Crc(kBounce), 12}})),
       LoadError::kMalformed, "is compressed with method 12; only stored and deflated entries are read", "animations/a.json"},
      {"a gzip bomb", testsupport::GzipOf(gigabyte, 1u << 30, crc), LoadError::kOutOfRange,
       "Telegram sticker (gzip): the stream inflates past the limit of 64 MiB (a gzip bomb)"},
      {"a truncated gzip stream", Gzip(kBounce).substr(0, Gzip(kBounce).size() / 2), LoadError::kMalformed, "the stream is truncated"},
      {"a gzip header alone", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10), LoadError::kMalformed, "truncated"},
      {"corrupt gzip data", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff\xff", 14) + std::string(100, 'x'),
       LoadError::kMalformed, "the stream is corrupt: invalid block type"},
      {"a gzip stream with a wrong CRC", badCrc, LoadError::kMalformed, "the stream is corrupt: incorrect data check"},
      {"bytes after the gzip stream", Gzip(kBounce) + Gzip(kBounce), LoadError::kMalformed, "bytes follow the end of the stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LottieContainer container;
    const vexel::LoadResult result = vexel::OpenLottieContainer(c.bytes, container);
    EXPECT_EQ(result.error, c.error) << result.message;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    // The container step is given bytes and knows no file path, so it has nothing to put before
    // the reason and the two texts are equal.
    EXPECT_EQ(result.message, result.reason);
    EXPECT_EQ(result.where, c.where);
  }
}

TEST(LottieContainer, AGzipStreamMayInflateToTheLimitAndNoMore) {
  // DeflatedZeros sets this, and GzipOf needs it for the trailer, so the two calls must stay in
  // this order.
  std::uint32_t crc = 0;
  const std::string zeros = testsupport::DeflatedZeros(64, crc);
  const std::string limit = testsupport::GzipOf(zeros, 64u << 20, crc);
  // Exactly 64 MiB still opens: the limit is inclusive.
  EXPECT_EQ(Opened(limit).document.size(), vexel::kMaxGzipBytes);
  LottieContainer container;
  // One byte more is refused as out of range, which is the error for a limit and not for damaged
  // data.
  const std::string over = Gzip(std::string(vexel::kMaxGzipBytes + 1, '\0'));
  EXPECT_EQ(vexel::OpenLottieContainer(over, container).error, LoadError::kOutOfRange);
}

// What a container inflates to may not fit: the container is refused as too
// large, saying so, never thrown through.
TEST(LottieContainer, ContentThatDoesNotFitInMemoryIsRefused) {
  // The engine's text grows in std::string's own code.
  if (!failing_allocation::ReachesStringAllocations()) {
    // Without that reach the forced failure would never happen, the containers would open and the
    // checks below would fail for no fault of the engine.
    GTEST_SKIP() << "this program's operator new does not reach std::string's allocations";
  }
  // 4 MiB of digits, a name no archive deflates past 3 MiB nor 200 times.
  std::string digits(4 << 20, '0');
  // A fixed start and wrapping unsigned arithmetic give the same digits on every run. Ten nearly
  // even digits carry about 3.3 bits each, so the 4 MiB deflate to roughly 1.7 MiB: below the 3
  // MiB threshold and far from the ratio limit of 200.
  std::uint32_t noise = 1;
  for (char& d : digits) {
    noise = noise * 1664525u + 1013904223u;
    d = char('0' + (noise >> 24) % 10);
  }
  const std::string big = "{\"v\":\"5.7.4\",\"layers\":[],\"nm\":\"" + digits + "\"}";
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"gzip", Gzip(big)},
      {"dotLottie", DotLottie(big, "big")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LottieContainer container;
    // The packed bytes must stay below the threshold, so that a buffer of their size still
    // succeeds and it is the inflated text, over 4 MiB, that fails. The check stands before the
    // failure is switched on, so leaving the test here cannot leave it active.
    ASSERT_LT(c.bytes.size(), std::size_t(3 << 20));
    failing_allocation::FailAllocationOfAtLeast(3 << 20);
    const vexel::LoadResult result = vexel::OpenLottieContainer(c.bytes, container);
    // Zero switches the failure off again. This has to happen before the checks, as Opened below
    // needs the large allocation to succeed.
    failing_allocation::FailAllocationOfAtLeast(0);
    EXPECT_EQ(result.error, LoadError::kOutOfRange);
    // The message is the same for both containers and has no "dotLottie (zip)" or "Telegram
    // sticker (gzip)" in front.
    EXPECT_EQ(result.message, "the container's content does not fit in memory");
    EXPECT_EQ(result.reason, result.message);
    // With the memory, it opens.
    EXPECT_TRUE(Opened(c.bytes).document == big);
  }
}

// What a container holds must be a Lottie animation; the path leads the message.
TEST(LottieContainer, AContainerOfSomethingElseIsRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
    std::int64_t line;
  } const cases[] = {
      {"a VXM movie gzipped", Gzip(testsupport::MovingSquareMovie()), "Telegram sticker (gzip): the stream's content is no Lottie animation", 0},
      {"JSON cut short, gzipped", Gzip("{\n\"v\":\"5.7\",\n\"layers\":["), "Telegram sticker (gzip): the stream's content: not JSON", 3},
      {"a VXM movie in a dotLottie", DotLottie(testsupport::MovingSquareMovie(), "m"), "dotLottie (zip): animations/m.json is no Lottie animation", 0},
      {"a zip inside a zip", DotLottie(DotLottie(kBounce), "z"), "dotLottie (zip): animations/z.json: not JSON", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This test goes through LoadMovieFile, which needs a real file. The gzip cases get the same
    // .lottie extension, as the content decides the kind.
    testsupport::TempMovie file(c.bytes, "container", ".lottie");
    vexel::Movie movie;
    const vexel::LoadResult result = vexel::LoadMovieFile(file.Path(), movie);
    EXPECT_EQ(result.error, LoadError::kMalformed);
    // The message must begin with the file's path, followed by the container and then the part
    // inside it, so the checks build the whole prefix in that order.
    EXPECT_EQ(result.message.rfind(file.Path() + ": " + c.says, 0), 0u) << result.message;
    EXPECT_EQ(result.line, c.line);
  }
}

}  // namespace
