// gauss1D: a Gaussian profile over the coordinates of the axis whose size
// equals the requested length (the last of x, y, z that matches).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "TOLQtools.h"
#include "test_support.h"

namespace tolq_test {
namespace {

// One gauss1D call and where its samples must come from: entry i is compared against the Gaussian
// at coordinate lower + i. For example, x_equals_y has sizes 5, 5 and 3, so length 5 matches x and
// y, and y (lower 2) supplies the coordinates.
struct ProfileCase {
  const char *name;
  Bounds b;
  double amplitude, centre, sigma;
  int32_t length;
  int32_t lower;  // first coordinate of the axis that must supply the samples
};

class Gauss1D : public ::testing::TestWithParam<ProfileCase> {};

// Both buffers are scribbled first, so any entry gauss1D failed to write would still hold scribble
// and fail the check. Every entry from 0 to nmax is checked, along with everything outside buf1D.
TEST_P(Gauss1D, ProfileOverTheChosenAxisThenZeros) {
  const ProfileCase &c = GetParam();
  TOLQtools g(c.b.x0, c.b.x1, c.b.y0, c.b.y1, c.b.z0, c.b.z1);
  ScribbleBuffers(g);
  const GridState before(g);

  g.gauss1D(c.amplitude, c.centre, c.sigma, c.length);

  // k is used only to decide when the result must be exactly the amplitude. A non-finite k
  // disables that check. A k of 0 extends it to every sample whose offset from the centre is
  // finite, so an infinite centre is still excluded.
  const double k = GaussFactor(c.sigma);
  for (int32_t i = 0; i < c.length; ++i) {
    // Widening before the addition keeps lower + i from overflowing int32 near the top of the
    // range. In end_of_range, lower is 2147483600 and i reaches 46.
    const double coord = double(int64_t(c.lower) + i);
    SCOPED_TRACE("entry " + std::to_string(i) + ", coordinate " +
                 std::to_string(coord));
    EXPECT_TRUE(Near(g.buf1D[i], Gauss(c.amplitude, coord, c.centre, c.sigma)));
    // Exactly the amplitude where the exponent is exactly zero: on the
    // centre, or everywhere for an infinite width.
    const bool zeroExponent =
        std::isfinite(k) &&
        (coord == c.centre || (k == 0 && std::isfinite(coord - c.centre)));
    if (zeroExponent) {
      EXPECT_PRED2(SameValue, g.buf1D[i], c.amplitude);
    }
  }
  // Entries past the length must be +0, not -0 and not stale values. On the 5, 7, 2 grid with
  // length 5, these are entries 5 and 6.
  for (int32_t i = c.length; i < g.nmax; ++i) {
    EXPECT_TRUE(IsPlusZero(g.buf1D[i])) << "entry " << i << ": " << g.buf1D[i];
  }
  // gauss1D may write buf1D only.
  EXPECT_TRUE(Unchanged(before, g, kMembers | kCoords | kBuf2D | kBuf3D));
}

// Close to the largest finite double. Multiplying it by exponentials no greater than 1 cannot
// overflow, so huge_amplitude must stay finite.
constexpr double kBig = 1e308;

// Each case's last field is the lower bound that the chosen axis gives. In x_equals_z (sizes 3, 5,
// 3), length 3 matches x and z, so z's lower bound 7 is expected. In end_of_range, x runs from
// 2147483600 for 47 entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gauss1D,
    ::testing::Values(
        // Sizes 5, 7, 2: each length picks its own axis.
        ProfileCase{"x", {0, 5, 0, 7, 0, 2}, 1, 2, 1, 5, 0},
        ProfileCase{"y", {0, 5, 0, 7, 0, 2}, 2, 3, 1, 7, 0},
        ProfileCase{"z", {0, 5, 0, 7, 0, 2}, 1, 0, 1, 2, 0},
        ProfileCase{"negative_sigma", {0, 5, 0, 7, 0, 2}, 1, 2, -1, 5, 0},
        ProfileCase{"between_samples", {0, 5, 0, 7, 0, 2}, 1, 2.5, 0.7, 5, 0},
        ProfileCase{"negative_amplitude", {0, 5, 0, 7, 0, 2}, -2.5, 1, 2, 5, 0},
        ProfileCase{"zero_amplitude", {0, 5, 0, 7, 0, 2}, 0, 2, 1, 5, 0},
        ProfileCase{"huge_amplitude", {0, 5, 0, 7, 0, 2}, kBig, 2, 1, 7, 0},
        // Equal sizes: the last matching axis supplies the coordinates.
        ProfileCase{"x_equals_y", {0, 5, 2, 7, 0, 3}, 1, 2, 1, 5, 2},
        ProfileCase{"all_equal", {0, 4, 1, 5, 2, 6}, 1, 3.5, 0.8, 4, 2},
        ProfileCase{"x_equals_z", {0, 3, 0, 5, 7, 10}, 1, 8, 1, 3, 7},
        ProfileCase{"y_beside_x_equals_z", {0, 3, 0, 5, 7, 10}, 1, 2, 1, 5, 0},
        ProfileCase{"equal_lower_bounds", {0, 5, 0, 5, 0, 3}, 1, 2, 1, 5, 0},
        ProfileCase{"negative_coordinates",
                    {-10, -3, 4, 6, 100, 103},
                    -1.5,
                    -6.5,
                    2.5,
                    7,
                    -10},
        // Tails running through the subnormal range to exact zeros.
        ProfileCase{"deep_tails", {-40, 41, 0, 2, 0, 3}, 1, 0.3, 1, 81, -40},
        ProfileCase{"end_of_range",
                    {2147483600, 2147483647, 0, 1, 0, 1},
                    1,
                    2147483620.5,
                    4,
                    47,
                    2147483600},
        // Non-finite and degenerate arguments, evaluated as IEEE gives them.
        ProfileCase{"sigma_zero_on_sample", {0, 5, 0, 7, 0, 2}, 1, 2, 0, 5, 0},
        ProfileCase{
            "sigma_zero_off_sample", {0, 5, 0, 7, 0, 2}, 1, 2.5, 0, 5, 0},
        ProfileCase{
            "sigma_squared_underflows", {0, 5, 0, 7, 0, 2}, 1, 2, 1e-200, 5, 0},
        ProfileCase{"sigma_infinite", {0, 5, 0, 7, 0, 2}, 3, 2, kInf, 5, 0},
        ProfileCase{
            "sigma_squared_overflows", {0, 5, 0, 7, 0, 2}, 3, 2, 1e200, 5, 0},
        ProfileCase{"sigma_nan", {0, 5, 0, 7, 0, 2}, 1, 2, kNaN, 5, 0},
        ProfileCase{"centre_nan", {0, 5, 0, 7, 0, 2}, 1, kNaN, 1, 5, 0},
        ProfileCase{"amplitude_nan", {0, 5, 0, 7, 0, 2}, kNaN, 2, 1, 5, 0},
        ProfileCase{"amplitude_infinite", {0, 5, 0, 7, 0, 2}, kInf, 2, 1, 5, 0},
        ProfileCase{"amplitude_infinite_tail_nan",
                    {0, 5, 0, 7, 0, 2},
                    -kInf,
                    60,
                    1,
                    5,
                    0},
        ProfileCase{"centre_far", {0, 5, 0, 7, 0, 2}, 1, 1000, 1, 5, 0},
        ProfileCase{"centre_infinite", {0, 5, 0, 7, 0, 2}, 1, -kInf, 1, 5, 0},
        ProfileCase{"centre_and_sigma_infinite",
                    {0, 5, 0, 7, 0, 2},
                    1,
                    kInf,
                    kInf,
                    5,
                    0}),
    [](const ::testing::TestParamInfo<ProfileCase> &info) {
      return std::string(info.param.name);
    });

// The first example written out, independent of the helpers above.
TEST(Gauss1DValues, KnownProfile) {
  // Sizes 5, 7, 2: length 5 picks x, with coordinates 0 to 4. With centre 2 and sigma 1, distances
  // 2, 1 and 0 give exp(-2) = 0.13533..., exp(-0.5) = 0.60653... and 1. Entries 5 and 6 lie
  // between the length and nmax 7.
  TOLQtools g(0, 5, 0, 7, 0, 2);
  g.gauss1D(1, 2, 1, 5);
  const double want[7] = {0.1353352832366127,
                          0.6065306597126334,
                          1,
                          0.6065306597126334,
                          0.1353352832366127,
                          0,
                          0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(g.buf1D[i], want[i], 2e-16) << "entry " << i;
  }
  EXPECT_EQ(g.buf1D[2], 1.0);
  // Symmetric samples are computed from equal squares: equal bit for bit.
  EXPECT_EQ(g.buf1D[0], g.buf1D[4]);
  EXPECT_EQ(g.buf1D[1], g.buf1D[3]);
}

// Patterns of the degenerate cases: Z +0, N NaN, A the amplitude exactly.
struct PatternCase {
  // Each test fixes the grid and the length, and varies only the three arguments.
  const char *name;
  double amplitude, centre, sigma;
  const char *pattern;  // 7 entries on the grid (0, 5, 0, 7, 0, 2), length 5
};

class Gauss1DPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Gauss1DPattern, Entries) {
  const PatternCase &c = GetParam();
  TOLQtools g(0, 5, 0, 7, 0, 2);
  ScribbleBuffers(g);
  g.gauss1D(c.amplitude, c.centre, c.sigma, 5);
  for (int i = 0; i < 7; ++i) {
    const double v = g.buf1D[i];
    // A character other than Z, N or A leaves its entry unchecked.
    switch (c.pattern[i]) {
      case 'Z':
        EXPECT_TRUE(IsPlusZero(v)) << "entry " << i << ": " << v;
        break;
      case 'N':
        EXPECT_TRUE(std::isnan(v)) << "entry " << i << ": " << v;
        break;
      case 'A':
        EXPECT_EQ(v, c.amplitude) << "entry " << i;
        break;
    }
  }
}

