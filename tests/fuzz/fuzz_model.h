// An independent scalar model of the operations' values, in long double,
// with a bound on the rounding error of the 64-bit computation. Values
// whose computation passes close to the edges of the 64-bit range (where a
// last-bit difference decides between zero and a subnormal, or between the
// largest finite value and infinity) are marked fragile and not compared.
#ifndef TOLQ_TESTS_FUZZ_FUZZ_MODEL_H_
#define TOLQ_TESTS_FUZZ_FUZZ_MODEL_H_

#include <cmath>
#include <limits>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define TOLQ_FUZZ_HAVE_VALGRIND_H 1
#endif
#endif

namespace tolq_fuzz {

using Real = long double;

constexpr Real kMax = std::numeric_limits<double>::max();
constexpr Real kTiny = std::numeric_limits<double>::denorm_min();
constexpr Real kEps = std::numeric_limits<double>::epsilon();

struct Value {
  Real v = 0;
  Real ulps = 0;  // relative error bound, in units of kEps
  bool fragile = false;
};

// v rounded into the 64-bit range (flushing what rounds to zero or
// overflows), noting when it lies near either edge.
inline Real Range(Real v, bool &fragile) {
  const Real a = std::fabs(v);
  if (a > kMax / 4 && a < kMax * 4) fragile = true;
  if (a > 0 && a < kTiny * 4) fragile = true;
  if (a <= kTiny / 2) return std::signbit(v) ? -0.0L : 0.0L;
  if (a > kMax) return std::signbit(v) ? -HUGE_VALL : HUGE_VALL;
  return v;
}

inline Value Times(const Value &a, const Value &b) {
  Value r;
  r.fragile = a.fragile || b.fragile;
  r.v = Range(a.v * b.v, r.fragile);
  r.ulps = a.ulps + b.ulps + 1;
  return r;
}

inline Value Exact(double v) { return Value{v, 0, false}; }

// The Gaussian factor k = -0.5 / sigma^2 is computed in 64 bits, as the
// operations promise.
inline double Factor(double sigma) {
  const double square = sigma * sigma;
  return -0.5 / square;
}

// amplitude * exp((c - centre)^2 * k): the difference, square and product
// each rounded (about 2 eps relative in the exponent e, so 2 |e| eps in
// exp(e)), then the exponential (1 ulp) and the amplitude (half an ulp).
inline Value Gauss(double amplitude, double c, double centre, double sigma) {
  Value r;
  const Real t = Range(Real(c) - centre, r.fragile);
  const Real e = Range(Range(t * t, r.fragile) * Factor(sigma), r.fragile);
  const Real x = Range(std::exp(e), r.fragile);
  r.v = Range(Real(amplitude) * x, r.fragile);
  r.ulps = 3 + 2 * (std::isfinite(e) ? std::fabs(e) : 0);
  return r;
}

// 1 / (1 + exp((v - centre) * -slope)).
inline Value Sigmoid(double v, double slope, double centre) {
  Value r;
  const Real e =
      Range(Range(Real(v) - centre, r.fragile) * -Real(slope), r.fragile);
  const Real x = Range(std::exp(e), r.fragile);
  r.v = Range(1 / Range(1 + x, r.fragile), r.fragile);
  r.ulps = 4 + 2 * (std::isfinite(e) ? std::fabs(e) : 0);
  return r;
}

// got agrees with the model: the same NaN or infinity, or within the
// relative bound plus an absolute allowance of a few subnormal steps times
// `scale` (the factor applied after the last value that may be subnormal).
inline bool Agrees(double got, const Value &want, Real scale) {
#ifdef TOLQ_FUZZ_HAVE_VALGRIND_H
  // valgrind computes long double in 64-bit precision: no model there.
  if (RUNNING_ON_VALGRIND) return true;
#endif
  if (want.fragile) return true;
  if (std::isnan(want.v)) return std::isnan(got);
  if (std::isinf(want.v)) return got == want.v;
  if (!std::isfinite(got)) return false;
  const Real abs = 8 * kTiny * (std::fabs(scale) > 1 ? std::fabs(scale) : 1);
  return std::fabs(got - want.v) <= want.ulps * kEps * std::fabs(want.v) + abs;
}

}  // namespace tolq_fuzz

#endif  // TOLQ_TESTS_FUZZ_FUZZ_MODEL_H_
