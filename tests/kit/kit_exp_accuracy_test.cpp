// Accuracy of ippsExp_64f against MPFR: at most 1 ulp over the whole double
// range, on every SIMD target. The worst error of each family of arguments is
// printed and recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "kit/kit.h"
#include "kit_exp_reference.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Bits;

// `count` consecutive doubles centred on the double nearest to `centre`.
void AppendNeighbours(double centre, int count, std::vector<double> &out) {
  double x = centre;
  for (int i = 0; i < count / 2; ++i) x = std::nextafter(x, -INFINITY);
  for (int i = 0; i < count; ++i, x = std::nextafter(x, INFINITY)) {
    out.push_back(x);
  }
}

void AppendUniform(kittest::Values &v, double lo, double hi, int count,
                   std::vector<double> &out) {
  for (int i = 0; i < count; ++i) out.push_back(v.Uniform(lo, hi));
}

struct Family {
  std::string name;
  std::vector<double> args;
};

std::vector<Family> Families(kittest::ExpReference &ref) {
  kittest::Values v(0x5EED0008);
  std::vector<Family> f;
  f.push_back({"uniform [-746, 710]", {}});
  AppendUniform(v, -746.0, 710.0, 100000, f.back().args);

  f.push_back({"uniform [-1, 1]", {}});
  AppendUniform(v, -1.0, 1.0, 40000, f.back().args);

  // |x| log-uniform, mostly in [2^-70, 1), some down to the subnormals.
  f.push_back({"log-uniform tiny |x|", {}});
  for (int i = 0; i < 20000; ++i) {
    const int e = i % 4 == 0 ? -int(v.Next() % 1074) : -int(v.Next() % 70);
    const double mag = std::ldexp(1.0 + v.Unit(), e - 1);
    f.back().args.push_back(v.Next() % 2 ? mag : -mag);
  }

  // Results near DBL_MAX and the first infinite ones.
  f.push_back({"around overflow 709.78", {}});
  AppendNeighbours(709.782712893384, 4001, f.back().args);
  AppendUniform(v, 709.70, 709.80, 6000, f.back().args);

  // Results near DBL_MIN, where the normal range ends.
  f.push_back({"around subnormal start -708.40", {}});
  AppendNeighbours(-708.3964185322641, 4001, f.back().args);
  AppendUniform(v, -708.50, -708.30, 6000, f.back().args);

  f.push_back({"subnormal results", {}});
  AppendUniform(v, -745.2, -708.39, 30000, f.back().args);

  // Results near 2^-1075, half the smallest subnormal: zero below it.
  f.push_back({"around underflow -745.13", {}});
  AppendNeighbours(-745.1332191019411, 4001, f.back().args);
  AppendUniform(v, -745.25, -744.9, 4000, f.back().args);

  // Arguments whose exact results lie closest to the midpoints between two
  // subnormals, (k + 1/2) 2^-1074: the hardest cases for the rounding on
  // the subnormal grid.
  f.push_back({"subnormal midpoints", {}});
  for (int k = 0; k < 3000; ++k) {
    const double x = ref.LogOf(k + 0.5, -1074);
    f.back().args.push_back(std::nextafter(x, -INFINITY));
    f.back().args.push_back(x);
    f.back().args.push_back(std::nextafter(x, INFINITY));
  }
  return f;
}

std::vector<double> ExpOf(const std::vector<double> &x) {
  std::vector<double> y(x.size());
  EXPECT_EQ(ippsExp_64f(x.data(), y.data(), int(x.size())), kStsNoErr);
  return y;
}