// Entries 5 and 6 lie past the length, so they stay +0 even when every sample is NaN. With sigma
// 0, only the sample exactly on the centre is NaN.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gauss1DPattern,
    ::testing::Values(PatternCase{"sigma0_on", 1, 2, 0, "ZZNZZZZ"},
                      PatternCase{"sigma0_off", 1, 2.5, 0, "ZZZZZZZ"},
                      PatternCase{"sigma_inf", 3, 2, kInf, "AAAAAZZ"},
                      PatternCase{"sigma_nan", 1, 2, kNaN, "NNNNNZZ"},
                      PatternCase{"centre_nan", 1, kNaN, 1, "NNNNNZZ"},
                      PatternCase{"amplitude_nan", kNaN, 2, 1, "NNNNNZZ"},
                      PatternCase{"amplitude0", 0, 2, 1, "ZZZZZZZ"},
                      PatternCase{"centre_far", 1, 1000, 1, "ZZZZZZZ"}),
    [](const ::testing::TestParamInfo<PatternCase> &info) {
      return std::string(info.param.name);
    });

// Length 7 picks y and makes all seven entries positive. Length 2 then picks z (coordinates 0 and
// 1). Entries 2 to 6 must return to +0, so the clearing covers whatever an earlier, longer profile
// left behind.
TEST(Gauss1DValues, ShorterProfileClearsTheRest) {
  TOLQtools g(0, 5, 0, 7, 0, 2);
  g.gauss1D(2, 3, 1, 7);
  for (int i = 0; i < 7; ++i) EXPECT_GT(g.buf1D[i], 0) << i;
  g.gauss1D(1, 0, 1, 2);
  EXPECT_EQ(g.buf1D[0], 1.0);
  EXPECT_TRUE(Near(g.buf1D[1], Gauss(1, 1, 0, 1)));
  for (int i = 2; i < 7; ++i) EXPECT_TRUE(IsPlusZero(g.buf1D[i])) << i;
}

