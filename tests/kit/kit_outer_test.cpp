// OuterSum, OuterScale and OuterScale3 give, bit for bit, what the kit's
// primitives give over the stored outer product: ippsSum_64f of the
// products, and rows of ippsMulC_64f followed by ippsMulC_64f_I (over the
// stored plane x[i] * y[j] for OuterScale3); on every SIMD target, including
// outputs large enough for the streaming stores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kit/fused.h"
#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Bits;
using kittest::Guarded;
using kittest::NaNs;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Shape {
  int w, rows;
};

// Rows shorter and longer than a vector, totals that are and are not whole
// vectors, single rows and single columns, and rows of whole groups of four
// vectors for each width (4, 8, 16, 32 values and more).
const Shape kShapes[] = {{1, 1},    {3, 5},   {17, 3},  {31, 2},
                         {64, 1},   {1, 67},  {7, 9},   {9, 17},
                         {100, 33}, {5, 200}, {16, 16}, {33, 31},
                         {4, 9},    {8, 5},   {32, 7},  {128, 3}};

// The stored outer product, row r = ippsMulC_64f(a, b[r]).
std::vector<double> StoredProducts(const std::vector<double> &a,
                                   const std::vector<double> &b) {
  const int w = int(a.size());
  std::vector<double> p(a.size() * b.size());
  for (size_t r = 0; r < b.size(); ++r) {
    EXPECT_EQ(ippsMulC_64f(a.data(), b[r], p.data() + r * a.size(), w),
              kStsNoErr);
  }
  return p;
}

const double kNaNA = kittest::DoubleFromBits(0x7FF800000000AAAAull);
const double kNaNB = kittest::DoubleFromBits(0x7FF800000000BBBBull);

// Factors: uniform values with, about one in six, a value drawn from
// `specials` (none when it is empty).
std::vector<double> Factors(kittest::Values &vals, int n,
                            const std::vector<double> &specials) {
  std::vector<double> v(n);
  for (double &x : v) {
    x = vals.Uniform(-2.0, 2.0);
    if (!specials.empty() && vals.Next() % 6 == 0) {
      x = specials[vals.Next() % specials.size()];
    }
  }
  return v;
}

// The special values in play. kExact: every NaN from one source (a NaN with
// one payload in a; in OuterScale also inf * 0, which stays within its own
// element), so that payloads must agree bit for bit. kAny: NaNs with
// distinct payloads in a and b, and infinities whose products meet zeros and
// each other in the sum.
struct SpecialSet {
  NaNs nans;
  std::vector<double> aForSum, bForSum, aForScale, bForScale;
};

const SpecialSet kSpecialSets[] = {
    {NaNs::kExact, {}, {}, {}, {}},
    {NaNs::kExact,
     {kNaNA, 0.0, -0.0},
     {0.0, -0.0},
     {kNaNA, 0.0, -0.0, kInf, -kInf},
     {0.0, -0.0, kInf, -kInf}},
    {NaNs::kAny,
     {kNaNA, 0.0, -0.0, kInf, -kInf},
     {kNaNB, 0.0, -0.0, kInf, -kInf},
     {kNaNA, 0.0, -0.0, kInf, -kInf},
     {kNaNB, 0.0, -0.0, kInf, -kInf}},
};

class KitOuter : public kittest::EachTarget {};

TEST_P(KitOuter, OuterSumMatchesSumOfStoredProducts) {
  kittest::Values vals(0x5EED000E);
  for (const Shape &s : kShapes) {
    for (const SpecialSet &set : kSpecialSets) {
      std::vector<double> a = Factors(vals, s.w, set.aForSum);
      const std::vector<double> b = Factors(vals, s.rows, set.bForSum);
      if (!set.aForSum.empty()) a[size_t(s.w) / 2] = kNaNA;
      const std::vector<double> p = StoredProducts(a, b);
      double want = 0;
      ASSERT_EQ(ippsSum_64f(p.data(), int(p.size()), &want), kStsNoErr);
      const double got =
          OuterSum(a.data(), size_t(s.w), b.data(), size_t(s.rows));
      EXPECT_TRUE(kittest::SameArrays(&got, &want, 1, set.nans))
          << s.w << " x " << s.rows << " special set " << (&set - kSpecialSets);
    }
  }
}