TEST(KitExpAccuracy, WithinOneUlpOnEveryTarget) {
  kittest::ExpReference ref;
  const std::vector<Family> families = Families(ref);
  const std::vector<int64_t> targets = kittest::KitTargets();

  std::vector<double> all;
  for (const Family &fam : families) {
    all.insert(all.end(), fam.args.begin(), fam.args.end());
  }
  // Results of one call over all arguments, for each target; the in-place
  // form must give the same bits.
  std::vector<std::vector<double>> got;
  for (int64_t t : targets) {
    kittest::UseTarget(t);
    got.push_back(ExpOf(all));
    std::vector<double> inPlace = all;
    ASSERT_EQ(ippsExp_64f_I(inPlace.data(), int(inPlace.size())), kStsNoErr);
    EXPECT_EQ(0, std::memcmp(inPlace.data(), got.back().data(),
                             all.size() * sizeof(double)))
        << "ippsExp_64f_I differs from ippsExp_64f on " << hwy::TargetName(t);
  }
  kittest::UseTarget(0);

  std::printf("exp: worst error in ulps (MPFR %d-bit reference)\n",
              int(kittest::ExpReference::kBits));
  double overall = 0;
  size_t index = 0;
  for (const Family &fam : families) {
    std::vector<double> worst(targets.size(), 0.0), worstArg(targets.size());
    size_t notNearest = 0;
    for (double x : fam.args) {
      ref.Set(x);
      const double nearest = ref.Rounded();
      for (size_t t = 0; t < targets.size(); ++t) {
        const double y = got[t][index];
        const double err = ref.UlpError(y);
        if (!(err <= worst[t])) worst[t] = err, worstArg[t] = x;
        if (t == 0 && Bits(y) != Bits(nearest)) ++notNearest;
      }
      ++index;
    }
    std::printf("  %-32s %6zu args, %5zu not nearest on %s:", fam.name.c_str(),
                fam.args.size(), notNearest, hwy::TargetName(targets[0]));
    for (size_t t = 0; t < targets.size(); ++t) {
      std::printf(" %s %.4f", hwy::TargetName(targets[t]), worst[t]);
      overall = std::max(overall, worst[t]);
      EXPECT_LE(worst[t], 1.0)
          << fam.name << " on " << hwy::TargetName(targets[t])
          << ": worst at x = " << kittest::Hex(worstArg[t]);
    }
    std::printf("\n");
  }
  std::printf("exp: worst over all families and targets: %.4f ulp\n", overall);
  RecordProperty("exp_worst_ulp", std::to_string(overall));

  // Targets with fused multiply-add may differ from the others in the last
  // bit (both within the bound); how often is printed for reference.
  for (size_t t = 1; t < targets.size(); ++t) {
    size_t differ = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      differ += Bits(got[t][i]) != Bits(got[0][i]);
    }
    std::printf("exp: %s differs from %s in %zu of %zu results\n",
                hwy::TargetName(targets[t]), hwy::TargetName(targets[0]),
                differ, all.size());
  }
}

// The error measure itself, on values whose errors are known: a wrong
// conversion order would report half a subnormal step as a whole one.
TEST(KitExpAccuracy, UlpMeasureIsExact) {
  kittest::ExpReference ref;
  ref.Set(0.0);
  EXPECT_EQ(ref.UlpError(1.0), 0.0);
  EXPECT_EQ(ref.UlpError(1.0 + 0x1p-52), 1.0);  // 1 lies in [2^0, 2^1)
  EXPECT_EQ(ref.UlpError(1.0 - 0x1p-53), 0.5);
  // exp(x) = 1.5 * 2^-1074 to within 1e-13 relative: both neighbours lie
  // half a step away.
  ref.Set(ref.LogOf(1.5, -1074));
  EXPECT_NEAR(ref.UlpError(0x1p-1074), 0.5, 1e-9);
  EXPECT_NEAR(ref.UlpError(0x1p-1073), 0.5, 1e-9);
  EXPECT_NEAR(ref.UlpError(0.0), 1.5, 1e-9);
  ref.Set(710.0);  // beyond DBL_MAX: only infinity is right
  EXPECT_EQ(ref.UlpError(INFINITY), 0.0);
  ref.Set(700.0);
  EXPECT_EQ(ref.UlpError(INFINITY) > 1e6, true);
  EXPECT_EQ(ref.UlpError(NAN), INFINITY);
}

}  // namespace
