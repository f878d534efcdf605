// gauss2Dridge: a 64-bit profile along x (axis 1) or y (any other axis),
// narrowed once to 32-bit floats and repeated across the plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "TOLQtools.h"
#include "test_support.h"

namespace tolq_test {
namespace {

struct RidgeCase {
  const char *name;
  Bounds b;
  double amplitude, centre, sigma;
  int32_t axis;
};

// GoogleTest would print the bytes of a case, padding included.
void PrintTo(const RidgeCase &c, std::ostream *os) { *os << c.name; }

// got is a 32-bit float that rounds a 64-bit value within want's bound: it
// lies between the roundings of the two ends of that interval.
::testing::AssertionResult NearNarrowed(double got, const Expected &want) {
  // When LongDoubleIsExact() reports false, the bound is not checked at all and every value
  // passes.
  if (!LongDoubleIsExact()) return ::testing::AssertionSuccess();
  const long double v = want.value;
  if (std::isnan(v)) {
    return std::isnan(got) ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure() << "want NaN";
  }
  // The half-width of the interval: want.ulps steps of kEps relative to |v|, plus four double
  // denormals so that a zero or subnormal want still gets an interval wider than a point.
  const long double slack =
      std::fabs(v) * want.ulps * kEps +
      4 * (long double)std::numeric_limits<double>::denorm_min();
  // Rounding to float is monotonic, so any float rounding of a value inside [v - slack, v + slack]
  // lies between these two narrowed ends.
  const float a = float(Flush(v - slack)), b = float(Flush(v + slack));
  // The first test requires got to be a widened float: a value with bits below float precision
  // fails even if it lies inside the range.
  if (double(float(got)) == got && got >= std::min(a, b) &&
      got <= std::max(a, b)) {
    return ::testing::AssertionSuccess();
  }
  char text[160];
  std::snprintf(text, sizeof text, "got %.17g, want a float in [%.9g, %.9g]",
                got, double(std::min(a, b)), double(std::max(a, b)));
  return ::testing::AssertionFailure() << text;
}

// memcmp tells +0 from -0, so zeros must match in sign; any two NaNs pass whatever their payloads.
bool SameValueBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

class Gauss2Dridge : public ::testing::TestWithParam<RidgeCase> {};

TEST_P(Gauss2Dridge, NarrowedProfileRepeatedAcrossThePlane) {
  const RidgeCase &c = GetParam();
  const Bounds &b = c.b;
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  ScribbleBuffers(g);
  // The snapshot lets the last check confirm that the sizes, coordinates and buf3D were left
  // alone.
  const GridState before(g);

  g.gauss2Dridge(c.amplitude, c.centre, c.sigma, c.axis);

  // Only axis 1 selects x; 0, 2, negatives and the int32 extremes all select y.
  const bool alongX = c.axis == 1;
  const int32_t length = alongX ? g.nx : g.ny;
  const int32_t lower = alongX ? b.x0 : b.y0;
  // buf1D: the 64-bit profile, amplitude applied, over the axis's own
  // coordinates, then +0.
  for (int32_t i = 0; i < length; ++i) {
    // Sample i sits at coordinate lower + i, so with lower -8 the sample at i = 3 is at -5.
    const double coord = double(int64_t(lower) + i);
    EXPECT_TRUE(Near(g.buf1D[i], Gauss(c.amplitude, coord, c.centre, c.sigma)))
        << "buf1D[" << i << "]";
    // At the centre the distance is zero, so the scaled profile must equal amplitude exactly; this
    // is asserted only where GaussFactor(sigma) is finite.
    if (coord == c.centre && std::isfinite(GaussFactor(c.sigma))) {
      EXPECT_PRED2(SameValue, g.buf1D[i], c.amplitude) << "buf1D[" << i << "]";
    }
  }
  // Past the profile, up to nmax, entries must be +0, not -0 or left over.
  for (int32_t i = length; i < g.nmax; ++i) {
    EXPECT_TRUE(IsPlusZero(g.buf1D[i])) << "buf1D[" << i << "]";
  }
  // buf2D: each value the nearest 32-bit float to the profile value of its
  // column (axis 1) or row, widened exactly.
  for (int32_t j = 0; j < g.ny; ++j) {
    for (int32_t i = 0; i < g.nx; ++i) {
      // buf2D is row-major with x fastest, so the profile index is the column for axis 1 and the
      // row otherwise.
      const int32_t p = alongX ? i : j;
      const double got = g.buf2D[size_t(j) * g.nx + i];
      const double coord = double(int64_t(lower) + p);
      // Exact check: the plane entry is the profile entry narrowed once, not a value computed
      // separately in float; the next assertion checks it independently against Gauss.
      ASSERT_TRUE(SameValueBits(got, double(float(g.buf1D[p]))))
          << "column " << i << ", row " << j << ": " << got << " from "
          << g.buf1D[p];
      ASSERT_TRUE(
          NearNarrowed(got, Gauss(c.amplitude, coord, c.centre, c.sigma)))
          << "column " << i << ", row " << j;
    }
  }
  EXPECT_TRUE(Unchanged(before, g, kMembers | kCoords | kBuf3D));
}

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Cases include amplitudes beyond float's range (1e39 narrows to infinity) and below its normal
// range (1e-40), and axis values well outside 0..2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gauss2Dridge,
    ::testing::Values(
        RidgeCase{"rows_equal", {0, 5, 0, 7, 0, 2}, 1, 2, 1, 1},
        RidgeCase{"columns_equal", {0, 5, 0, 7, 0, 2}, 1, 3, 1, 0},
        RidgeCase{"axis2", {0, 5, 0, 7, 0, 2}, 1, 3, 1, 2},
        RidgeCase{"axis_minus1", {0, 5, 0, 7, 0, 2}, 1, 3, 1, -1},
        RidgeCase{"axis_min", {0, 5, 0, 7, 0, 2}, 1, 3, 1, kMin},
        RidgeCase{"axis_max", {0, 5, 0, 7, 0, 2}, 1, 3, 1, kMax},
        RidgeCase{"far_tails", {0, 20, 0, 3, 0, 2}, 1, 0, 1, 1},
        RidgeCase{"one_row_axis1", {0, 6, 4, 5, 0, 2}, 2, 2.5, 1.5, 1},
        RidgeCase{"one_column_axis0", {3, 4, 0, 6, 0, 2}, 2, 2.5, 1.5, 0},
        RidgeCase{"one_column_axis1", {3, 4, 0, 6, 0, 2}, 2, 2.5, 1.5, 1},
        RidgeCase{"one_row_axis0", {0, 6, 4, 5, 0, 2}, 2, 2.5, 1.5, 0},
        // Equal sizes with different lower bounds: the own axis still.
        RidgeCase{"nx_equals_ny_axis1", {0, 5, 2, 7, 0, 3}, 1, 2, 1, 1},
        RidgeCase{"nx_equals_ny_axis0", {0, 5, 2, 7, 0, 3}, 1, 2, 1, 0},
        RidgeCase{"ny_equals_nz_axis0", {0, 4, 0, 3, 5, 8}, 1, 1, 1, 0},
        RidgeCase{"awkward_axis1", {-8, 9, -3, 14, 0, 2}, -2.5, 1.3, 0.6, 1},
        RidgeCase{"awkward_axis0", {-8, 9, -3, 14, 0, 2}, -2.5, 1.3, 0.6, 0},
        RidgeCase{"wide", {-40, 41, -2, 31, 0, 1}, 3, 0.3, 5.5, 1},
        // Values that overflow or lose precision in 32 bits.
        RidgeCase{"narrowing_overflows", {0, 5, 0, 7, 0, 2}, 1e39, 2, 1, 1},
        RidgeCase{"float_subnormals", {0, 5, 0, 7, 0, 2}, 1e-40, 3, 1.2, 0},
        RidgeCase{"sigma_zero", {0, 5, 0, 7, 0, 2}, 1, 2, 0, 1},
        RidgeCase{"sigma_infinite", {0, 5, 0, 7, 0, 2}, 0.1, 2, kInf, 0},
        RidgeCase{"centre_nan", {0, 5, 0, 7, 0, 2}, 1, kNaN, 1, 1},
        RidgeCase{
            "amplitude_minus_infinity", {0, 5, 0, 7, 0, 2}, -kInf, 2, 1, 0}),
    [](const ::testing::TestParamInfo<RidgeCase> &info) {
      // The case name becomes the test name, so each must be unique and a valid identifier.
      return std::string(info.param.name);
    });

// With centre 2 and sigma 1, distance 1 gives exp(-1/2) = 0.6065306597126334 in buf1D, which
// narrows to the float 0.606530666351318359375; distance 2 gives exp(-2).
TEST(Gauss2DridgeValues, KnownRidges) {
  TOLQtools g(0, 5, 0, 7, 0, 2);
  g.gauss2Dridge(1, 2, 1, 1);
  for (int j = 0; j < 7; ++j) {
    const double *row = g.buf2D + 5 * j;
    EXPECT_EQ(row[2], 1.0) << "row " << j;
    EXPECT_EQ(row[1], 0.606530666351318359375) << "row " << j;
    EXPECT_EQ(row[3], 0.606530666351318359375) << "row " << j;
    EXPECT_EQ(row[0], double(float(0.1353352832366127))) << "row " << j;
  }
  EXPECT_NEAR(g.buf1D[1], 0.6065306597126334, 1e-16);  // 64 bits
  // buf1D holds nx = 5 profile values, so indices 5 and 6 lie past the profile.
  EXPECT_TRUE(IsPlusZero(g.buf1D[5]) && IsPlusZero(g.buf1D[6]));

  // Axis 0 runs along y with centre 3, so row 3 is the crest and row 2 is at distance 1.
  g.gauss2Dridge(1, 3, 1, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.buf2D[5 * 3 + i], 1.0) << "column " << i;
    EXPECT_EQ(g.buf2D[5 * 2 + i], 0.606530666351318359375) << "column " << i;
  }
}

