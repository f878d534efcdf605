// Every operation beside the machine's limit for the same work (memset of the
// bytes it writes, memcpy of the bytes it moves, or the kit's exponential over
// the same count) and beside what a user would write instead (a scalar loop
// with std::exp, Eigen array expressions), at a grid that fits in cache and
// at two that do not. The table at the end gives the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "TOLQtools.h"
#include "kit/kit.h"
#include "peers.h"
#include "report.h"

namespace tolq_bench {
namespace {

using TOLQ::TOLQtools;

// Reusable 64-byte aligned arrays, zeroed when they grow, so that no timed
// loop pays for page faults. Slot 0: inputs; 1: outputs of calls that write
// outside the grid; 2: outputs of limits and peers; 3: exponents.
double *Scratch(int slot, size_t n) {
  struct Array {
    double *data = nullptr;
    size_t n = 0;
  };
  static Array slots[4];
  Array &a = slots[slot];
  if (a.n < n) {
    std::free(a.data);
    const size_t bytes = (n * sizeof(double) + 63) / 64 * 64;
    a.data = static_cast<double *>(std::aligned_alloc(64, bytes));
    if (a.data == nullptr) throw std::bad_alloc();
    std::memset(a.data, 0, bytes);
    a.n = n;
  }
  return a.data;
}

// One grid object per shape, made on first use, with the bounds
// (0, nx, 0, ny, 0, nz), and kept for the whole run.
TOLQtools &Grid(int nx, int ny, int nz) {
  static std::map<std::array<int, 3>, std::unique_ptr<TOLQtools>> grids;
  static std::array<int, 3> lastShape{};
  static TOLQtools *last = nullptr;  // timed loops ask for one shape
  const std::array<int, 3> shape{nx, ny, nz};
  if (last != nullptr && shape == lastShape) return *last;
  auto &g = grids[shape];
  if (!g) g = std::make_unique<TOLQtools>(0, nx, 0, ny, 0, nz);
  lastShape = shape;
  last = g.get();
  return *g;
}

// An operation at one size, and what its peers are checked against.
struct Case {
  std::string op, size;
  std::array<int, 3> grid{1, 1, 1};  // the object the operation runs on
  size_t count = 0;                  // values written per call
  double tol = 0;  // largest relative difference a peer may show
  std::function<void()> prepare = [] {};   // inputs; outside the timed loop
  std::function<void()> run;               // the library call
  std::function<const double *()> result;  // where run leaves its values
};

void Time(benchmark::State &state, const Case &c,
          const std::function<void()> &work) {
  // Every array and object is made, and its pages touched, before timing.
  Grid(c.grid[0], c.grid[1], c.grid[2]);
  for (int slot = 0; slot < 4; ++slot) Scratch(slot, c.count);
  c.prepare();
  for (auto _ : state) {
    work();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          int64_t(c.count * sizeof(double)));
}

template <class Body>
void Register(const std::string &name, Body body) {
  benchmark::RegisterBenchmark(name.c_str(), body)
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("min", [](const std::vector<double> &v) {
        return *std::min_element(v.begin(), v.end());
      });
}

// Largest relative difference between a and b; NaN as soon as only one of
// two values is NaN.
double MaxRelDiff(const double *a, const double *b, size_t n) {
  double worst = 0;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))) continue;
    const double d =
        std::fabs(a[i] - b[i]) / std::fmax(std::fabs(a[i]), std::fabs(b[i]));
    if (std::isnan(d)) return d;
    worst = std::max(worst, d);
  }
  return worst;
}

void AddOp(const Case &c) {
  Register(Name(c.op, "op", c.size),
           [c](benchmark::State &state) { Time(state, c, c.run); });
}

// memset of the bytes the operation writes. The byte is not zero: the
// operations write data, and on some machines large writes of zeros cost
// markedly less than writes of data (on the machine this suite was written
// on, a 128 MiB memset of zeros took 2/3 of the time of one of any other
// byte), which would make the limit one that no operation can reach.
void AddMemset(const Case &c) {
  Register(Name(c.op, "memset", c.size), [c](benchmark::State &state) {
    Time(state, c, [&] {
      std::memset(Scratch(2, c.count), 0x3f, c.count * sizeof(double));
    });
  });
}

