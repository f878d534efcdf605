// The ratio table: each operation's time beside the machine's limit for the
// same work and beside the code a user would write instead, checked against
// the speed goals.
#ifndef TOLQ_BENCH_REPORT_H_
#define TOLQ_BENCH_REPORT_H_

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace tolq_bench {

// Benchmarks are named operation/variant/size. The variants: "op" (the
// library), "memset", "memcpy", "kitexp" (limits), "scalar", "eigen" (peers).
std::string Name(const std::string &op, const std::string &variant,
                 const std::string &size);

// One line of the table: an operation at one size and the goals its ratios
// must meet. A goal of 0 is no goal.
struct Row {
  std::string op, size;
  std::string limit;          // variant the goal's limit is measured by
  std::string write;          // variant writing the same bytes (memset/memcpy)
  double maxOverLimit = 0;    // op / limit at most this
  double minEigenOverOp = 0;  // eigen / op at least this
  double minScalarOverOp = 0;
};
void AddRow(const Row &row);

// Forwards every run to the display reporter that the command line asks
// for, with the ratios added to the operation's runs as counters
// (x_limit = op / limit, x_write = op / write, scalar_x = scalar / op,
// eigen_x = eigen / op), and prints the table once all have run. Times are
// CPU time per call; with repetitions, the fastest one (the noise of a
// shared machine only ever adds time). Every benchmark must compute the
// "min" statistic for that.
std::unique_ptr<benchmark::BenchmarkReporter> MakeRatioReporter();

}  // namespace tolq_bench

#endif  // TOLQ_BENCH_REPORT_H_