// OuterScale into a destination `offset` elements past a 64-byte boundary
// against `want`, the stored products already multiplied by f.
testing::AssertionResult ScaleGives(const std::vector<double> &a,
                                    const std::vector<double> &b, double f,
                                    const std::vector<double> &want,
                                    size_t offset, NaNs nans) {
  Guarded<double> dst(want.size(), offset);
  OuterScale(a.data(), a.size(), b.data(), b.size(), f, dst.data());
  testing::AssertionResult same =
      kittest::SameArrays(dst.data(), want.data(), want.size(), nans);
  if (!same) {
    return same << " (" << a.size() << " x " << b.size() << ", f " << f
                << ", offset " << offset << ")";
  }
  if (!dst.GuardsIntact()) {
    return testing::AssertionFailure() << "wrote outside the destination";
  }
  return testing::AssertionSuccess();
}

std::vector<double> ScaledProducts(const std::vector<double> &a,
                                   const std::vector<double> &b, double f) {
  std::vector<double> p = StoredProducts(a, b);
  EXPECT_EQ(ippsMulC_64f_I(f, p.data(), int(p.size())), kStsNoErr);
  return p;
}

TEST_P(KitOuter, OuterScaleMatchesScaledRows) {
  kittest::Values vals(0x5EED000F);
  for (const Shape &s : kShapes) {
    for (const SpecialSet &set : kSpecialSets) {
      const std::vector<double> a = Factors(vals, s.w, set.aForScale);
      const std::vector<double> b = Factors(vals, s.rows, set.bForScale);
      for (double f : {0.37, -2.0, 0.0, -0.0, 1e-310, kInf, kNaNB}) {
        // A NaN factor meets the NaNs of the products.
        const NaNs nans =
            std::isnan(f) && !set.aForScale.empty() ? NaNs::kAny : set.nans;
        const std::vector<double> want = ScaledProducts(a, b, f);
        for (size_t offset : {0, 1, 3}) {
          ASSERT_TRUE(ScaleGives(a, b, f, want, offset, nans))
              << "special set " << (&set - kSpecialSets);
        }
      }
    }
  }
}

// Large outputs: 8.4 MB and 67 MB, the latter past the size from which an
// aligned destination is written with streaming stores; on a misaligned one
// the ordinary stores are used. Neither total is a whole number of vectors.
TEST_P(KitOuter, LargeOutputsMatchScaledRowsAndSum) {
  kittest::Values vals(0x5EED0010);
  for (const Shape s : {Shape{1001, 1049}, Shape{2897, 2903}}) {
    const std::vector<double> a = Factors(vals, s.w, {});
    const std::vector<double> b = Factors(vals, s.rows, {});
    std::vector<double> p = StoredProducts(a, b);
    double wantSum = 0;
    ASSERT_EQ(ippsSum_64f(p.data(), int(p.size()), &wantSum), kStsNoErr);
    EXPECT_EQ(Bits(OuterSum(a.data(), a.size(), b.data(), b.size())),
              Bits(wantSum))
        << s.w << " x " << s.rows;
    ASSERT_EQ(ippsMulC_64f_I(0.625, p.data(), int(p.size())), kStsNoErr);
    for (size_t offset : {0, 1}) {
      ASSERT_TRUE(ScaleGives(a, b, 0.625, p, offset, NaNs::kExact));
    }
  }
}