// memcpy of the bytes the operation moves, from the input.
void AddMemcpy(const Case &c) {
  Register(Name(c.op, "memcpy", c.size), [c](benchmark::State &state) {
    Time(state, c, [&] {
      std::memcpy(Scratch(2, c.count), Scratch(0, c.count),
                  c.count * sizeof(double));
    });
  });
}

// The kit's exponential over the arguments the operation exponentiates.
void AddKitExp(const Case &c, std::function<void(double *)> arguments) {
  Register(Name(c.op, "kitexp", c.size), [c, arguments](benchmark::State &s) {
    const int n = int(c.count);
    Case prepared = c;
    prepared.prepare = [&] {
      c.prepare();
      arguments(Scratch(3, c.count));
    };
    Time(s, prepared, [&] {
      TOLQ::kit::ippsExp_64f(Scratch(3, c.count), Scratch(2, c.count), n);
    });
  });
}

// A peer writes the operation's values into out; they are compared once
// with the operation's own.
void AddPeer(const Case &c, const std::string &variant,
             std::function<void(double *out)> peer) {
  const std::string name = Name(c.op, variant, c.size);
  Register(name, [c, peer, name](benchmark::State &state) {
    Time(state, c, [&] { peer(Scratch(2, c.count)); });
    static std::set<std::string> checked;
    if (!checked.insert(name).second) return;
    c.run();
    const double diff = MaxRelDiff(Scratch(2, c.count), c.result(), c.count);
    if (!(diff <= c.tol)) {
      char message[96];
      std::snprintf(message, sizeof message,
                    "values differ from the operation's by %.3g relative",
                    diff);
      state.SkipWithError(message);
    }
  });
}

// ---------------------------------------------------------------- 1-D

const int kLengths[] = {4096, 65536, 1 << 20};

std::string LengthLabel(int n) {
  return n == (1 << 20) ? "1M" : std::to_string(n);
}

void AddGauss1D() {
  for (int n : kLengths) {
    const double amp = 2, centre = n / 2 - 0.3, sigma = n / 8.0;
    Case c;
    c.op = "gauss1D";
    c.size = LengthLabel(n);
    c.grid = {n, 1, 1};
    c.count = size_t(n);
    c.tol = 1e-13;
    c.run = [=] { Grid(n, 1, 1).gauss1D(amp, centre, sigma, n); };
    c.result = [=] { return Grid(n, 1, 1).buf1D; };
    AddKitExp(c, [=](double *arg) {
      const double k = -0.5 / (sigma * sigma);
      for (int i = 0; i < n; ++i) arg[i] = (i - centre) * (i - centre) * k;
    });
    AddMemset(c);
    AddPeer(c, "scalar", [=](double *out) {
      Gauss1DScalar(Grid(n, 1, 1).xcoord, n, amp, centre, sigma, out);
    });
    AddPeer(c, "eigen", [=](double *out) {
      Gauss1DEigen(Grid(n, 1, 1).xcoord, n, amp, centre, sigma, out);
    });
    AddOp(c);
    AddRow({c.op, c.size, "kitexp", "memset", 1.3, 1, 0});
  }
}

void AddGauss1Dnorm() {
  for (int n : kLengths) {
    // 2h + 1 = n + 1 samples, on a grid just long enough for them.
    const int h = n / 2, m = 2 * h + 1;
    const double amp = 1, centre = 0.3, sigma = n / 8.0;
    Case c;
    c.op = "gauss1Dnorm";
    c.size = LengthLabel(n);
    c.grid = {m, 1, 1};
    c.count = size_t(m);
    c.tol = 1e-12;
    c.run = [=] { Grid(m, 1, 1).gauss1Dnorm(amp, centre, sigma, h); };
    c.result = [=] { return Grid(m, 1, 1).buf1D; };
    AddKitExp(c, [=](double *arg) {
      const double k = -0.5 / (sigma * sigma);
      for (int j = 0; j < m; ++j) {
        const double d = (j - h) - centre;
        arg[j] = d * d * k;
      }
    });
    AddMemset(c);
    AddPeer(c, "scalar", [=](double *out) {
      Gauss1DnormScalar(h, amp, centre, sigma, out);
    });
    AddPeer(c, "eigen",
            [=](double *out) { Gauss1DnormEigen(h, amp, centre, sigma, out); });
    AddOp(c);
    AddRow({c.op, c.size, "kitexp", "memset", 1.3, 1, 0});
  }
}

