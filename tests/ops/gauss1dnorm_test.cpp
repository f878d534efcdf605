// gauss1Dnorm: 2h + 1 Gaussian samples at the offsets -h .. h, scaled to sum
// to the amplitude, in the first entries of buf1D.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "TOLQtools.h"
#include "test_support.h"

namespace tolq_test {
namespace {

struct KernelCase {
  const char *name;
  double amplitude, centre, sigma;
  int32_t h;
  int32_t nmax;  // the grid is (0, nmax, 0, 3, 0, 2)
};

// Expected kernel: g_j = exp(((j - h) - centre)^2 * k), q = amplitude / S,
// entry g_j * q. Error bound: g_j's own, the sum's (its terms' bounds
// weighted by their share, plus one rounding per addition) and the
// division and product.
std::vector<Expected> Kernel(const KernelCase &c) {
  const int32_t m = 2 * c.h + 1;
  std::vector<Expected> g;
  long double sum = 0, weighted = 0;
  for (int32_t j = 0; j < m; ++j) {
    g.push_back(Gauss(1, double(j - c.h), c.centre, c.sigma));
    sum += g.back().value;
    weighted += g.back().value * g.back().ulps;
  }
  const long double sumUlps = (sum > 0 ? weighted / sum : 0) + m;
  const long double q = Flush(c.amplitude / sum);
  for (Expected &e : g) e = {Flush(e.value * q), e.ulps + sumUlps + 2};
  return g;
}

class Gauss1Dnorm : public ::testing::TestWithParam<KernelCase> {};

TEST_P(Gauss1Dnorm, KernelSumsToAmplitudeAndLeavesTheRest) {
  const KernelCase &c = GetParam();
  TOLQtools g(0, c.nmax, 0, 3, 0, 2);
  ScribbleBuffers(g);
  const GridState before(g);

  g.gauss1Dnorm(c.amplitude, c.centre, c.sigma, c.h);

  const int32_t m = 2 * c.h + 1;
  const std::vector<Expected> want = Kernel(c);
  for (int32_t j = 0; j < m; ++j) {
    EXPECT_TRUE(Near(g.buf1D[j], want[j])) << "entry " << j;
  }
  // Entries from m on keep what they held.
  EXPECT_TRUE(SameBits("buf1D beyond the kernel", g.buf1D + m,
                       before.buf1D.data() + m, size_t(c.nmax - m)));
  EXPECT_TRUE(Unchanged(before, g, kMembers | kCoords | kBuf2D | kBuf3D));

  const bool finite = std::isfinite(want[c.h].value);
  if (finite) {
    const long double sum = SumOf(g.buf1D, size_t(m));
    EXPECT_LE(std::fabs(sum - c.amplitude),
              SumTolerance(size_t(m)) * std::fabs(c.amplitude))
        << "sum " << double(sum);
  }
  // A centre of 0 gives equal squares at -i and +i: equal bits.
  if (c.centre == 0) {
    for (int32_t i = 1; i <= c.h; ++i) {
      EXPECT_PRED2(SameValue, g.buf1D[c.h - i], g.buf1D[c.h + i])
          << "offset " << i;
    }
  }
  // Every exponential exactly 1 (one sample on the centre, or an infinite
  // width): each entry is amplitude / m, correctly rounded.
  const double k = GaussFactor(c.sigma);
  if (std::isfinite(c.centre) &&
      (k == 0 || (m == 1 && c.centre == 0 && std::isfinite(k)))) {
    for (int32_t j = 0; j < m; ++j) {
      EXPECT_PRED2(SameValue, g.buf1D[j], c.amplitude / m) << "entry " << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gauss1Dnorm,
    ::testing::Values(KernelCase{"single_sample", 3.7, 0, 1, 0, 11},
                      KernelCase{"three", 1, 0, 1, 1, 11},
                      KernelCase{"five_amplitude10", 10, 0, 1, 2, 11},
                      KernelCase{"centre_half", 1, 0.5, 1, 1, 11},
                      KernelCase{"negative_sigma", 1, 0.5, -1, 1, 11},
                      KernelCase{"fills_buf1D", 2.5, -0.3, 2, 5, 11},
                      KernelCase{"inside_larger_buffer", 1, 0.25, 1.5, 3, 11},
                      KernelCase{"far_tails", 1, 0, 1, 50, 101},
                      KernelCase{"subnormal_tails", 1, 0.125, 1, 40, 81},
                      KernelCase{"sigma_infinite", 6, 0, kInf, 2, 11},
                      KernelCase{"sigma_squared_overflows", 7, 0.5, 1e160, 3,
                                 9},
                      KernelCase{"sigma_zero_on_offset", 1, 0, 0, 2, 11},
                      KernelCase{"sigma_zero_off_offset", 1, 0.3, 0, 2, 11},
                      KernelCase{"every_exponential_zero", 1, 100, 1, 2, 11},
                      KernelCase{"amplitude_zero", 0, 0, 1, 2, 11},
                      KernelCase{"amplitude_negative", -3, 0.2, 1.1, 4, 11},
                      KernelCase{"centre_nan", 1, kNaN, 1, 2, 11},
                      KernelCase{"sigma_nan", 1, 0, kNaN, 2, 11},
                      KernelCase{"amplitude_nan", kNaN, 0, 1, 2, 11}),
    [](const ::testing::TestParamInfo<KernelCase> &info) {
      return std::string(info.param.name);
    });

TEST(Gauss1DnormValues, KnownKernels) {
  TOLQtools g(0, 11, 0, 3, 0, 2);
  g.gauss1Dnorm(1, 0, 1, 1);
  EXPECT_NEAR(g.buf1D[0], 0.274068619061197, 1e-16);
  EXPECT_NEAR(g.buf1D[1], 0.45186276187760605, 1e-16);
  g.gauss1Dnorm(10, 0, 1, 2);
  const double want[5] = {0.5448868, 2.442013, 4.026199, 2.442013, 0.5448868};
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(g.buf1D[j], want[j], 1e-6) << j;
  g.gauss1Dnorm(1, 0.5, 1, 1);
  EXPECT_NEAR(g.buf1D[0], 0.1553624, 1e-7);
  EXPECT_EQ(g.buf1D[1], g.buf1D[2]);  // offsets 0 and 1, both 0.5 away
  EXPECT_GT(g.buf1D[1], g.buf1D[0]);
  g.gauss1Dnorm(6, 0, kInf, 2);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(g.buf1D[j], 1.2) << j;
}

TEST(Gauss1DnormValues, FarTailsAreExactZeros) {
  TOLQtools g(0, 3, 0, 101, 0, 2);
  g.gauss1Dnorm(1, 0, 1, 50);
  EXPECT_TRUE(IsPlusZero(g.buf1D[0]));
  EXPECT_TRUE(IsPlusZero(g.buf1D[100]));
}

TEST(Gauss1DnormValues, IndependentOfTheGrid) {
  TOLQtools a(0, 9, 0, 3, 0, 2), b(-50, -40, 7, 20, 3, 5);
  a.gauss1Dnorm(2.5, 0.7, 1.3, 4);
  b.gauss1Dnorm(2.5, 0.7, 1.3, 4);
  EXPECT_TRUE(SameBits("buf1D", b.buf1D, a.buf1D, 9));
  b.gauss1Dnorm(2.5, 0.7, -1.3, 4);
  EXPECT_TRUE(SameBits("buf1D with -sigma", b.buf1D, a.buf1D, 9));
}

TEST(Gauss1DnormValues, EntriesBeyondTheKernelKeepTheirValues) {
  TOLQtools g(0, 11, 0, 3, 0, 2);
  g.gauss1Dnorm(1, 0, 1, 5);
  const std::vector<double> wide(g.buf1D, g.buf1D + 11);
  g.gauss1Dnorm(1, 0, 1, 3);
  EXPECT_TRUE(SameBits("entries 7..10", g.buf1D + 7, wide.data() + 7, 4));

  // gauss1D then a single-sample kernel: entries 1 and 2 from gauss1D, the
  // rest the zeros gauss1D wrote.
  g.gauss1D(1, 1, 1, 3);
  const std::vector<double> profile(g.buf1D, g.buf1D + 11);
  g.gauss1Dnorm(1, 0, 1, 0);
  EXPECT_EQ(g.buf1D[0], 1.0);
  EXPECT_TRUE(SameBits("entries 1..10", g.buf1D + 1, profile.data() + 1, 10));

  // The other order: gauss1D clears the whole buffer.
  g.gauss1Dnorm(1, 0, 1, 5);
  g.gauss1D(1, 1, 1, 3);
  for (int i = 3; i < 11; ++i) EXPECT_TRUE(IsPlusZero(g.buf1D[i])) << i;
}

class Gauss1DnormRejects : public ::testing::TestWithParam<int32_t> {};

TEST_P(Gauss1DnormRejects, BadHalfWidthChangesNothing) {
  TOLQtools g(0, 11, 0, 3, 0, 2);  // nmax 11: h at most 5
  ScribbleBuffers(g);
  const GridState before(g);
  EXPECT_THROW(g.gauss1Dnorm(1, 0, 1, GetParam()), std::invalid_argument);
  EXPECT_TRUE(Unchanged(before, g, kEverything));
}

INSTANTIATE_TEST_SUITE_P(
    HalfWidths, Gauss1DnormRejects,
    ::testing::Values(-1, -2, 6, 7, 1 << 30, -(1 << 30),
                      std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max()));

TEST(Gauss1DnormRejects, HalfWidthOnEvenNmax) {
  // nmax 10 holds 2h + 1 <= 10, so h 4 fits and h 5 does not.
  TOLQtools g(0, 3, 0, 10, 0, 1);
  ScribbleBuffers(g);
  const GridState before(g);
  EXPECT_THROW(g.gauss1Dnorm(1, 0, 1, 5), std::invalid_argument);
  EXPECT_TRUE(Unchanged(before, g, kEverything));
  g.gauss1Dnorm(1, 0, 1, 4);
  EXPECT_EQ(g.buf1D[9], before.buf1D[9]);
}

}  // namespace
}  // namespace tolq_test
