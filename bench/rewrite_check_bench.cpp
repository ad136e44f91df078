// Whether a Lottie document needs the engine's rewrites, asked of a large
// exported animation (ExportedLottie.h) already read into a compact
// document: against the compact read of the same text, which the open pays
// anyway. The document's "op" is made a whole frame, so that the check looks
// at everything rather than stopping at its float noise; the check beyond
// noise is asked of the document as generated.
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "CompactJson.h"
#include "ExportedLottie.h"
#include "LottieRewrites.h"

namespace {

const std::string& Generated() {
  static const std::string text = bench::ExportedLottie();
  return text;
}

const std::string& WholeOp() {
  static const std::string text = [] {
    std::string whole = Generated();
    for (std::size_t at = whole.find("300.00001221925"); at != std::string::npos; at = whole.find("300.00001221925")) {
      whole.replace(at, 15, "300");
    }
    return whole;
  }();
  return text;
}

struct Compact {
  explicit Compact(const std::string& text) { document.Read(text); }
  vexel::CompactDocument document;
};
const vexel::CompactDocument& GeneratedDocument() {
  static const Compact compact(Generated());
  return compact.document;
}
const vexel::CompactDocument& WholeOpDocument() {
  static const Compact compact(WholeOp());
  return compact.document;
}

void BM_CompactRead(benchmark::State& state) {
  for (auto _ : state) {
    vexel::CompactDocument document;
    benchmark::DoNotOptimize(document.Read(WholeOp()));
  }
}

// Each check must answer false: a true would stop short of the work measured.
template <typename Check>
void Measure(benchmark::State& state, Check&& check) {
  if (check()) {
    state.SkipWithError("the check answered true");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(check());
}

void BM_RewriteCheckOfDocument(benchmark::State& state) {
  const vexel::CompactDocument& document = WholeOpDocument();
  Measure(state, [&] { return vexel::LottieMayNeedRewriting(document); });
}
void BM_RewriteCheckOfRoot(benchmark::State& state) {
  const vexel::CompactDocument& document = WholeOpDocument();
  Measure(state, [&] { return vexel::LottieMayNeedRewriting(document.root()); });
}
void BM_RewriteCheckBeyondNoise(benchmark::State& state) {
  const vexel::CompactDocument& document = GeneratedDocument();
  Measure(state, [&] {
    std::vector<vexel::LoadWarning> notes;
    return vexel::LottieMayNeedRewritingBeyondNoise(document, notes);
  });
}

#define VXM_REPEAT ->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_CompactRead) VXM_REPEAT;
BENCHMARK(BM_RewriteCheckOfDocument) VXM_REPEAT;
BENCHMARK(BM_RewriteCheckOfRoot) VXM_REPEAT;
BENCHMARK(BM_RewriteCheckBeyondNoise) VXM_REPEAT;

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"rewrite check of the document / its compact read (time)", "BM_RewriteCheckOfDocument", "BM_CompactRead", 0.1},
       {"rewrite check beyond noise / the compact read (time)", "BM_RewriteCheckBeyondNoise", "BM_CompactRead", 0.1},
       {"rewrite check of the root alone / the compact read (time)", "BM_RewriteCheckOfRoot", "BM_CompactRead", 0}});
}
