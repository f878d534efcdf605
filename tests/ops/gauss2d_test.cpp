// gauss2D and gauss2Dnorm: separable Gaussians over the x-y plane, each
// profile over its own axis's coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "TOLQtools.h"
#include "test_support.h"

namespace tolq_test {
namespace {

// The centre and sigma of each axis are paired. A single amplitude scales the plain plane, and is
// the target sum for the normalised one.
struct PlaneCase {
  const char *name;
  Bounds b;
  double amplitude, centreX, sigmaX, centreY, sigmaY;
};

// The y profile, unit and unscaled, followed by +0: what buf1D holds after
// either operation.
void ExpectUnitProfileThenZeros(const TOLQtools &g, int32_t lower,
                                double centre, double sigma) {
  // A unit profile means amplitude 1 over the ny y coordinates starting at lower. Exactness is
  // demanded only on the centre with a finite, nonzero sigma: sigma 0 gives NaN there, and an
  // infinite sigma is left to Near.
  const std::vector<Expected> p = UnitProfile(lower, g.ny, centre, sigma);
  for (int32_t j = 0; j < g.ny; ++j) {
    EXPECT_TRUE(Near(g.buf1D[j], p[j])) << "buf1D[" << j << "]";
    if (double(int64_t(lower) + j) == centre && std::isfinite(sigma) &&
        sigma != 0) {
      EXPECT_EQ(g.buf1D[j], 1.0) << "buf1D[" << j << "]";
    }
  }
  for (int32_t j = g.ny; j < g.nmax; ++j) {
    EXPECT_TRUE(IsPlusZero(g.buf1D[j])) << "buf1D[" << j << "]";
  }
}

class Gauss2D : public ::testing::TestWithParam<PlaneCase> {};

// Two identical scribbled grids take the plain and the normalised call, so each can be compared
// with one expectation built from the products of the unit x and y profiles.
TEST_P(Gauss2D, PlainAndNormalised) {
  const PlaneCase &c = GetParam();
  const Bounds &b = c.b;
  TOLQtools plain(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  TOLQtools norm(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  ScribbleBuffers(plain);
  ScribbleBuffers(norm);
  const GridState beforePlain(plain), beforeNorm(norm);

  plain.gauss2D(c.amplitude, c.centreX, c.sigmaX, c.centreY, c.sigmaY);
  norm.gauss2Dnorm(c.amplitude, c.centreX, c.sigmaX, c.centreY, c.sigmaY);

  const int32_t nx = plain.nx, ny = plain.ny;
  const auto gx = UnitProfile(b.x0, nx, c.centreX, c.sigmaX);
  const auto gy = UnitProfile(b.y0, ny, c.centreY, c.sigmaY);
  // The normalising sum is modelled in long double. Its error bound is each term's ulp bound
  // weighted by its share of the sum, plus one rounding per addition (nx * ny additions: 6 on the
  // basic 3 x 2 plane).
  long double sum = 0, weighted = 0;
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      const Expected p = gx[i] * gy[j];
      sum += p.value;
      weighted += p.value * p.ulps;
    }
  }
  const long double sumUlps = (sum > 0 ? weighted / sum : 0) + nx * ny;
  // Each normalised entry is expected to be product * q. Two more ulps are added for the division
  // and the final product.
  const long double q = Flush(c.amplitude / sum);

  const double kx = GaussFactor(c.sigmaX), ky = GaussFactor(c.sigmaY);
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      const size_t at = size_t(j) * nx + i;
      SCOPED_TRACE("column " + std::to_string(i) + ", row " +
                   std::to_string(j));
      const Expected p = gx[i] * gy[j];
      EXPECT_TRUE(Near(plain.buf2D[at], p * Expected{c.amplitude, 0}));
      EXPECT_TRUE(
          Near(norm.buf2D[at], {Flush(p.value * q), p.ulps + sumUlps + 2}));
      // Exactly the amplitude where both exponents are exactly zero.
      const double dx = b.x0 + int64_t(i) - c.centreX;
      const double dy = b.y0 + int64_t(j) - c.centreY;
      const bool unitX =
          std::isfinite(kx) && (dx == 0 || (kx == 0 && std::isfinite(dx)));
      const bool unitY =
          std::isfinite(ky) && (dy == 0 || (ky == 0 && std::isfinite(dy)));
      if (unitX && unitY) {
        EXPECT_PRED2(SameValue, plain.buf2D[at], c.amplitude);
      }
      // With both factors 0, every product is exactly 1 and the sum is nx * ny. Each normalised
      // entry is therefore amplitude / (nx * ny); for sigmas_infinite that is 6 / 6 = 1.
      if (kx == 0 && ky == 0 && unitX && unitY) {
        EXPECT_PRED2(SameValue, norm.buf2D[at], c.amplitude / (nx * ny));
      }
    }
  }
  // The sum check is skipped when the scale or the amplitude is not finite, since the tolerance
  // would be meaningless.
  if (std::isfinite(double(q)) && std::isfinite(c.amplitude)) {
    const long double s = SumOf(norm.buf2D, Plane(norm));
    EXPECT_LE(std::fabs(s - c.amplitude),
              SumTolerance(Plane(norm)) * std::fabs(c.amplitude))
        << "sum " << double(s);
  }

