// The one-pass Gaussian profile and sigmoid kernels give, bit for bit, what
// the sequence of kit primitives they replace gives, on every SIMD target.
// NaN payloads are compared too, except in runs where a NaN parameter meets
// NaN data (see kittest::NaNs).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kit/fused.h"
#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Guarded;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const int kSizes[] = {1, 2, 3, 7, 8, 9, 17, 31, 64, 67, 100};

// Copy, SubC_I(centre), Sqr_I, MulC_I(k), Exp, MulC_I(amplitude).
std::vector<double> GaussByPrimitives(const double *coords, int n,
                                      double centre, double k, double amp) {
  std::vector<double> t(n), out(n);
  EXPECT_EQ(ippsCopy_64f(coords, t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsSubC_64f_I(centre, t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsSqr_64f_I(t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsMulC_64f_I(k, t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsExp_64f(t.data(), out.data(), n), kStsNoErr);
  EXPECT_EQ(ippsMulC_64f_I(amp, out.data(), n), kStsNoErr);
  return out;
}

// Copy, SubC_I(centre), MulC_I(negSlope), Exp_I, AddC_I(1), Inv.
std::vector<double> SigmoidByPrimitives(const double *src, int n, double centre,
                                        double negSlope) {
  std::vector<double> t(n), out(n);
  EXPECT_EQ(ippsCopy_64f(src, t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsSubC_64f_I(centre, t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsMulC_64f_I(negSlope, t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsExp_64f_I(t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsAddC_64f_I(1.0, t.data(), n), kStsNoErr);
  EXPECT_EQ(ippsInv_64f_A26(t.data(), out.data(), n), kStsNoErr);
  return out;
}

using kittest::NaNs;

struct GaussParams {
  double centre, k, amp;
  bool HasNaN() const {
    return std::isnan(centre) || std::isnan(k) || std::isnan(amp);
  }
};

// Ordinary profiles, subnormal and overflowing exponentials, a zero sigma
// (k = -inf), an infinite sigma (k = -0), and NaN, infinite and zero
// parameters.
const GaussParams kGaussParams[] = {
    {2.0, -0.5, 1.0},   {0.3, -0.02, 3.5},    {-7.25, -1e-4, -2.0},
    {5.0, -800.0, 1.0}, {0.5, -0.5, DBL_MIN}, {0.0, 1e3, 1.0},
    {0.0, -kInf, 1.0},  {kInf, -0.5, 1.0},    {0.0, 0.0, 1.0},
    {0.0, -0.0, 1.0},   {1.0, -0.5, 0.0},     {1.0, -0.5, -0.0},
    {1.0, -0.5, kInf},  {kNaN, -0.5, 1.0},    {2.0, kNaN, 1.0},
    {1.0, -0.5, kNaN},
};

// Input values around the grid: integers and values between them, with the
// special values of kittest::Values::Special() mixed in or not.
void FillCoords(kittest::Values &vals, bool specials, double *x, int n) {
  for (int i = 0; i < n; ++i) {
    x[i] = specials && i % 7 == 3 ? vals.Special()
           : i % 2 == 1           ? i - n / 2 + vals.Uniform(-0.5, 0.5)
                                  : double(i - n / 2);
  }
}

class KitFused : public kittest::EachTarget {};

TEST_P(KitFused, GaussProfileMatchesPrimitives) {
  kittest::Values vals(0x5EED000B);
  for (int n : kSizes) {
    for (size_t offset : {0, 1, 5}) {
      for (bool specials : {true, false}) {
        Guarded<double> coords(size_t(n), offset);
        FillCoords(vals, specials, coords.data(), n);
        for (const GaussParams &p : kGaussParams) {
          const std::vector<double> want =
              GaussByPrimitives(coords.data(), n, p.centre, p.k, p.amp);
          Guarded<double> dst(size_t(n), (offset + 2) % 8);
          GaussProfile(coords.data(), size_t(n), p.centre, p.k, p.amp,
                       dst.data());
          const NaNs nans = specials && p.HasNaN() ? NaNs::kAny : NaNs::kExact;
          ASSERT_TRUE(
              kittest::SameArrays(dst.data(), want.data(), size_t(n), nans))
              << "n " << n << " offset " << offset << " centre " << p.centre
              << " k " << p.k << " amplitude " << p.amp
              << (specials ? " with special coordinates" : "");
          ASSERT_TRUE(dst.GuardsIntact()) << "n " << n;
        }
      }
    }
  }
}

// The profile over first, first + 1, ..., and its sum, which must be what
// ippsSum_64f gives over the values written.
TEST_P(KitFused, GaussProfileRangeMatchesPrimitivesAndSum) {
  for (double first : {0.0, -3.0, -50.0, 7.0, 1e6, -0x1p40}) {
    for (int n : kSizes) {
      std::vector<double> coords(n);
      for (int i = 0; i < n; ++i) coords[i] = first + i;  // exact
      for (const GaussParams &p : kGaussParams) {
        // Centres near the integers used, so the profile is not all zeros.
        const double centre =
            std::isfinite(p.centre) ? first + p.centre : p.centre;
        const std::vector<double> want =
            GaussByPrimitives(coords.data(), n, centre, p.k, p.amp);
        double wantSum = 0;
        ASSERT_EQ(ippsSum_64f(want.data(), n, &wantSum), kStsNoErr);
        Guarded<double> dst(size_t(n), 3);
        const double sum =
            GaussProfileRange(first, size_t(n), centre, p.k, p.amp, dst.data());
        ASSERT_TRUE(kittest::SameArrays(dst.data(), want.data(), size_t(n),
                                        NaNs::kExact))
            << "first " << first << " n " << n << " centre " << centre << " k "
            << p.k << " amplitude " << p.amp;
        ASSERT_EQ(kittest::Bits(sum), kittest::Bits(wantSum))
            << "sum " << kittest::Hex(sum) << " against "
            << kittest::Hex(wantSum) << ", first " << first << " n " << n
            << " centre " << centre << " k " << p.k << " amplitude " << p.amp;
        ASSERT_TRUE(dst.GuardsIntact()) << "n " << n;
      }
    }
  }
}

struct SigmoidParams {
  double centre, negSlope;
  bool HasNaN() const { return std::isnan(centre) || std::isnan(negSlope); }
};

// Ordinary slopes, a step (exp overflowing to +inf), zero slopes of both
// signs, an infinite slope (NaN at the centre), NaN and infinite centres and
// a NaN slope.
const SigmoidParams kSigmoidParams[] = {
    {0.0, -1.0}, {2.5, -0.3},  {0.0, -1e3},  {-1.0, 7.5},  {0.0, 0.0},
    {0.0, -0.0}, {0.0, -kInf}, {kInf, -1.0}, {kNaN, -1.0}, {0.0, kNaN},
};

void FillSigmoidInput(kittest::Values &vals, bool specials, double *x, int n) {
  for (int i = 0; i < n; ++i) {
    x[i] = specials && i % 5 == 2 ? vals.Special() : vals.Uniform(-50.0, 50.0);
  }
  if (n > 3) x[3] = 0.0;  // on the centre of most parameter sets
}

TEST_P(KitFused, SigmoidMatchesPrimitives) {
  kittest::Values vals(0x5EED000C);
  for (int n : kSizes) {
    for (size_t offset : {0, 1, 6}) {
      for (bool specials : {true, false}) {
        Guarded<double> src(size_t(n), offset);
        FillSigmoidInput(vals, specials, src.data(), n);
        for (const SigmoidParams &p : kSigmoidParams) {
          const std::vector<double> want =
              SigmoidByPrimitives(src.data(), n, p.centre, p.negSlope);
          Guarded<double> dst(size_t(n), (offset + 3) % 8);
          Sigmoid(src.data(), size_t(n), p.centre, p.negSlope, dst.data());
          const NaNs nans = specials && p.HasNaN() ? NaNs::kAny : NaNs::kExact;
          ASSERT_TRUE(
              kittest::SameArrays(dst.data(), want.data(), size_t(n), nans))
              << "n " << n << " offset " << offset << " centre " << p.centre
              << " negSlope " << p.negSlope
              << (specials ? " with special values" : "");
          ASSERT_TRUE(dst.GuardsIntact() && src.GuardsIntact()) << "n " << n;
        }
      }
    }
  }
}

// In place, and with the source starting after the destination in the same
// array: the results are those of the values held on entry.
TEST_P(KitFused, SigmoidInPlaceAndOverlapping) {
  kittest::Values vals(0x5EED000D);
  for (int n : kSizes) {
    for (int lead : {0, 1, 3, 8, 17}) {
      Guarded<double> buf(size_t(n + lead), 1);
      FillSigmoidInput(vals, true, buf.data() + lead, n);
      for (int i = 0; i < lead; ++i) buf[i] = vals.Uniform(-1, 1);
      const std::vector<double> want =
          SigmoidByPrimitives(buf.data() + lead, n, 0.5, -2.0);
      std::vector<double> tail(buf.data() + n, buf.data() + n + lead);
      Sigmoid(buf.data() + lead, size_t(n), 0.5, -2.0, buf.data());
      ASSERT_TRUE(
          kittest::SameArrays(buf.data(), want.data(), size_t(n), NaNs::kExact))
          << "n " << n << " source " << lead << " after the destination";
      // Past the n results, the source's last values are left as they were.
      ASSERT_TRUE(kittest::SameArrays(buf.data() + n, tail.data(), size_t(lead),
                                      NaNs::kExact))
          << "n " << n;
      ASSERT_TRUE(buf.GuardsIntact()) << "n " << n;
    }
  }
}

KIT_INSTANTIATE_EACH_TARGET(KitFused);

}  // namespace
