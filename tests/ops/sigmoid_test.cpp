// sigmoid: 1 / (1 + exp(-slope * (v - centre))) of a caller's vector, into
// the first entries of buf3D; the values are read before buf3D is written.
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

// The logistic curve in long double, following the 64-bit steps' IEEE
// behaviour (the exponential overflows to infinity or underflows to 0 as a
// 64-bit float would). Bound: the difference and the product round (2 |e|
// eps in exp(e)), the exponential and the sum round (2 eps), and the
// reciprocal is only promised to 26 correct bits (2^26 eps).
Expected Logistic(double v, double slope, double centre) {
  const long double e = ((long double)v - centre) * -(long double)slope;
  const long double ex = Flush(std::exp(e));
  Expected x;
  x.value = 1 / (1 + ex);
  x.ulps = 4 + 2 * (std::isfinite(e) ? std::fabs(e) : 0.0L) + 67108864.0L;
  return x;
}

struct SigmoidCase {
  const char *name;
  double slope, centre;
  std::vector<double> values;
};

class Sigmoid : public ::testing::TestWithParam<SigmoidCase> {};

TEST_P(Sigmoid, CurveIntoTheFirstEntries) {
  const SigmoidCase &c = GetParam();
  TOLQtools g(-1, 4, 0, 3, 0, 5);  // 75 samples
  ScribbleBuffers(g);
  std::vector<double> src = c.values;
  const GridState before(g);
  const int32_t n = int32_t(src.size());

  g.sigmoid(src.data(), c.slope, c.centre, n);

  for (int32_t i = 0; i < n; ++i) {
    EXPECT_TRUE(Near(g.buf3D[i], Logistic(src[i], c.slope, c.centre)))
        << "entry " << i << ", value " << src[i];
  }
  EXPECT_TRUE(SameBits("caller's values", src.data(), c.values));
  EXPECT_TRUE(SameBits("buf3D beyond length", g.buf3D + n,
                       before.buf3D.data() + n, Volume(g) - n));
  EXPECT_TRUE(Unchanged(before, g, kMembers | kCoords | kBuf1D | kBuf2D));
}

std::vector<double> Spread(int n, double from, double step) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(from + step * i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sigmoid,
    ::testing::Values(
        SigmoidCase{"slope1", 1, 0, {-1, 0, 1}},
        SigmoidCase{"slope_minus1", -1, 0, {-1, 0, 1}},
        SigmoidCase{"slope2_centre1", 2, 1, {0, 1, 2}},
        SigmoidCase{"slope1_centre2", 1, 2, {0, 1, 2}},
        SigmoidCase{"on_the_centre", 37.5, -3.25, {-3.25, -3.25}},
        SigmoidCase{"slope0", 0, 3, {-1e300, -2, 0, 3, 7.5, 1e300}},
        SigmoidCase{"saturation", 1, 0, {-800, 800, 40, -40, 709, -709, 710}},
        SigmoidCase{"infinite_values", 0.5, 1, {-kInf, kInf, 0}},
        SigmoidCase{"infinite_values_falling", -0.5, 1, {-kInf, kInf, 0}},
        SigmoidCase{"nan_value_alone", 1, 0, {-1, kNaN, 1}},
        SigmoidCase{"slope_nan", kNaN, 0, {-1, 0, 1}},
        SigmoidCase{"centre_nan", 2, kNaN, {-1, 0, 1}},
        SigmoidCase{"slope_infinite", kInf, 0, {-1, 1, 0}},
        SigmoidCase{"odd_length", 0.7, 0.3, Spread(37, -20, 1.1)},
        SigmoidCase{"whole_volume", -1.3, 2, Spread(75, -30, 0.8)}),
    [](const ::testing::TestParamInfo<SigmoidCase> &info) {
      return std::string(info.param.name);
    });

TEST(SigmoidValues, KnownValuesAndLimits) {
  TOLQtools g(0, 4, 0, 3, 0, 2);
  double v[8] = {-1, 0, 1, -800, 800, 40, -kInf, kInf};
  g.sigmoid(v, 1, 0, 8);
  EXPECT_NEAR(g.buf3D[0], 0.2689414213699951, 1.5e-8);
  EXPECT_NEAR(g.buf3D[1], 0.5, 1e-8);
  EXPECT_NEAR(g.buf3D[2], 0.7310585786300049, 1.5e-8);
  EXPECT_TRUE(IsPlusZero(g.buf3D[3]));  // exp(800) overflows: exactly 0
  EXPECT_NEAR(g.buf3D[4], 1, 1.5e-8);
  EXPECT_NEAR(g.buf3D[5], 1, 1.5e-8);
  EXPECT_TRUE(IsPlusZero(g.buf3D[6]));
  EXPECT_NEAR(g.buf3D[7], 1, 1.5e-8);
  g.sigmoid(v, -1, 0, 8);  // the mirror image
  EXPECT_NEAR(g.buf3D[0], 0.7310585786300049, 1.5e-8);
  EXPECT_NEAR(g.buf3D[6], 1, 1.5e-8);
  EXPECT_TRUE(IsPlusZero(g.buf3D[7]));
  for (int i = 8; i < 24; ++i) EXPECT_TRUE(IsPlusZero(g.buf3D[i])) << i;
}