  // Both operations must leave buf1D as the unit y profile followed by +0. The normalised call
  // must leave it bit for bit equal to the plain call's buf1D.
  ExpectUnitProfileThenZeros(plain, b.y0, c.centreY, c.sigmaY);
  EXPECT_TRUE(SameBits("buf1D after gauss2Dnorm", norm.buf1D, plain.buf1D,
                       size_t(plain.nmax)));
  // buf3D, the members and the coordinates must survive both calls; buf1D and buf2D are checked
  // above.
  EXPECT_TRUE(Unchanged(beforePlain, plain, kMembers | kCoords | kBuf3D));
  EXPECT_TRUE(Unchanged(beforeNorm, norm, kMembers | kCoords | kBuf3D));
}

// Cases with equal sizes matter because gauss1D picks its axis by size; here x must still use x's
// coordinates. In nx_equals_nz, x spans 0 to 2, while z spans 5 to 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gauss2D,
    ::testing::Values(
        PlaneCase{"basic", {0, 3, 0, 2, 0, 4}, 2, 1, 1, 0, 1},
        PlaneCase{"sigmas_infinite", {0, 3, 0, 2, 0, 4}, 6, 1, kInf, 0, kInf},
        PlaneCase{"one_sigma_infinite", {0, 3, 0, 2, 0, 4}, 3, 1, 1, 0, kInf},
        // Equal sizes with different lower bounds: each profile still runs
        // over its own axis.
        PlaneCase{"nx_equals_ny", {0, 3, 1, 4, 0, 4}, 1, 1, 1, 2, 1},
        PlaneCase{"nx_equals_nz", {0, 3, 0, 2, 5, 8}, 1, 1, 1, 0, 1},
        PlaneCase{"ny_equals_nz", {0, 3, 0, 2, 4, 6}, 1, 1, 1, 0, 1},
        PlaneCase{"all_equal", {0, 2, 3, 5, 6, 8}, 1, 1, 1, 4, 1},
        PlaneCase{"equal_lower_bounds", {0, 3, 0, 3, 0, 4}, 1, 1, 1, 2, 1},
        PlaneCase{"awkward", {-4, 13, -2, 7, 0, 3}, -1.25, 2.3, 3.1, -0.5, 1.7},
        PlaneCase{"wide_tails", {-40, 41, -3, 30, 0, 2}, 4, 0.3, 1, 10, 2.5},
        PlaneCase{"centre_far", {0, 3, 0, 2, 0, 4}, 1, 100, 1, 0, 1},
        PlaneCase{"sigmaX_zero_on_sample", {0, 3, 0, 2, 0, 4}, 1, 1, 0, 0, 1},
        PlaneCase{
            "sigmaX_zero_off_sample", {0, 3, 0, 2, 0, 4}, 1, 1.5, 0, 0, 1},
        PlaneCase{"negative_sigmas", {0, 3, 0, 2, 0, 4}, 2, 1, -1, 0, -1},
        PlaneCase{"amplitude_zero", {0, 3, 0, 2, 0, 4}, 0, 1, 1, 0, 1},
        PlaneCase{
            "amplitude_negative", {-2, 5, 1, 6, 0, 1}, -3, 0.5, 1.5, 3, 0.9},
        PlaneCase{"amplitude_nan", {0, 3, 0, 2, 0, 4}, kNaN, 1, 1, 0, 1},
        PlaneCase{
            "amplitude_minus_infinity", {0, 3, 0, 2, 0, 4}, -kInf, 1, 1, 0, 1},
        PlaneCase{"centreY_nan", {0, 3, 0, 2, 0, 4}, 1, 1, 1, kNaN, 1}),
    [](const ::testing::TestParamInfo<PlaneCase> &info) {
      return std::string(info.param.name);
    });

