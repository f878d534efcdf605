// gauss3D and gauss3Dnorm: separable Gaussians over the whole grid, each
// profile over its own axis's coordinates; buf2D keeps the unit x-y product
// and buf1D the unit z profile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "TOLQtools.h"
#include "test_support.h"

namespace tolq_test {
namespace {

// One parameterised case: the bounds build the grid, and centre and sigma hold the x, y and z
// values at indices 0, 1 and 2, in the order gauss3D takes them.
struct VolumeCase {
  const char *name;
  Bounds b;
  double amplitude;
  double centre[3];
  double sigma[3];
};

// The exponent is exactly zero at this coordinate: the unit profile is 1.
bool Unit(double coord, double centre, double sigma) {
  // A zero distance always gives a zero exponent, and so does a zero factor with a finite
  // distance. A non-finite factor never counts, even at the centre, and a NaN distance (a NaN
  // centre) fails both tests.
  const double k = GaussFactor(sigma);
  const double d = coord - centre;
  return std::isfinite(k) && (d == 0 || (k == 0 && std::isfinite(d)));
}

class Gauss3D : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(Gauss3D, PlainAndNormalised) {
  const VolumeCase &c = GetParam();
  const Bounds &b = c.b;
  // Three grids of the same bounds: plain takes gauss3D, norm takes gauss3Dnorm, and plane takes
  // only gauss2D(1, ...) to give the bits buf2D must match.
  TOLQtools plain(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  TOLQtools norm(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  TOLQtools plane(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  // The buffers are scribbled so both operations must overwrite them. The snapshots are taken
  // afterwards, and only members and coordinates are compared at the end.
  ScribbleBuffers(plain);
  ScribbleBuffers(norm);
  const GridState beforePlain(plain), beforeNorm(norm);

  const double *m = c.centre, *s = c.sigma;
  plain.gauss3D(c.amplitude, m[0], s[0], m[1], s[1], m[2], s[2]);
  norm.gauss3Dnorm(c.amplitude, m[0], s[0], m[1], s[1], m[2], s[2]);
  plane.gauss2D(1, m[0], s[0], m[1], s[1]);

  const int32_t nx = plain.nx, ny = plain.ny, nz = plain.nz;
  // Unit-amplitude profiles over each axis's own coordinates, starting at that axis's lower bound
  // and indexed by sample.
  const auto X = UnitProfile(b.x0, nx, m[0], s[0]);
  const auto Y = UnitProfile(b.y0, ny, m[1], s[1]);
  const auto Z = UnitProfile(b.z0, nz, m[2], s[2]);

  // sum is the unit volume's total. weighted gathers each sample's error bound, weighted by its
  // value, to form the bound on that total.
  long double sum = 0, weighted = 0;
  for (int32_t k = 0; k < nz; ++k) {
    for (int32_t j = 0; j < ny; ++j) {
      for (int32_t i = 0; i < nx; ++i) {
        // The grouping (X*Y)*Z follows the x-y plane first, then the z factor.
        const Expected p = (X[i] * Y[j]) * Z[k];
        sum += p.value;
        weighted += p.value * p.ulps;
      }
    }
  }
  // The value-weighted mean error, plus one ulp for each of the Volume additions; for "basic" that
  // is 5 * 3 * 2 = 30. A zero sum (every sample underflowed) skips the division.
  const long double sumUlps = (sum > 0 ? weighted / sum : 0) + Volume(plain);
  // The expected normalising factor. A zero sum or a NaN amplitude makes it non-finite, and the
  // total check below is then skipped.
  const long double q = Flush(c.amplitude / sum);

  bool allFlat = true;  // every unit product exactly 1
  for (int32_t k = 0; k < nz; ++k) {
    for (int32_t j = 0; j < ny; ++j) {
      for (int32_t i = 0; i < nx; ++i) {
        // x runs fastest, then y, then z. For "basic" (nx 5, ny 3), sample (2, 1, 0) is entry 7,
        // the crest that KnownVolume reads.
        const size_t at = (size_t(k) * ny + j) * nx + i;
        SCOPED_TRACE("sample (" + std::to_string(i) + ", " + std::to_string(j) +
                     ", " + std::to_string(k) + ")");
        const Expected p = (X[i] * Y[j]) * Z[k];
        // The amplitude is exact, so the only error is in the unit product.
        ASSERT_TRUE(Near(plain.buf3D[at], p * Expected{c.amplitude, 0}));
        ASSERT_TRUE(
            Near(norm.buf3D[at], {Flush(p.value * q), p.ulps + sumUlps + 2}));
        // The coordinate is the lower bound plus the index, widened to 64 bits so the addition
        // cannot overflow.
        const bool unit = Unit(b.x0 + int64_t(i), m[0], s[0]) &&
                          Unit(b.y0 + int64_t(j), m[1], s[1]) &&
                          Unit(b.z0 + int64_t(k), m[2], s[2]);
        if (unit) {
          EXPECT_PRED2(SameValue, plain.buf3D[at], c.amplitude);
        }
        allFlat = allFlat && unit;
      }
    }
  }
  // When every sample is unit (as in "one_sample"), the normalised grid is flat, and each entry
  // must be amplitude / volume; with a volume of 1 that is 3.3.
  if (allFlat) {
    for (size_t at = 0; at < Volume(norm); ++at) {
      ASSERT_PRED2(SameValue, norm.buf3D[at],
                   c.amplitude / double(Volume(norm)))
          << at;
    }
  }
  // The normalised total must come back to the amplitude, within a tolerance that grows with the
  // volume and is scaled by |amplitude|.
  if (std::isfinite(double(q)) && std::isfinite(c.amplitude)) {
    const long double total = SumOf(norm.buf3D, Volume(norm));
    EXPECT_LE(std::fabs(total - c.amplitude),
              SumTolerance(Volume(norm)) * std::fabs(c.amplitude))
        << "sum " << double(total);
  }

  // buf2D: the unit x-y product, the same bits gauss2D(1, ...) leaves.
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      ASSERT_TRUE(Near(plain.buf2D[size_t(j) * nx + i], X[i] * Y[j]))
          << "buf2D column " << i << ", row " << j;
    }
  }
  // The x-y plane gauss3D leaves must be bit for bit what a separate gauss2D with amplitude 1
  // leaves.
  EXPECT_TRUE(
      SameBits("buf2D vs gauss2D", plain.buf2D, plane.buf2D, Plane(plain)));
  // buf1D: the unit z profile, then +0.
  for (int32_t k = 0; k < nz; ++k) {
    EXPECT_TRUE(Near(plain.buf1D[k], Z[k])) << "buf1D[" << k << "]";
  }
  // From nz up to nmax, buf1D holds +0. For "basic" (nmax 5, nz 2), that is entries 2 to 4.
  for (int32_t k = nz; k < plain.nmax; ++k) {
    EXPECT_TRUE(IsPlusZero(plain.buf1D[k])) << "buf1D[" << k << "]";
  }
  // The twins leave the same buf2D and buf1D.
  EXPECT_TRUE(SameBits("norm buf2D", norm.buf2D, plain.buf2D, Plane(plain)));
  // Normalising scales only buf3D, so both grids leave identical buf2D and buf1D.
  EXPECT_TRUE(
      SameBits("norm buf1D", norm.buf1D, plain.buf1D, size_t(plain.nmax)));
  EXPECT_TRUE(Unchanged(beforePlain, plain, kMembers | kCoords));
  EXPECT_TRUE(Unchanged(beforeNorm, norm, kMembers | kCoords));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gauss3D,
    ::testing::Values(
        VolumeCase{"basic", {0, 5, 0, 3, 0, 2}, 2, {2, 1, 0}, {1, 1, 1}},
        VolumeCase{"one_sample", {0, 1, 0, 1, 0, 1}, 3.3, {0, 0, 0}, {1, 1, 1}},
        VolumeCase{"one_sample_offset_y",
                   {0, 1, 5, 6, 0, 1},
                   3.3,
                   {0, 5, 0},
                   {1, 1, 1}},
        // Equal sizes with different lower bounds.
        VolumeCase{"nx_equals_nz", {0, 4, 0, 3, 2, 6}, 1, {2, 1, 3}, {1, 1, 1}},
        VolumeCase{"ny_equals_nz", {0, 2, 0, 3, 5, 8}, 1, {1, 1, 6}, {1, 1, 1}},
        VolumeCase{
            "all_equal", {-2, 1, 4, 7, 10, 13}, 1, {-1, 5, 12}, {1, 1, 1}},
        VolumeCase{"awkward",
                   {-3, 14, 2, 11, -5, 2},
                   1.7,
                   {4.2, 6.1, -2.5},
                   {2.2, 1.4, 3.3}},
        VolumeCase{
            "centre_far", {-4, 5, 0, 3, -100, -90}, 1, {0, 1, 1000}, {1, 1, 1}},
        VolumeCase{
            "amplitude_zero", {0, 5, 0, 3, 0, 2}, 0, {2, 1, 0}, {1, 1, 1}},
        VolumeCase{"amplitude_negative",
                   {0, 5, 0, 3, 0, 2},
                   -4.5,
                   {2.5, 0.5, 0.2},
                   {1.3, 0.7, 2}},
        VolumeCase{
            "negative_widths", {0, 5, 0, 3, 0, 2}, 2, {2, 1, 0}, {-1, -1, -1}},
        VolumeCase{"sigmaX_zero_on_sample",
                   {0, 5, 0, 3, 0, 2},
                   1,
                   {2, 1, 0},
                   {0, 1, 1}},
        VolumeCase{"sigmaZ_zero_off_sample",
                   {0, 5, 0, 3, 0, 2},
                   1,
                   {2, 1, 0.5},
                   {1, 1, 0}},
        VolumeCase{"sigmas_infinite",
                   {0, 5, 0, 3, 0, 2},
                   6,
                   {2, 1, 0},
                   {kInf, kInf, kInf}},
        VolumeCase{
            "amplitude_nan", {0, 5, 0, 3, 0, 2}, kNaN, {2, 1, 0}, {1, 1, 1}},
        VolumeCase{
            "centreY_nan", {0, 5, 0, 3, 0, 2}, 1, {2, kNaN, 0}, {1, 1, 1}},
        VolumeCase{
            "deep_tails", {-30, 31, -2, 3, -1, 2}, 1, {0.5, 0, 0}, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<VolumeCase> &info) {
      return std::string(info.param.name);
    });

// The first examples, written out.
TEST(Gauss3DValues, KnownVolume) {
  // A 5 x 3 x 2 grid. Entry 7 is sample (2, 1, 0), on all three centres, so it is exactly 2.
  TOLQtools g(0, 5, 0, 3, 0, 2);
  g.gauss3D(2, 2, 1, 1, 1, 0, 1);
  EXPECT_EQ(g.buf3D[7], 2.0);
  // Entry 22 is sample (2, 1, 1), one z step off the centre: 2 * exp(-0.5) = 1.2131.
  EXPECT_NEAR(g.buf3D[22], 1.2130613194252668, 4e-16);
  // Entry 0 is sample (0, 0, 0): dx = -2, dy = -1, so 2 * exp(-(4 + 1) / 2) = 0.16417.
  EXPECT_NEAR(g.buf3D[0], 0.1641699972477976, 1e-16);
  EXPECT_EQ(g.buf2D[7], 1.0);
  EXPECT_EQ(g.buf1D[0], 1.0);
  EXPECT_NEAR(g.buf1D[1], 0.6065306597126334, 1e-16);
  for (int k = 2; k < 5; ++k) EXPECT_TRUE(IsPlusZero(g.buf1D[k])) << k;

  g.gauss3Dnorm(1, 2, 1, 1, 1, 0, 1);
  // The unit volume sums to (1 + 2e^-0.5 + 2e^-2) * (1 + 2e^-0.5) * (1 + e^-0.5), about 2.4837 *
  // 2.2131 * 1.6065 = 8.8305, so the crest is 1 over that.
  EXPECT_NEAR(g.buf3D[7], 1 / 8.830538, 1e-7);
  EXPECT_EQ(g.buf2D[7], 1.0);
}

// Equal-sized axes with different lower bounds: the crest sits where the
// grid's own coordinates equal the centres.
TEST(Gauss3DValues, CrestOnTheOwnCoordinates) {
  // nx 4, ny 3 and nz 4, with z running from 2 to 5. The centres (2, 1, 3) fall on i 2, j 1, k 1,
  // which is entry (1 * 3 + 1) * 4 + 2 = 18.
  TOLQtools g(0, 4, 0, 3, 2, 6);
  g.gauss3D(1, 2, 1, 1, 1, 3, 1);
  EXPECT_EQ(g.buf3D[18], 1.0);  // sample (2, 1, 1)
  for (size_t i = 0; i < Volume(g); ++i) {
    if (i != 18) {
      EXPECT_LT(g.buf3D[i], 1.0) << "entry " << i;
    }
  }
  // One sample at y = 5. Its coordinate is the centre, so the plain value is 2.5, and normalising
  // divides by a sum of 1.
  TOLQtools single(0, 1, 5, 6, 0, 1);
  single.gauss3D(2.5, 0, 1, 5, 1, 0, 1);
  EXPECT_EQ(single.buf3D[0], 2.5);
  single.gauss3Dnorm(2.5, 0, 1, 5, 1, 0, 1);
  EXPECT_EQ(single.buf3D[0], 2.5);
  EXPECT_EQ(single.buf2D[0], 1.0);
  EXPECT_EQ(single.buf1D[0], 1.0);
}

TEST(Gauss3DValues, NegativeWidthsAreTheSameBitForBit) {
  TOLQtools a(-3, 14, 2, 11, -5, 2), b(-3, 14, 2, 11, -5, 2);
  a.gauss3Dnorm(1.7, 4.2, 2.2, 6.1, 1.4, -2.5, 3.3);
  // Every width is negated, and the volumes must still match bit for bit.
  b.gauss3Dnorm(1.7, 4.2, -2.2, 6.1, -1.4, -2.5, -3.3);
  EXPECT_TRUE(SameBits("buf3D", b.buf3D, a.buf3D, Volume(a)));
}

TEST(Gauss3DValues, OverwritesWhatEarlierOperationsLeft) {
  TOLQtools g(0, 7, -1, 4, 2, 5), fresh(0, 7, -1, 4, 2, 5);
  fresh.gauss3D(1.5, 2, 1.3, 1, 0.8, 3, 2);
  std::vector<double> src(Volume(g), 0.25);
  // Three earlier operations write buf3D, buf2D and buf1D. gauss3D must then leave exactly what it
  // leaves on a fresh grid.
  g.sigmoid(src.data(), 1, 0, int32_t(Volume(g)));
  g.gauss2Dridge(5, 2, 1, 0);
  g.gauss1D(3, 3, 3, 7);
  g.gauss3D(1.5, 2, 1.3, 1, 0.8, 3, 2);
  EXPECT_TRUE(SameBits("buf3D", g.buf3D, fresh.buf3D, Volume(g)));
  EXPECT_TRUE(SameBits("buf2D", g.buf2D, fresh.buf2D, Plane(g)));
  EXPECT_TRUE(SameBits("buf1D", g.buf1D, fresh.buf1D, size_t(g.nmax)));
}

}  // namespace
}  // namespace tolq_test