TEST(Gauss2DridgeValues, VanishingTailsAndOwnAxisCrest) {
  TOLQtools tails(0, 20, 0, 3, 0, 2);
  tails.gauss2Dridge(1, 0, 1, 1);
  // Distance 15 gives exp(-112.5), about 1.39e-49: representable in double but below the smallest
  // float subnormal, so every narrowed entry is +0.
  EXPECT_NEAR(tails.buf1D[15], 1.3863432936411706e-49, 1e-63);
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(IsPlusZero(tails.buf2D[20 * j + 15]));

  // nx == ny with lower bounds 0 and 2: the crest follows the x coordinates.
  TOLQtools g(0, 5, 2, 7, 0, 3);
  g.gauss2Dridge(1, 2, 1, 1);
  for (int j = 0; j < 5; ++j) {
    // nx equals ny here, but the crest follows the x coordinates 0..4, so column 2 holds the peak.
    EXPECT_EQ(g.buf2D[5 * j + 2], 1.0) << "row " << j;
    EXPECT_EQ(g.buf2D[5 * j + 0], double(float(0.1353352832366127)));
  }
  g.gauss2Dridge(1, 2, 1, 0);  // along y: coordinates 2 .. 6
  // y coordinates start at 2, so the crest at 2 is row 0.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.buf2D[i], 1.0) << "column " << i;
}

TEST(Gauss2DridgeValues, EveryAxisButOneMeansY) {
  TOLQtools ref(-3, 6, 1, 12, 0, 4);
  // Axis 0 serves as the reference; every other non-1 axis must match it bit for bit in buf2D and
  // in all nmax entries of buf1D.
  ref.gauss2Dridge(1.5, 5.2, 2.1, 0);
  for (int32_t axis : {2, 3, -1, -2, kMin, kMax}) {
    TOLQtools g(-3, 6, 1, 12, 0, 4);
    g.gauss2Dridge(1.5, 5.2, 2.1, axis);
    EXPECT_TRUE(SameBits("buf2D", g.buf2D, ref.buf2D, Plane(g))) << axis;
    EXPECT_TRUE(SameBits("buf1D", g.buf1D, ref.buf1D, size_t(g.nmax))) << axis;
  }
}

}  // namespace
}  // namespace tolq_test
