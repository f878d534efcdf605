// ippsExp_64f at its special values and range ends, and independence of each
// result from its neighbours, the count and the start address, on every SIMD
// target.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kit/kit.h"
#include "kit_exp_reference.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Bits;
using kittest::Guarded;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class KitExp : public kittest::EachTarget {};

double ExpOne(double x) {
  double y = 0;
  EXPECT_EQ(ippsExp_64f(&x, &y, 1), kStsNoErr);
  return y;
}

TEST_P(KitExp, SpecialValues) {
  struct Case {
    double x;
    double want;  // NaN: any NaN
  };
  const Case cases[] = {
      {kNaN, kNaN},
      {-kNaN, kNaN},
      {kittest::DoubleFromBits(0x7FF00000000000A1ull), kNaN},  // signalling
      {kInf, kInf},
      {-kInf, 0.0},
      {0.0, 1.0},
      {-0.0, 1.0},
      {709.79, kInf},  // just past the overflow threshold
      {710.0, kInf},
      {1000.0, kInf},
      {1e300, kInf},
      {DBL_MAX, kInf},
      {-745.25, 0.0},  // below half the smallest subnormal
      {-746.0, 0.0},
      {-1000.0, 0.0},
      {-1e300, 0.0},
      {-DBL_MAX, 0.0},
  };
  const int n = int(sizeof cases / sizeof cases[0]);
  // All in one call (NaN, infinite, overflowing and subnormal lanes share
  // vectors), then each alone.
  std::vector<double> x(n), together(n);
  for (int i = 0; i < n; ++i) x[i] = cases[i].x;
  ASSERT_EQ(ippsExp_64f(x.data(), together.data(), n), kStsNoErr);
  for (int i = 0; i < n; ++i) {
    const double alone = ExpOne(cases[i].x);
    for (double got : {together[i], alone}) {
      if (std::isnan(cases[i].want)) {
        EXPECT_TRUE(std::isnan(got)) << "x " << kittest::Hex(cases[i].x);
      } else {
        // Bits, so that -0 in place of +0 shows.
        EXPECT_EQ(Bits(got), Bits(cases[i].want))
            << "x " << kittest::Hex(cases[i].x) << " gave "
            << kittest::Hex(got);
      }
    }
  }
}

TEST_P(KitExp, RangeEnds) {
  kittest::ExpReference ref;
  // x0: the largest argument whose exact result rounds to a finite double.
  double x0 = 709.782712893384;
  ref.Set(x0);
  while (std::isinf(ref.Rounded())) ref.Set(x0 = std::nextafter(x0, 0.0));
  for (;;) {
    const double next = std::nextafter(x0, kInf);
    ref.Set(next);
    if (std::isinf(ref.Rounded())) break;
    x0 = next;
  }
  ref.Set(x0);
  const double largest = ExpOne(x0);
  EXPECT_TRUE(std::isfinite(largest)) << "x " << kittest::Hex(x0);
  EXPECT_LE(ref.UlpError(largest), 1.0) << "x " << kittest::Hex(x0);
  EXPECT_EQ(ExpOne(std::nextafter(x0, kInf)), kInf);

  // exp(log(2^-1074)) is the smallest subnormal, far from any tie.
  const double xMin = ref.LogOf(1.0, -1074);
  EXPECT_EQ(ExpOne(xMin), 0x1p-1074) << "x " << kittest::Hex(xMin);
  // exp(log(DBL_MIN)) is DBL_MIN or a neighbour, never zero.
  const double xNorm = ref.LogOf(1.0, -1022);
  ref.Set(xNorm);
  EXPECT_LE(ref.UlpError(ExpOne(xNorm)), 1.0);
}

// Each result depends on its argument alone: one call over an array (any
// count, any start, any mix of lanes) gives what one-element calls give, the
// in-place form agrees, and nothing outside the array is written.
TEST_P(KitExp, ResultsIndependentOfCountOffsetAndNeighbours) {
  kittest::Values vals(0x5EED0009);
  for (int n : kittest::SweepCounts()) {
    for (size_t offset = 0; offset < 8; ++offset) {
      Guarded<double> src(size_t(n), offset), dst(size_t(n), 7 - offset);
      for (int i = 0; i < n; ++i) {
        const uint64_t pick = vals.Next() % 4;
        src[i] = pick == 0   ? vals.Special()
                 : pick == 1 ? vals.Uniform(-746.0, -707.0)  // subnormal path
                             : vals.Uniform(-750.0, 712.0);
      }
      ASSERT_EQ(ippsExp_64f(src.data(), dst.data(), n), kStsNoErr);
      Guarded<double> inPlace(size_t(n), offset);
      std::memcpy(inPlace.data(), src.data(), size_t(n) * sizeof(double));
      ASSERT_EQ(ippsExp_64f_I(inPlace.data(), n), kStsNoErr);
      for (int i = 0; i < n; ++i) {
        const double alone = ExpOne(src[i]);
        ASSERT_EQ(Bits(dst[i]), Bits(alone))
            << "x " << kittest::Hex(src[i]) << " n " << n << " offset "
            << offset << " index " << i;
        ASSERT_EQ(Bits(inPlace[i]), Bits(alone)) << "in place, n " << n;
      }
      ASSERT_TRUE(src.GuardsIntact() && dst.GuardsIntact() &&
                  inPlace.GuardsIntact())
          << "n " << n << " offset " << offset;
    }
  }
}

KIT_INSTANTIATE_EACH_TARGET(KitExp);

}  // namespace
