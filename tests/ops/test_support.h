// Helpers shared by the tests of TOLQ::TOLQtools: snapshots of an object's
// state, buffer scribbling, and expected values computed independently in
// long double with an explicit rounding-error bound.
#ifndef TOLQ_TESTS_OPS_TEST_SUPPORT_H_
#define TOLQ_TESTS_OPS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TOLQtools.h"

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define TOLQ_TEST_HAVE_VALGRIND_H 1
#endif
#endif

namespace tolq_test {

using TOLQ::TOLQtools;

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Bounds {
  int32_t x0, x1, y0, y1, z0, z1;
};

inline std::string ToString(const Bounds &b) {
  return "bounds (" + std::to_string(b.x0) + ", " + std::to_string(b.x1) +
         ", " + std::to_string(b.y0) + ", " + std::to_string(b.y1) + ", " +
         std::to_string(b.z0) + ", " + std::to_string(b.z1) + ")";
}

inline size_t Plane(const TOLQtools &g) { return size_t(g.nx) * size_t(g.ny); }
inline size_t Volume(const TOLQtools &g) { return Plane(g) * size_t(g.nz); }

// Which parts of an object a check covers.
enum Part : unsigned {
  kMembers = 1,  // nx, ny, nz, owns, nmax and the six pointers
  kCoords = 2,   // contents of the three coordinate vectors
  kBuf1D = 4,
  kBuf2D = 8,
  kBuf3D = 16,
  kEverything = 31,
};

// A copy of everything an operation might change.
struct GridState {
  int32_t nx, ny, nz, nmax;
  bool owns;
  const double *pointers[6];
  std::vector<double> xcoord, ycoord, zcoord, buf1D, buf2D, buf3D;