// The first example, written out.
TEST(Gauss2DValues, KnownPlane) {
  // nx 3 and ny 2, stored row by row with x fastest, so entry j * 3 + i. With centres x 1 and y 0
  // and amplitude 2: entry 1 is 2, distance 1 gives 2 * exp(-0.5) = 1.21306..., and distance
  // sqrt(2) gives 2 * exp(-1) = 0.73575....
  TOLQtools g(0, 3, 0, 2, 0, 4);
  g.gauss2D(2, 1, 1, 0, 1);
  const double plain[6] = {1.2130613194252668, 2,
                           1.2130613194252668, 0.7357588823428847,
                           1.2130613194252668, 0.7357588823428847};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(g.buf2D[i], plain[i], 4e-16) << i;
  EXPECT_EQ(g.buf2D[1], 2.0);
  // buf1D holds the unit y profile over y = 0 and 1. nmax is 4 (taken from z), so entries 2 and 3
  // are +0.
  EXPECT_EQ(g.buf1D[0], 1.0);
  EXPECT_NEAR(g.buf1D[1], 0.6065306597126334, 1e-16);
  EXPECT_TRUE(IsPlusZero(g.buf1D[2]) && IsPlusZero(g.buf1D[3]));

  g.gauss2Dnorm(1, 1, 1, 0, 1);
  // The unit products sum to 1 + 3 * 0.60653 + 2 * 0.36788 = 3.55535. Dividing each product by
  // that gives these six values, which add up to 1.
  const double norm[6] = {0.1705966, 0.2812662, 0.1705966,
                          0.1034720, 0.1705966, 0.1034720};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(g.buf2D[i], norm[i], 1e-7) << i;
  EXPECT_EQ(g.buf1D[0], 1.0);  // the unit profile, not normalised

  // Both sigmas infinite: six unit products sharing amplitude 6 give exactly 1 each.
  g.gauss2Dnorm(6, 1, kInf, 0, kInf);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g.buf2D[i], 1.0) << i;
}

// Equal-sized axes with different lower bounds: the crest sits where the
// grid's own coordinates equal the centres.
struct CrestCase {
  // column and row are the indices at which the grid's own x and y coordinates equal the centres.
  const char *name;
  Bounds b;
  double centreX, centreY;
  int32_t column, row;
};

class Gauss2DCrest : public ::testing::TestWithParam<CrestCase> {};

// The crest must be exactly 1 and every other entry strictly below it. That places the peak at one
// index only.
TEST_P(Gauss2DCrest, CrestOnTheOwnCoordinates) {
  const CrestCase &c = GetParam();
  TOLQtools g(c.b.x0, c.b.x1, c.b.y0, c.b.y1, c.b.z0, c.b.z1);
  g.gauss2D(1, c.centreX, 1, c.centreY, 1);
  const size_t crest = size_t(c.row) * g.nx + c.column;
  EXPECT_EQ(g.buf2D[crest], 1.0);
  for (size_t i = 0; i < Plane(g); ++i) {
    if (i != crest) {
      EXPECT_LT(g.buf2D[i], 1.0) << "entry " << i;
    }
  }
  EXPECT_EQ(g.buf1D[c.row], 1.0);  // unit y profile, over y
}