// ------------------------------------------------------------ 2-D, 3-D

// The 2-D operations work on the x-y plane of the 32^3, 128^3 and 256^3
// grids, and on a 4096 x 4096 plane whose bytes match the 256^3 volume.
struct Plane {
  int nx, ny, nz;
  std::string label;
  bool medium, large;  // where the goals apply
};
const Plane kPlanes[] = {{32, 32, 32, "32^2", false, false},
                         {128, 128, 128, "128^2", true, false},
                         {256, 256, 256, "256^2", true, true},
                         {4096, 4096, 1, "4096^2", true, true}};

Row GridRow(const Case &c, bool medium, bool large) {
  return {c.op,
          c.size,
          "memset",
          "memset",
          medium ? 1.5 : 0,
          large ? 3.0 : 1,
          large ? 10.0 : 0};
}

void AddPlanes() {
  for (const char *op : {"gauss2D", "gauss2Dnorm"}) {
    const bool normalise = std::string(op) == "gauss2Dnorm";
    for (const Plane &p : kPlanes) {
      const int nx = p.nx, ny = p.ny, nz = p.nz;
      const double amp = 2, cx = nx / 2 - 0.3, sx = nx / 6.0;
      const double cy = ny / 2 + 0.2, sy = ny / 5.0;
      Case c;
      c.op = op;
      c.size = p.label;
      c.grid = {nx, ny, nz};
      c.count = size_t(nx) * ny;
      c.tol = 1e-12;
      c.run = [=] {
        TOLQtools &g = Grid(nx, ny, nz);
        if (normalise) {
          g.gauss2Dnorm(amp, cx, sx, cy, sy);
        } else {
          g.gauss2D(amp, cx, sx, cy, sy);
        }
      };
      c.result = [=] { return Grid(nx, ny, nz).buf2D; };
      AddMemset(c);
      AddPeer(c, "scalar", [=](double *out) {
        TOLQtools &g = Grid(nx, ny, nz);
        Gauss2DScalar(g.xcoord, nx, g.ycoord, ny, amp, cx, sx, cy, sy,
                      normalise, out);
      });
      AddPeer(c, "eigen", [=](double *out) {
        TOLQtools &g = Grid(nx, ny, nz);
        Gauss2DEigen(g.xcoord, nx, g.ycoord, ny, amp, cx, sx, cy, sy, normalise,
                     out);
      });
      AddOp(c);
      AddRow(GridRow(c, p.medium, p.large));
    }
  }
}

void AddRidge() {
  for (const Plane &p : kPlanes) {
    const int nx = p.nx, ny = p.ny, nz = p.nz;
    const double amp = 2, centre = nx / 2 - 0.3, sigma = nx / 6.0;
    Case c;
    c.op = "gauss2Dridge";
    c.size = p.label;
    c.grid = {nx, ny, nz};
    c.count = size_t(nx) * ny;
    c.tol = 1e-6;  // both narrow to 32-bit floats
    c.run = [=] { Grid(nx, ny, nz).gauss2Dridge(amp, centre, sigma, 1); };
    c.result = [=] { return Grid(nx, ny, nz).buf2D; };
    AddMemset(c);
    AddPeer(c, "scalar", [=](double *out) {
      RidgeScalar(Grid(nx, ny, nz).xcoord, nx, ny, amp, centre, sigma, out);
    });
    AddPeer(c, "eigen", [=](double *out) {
      RidgeEigen(Grid(nx, ny, nz).xcoord, nx, ny, amp, centre, sigma, out);
    });
    AddOp(c);
    AddRow(GridRow(c, p.medium, p.large));
  }
}

const int kCubes[] = {32, 128, 256};

std::string CubeLabel(int s) { return std::to_string(s) + "^3"; }