// Sizes 17, 2, 1 make length 17 pick x. The test requires identical bits for sigma and -sigma, not
// merely close values.
TEST(Gauss1DValues, NegativeSigmaIsTheSameBitForBit) {
  TOLQtools a(-3, 14, 0, 2, 0, 1), b(-3, 14, 0, 2, 0, 1);
  a.gauss1D(1.75, 1.3, 2.2, 17);
  b.gauss1D(1.75, 1.3, -2.2, 17);
  EXPECT_TRUE(SameBits("buf1D", b.buf1D, a.buf1D, 17));
}

class Gauss1DRejects : public ::testing::TestWithParam<int32_t> {};

// The throw must come before any write: kEverything covers all buffers and members.
TEST_P(Gauss1DRejects, LengthMatchingNoAxisChangesNothing) {
  TOLQtools g(0, 5, 0, 7, 0, 2);
  ScribbleBuffers(g);
  const GridState before(g);
  EXPECT_THROW(g.gauss1D(1, 2, 1, GetParam()), std::invalid_argument);
  EXPECT_TRUE(Unchanged(before, g, kEverything));
}

// Valid lengths on this grid are only 5, 7 and 2. The list probes zero, negatives, the neighbours
// 1, 3, 6 and 8, and both int32 extremes.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Gauss1DRejects,
    ::testing::Values(0, -1, 1, 3, 6, 8, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max()));

}  // namespace
}  // namespace tolq_test
