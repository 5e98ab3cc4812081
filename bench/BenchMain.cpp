/*
 * Gathers the median and "min" aggregates that Google Benchmark reports into one map keyed by run
 * name, and passes that map to every registered summary once all benchmarks have run. main puts
 * its default flags ahead of the user's arguments, runs with this reporter, and calls the
 * summaries last.
 */
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace bench {
namespace {

// A function-local static, so summaries registered from other files' static initializers find the
// list built, whatever the order of initialization.
std::vector<std::function<void(const Results&)>>& Summaries() {
  static std::vector<std::function<void(const Results&)>> list;
  return list;
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      // The "min" aggregate comes only from benchmarks that register ComputeStatistics("min",
      // Smallest); for all others minCpuNanoseconds stays 0.
      if (run.aggregate_name == "min") results[run.run_name.str()].minCpuNanoseconds = run.GetAdjustedCPUTime();
      if (run.aggregate_name != "median") continue;
      Result& r = results[run.run_name.str()];
      r.nanoseconds = run.GetAdjustedRealTime();
      r.cpuNanoseconds = run.GetAdjustedCPUTime();
      for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
    }
  }
  Results results;
};

}  // namespace

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void AddSummary(std::function<void(const Results&)> summary) { Summaries().push_back(std::move(summary)); }

}  // namespace bench

int main(int argc, char** argv) {
  // Defaults that the command line can override.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=9";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  char minTime[] = "--benchmark_min_time=0.2";
  // Inserted after argv[0], so the program name stays first and the user's own flags, which are
  // parsed later, win.
  args.insert(args.begin() + 1, {repetitions, interleave, aggregates, minTime});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const auto& summary : bench::Summaries()) summary(reporter.results);
  return 0;
}
