#pragma once
// Shared main for the benchmark programs: runs every registered benchmark
// with repetitions in random interleaved order (so that ours and the
// reference share the machine's mood), keeps the median time of each, and
// then prints the ratios each program asks for.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Median real time per iteration in nanoseconds, median CPU time, the
// smallest CPU time of the repetitions (for benchmarks that ask for the "min"
// statistic) and median counters, by benchmark name (without the aggregate
// suffix).
struct Result {
  double nanoseconds = 0;
  double cpuNanoseconds = 0;
  double minCpuNanoseconds = 0;
  std::map<std::string, double> counters;
};
using Results = std::map<std::string, Result>;

// The statistic a benchmark names "min" (ComputeStatistics("min", Smallest)).
double Smallest(const std::vector<double>& v);

// Registers a function that prints a summary from the results after the run.
void AddSummary(std::function<void(const Results&)> summary);

}  // namespace bench
