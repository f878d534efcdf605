/*
 * Wraps the display reporter that the library picks, records the fastest CPU time and any error of
 * each benchmark under its Name(op, variant, size), and holds each family's runs until Finalize.
 * Finalize adds the ratio counters to each held run, forwards the runs to the inner reporter in
 * registration order, and then prints the table. Rows come from AddRow into a static list that
 * Finalize reads, so every row must be added before the benchmarks run. MakeRatioReporter is the
 * only way to build the reporter.
 */
#include "report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

namespace tolq_bench {
namespace {

// A function-local static, so the list exists whenever AddRow is first called, whatever order the
// static initialisers run in.
std::vector<Row> &Rows() {
  static std::vector<Row> rows;
  return rows;
}

double Nanoseconds(const benchmark::BenchmarkReporter::Run &run) {
  // Converts to nanoseconds. kScale is indexed by the unit's enum value, so its order must follow
  // the library's units from ns to s; 12.5 in microseconds gives 12500.
  static const double kScale[] = {1.0, 1e3, 1e6, 1e9};  // ns, us, ms, s
  return run.GetAdjustedCPUTime() * kScale[run.time_unit];
}

// Takes at most two numbers; the text is cut at 63 characters.
std::string Format(const char *format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// A negative time marks a missing one and prints as "-"; 1500 gives "1.50 us" and 2.5e6 gives
// "2.50 ms".
std::string Time(double ns) {
  if (ns < 0) return "-";
  if (ns < 1e3) return Format("%.0f ns", ns);
  if (ns < 1e6) return Format("%.2f us", ns / 1e3);
  return Format("%.2f ms", ns / 1e6);
}

std::string Ratio(double r) { return r < 0 ? "-" : Format("%.2f", r); }

class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  // The table goes to stdout only beside the console reporter, so JSON or CSV output on stdout is
  // not mixed with it.
  explicit RatioReporter(benchmark::BenchmarkReporter *inner)
      : inner_(inner),
        table_(dynamic_cast<benchmark::ConsoleReporter *>(inner) != nullptr
                   ? &std::cout
                   : &std::cerr) {}

  bool ReportContext(const Context &context) override {
    return inner_->ReportContext(context);
  }

  // Interleaved repetitions finish in any order: the runs are kept, and
  // shown in the order the benchmarks were registered once all have run.
  void ReportRuns(const std::vector<Run> &runs) override {
    if (runs.empty()) return;
    std::vector<double> times, fastest;
    // function_name holds the registered name, so it matches the keys that TimeOf and errors_
    // build with Name.
    const std::string name = runs.front().run_name.function_name;
    for (const Run &run : runs) {
      if (run.error_occurred) {
        errors_[name] = run.error_message;
      } else if (run.run_type == Run::RT_Iteration) {
        times.push_back(Nanoseconds(run));
      } else if (run.aggregate_name == "min") {
        fastest.push_back(Nanoseconds(run));
      }
    }
    // When only aggregates arrive, the "min" aggregate stands in for the repetitions; repetitions
    // of 3.1, 2.9 and 3.0 us keep 2.9 us.
    if (times.empty()) times = fastest;
    if (!times.empty())
      time_[name] = *std::min_element(times.begin(), times.end());

    // With repetitions, only the fastest of them is shown.
    std::vector<Run> shown;
    for (const Run &run : runs) {
      // Drops every aggregate but "min" (mean, median, stddev and the like) from what is
      // displayed.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") {
        continue;
      }
      shown.push_back(run);
    }
    // family_index follows registration order, so iterating the map later restores that order
    // whatever the interleaving was.
    if (!shown.empty()) held_[runs.front().family_index] = shown;
  }

  // Ratios are added only here, because an operation may finish before its limit and peers have a
  // time.
  void Finalize() override {
    for (auto &entry : held_) {
      for (Run &run : entry.second) AddRatios(run);
      inner_->ReportRuns(entry.second);
    }
    inner_->Finalize();
    PrintTable();
  }

 private:
  // Time of op/variant/size in ns, or -1 when it did not run.
  double TimeOf(const std::string &op, const std::string &variant,
                const std::string &size) const {
    auto it = time_.find(Name(op, variant, size));
    return it == time_.end() ? -1 : it->second;
  }

  // Gives -1 when either time is missing or zero, so the ratio is left out; 3 over 2 gives 1.5.
  static double Over(double a, double b) { return a > 0 && b > 0 ? a / b : -1; }

  // Only the "op" variant's name finds a row, so limit and peer runs get no counters; the first
  // matching row wins.
  const Row *RowOf(const std::string &name) const {
    for (const Row &row : Rows()) {
      if (Name(row.op, "op", row.size) == name) return &row;
    }
    return nullptr;
  }

  void AddRatios(Run &run) const {
    if (run.error_occurred) return;
    const Row *row = RowOf(run.run_name.function_name);
    if (row == nullptr) return;
    const double op = Nanoseconds(run);
    // A ratio of -1 adds no counter, so a missing partner leaves nothing rather than a negative
    // value.
    const auto add = [&](const char *counter, double ratio) {
      if (ratio > 0) run.counters[counter] = ratio;
    };
    add("x_limit", Over(op, TimeOf(row->op, row->limit, row->size)));
    // When write and limit are the same variant, x_write would only repeat x_limit.
    if (row->write != row->limit) {
      add("x_write", Over(op, TimeOf(row->op, row->write, row->size)));
    }
    // Peer over op, so a value above 1 means the operation is faster.
    add("scalar_x", Over(TimeOf(row->op, "scalar", row->size), op));
    add("eigen_x", Over(TimeOf(row->op, "eigen", row->size), op));
  }