// In negative_bounds, all sizes are 5. Centre x -4 minus lower bound -7 gives column 3, and centre
// y 13 minus lower bound 10 gives row 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gauss2DCrest,
    ::testing::Values(
        CrestCase{"nx_equals_ny", {0, 3, 1, 4, 0, 4}, 1, 2, 1, 1},
        CrestCase{"nx_equals_nz", {0, 3, 0, 2, 5, 8}, 1, 0, 1, 0},
        CrestCase{"nx_equals_nz_centre6", {0, 3, 0, 2, 5, 8}, 2, 1, 2, 1},
        CrestCase{"ny_equals_nz", {0, 3, 0, 2, 4, 6}, 0, 1, 0, 1},
        CrestCase{"all_equal", {0, 2, 3, 5, 6, 8}, 1, 3, 1, 0},
        CrestCase{"negative_bounds", {-7, -2, 10, 15, -20, -15}, -4, 13, 3, 3}),
    [](const ::testing::TestParamInfo<CrestCase> &info) {
      return std::string(info.param.name);
    });

TEST(Gauss2DValues, DegenerateSigmaPatterns) {
  TOLQtools g(0, 3, 0, 2, 0, 4);
  // sigmaX 0 on column 1: NaN in column 1 of both rows, 0 elsewhere.
  g.gauss2D(1, 1, 0, 0, 1);
  for (int i = 0; i < 6; ++i) {
    // With nx 3, index i % 3 == 1 is column 1 in both rows.
    if (i % 3 == 1) {
      EXPECT_TRUE(std::isnan(g.buf2D[i])) << i;
    } else {
      EXPECT_TRUE(IsPlusZero(g.buf2D[i])) << i;
    }
  }
  // Normalising must turn every entry into NaN, not only the column that held NaN.
  g.gauss2Dnorm(1, 1, 0, 0, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isnan(g.buf2D[i])) << i;
  // Off every sample: zeros, and NaN once normalised (0 / 0).
  g.gauss2D(1, 1.5, 0, 0, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(IsPlusZero(g.buf2D[i])) << i;
  g.gauss2Dnorm(1, 1.5, 0, 0, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isnan(g.buf2D[i])) << i;
  // A centre far outside the plane.
  g.gauss2D(1, 100, 1, 0, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(IsPlusZero(g.buf2D[i])) << i;
  // At distance 99, exp(-4900.5) underflows to +0 for every sample. The normalised call again
  // divides by a zero sum.
  g.gauss2Dnorm(1, 100, 1, 0, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isnan(g.buf2D[i])) << i;
}

TEST(Gauss2DValues, OverwritesWhatEarlierOperationsLeft) {
  // Sizes 6, 4, 9: buf1D has 9 entries but the y profile fills only 4.
  TOLQtools g(0, 6, 0, 4, 0, 9);  // nmax from z: buf1D longer than ny
  TOLQtools fresh(0, 6, 0, 4, 0, 9);
  fresh.gauss2D(1.5, 2, 1.3, 1, 0.8);
  // Length 9 picks z and fills all nine entries of buf1D. Matching fresh then requires gauss2D to
  // reset entries 4 to 8 to +0 and to rewrite the plane that gauss2Dridge left.
  g.gauss1D(7, 3, 2, 9);
  g.gauss2Dridge(5, 2, 1, 1);
  g.gauss2D(1.5, 2, 1.3, 1, 0.8);
  EXPECT_TRUE(SameBits("buf2D", g.buf2D, fresh.buf2D, Plane(g)));
  EXPECT_TRUE(SameBits("buf1D", g.buf1D, fresh.buf1D, size_t(g.nmax)));
}

}  // namespace
}  // namespace tolq_test