void AddVolumes() {
  for (const char *op : {"gauss3D", "gauss3Dnorm"}) {
    const bool normalise = std::string(op) == "gauss3Dnorm";
    for (int s : kCubes) {
      const double amp = 2, cx = s / 2 - 0.3, sx = s / 6.0;
      const double cy = s / 2 + 0.2, sy = s / 5.0;
      const double cz = s / 2 - 0.1, sz = s / 7.0;
      Case c;
      c.op = op;
      c.size = CubeLabel(s);
      c.grid = {s, s, s};
      c.count = size_t(s) * s * s;
      c.tol = 1e-12;
      c.run = [=] {
        TOLQtools &g = Grid(s, s, s);
        if (normalise) {
          g.gauss3Dnorm(amp, cx, sx, cy, sy, cz, sz);
        } else {
          g.gauss3D(amp, cx, sx, cy, sy, cz, sz);
        }
      };
      c.result = [=] { return Grid(s, s, s).buf3D; };
      AddMemset(c);
      AddPeer(c, "scalar", [=](double *out) {
        TOLQtools &g = Grid(s, s, s);
        Gauss3DScalar(g.xcoord, s, g.ycoord, s, g.zcoord, s, amp, cx, sx, cy,
                      sy, cz, sz, normalise, out);
      });
      AddPeer(c, "eigen", [=](double *out) {
        TOLQtools &g = Grid(s, s, s);
        Gauss3DEigen(g.xcoord, s, g.ycoord, s, g.zcoord, s, amp, cx, sx, cy, sy,
                     cz, sz, normalise, out);
      });
      AddOp(c);
      AddRow(GridRow(c, s >= 128, s >= 256));
    }
  }
}

// ------------------------------------------------------------- sigmoid

void AddSigmoid() {
  for (int s : kCubes) {
    const int n = s * s * s;
    const double slope = 1.5, centre = 0.25;
    Case c;
    c.op = "sigmoid";
    c.size = CubeLabel(s);
    c.grid = {s, s, s};
    c.count = size_t(n);
    c.tol = 1e-12;
    c.prepare = [=] {
      double *src = Scratch(0, size_t(n));  // -8 .. 8 in steps of 0.01
      for (int i = 0; i < n; ++i) src[i] = (i % 1601) * 0.01 - 8;
    };
    c.run = [=] {
      Grid(s, s, s).sigmoid(Scratch(0, size_t(n)), slope, centre, n);
    };
    c.result = [=] { return Grid(s, s, s).buf3D; };
    AddKitExp(c, [=](double *arg) {
      const double *src = Scratch(0, size_t(n));
      for (int i = 0; i < n; ++i) arg[i] = (src[i] - centre) * -slope;
    });
    AddMemset(c);
    AddPeer(c, "scalar", [=](double *out) {
      SigmoidScalar(Scratch(0, size_t(n)), n, slope, centre, out);
    });
    AddPeer(c, "eigen", [=](double *out) {
      SigmoidEigen(Scratch(0, size_t(n)), n, slope, centre, out);
    });
    AddOp(c);
    AddRow({c.op, c.size, "kitexp", "memset", 1.5, 1, 0});
  }
}

// ------------------------------------------------------------ shiftdim

struct Exchange {
  int d1, d2, d3;
};
// The grid volumes (runs of nx values), then transposes (runs of 1 value)
// and runs of 16 and 64 values at 512 KiB, 32 MiB and 128 MiB.
const Exchange kExchanges[] = {{32, 32, 32},  {128, 128, 128}, {256, 256, 256},
                               {1, 256, 256}, {1, 2048, 2048}, {1, 4096, 4096},
                               {16, 64, 64},  {16, 512, 512},  {16, 1024, 1024},
                               {64, 32, 32},  {64, 256, 256},  {64, 512, 512}};