  explicit GridState(const TOLQtools &g)
      : nx(g.nx),
        ny(g.ny),
        nz(g.nz),
        nmax(g.nmax),
        owns(g.owns),
        pointers{g.xcoord, g.ycoord, g.zcoord, g.buf1D, g.buf2D, g.buf3D},
        xcoord(g.xcoord, g.xcoord + g.nx),
        ycoord(g.ycoord, g.ycoord + g.ny),
        zcoord(g.zcoord, g.zcoord + g.nz),
        buf1D(g.buf1D, g.buf1D + g.nmax),
        buf2D(g.buf2D, g.buf2D + Plane(g)),
        buf3D(g.buf3D, g.buf3D + Volume(g)) {}
};

// Bit-for-bit comparison of n doubles, naming the first difference.
inline ::testing::AssertionResult SameBits(const char *what, const double *got,
                                           const double *want, size_t n) {
  if (n == 0 || std::memcmp(got, want, n * sizeof(double)) == 0) {
    return ::testing::AssertionSuccess();
  }
  size_t i = 0;
  while (std::memcmp(got + i, want + i, sizeof(double)) == 0) ++i;
  uint64_t gb, wb;
  std::memcpy(&gb, got + i, 8);
  std::memcpy(&wb, want + i, 8);
  char text[200];
  std::snprintf(text, sizeof text,
                "%s[%zu] of %zu: got %.17g (0x%016llx), want %.17g (0x%016llx)",
                what, i, n, got[i], static_cast<unsigned long long>(gb),
                want[i], static_cast<unsigned long long>(wb));
  return ::testing::AssertionFailure() << text;
}

inline ::testing::AssertionResult SameBits(const char *what, const double *got,
                                           const std::vector<double> &want) {
  return SameBits(what, got, want.data(), want.size());
}

// The parts of g named by `parts` are as `before` recorded them.
inline ::testing::AssertionResult Unchanged(const GridState &before,
                                            const TOLQtools &g,
                                            unsigned parts) {
  if (parts & kMembers) {
    const double *now[6] = {g.xcoord, g.ycoord, g.zcoord,
                            g.buf1D,  g.buf2D,  g.buf3D};
    if (g.nx != before.nx || g.ny != before.ny || g.nz != before.nz ||
        g.nmax != before.nmax || g.owns != before.owns ||
        std::memcmp(now, before.pointers, sizeof now) != 0) {
      return ::testing::AssertionFailure() << "a data member changed";
    }
  }
  // Sizes come from `before`, so that a changed member cannot widen a read.
  struct Check {
    unsigned part;
    const char *name;
    const double *now;
    const std::vector<double> &was;
  } checks[] = {
      {kCoords, "xcoord", g.xcoord, before.xcoord},
      {kCoords, "ycoord", g.ycoord, before.ycoord},
      {kCoords, "zcoord", g.zcoord, before.zcoord},
      {kBuf1D, "buf1D", g.buf1D, before.buf1D},
      {kBuf2D, "buf2D", g.buf2D, before.buf2D},
      {kBuf3D, "buf3D", g.buf3D, before.buf3D},
  };
  for (const Check &c : checks) {
    if (!(parts & c.part)) continue;
    auto same = SameBits(c.name, c.now, c.was);
    if (!same) return same;
  }
  return ::testing::AssertionSuccess();
}

// Fills n entries with distinct, recognisable values, so that an entry an
// operation must not touch shows whether it was touched.
inline void Scribble(double *p, size_t n, double seed) {
  for (size_t i = 0; i < n; ++i) p[i] = seed - 0.25 * double(i);
}

inline void ScribbleBuffers(TOLQtools &g) {
  Scribble(g.buf1D, size_t(g.nmax), -1000.0);
  Scribble(g.buf2D, Plane(g), -2000.0);
  Scribble(g.buf3D, Volume(g), -3000.0);
}

// An expected value with a bound on the rounding error of the computation
// under test, in units of kEps relative to the value.
struct Expected {
  long double value;
  long double ulps;
};

// The factor k = -0.5 / (sigma * sigma), held as a 64-bit float: the
// operations promise this one rounding step, on which sigma 0, huge and tiny
// sigmas depend (sigma * sigma may overflow to infinity or underflow to 0).
inline double GaussFactor(double sigma) {
  const double square = sigma * sigma;
  return -0.5 / square;
}

// v with the range of a 64-bit float: magnitudes below half the smallest
// subnormal become zero, above the largest finite value infinity, so that
// 0 * infinity gives NaN where the 64-bit computation gives it.
inline long double Flush(long double v) {
  const long double tiny = std::numeric_limits<double>::denorm_min() / 2.0L;
  const long double huge = std::numeric_limits<double>::max();
  if (std::fabs(v) <= tiny) return std::signbit(v) ? -0.0L : 0.0L;
  if (std::fabs(v) > huge) return std::signbit(v) ? -kInf : kInf;
  return v;
}

// amplitude * exp((c - centre)^2 * k), evaluated in long double. The 64-bit
// sequence rounds the difference, the square and the product with k (a
// relative error of at most about 4 u = 2 eps in the exponent e, which
// becomes an absolute error of 2 |e| eps in e and so a relative error of
// 2 |e| eps in exp(e)), then the exponential (1 ulp) and the amplitude
// (half an ulp).
inline Expected Gauss(double amplitude, double c, double centre, double sigma) {
  const long double t = (long double)c - centre;
  const long double e = (t * t) * (long double)GaussFactor(sigma);
  Expected x;
  x.value = Flush((long double)amplitude * Flush(std::exp(e)));
  x.ulps = 3 + 2 * (std::isfinite(e) ? std::fabs(e) : 0.0L);
  return x;
}

// The unit profile over n coordinates lower, lower + 1, ...
inline std::vector<Expected> UnitProfile(int32_t lower, int32_t n,
                                         double centre, double sigma) {
  std::vector<Expected> p;
  for (int32_t i = 0; i < n; ++i) {
    p.push_back(Gauss(1, double(int64_t(lower) + i), centre, sigma));
  }
  return p;
}

// The product of two expected values: one more rounding.
inline Expected operator*(const Expected &a, const Expected &b) {
  return {Flush(a.value * b.value), a.ulps + b.ulps + 1};
}

// Whether long double arithmetic is what the references assume. Under
// valgrind it is not: valgrind computes it in 64-bit precision, and its x87
// functions loosely, so the references' values and bounds mean nothing
// there (valgrind runs check memory, the other runs the values).
inline bool LongDoubleIsExact() {
#ifdef TOLQ_TEST_HAVE_VALGRIND_H
  return !RUNNING_ON_VALGRIND;
#else
  return true;
#endif
}

// got agrees with want within want's bound: NaN where want is NaN, the same
// infinity, otherwise a relative error of want.ulps * eps, with an absolute
// allowance of four subnormal steps (one per rounding) for results in the
// subnormal range, where the relative bound does not hold.
inline ::testing::AssertionResult Near(double got, const Expected &want) {
  if (!LongDoubleIsExact()) return ::testing::AssertionSuccess();
  bool ok;
  if (std::isnan(want.value)) {
    ok = std::isnan(got);
  } else if (std::isinf(want.value)) {
    ok = got == want.value;
  } else {
    const long double err = std::fabs((long double)got - want.value);
    const long double tol =
        want.ulps * kEps * std::fabs(want.value) +
        4 * (long double)std::numeric_limits<double>::denorm_min();
    ok = !std::isnan(got) && err <= tol;
  }
  if (ok) return ::testing::AssertionSuccess();
  char text[160];
  std::snprintf(text, sizeof text, "got %.17g, want %.21Lg within %.1Lf eps",
                got, want.value, want.ulps);
  return ::testing::AssertionFailure() << text;
}

// Equal values, or both NaN: an exact result whose inputs may be NaN.
inline bool SameValue(double got, double want) {
  return got == want || (std::isnan(got) && std::isnan(want));
}

// Positive zero, bit for bit (the kit clears with +0).
inline bool IsPlusZero(double v) { return v == 0 && !std::signbit(v); }

// The exact sum of n doubles (to long double precision), for checking that
// normalised samples sum to their amplitude.
inline long double SumOf(const double *p, size_t n) {
  long double s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

// Relative bound on |sum of the normalised samples - amplitude|: the
// samples sum to amplitude * (exact sum / computed sum), so the bound is the
// rounding of n - 1 additions in any order, plus the quotient and the
// products; never below 1e-15.
inline long double SumTolerance(size_t n) {
  const long double bound = (n + 2) * (long double)kEps / 2;
  return bound > 1e-15L ? bound : 1e-15L;
}

}  // namespace tolq_test

#endif  // TOLQ_TESTS_OPS_TEST_SUPPORT_H_