  void PrintTable() const {
    std::ostream &out = *table_;
    out << "\nRatios: CPU time per call, the fastest repetition. op/limit "
           "and op/write: lower is better;\npeer/op: higher is better. Goals: "
           "L op/limit at most, E eigen/op and S scalar/op at least.\n";
    char line[512];
    const char *kHeader =
        "%-13s %-11s %10s %-7s %10s %8s %8s %9s %8s  %-16s %s\n";
    std::snprintf(line, sizeof line, kHeader, "operation", "size", "op",
                  "limit", "limit", "op/limit", "op/write", "scalar/op",
                  "eigen/op", "goals", "verdict");
    out << line;
    int fails = 0, checked = 0;
    for (const Row &row : Rows()) {
      const double op = TimeOf(row.op, "op", row.size);
      const auto error = errors_.find(Name(row.op, "op", row.size));
      // Skips rows whose operation neither ran nor failed, such as those left out by a benchmark
      // filter.
      if (op < 0 && error == errors_.end()) continue;  // filtered out
      const double limit = TimeOf(row.op, row.limit, row.size);
      const double write = TimeOf(row.op, row.write, row.size);
      const double overLimit = Over(op, limit);
      const double scalar = Over(TimeOf(row.op, "scalar", row.size), op);
      const double eigen = Over(TimeOf(row.op, "eigen", row.size), op);

      std::string verdict;
      // A goal counts only when its ratio was measured; an unmeasured goal neither passes nor
      // fails.
      const auto check = [&](bool measured, bool met, const std::string &what) {
        if (!measured) return;
        ++checked;
        if (!met) {
          ++fails;
          verdict += (verdict.empty() ? "FAIL " : ", ") + what;
        }
      };
      // A goal of 0 is no goal. With op 1.3 us, limit 1.0 us and a goal of 1.3, the ratio 1.3
      // passes.
      if (row.maxOverLimit > 0) {
        check(overLimit > 0, overLimit <= row.maxOverLimit,
              Format("op/limit %.3f > %.1f", overLimit, row.maxOverLimit));
      }
      if (row.minEigenOverOp > 0) {
        check(eigen > 0, eigen >= row.minEigenOverOp,
              Format("eigen/op %.3f < %.0f", eigen, row.minEigenOverOp));
      }
      if (row.minScalarOverOp > 0) {
        check(scalar > 0, scalar >= row.minScalarOverOp,
              Format("scalar/op %.3f < %.0f", scalar, row.minScalarOverOp));
      }
      // An error in any variant replaces the whole verdict, FAIL text included, and only the first
      // error found is shown.
      for (const char *variant :
           {"op", row.limit.c_str(), row.write.c_str(), "scalar", "eigen"}) {
        const auto failed = errors_.find(Name(row.op, variant, row.size));
        if (failed == errors_.end()) continue;
        verdict = "ERROR in " + std::string(variant) + ": " + failed->second;
        break;
      }
      if (verdict.empty()) {
        const bool anyGoal = row.maxOverLimit > 0 || row.minEigenOverOp > 0 ||
                             row.minScalarOverOp > 0;
        // A row with no goals gets an empty verdict rather than "ok".
        verdict = anyGoal ? "ok" : "";
      }
      std::string goals;
      if (row.maxOverLimit > 0) goals += Format("L<=%.1f ", row.maxOverLimit);
      if (row.minEigenOverOp > 0)
        goals += Format("E>=%.0f ", row.minEigenOverOp);
      if (row.minScalarOverOp > 0) {
        goals += Format("S>=%.0f", row.minScalarOverOp);
      }
      // The header's format again, so the columns line up.
      std::snprintf(line, sizeof line, kHeader, row.op.c_str(),
                    row.size.c_str(), Time(op).c_str(), row.limit.c_str(),
                    Time(limit).c_str(), Ratio(overLimit).c_str(),
                    Ratio(Over(op, write)).c_str(), Ratio(scalar).c_str(),
                    Ratio(eigen).c_str(), goals.empty() ? "-" : goals.c_str(),
                    verdict.c_str());
      out << line;
    }
    std::snprintf(line, sizeof line, "%d of %d goals not met\n", fails,
                  checked);
    out << line;
  }

  benchmark::BenchmarkReporter *inner_;  // the library's own, never freed
  std::ostream *table_;
  std::map<std::string, double> time_;
  std::map<std::string, std::string> errors_;
  std::map<int64_t, std::vector<Run>> held_;  // by registration order
};

}  // namespace

// Joins with slashes: gauss1D, op, 4096 give "gauss1D/op/4096".
std::string Name(const std::string &op, const std::string &variant,
                 const std::string &size) {
  return op + "/" + variant + "/" + size;
}

// Duplicates are kept; RowOf and TimeOf look up only the first match, while PrintTable prints each
// row.
void AddRow(const Row &row) { Rows().push_back(row); }

std::unique_ptr<benchmark::BenchmarkReporter> MakeRatioReporter() {
  return std::make_unique<RatioReporter>(
      benchmark::CreateDefaultDisplayReporter());
}

}  // namespace tolq_bench
