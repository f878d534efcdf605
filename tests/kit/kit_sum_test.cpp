// ippsSum_64f: within the rounding bound of any summation order of an exact
// (MPFR) sum, exact where every partial sum is representable, and the same
// bits for the same values wherever they lie in memory.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Bits;
using kittest::Guarded;

// Wide enough to hold any sum of up to 2^100 doubles exactly.
constexpr mpfr_prec_t kExactBits = 2300;

class Mp {
 public:
  Mp() { mpfr_init2(v, kExactBits); }
  ~Mp() { mpfr_clear(v); }
  Mp(const Mp &) = delete;
  Mp &operator=(const Mp &) = delete;
  mpfr_t v;
};

// Checks |got - sum x| <= gamma(n - 1) * sum |x|, the bound of every order
// of n - 1 rounded additions, with gamma(m) = m u / (1 - m u), u = 2^-53.
testing::AssertionResult WithinSumBound(const double *x, int n, double got) {
  Mp exact, absSum, diff, bound;
  mpfr_set_zero(exact.v, 1);
  mpfr_set_zero(absSum.v, 1);
  for (int i = 0; i < n; ++i) {
    mpfr_add_d(exact.v, exact.v, x[i], MPFR_RNDN);  // exact at this width
    mpfr_add_d(absSum.v, absSum.v, std::fabs(x[i]), MPFR_RNDN);
  }
  const double mu = double(n - 1) * 0x1p-53;
  mpfr_mul_d(bound.v, absSum.v, mu / (1.0 - mu) * (1.0 + 0x1p-40), MPFR_RNDU);
  mpfr_sub_d(diff.v, exact.v, got, MPFR_RNDN);
  mpfr_abs(diff.v, diff.v, MPFR_RNDN);
  if (mpfr_cmp(diff.v, bound.v) <= 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "n " << n << ": got " << kittest::Hex(got) << ", exact about "
         << mpfr_get_d(exact.v, MPFR_RNDN) << ", error "
         << mpfr_get_d(diff.v, MPFR_RNDN) << " > bound "
         << mpfr_get_d(bound.v, MPFR_RNDN);
}

double ExactSumAsDouble(const double *x, int n) {
  Mp exact;
  mpfr_set_zero(exact.v, 1);
  for (int i = 0; i < n; ++i) mpfr_add_d(exact.v, exact.v, x[i], MPFR_RNDN);
  return mpfr_get_d(exact.v, MPFR_RNDN);
}

struct Distribution {
  const char *name;
  bool exact;  // every partial sum in every order is representable
  std::function<void(kittest::Values &, double *, int)> fill;
};

const std::vector<Distribution> &Distributions() {
  static const std::vector<Distribution> d = {
      {"positive", false,
       [](kittest::Values &v, double *x, int n) {
         for (int i = 0; i < n; ++i) x[i] = v.Unit();
       }},
      {"mixed magnitudes", false,
       [](kittest::Values &v, double *x, int n) {
         for (int i = 0; i < n; ++i) {
           x[i] = std::ldexp(v.Uniform(-1, 1), int(v.Next() % 61) - 30);
         }
       }},
      {"cancelling pairs", false,
       [](kittest::Values &v, double *x, int n) {
         // Neighbours of about 1e10 and opposite signs: the true sum is
         // tiny next to the sum of magnitudes.
         for (int i = 0; i < n; ++i) {
           x[i] = i % 2 == 0 ? v.Uniform(1e9, 1e10)
                             : -x[i - 1] + v.Uniform(-1e-3, 1e-3);
         }
       }},
      {"small integers", true,
       [](kittest::Values &v, double *x, int n) {
         for (int i = 0; i < n; ++i) x[i] = double(int(v.Next() % 2001) - 1000);
       }},
      {"subnormals", true,
       [](kittest::Values &v, double *x, int n) {
         // Below 2^-1034, so that even 4097 of them add up below 2^-1021,
         // where the spacing is still the smallest subnormal.
         for (int i = 0; i < n; ++i) {
           x[i] = kittest::DoubleFromBits(v.Next() & 0x800000FFFFFFFFFFull);
         }
       }},
  };
  return d;
}

class KitSum : public kittest::EachTarget {};

TEST_P(KitSum, AccurateOverCountsAndOffsets) {
  kittest::Values vals(0x5EED0006);
  std::vector<int> counts = kittest::SweepCounts();
  counts.insert(counts.end(), {127, 128, 129, 1000, 4097});
  for (const Distribution &dist : Distributions()) {
    for (int n : counts) {
      for (size_t offset = 0; offset < 8; ++offset) {
        Guarded<double> src(size_t(n), offset);
        Guarded<double> out(1, offset);
        dist.fill(vals, src.data(), n);
        ASSERT_EQ(ippsSum_64f(src.data(), n, out.data()), kStsNoErr);
        const double got = out[0];
        if (dist.exact) {
          ASSERT_EQ(Bits(got), Bits(ExactSumAsDouble(src.data(), n)))
              << dist.name << " n " << n << " offset " << offset;
        } else {
          ASSERT_TRUE(WithinSumBound(src.data(), n, got))
              << dist.name << " offset " << offset;
        }
        ASSERT_TRUE(src.GuardsIntact() && out.GuardsIntact()) << dist.name;
      }
    }
  }
}

// The order is fixed by the indices alone: the same values give the same
// bits on a second call and at any other start address.
TEST_P(KitSum, SameValuesSameBitsAnywhere) {
  kittest::Values vals(0x5EED0007);
  for (int n : {5, 17, 33, 100, 1001}) {
    std::vector<double> x(n);
    // Values whose rounded sum depends on the order of the additions.
    for (double &v : x)
      v = std::ldexp(vals.Uniform(-1, 1), int(vals.Next() % 120) - 60);
    double first = 0;
    ASSERT_EQ(ippsSum_64f(x.data(), n, &first), kStsNoErr);
    double again = 0;
    ASSERT_EQ(ippsSum_64f(x.data(), n, &again), kStsNoErr);
    EXPECT_EQ(Bits(again), Bits(first)) << "n " << n;
    for (size_t offset = 1; offset < 8; ++offset) {
      Guarded<double> moved(size_t(n), offset);
      for (int i = 0; i < n; ++i) moved[i] = x[i];
      double there = 0;
      ASSERT_EQ(ippsSum_64f(moved.data(), n, &there), kStsNoErr);
      EXPECT_EQ(Bits(there), Bits(first)) << "n " << n << " offset " << offset;
    }
  }
}

TEST_P(KitSum, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int n : {1, 3, 9, 40}) {
    for (int at : {0, n / 2, n - 1}) {
      std::vector<double> x(n, 1.5);
      double s = 0;
      x[at] = nan;
      ASSERT_EQ(ippsSum_64f(x.data(), n, &s), kStsNoErr);
      EXPECT_TRUE(std::isnan(s)) << "NaN at " << at << " of " << n;
      x[at] = inf;
      ASSERT_EQ(ippsSum_64f(x.data(), n, &s), kStsNoErr);
      EXPECT_EQ(s, inf) << "+inf at " << at << " of " << n;
      x[at] = -inf;
      ASSERT_EQ(ippsSum_64f(x.data(), n, &s), kStsNoErr);
      EXPECT_EQ(s, -inf) << "-inf at " << at << " of " << n;
      if (n > 1) {
        x[n - 1 - at == at ? 0 : n - 1 - at] = inf;
        ASSERT_EQ(ippsSum_64f(x.data(), n, &s), kStsNoErr);
        EXPECT_TRUE(std::isnan(s)) << "+inf and -inf in " << n;
      }
    }
  }
  const double big[2] = {DBL_MAX, DBL_MAX};
  double s = 0;
  ASSERT_EQ(ippsSum_64f(big, 2, &s), kStsNoErr);
  EXPECT_EQ(s, inf);
}

KIT_INSTANTIATE_EACH_TARGET(KitSum);

}  // namespace