// OuterScale3 into a destination `offset` elements past a 64-byte boundary
// against `want`, the plane x[i] * y[j] times z[k] times f as the primitives
// give it.
testing::AssertionResult Scale3Gives(const std::vector<double> &x,
                                     const std::vector<double> &y,
                                     const std::vector<double> &z,
                                     const std::vector<double> &plane, double f,
                                     const std::vector<double> &want,
                                     size_t offset, NaNs nans) {
  Guarded<double> dst(want.size(), offset);
  OuterScale3(x.data(), x.size(), y.data(), y.size(), z.data(), z.size(),
              plane.data(), f, dst.data());
  testing::AssertionResult same =
      kittest::SameArrays(dst.data(), want.data(), want.size(), nans);
  if (!same) {
    return same << " (" << x.size() << " x " << y.size() << " x " << z.size()
                << ", f " << f << ", offset " << offset << ")";
  }
  if (!dst.GuardsIntact()) {
    return testing::AssertionFailure()
           << "wrote outside the destination (" << x.size() << " x " << y.size()
           << " x " << z.size() << ")";
  }
  return testing::AssertionSuccess();
}

// Rows (nx) shorter than every vector, shorter than some, whole vectors of
// each width and a partial last vector, over one and several rows (ny) and
// planes (nz).
TEST_P(KitOuter, OuterScale3MatchesScaledPlane) {
  kittest::Values vals(0x5EED0015);
  struct Planes {
    int ny, nz;
  };
  const Planes kPlanes[] = {{1, 1}, {3, 2}, {5, 7}, {1, 9}};
  for (size_t nx : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 24, 33, 64}) {
    for (const Planes &p : kPlanes) {
      for (const SpecialSet &set : kSpecialSets) {
        const std::vector<double> x = Factors(vals, int(nx), set.aForScale);
        const std::vector<double> y = Factors(vals, p.ny, set.bForScale);
        const std::vector<double> z = Factors(vals, p.nz, set.bForScale);
        const std::vector<double> plane = StoredProducts(x, y);
        for (double f : {0.37, -2.0, 0.0, -0.0, 1e-310, kInf, kNaNB}) {
          const NaNs nans =
              std::isnan(f) && !set.aForScale.empty() ? NaNs::kAny : set.nans;
          const std::vector<double> want = ScaledProducts(plane, z, f);
          for (size_t offset : {0, 1, 3}) {
            ASSERT_TRUE(Scale3Gives(x, y, z, plane, f, want, offset, nans))
                << "special set " << (&set - kSpecialSets);
          }
        }
      }
    }
  }
}

KIT_INSTANTIATE_EACH_TARGET(KitOuter);

// Outputs past the 64 MiB from which an aligned destination is streamed:
// rows of whole vectors (nx = 1024) are streamed row by row; rows that are
// not (nx = 1027, odd) fall back to the flat plane, streamed in aligned
// vectors. Zeros, infinities and one NaN payload in the profiles.
class KitOuterLarge : public kittest::EachTarget {};

TEST_P(KitOuterLarge, OuterScale3MatchesScaledPlane) {
  kittest::Values vals(0x5EED0016);
  const SpecialSet &set = kSpecialSets[1];
  struct Volume {
    int nx, ny, nz;
  };
  for (const Volume v : {Volume{1024, 8, 1030}, Volume{1027, 9, 910}}) {
    ASSERT_GE(size_t(v.nx) * v.ny * v.nz * sizeof(double), size_t(64) << 20);
    const std::vector<double> x = Factors(vals, v.nx, set.aForScale);
    const std::vector<double> y = Factors(vals, v.ny, set.bForScale);
    const std::vector<double> z = Factors(vals, v.nz, set.bForScale);
    const std::vector<double> plane = StoredProducts(x, y);
    const std::vector<double> want = ScaledProducts(plane, z, 0.625);
    ASSERT_TRUE(Scale3Gives(x, y, z, plane, 0.625, want, 0, set.nans));
  }
}

KIT_INSTANTIATE_LARGE_CASE_TARGETS(KitOuterLarge);

}  // namespace