TEST(SigmoidValues, ShortLengthLeavesTheRestOfAFreshGridZero) {
  TOLQtools g(0, 4, 0, 3, 0, 2);
  double v[5] = {-2, -1, 0, 1, 2};
  g.sigmoid(v, 1.5, 0.5, 5);
  for (int i = 0; i < 5; ++i) EXPECT_GT(g.buf3D[i], 0) << i;
  for (int i = 5; i < 24; ++i) EXPECT_TRUE(IsPlusZero(g.buf3D[i])) << i;
}

TEST(SigmoidValues, NonPositiveLengthDoesNothing) {
  TOLQtools g(0, 4, 0, 3, 0, 2);
  ScribbleBuffers(g);
  const GridState before(g);
  double v[3] = {1, 2, 3};
  for (int32_t length : {0, -1, -24, std::numeric_limits<int32_t>::min()}) {
    g.sigmoid(v, 1, 0, length);
    g.sigmoid(nullptr, 1, 0, length);
    EXPECT_TRUE(Unchanged(before, g, kEverything)) << "length " << length;
  }
  EXPECT_EQ(v[0], 1);
}

TEST(SigmoidValues, RejectsLengthBeyondTheVolumeAndNullValues) {
  TOLQtools g(0, 4, 0, 3, 0, 2);  // 24 samples
  ScribbleBuffers(g);
  const GridState before(g);
  std::vector<double> v(100, 0.5);
  for (int32_t length : {25, 100, std::numeric_limits<int32_t>::max()}) {
    // A too-long length is refused before anything is read or written.
    EXPECT_THROW(g.sigmoid(v.data(), 1, 0, length), std::invalid_argument)
        << length;
    EXPECT_TRUE(Unchanged(before, g, kEverything)) << length;
  }
  for (int32_t length : {1, 24}) {
    EXPECT_THROW(g.sigmoid(nullptr, 1, 0, length), std::invalid_argument);
    EXPECT_TRUE(Unchanged(before, g, kEverything)) << length;
  }
}

// The result of a call whose values live in an array of their own.
std::vector<double> Separately(const Bounds &b, const std::vector<double> &v,
                               double slope, double centre) {
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  std::vector<double> copy = v;
  g.sigmoid(copy.data(), slope, centre, int32_t(copy.size()));
  return std::vector<double>(g.buf3D, g.buf3D + copy.size());
}

TEST(SigmoidOverlap, InPlaceGivesTheCurveOfTheHeldValues) {
  const Bounds b{-2, 15, 0, 3, 1, 4};  // 153 samples
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  g.gauss3D(5, 6, 3, 1, 1, 2, 1);
  const std::vector<double> held(g.buf3D, g.buf3D + Volume(g));
  g.sigmoid(g.buf3D, 2, 1, int32_t(Volume(g)));
  const std::vector<double> want = Separately(b, held, 2, 1);
  EXPECT_TRUE(SameBits("buf3D", g.buf3D, want));
  // Not a constant: the held values differ, and so do their images.
  EXPECT_NE(g.buf3D[0], g.buf3D[8 + 17]);
}

class SigmoidSourceAfter : public ::testing::TestWithParam<int> {};

TEST_P(SigmoidSourceAfter, OverlapStartingInsideBuf3D) {
  const int d = GetParam();
  const Bounds b{0, 9, 0, 2, 0, 3};  // 54 samples
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  for (size_t i = 0; i < Volume(g); ++i) g.buf3D[i] = 0.37 * double(i) - 9;
  const std::vector<double> before(g.buf3D, g.buf3D + Volume(g));
  const int32_t n = int32_t(Volume(g)) - d;
  const std::vector<double> values(before.begin() + d, before.end());

  g.sigmoid(g.buf3D + d, 0.9, -1, n);

  const std::vector<double> want = Separately(b, values, 0.9, -1);
  EXPECT_TRUE(SameBits("buf3D[0, n)", g.buf3D, want));
  EXPECT_TRUE(
      SameBits("buf3D[n, volume)", g.buf3D + n, before.data() + n, size_t(d)));
}

INSTANTIATE_TEST_SUITE_P(Offsets, SigmoidSourceAfter,
                         ::testing::Values(1, 2, 3, 7, 8, 9, 15, 16, 17, 53));

class SigmoidSourceBefore : public ::testing::TestWithParam<int> {};

TEST_P(SigmoidSourceBefore, OverlapReachingIntoBuf3D) {
  // A host may point buf3D into an array of its own; the values then start
  // d entries before it and run into it.
  const int d = GetParam();
  const Bounds b{0, 9, 0, 2, 0, 3};  // 54 samples
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  std::vector<double> host(54 + d);
  for (size_t i = 0; i < host.size(); ++i) host[i] = 0.41 * double(i) - 11;
  const std::vector<double> original = host;
  const int32_t n = 54;

  double *own = g.buf3D;
  g.buf3D = host.data() + d;
  g.sigmoid(host.data(), -0.6, 2, n);
  g.buf3D = own;

  const std::vector<double> want = Separately(
      b, std::vector<double>(original.begin(), original.begin() + n), -0.6, 2);
  EXPECT_TRUE(SameBits("results", host.data() + d, want));
  EXPECT_TRUE(SameBits("entries before buf3D", host.data(), original.data(),
                       size_t(d)));
}

INSTANTIATE_TEST_SUITE_P(Offsets, SigmoidSourceBefore,
                         ::testing::Values(1, 2, 3, 7, 8, 9, 16, 17, 53));

}  // namespace
}  // namespace tolq_test
