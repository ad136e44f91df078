#pragma once
// Runs the registered benchmarks with repetitions and prints, after the usual
// table, each named ratio of two benchmarks' median real times, or of the
// medians of one of their counters ("BM_Name#counter").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
  std::string label;
  std::string numerator;    // function name, then "/args" and "/threads:N" if any
  std::string denominator;
  double target;            // the ratio must stay at or below this (0: no target)
};

class MedianCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      std::string key = run.run_name.function_name;
      if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
      if (!run.run_name.threads.empty()) key += "/" + run.run_name.threads;
      medians[key] = run.GetAdjustedRealTime();
      for (const auto& [name, counter] : run.counters) medians[key + "#" + name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  // Repetitions of the compared benchmarks run interleaved in random order,
  // so that a slow phase of the machine does not fall on one side only.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%-58s %12s %12s %8s %8s\n", "ratio of medians", "numerator", "denominator", "ratio", "target");
  for (const Ratio& r : ratios) {
    const auto n = collector.medians.find(r.numerator);
    const auto d = collector.medians.find(r.denominator);
    if (n == collector.medians.end() || d == collector.medians.end() || d->second <= 0) continue;
    const double ratio = n->second / d->second;
    const bool met = r.target <= 0 || ratio <= r.target;
    std::printf("%-58s %12.1f %12.1f %8.3f %8s%s\n", r.label.c_str(), n->second, d->second, ratio,
                r.target > 0 ? std::to_string(r.target).substr(0, 5).c_str() : "-", met ? "" : "  MISSED");
  }
  benchmark::Shutdown();
  return 0;  // figures are reported, not enforced: timings vary by machine
}

}  // namespace bench