void AddShiftdim() {
  for (const Exchange &e : kExchanges) {
    const int d1 = e.d1, d2 = e.d2, d3 = e.d3;
    const size_t n = size_t(d1) * d2 * d3;
    Case c;
    c.op = "shiftdim";
    c.size = std::to_string(d1) + "x" + std::to_string(d2) + "x" +
             std::to_string(d3);
    c.count = n;
    c.tol = 0;  // values are only moved
    c.prepare = [=] {
      double *src = Scratch(0, n);
      for (size_t i = 0; i < n; ++i) src[i] = double(i);
    };
    c.run = [=] {
      Grid(1, 1, 1).shiftdim(Scratch(0, n), d1, d2, d3, Scratch(1, n));
    };
    c.result = [=] { return Scratch(1, n); };
    AddMemcpy(c);
    AddPeer(c, "scalar", [=](double *out) {
      ShiftdimNaive(Scratch(0, n), d1, d2, d3, out);
    });
    if (d1 == 1) {
      AddPeer(c, "eigen",
              [=](double *out) { TransposeEigen(Scratch(0, n), d2, d3, out); });
    }
    AddOp(c);
    AddRow({c.op, c.size, "memcpy", "memcpy", d1 == 1 ? 3.0 : 1.5,
            d1 == 1 ? 1.0 : 0, 0});
  }
}

// ------------------------------------------------------ kit exponential

void AddKitExponential() {
  for (int n : kLengths) {
    Case c;
    c.op = "kitExp";
    c.size = LengthLabel(n);
    c.count = size_t(n);
    c.tol = 1e-13;
    c.prepare = [=] {
      double *src = Scratch(0, size_t(n));  // -10 .. 10
      for (int i = 0; i < n; ++i) src[i] = (i % 2001) * 0.01 - 10;
    };
    c.run = [=] {
      TOLQ::kit::ippsExp_64f(Scratch(0, size_t(n)), Scratch(1, size_t(n)), n);
    };
    c.result = [=] { return Scratch(1, size_t(n)); };
    AddMemset(c);
    AddPeer(c, "scalar",
            [=](double *out) { ExpScalar(Scratch(0, size_t(n)), n, out); });
    AddPeer(c, "eigen",
            [=](double *out) { ExpEigen(Scratch(0, size_t(n)), n, out); });
    AddOp(c);
    AddRow({c.op, c.size, "memset", "memset", 0, 0, 3});
  }
}

// Keeps the run on the CPU it started on: the cores of a shared machine
// reach memory at different speeds, and an operation timed on one core and
// its limit on another would give a ratio of neither. A run started under
// taskset keeps the CPUs it was given.
void PinToOneCpu() {
#ifdef __linux__
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) == 1) {
    return;
  }
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  CPU_ZERO(&cpus);
  CPU_SET(cpu, &cpus);
  if (sched_setaffinity(0, sizeof cpus, &cpus) == 0) {
    std::cerr << "tolq_bench: pinned to CPU " << cpu << "\n";
  }
#endif
}

}  // namespace
}  // namespace tolq_bench

int main(int argc, char **argv) {
  // Unless the command line says otherwise: five repetitions of 0.06 s each,
  // interleaved at random so that a busy machine slows every benchmark alike,
  // and only the fastest repetition shown. The suite runs in about two
  // minutes.
  static char kDefaults[][48] = {"--benchmark_min_time=0.06",
                                 "--benchmark_repetitions=5",
                                 "--benchmark_enable_random_interleaving=true",
                                 "--benchmark_display_aggregates_only=true"};
  std::vector<char *> args(argv, argv + argc);
  for (char *flag : kDefaults) {
    const size_t key = std::strchr(flag, '=') - flag + 1;
    bool given = false;
    for (int i = 1; i < argc; ++i) {
      given |= std::strncmp(argv[i], flag, key) == 0;
    }
    if (!given) args.insert(args.begin() + 1, flag);
  }
  int count = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  using namespace tolq_bench;
  AddGauss1D();
  AddGauss1Dnorm();
  AddPlanes();
  AddRidge();
  AddVolumes();
  AddSigmoid();
  AddShiftdim();
  AddKitExponential();

  PinToOneCpu();
  std::cerr << "tolq_bench: results and ratios print once every benchmark has "
               "run\n";
  const auto reporter = MakeRatioReporter();
  benchmark::RunSpecifiedBenchmarks(reporter.get());
  benchmark::Shutdown();
  return 0;
}
