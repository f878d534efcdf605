// Element-wise arithmetic of the kit against scalar IEEE double arithmetic
// (each operation rounded on its own), over counts around every vector width
// and starts that are not on a vector boundary, on every SIMD target.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Guarded;
using kittest::SameValue;

struct ArithCase {
  const char *name;
  bool inPlace;  // run() gets src == dst, holding the input
  bool usesConstant;
  Status (*run)(const double *src, double *dst, double c, int n);
  double (*ref)(double x, double c);
};

const ArithCase kArithCases[] = {
    {"MulC", false, true,
     [](const double *s, double *d, double c, int n) {
       return ippsMulC_64f(s, c, d, n);
     },
     [](double x, double c) { return x * c; }},
    {"MulC_I", true, true,
     [](const double *, double *d, double c, int n) {
       return ippsMulC_64f_I(c, d, n);
     },
     [](double x, double c) { return x * c; }},
    {"SubC_I", true, true,
     [](const double *, double *d, double c, int n) {
       return ippsSubC_64f_I(c, d, n);
     },
     [](double x, double c) { return x - c; }},
    {"AddC_I", true, true,
     [](const double *, double *d, double c, int n) {
       return ippsAddC_64f_I(c, d, n);
     },
     [](double x, double c) { return x + c; }},
    {"Sqr_I", true, false,
     [](const double *, double *d, double, int n) {
       return ippsSqr_64f_I(d, n);
     },
     [](double x, double) { return x * x; }},
    {"Inv", false, false,
     [](const double *s, double *d, double, int n) {
       return ippsInv_64f_A26(s, d, n);
     },
     [](double x, double) { return 1.0 / x; }},
};

// Constants that round, that make subnormal or overflowing results, and the
// special values.
const double kConstants[] = {0.1,
                             -3.75,
                             0x1p-1070,
                             1e300,
                             -0.0,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};

class KitArith : public kittest::EachTarget {};

// One run of one case: count n, source and destination `offset` elements
// past a 64-byte boundary (the destination shifted by three more).
testing::AssertionResult RunCase(const ArithCase &tc, double c, int n,
                                 size_t offset, kittest::Values &vals) {
  Guarded<double> src(size_t(n), offset);
  Guarded<double> dst(size_t(n), (offset + 3) % 8);
  std::vector<double> input(n), expected(n);
  for (int i = 0; i < n; ++i) {
    // Some subnormal inputs every time, which flush-to-zero would lose.
    input[i] =
        i % 5 == 2 ? std::ldexp(vals.Uniform(-1, 1), -1030) : vals.Mixed();
    expected[i] = tc.ref(input[i], c);
  }
  Status st;
  if (tc.inPlace) {
    for (int i = 0; i < n; ++i) dst[i] = input[i];
    st = tc.run(dst.data(), dst.data(), c, n);
  } else {
    for (int i = 0; i < n; ++i) src[i] = input[i];
    st = tc.run(src.data(), dst.data(), c, n);
    for (int i = 0; i < n; ++i) {
      if (kittest::Bits(src[i]) != kittest::Bits(input[i])) {
        return testing::AssertionFailure() << "source changed at " << i;
      }
    }
  }
  if (st != kStsNoErr) return testing::AssertionFailure() << "status " << st;
  for (int i = 0; i < n; ++i) {
    if (!SameValue(dst[i], expected[i])) {
      return testing::AssertionFailure()
             << "element " << i << " of input " << kittest::Hex(input[i])
             << ": got " << kittest::Hex(dst[i]) << ", expected "
             << kittest::Hex(expected[i]);
    }
  }
  if (!dst.GuardsIntact() || !src.GuardsIntact()) {
    return testing::AssertionFailure() << "wrote outside the array";
  }
  return testing::AssertionSuccess();
}

TEST_P(KitArith, MatchesScalarArithmeticExactly) {
  kittest::Values vals(0x5EED0001);
  for (const ArithCase &tc : kArithCases) {
    const std::vector<double> constants =
        tc.usesConstant
            ? std::vector<double>(std::begin(kConstants), std::end(kConstants))
            : std::vector<double>{0.0};
    for (double c : constants) {
      for (int n : kittest::SweepCounts()) {
        for (size_t offset = 0; offset < 8; ++offset) {
          EXPECT_TRUE(RunCase(tc, c, n, offset, vals))
              << tc.name << " c " << c << " n " << n << " offset " << offset;
        }
      }
    }
  }
}

// Hand-picked operands: rounding ties, subnormal results that a flush to
// zero would lose, and quotients that a reciprocal approximation misses.
TEST_P(KitArith, RoundsEachStepAndKeepsSubnormals) {
  const double third = 1.0 / 3.0;
  // (1/3) * 3 rounds up to 1; 3 + 1.5 ulp is a tie, rounded to even; a
  // subnormal product stays exact.
  double v[4] = {third, 0x1p-1000, 1.0 + 0x1p-52, 0x1.8p-1070};
  ASSERT_EQ(ippsMulC_64f_I(3.0, v, 4), kStsNoErr);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 0x3p-1000);
  EXPECT_EQ(v[2], 3.0 + 0x1p-50);
  EXPECT_EQ(v[3], 0x1.2p-1068);

  double sq[3] = {0x1p-537, 1.0 + 0x1p-30, 0x1.8p-537};
  ASSERT_EQ(ippsSqr_64f_I(sq, 3), kStsNoErr);
  EXPECT_EQ(sq[0], 0x1p-1074);      // the smallest subnormal, not zero
  EXPECT_EQ(sq[1], 1.0 + 0x1p-29);  // 2^-60 lost to rounding
  EXPECT_EQ(sq[2], 0x1p-1073);      // 2.25 subnormal steps round to 2

  // 1 / x correctly rounded: 1/3, 1/7 and a subnormal result.
  const double in[3] = {3.0, 7.0, 0x1.8p1023};
  double out[3];
  ASSERT_EQ(ippsInv_64f_A26(in, out, 3), kStsNoErr);
  EXPECT_EQ(kittest::Bits(out[0]), 0x3FD5555555555555ull);
  EXPECT_EQ(kittest::Bits(out[1]), 0x3FC2492492492492ull);
  EXPECT_EQ(out[2], 1.0 / 0x1.8p1023);
  EXPECT_TRUE(std::fpclassify(out[2]) == FP_SUBNORMAL);

  // Signs of zero: -0 - (+0) is -0, -0 + (+0) is +0.
  double z[2] = {-0.0, -0.0};
  ASSERT_EQ(ippsSubC_64f_I(0.0, z, 1), kStsNoErr);
  ASSERT_EQ(ippsAddC_64f_I(0.0, z + 1, 1), kStsNoErr);
  EXPECT_EQ(kittest::Bits(z[0]), kittest::Bits(-0.0));
  EXPECT_EQ(kittest::Bits(z[1]), kittest::Bits(0.0));
}

KIT_INSTANTIATE_EACH_TARGET(KitArith);

}  // namespace
