// Value movement in the kit: zeroing, copying (overlap included) and the
// conversions between 64-bit and 32-bit floats, on every SIMD target.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Bits;
using kittest::Guarded;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();

class KitCopyConvert : public kittest::EachTarget {};

TEST_P(KitCopyConvert, ZeroWritesPositiveZerosInRangeOnly) {
  for (int n : kittest::SweepCounts()) {
    for (size_t offset = 0; offset < 8; ++offset) {
      Guarded<double> a(size_t(n), offset);  // starts as sentinel NaNs
      ASSERT_EQ(ippsZero_64f(a.data(), n), kStsNoErr);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(Bits(a[i]), 0u) << "n " << n << " offset " << offset;
      }
      ASSERT_TRUE(a.GuardsIntact()) << "n " << n << " offset " << offset;
    }
  }
}

TEST_P(KitCopyConvert, CopyMovesBitsExactly) {
  kittest::Values vals(0x5EED0002);
  for (int n : kittest::SweepCounts()) {
    for (size_t offset = 0; offset < 8; ++offset) {
      Guarded<double> src(size_t(n), offset), dst(size_t(n), 7 - offset);
      for (int i = 0; i < n; ++i) src[i] = vals.AnyBits();
      ASSERT_EQ(ippsCopy_64f(src.data(), dst.data(), n), kStsNoErr);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(Bits(dst[i]), Bits(src[i])) << "n " << n << " i " << i;
      }
      ASSERT_TRUE(dst.GuardsIntact() && src.GuardsIntact()) << "n " << n;
    }
  }
}

// Overlapping source and destination in one array, either way round: the
// result is what the source held before the call.
TEST_P(KitCopyConvert, CopyWithOverlapBehavesLikeMemmove) {
  kittest::Values vals(0x5EED0003);
  for (int n : kittest::SweepCounts()) {
    for (int shift : {-17, -9, -8, -3, -1, 0, 1, 2, 7, 8, 16, 33}) {
      const int room = n + 60;
      Guarded<double> buf(size_t(room), 1);
      for (int i = 0; i < room; ++i) buf[i] = vals.AnyBits();
      const int from = 20;
      const int to = from + shift;
      std::vector<double> before(buf.data(), buf.data() + room);
      ASSERT_EQ(ippsCopy_64f(buf.data() + from, buf.data() + to, n), kStsNoErr);
      for (int i = 0; i < room; ++i) {
        const bool written = i >= to && i < to + n;
        const double want = written ? before[size_t(from + i - to)] : before[i];
        ASSERT_EQ(Bits(buf[i]), Bits(want))
            << "n " << n << " shift " << shift << " index " << i;
      }
      ASSERT_TRUE(buf.GuardsIntact());
    }
  }
}

// The nearest float, ties to even; beyond the float range an infinity.
// static_cast is only defined inside the range, so the overflow is spelled
// out: from FLT_MAX plus half its ulp on, the nearest is infinity.
float NearestFloat(double x) {
  if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
  if (std::fabs(x) >= 0x1.ffffffp127) return x > 0 ? kInfF : -kInfF;
  return static_cast<float>(x);
}

TEST_P(KitCopyConvert, NarrowingRoundsToNearestEven) {
  struct Case {
    double in;
    float want;
  };
  const Case cases[] = {
      {1.0 + 0x1p-24, 1.0f},                       // tie, to even (down)
      {1.0 + 0x3p-24, 1.0f + 0x1p-22f},            // tie, to even (up)
      {1.0 + 0x1p-24 + 0x1p-52, 1.0f + 0x1p-23f},  // just above a tie
      {-(1.0 + 0x1p-24 + 0x1p-52), -(1.0f + 0x1p-23f)},
      {double(FLT_MAX), FLT_MAX},
      {0x1.fffffefffffffp127, FLT_MAX},  // just below the overflow tie
      {0x1.ffffffp127, kInfF},           // the tie rounds to even: infinity
      {-0x1.ffffffp127, -kInfF},
      {1e39, kInfF},
      {DBL_MAX, kInfF},
      {-DBL_MAX, -kInfF},
      {kInf, kInfF},
      {-kInf, -kInfF},
      {0x1p-149, 0x1p-149f},                // smallest float subnormal
      {0x1.8p-149, 0x1p-148f},              // tie on the subnormal grid
      {0x1p-150, 0.0f},                     // tie between 0 and 2^-149
      {0x1.0000000000001p-150, 0x1p-149f},  // just above it
      {-0x1.0000000000001p-150, -0x1p-149f},
      {0x1.234p-130, 0x1.234p-130f},  // exact float subnormal
      {1e-50, 0.0f},
      {-1e-50, -0.0f},
      {std::numeric_limits<double>::denorm_min(), 0.0f},
      {-0.0, -0.0f},
      {0.1, 0.1f},
  };
  const int n = int(sizeof cases / sizeof cases[0]);
  std::vector<double> in(n);
  std::vector<float> out(n);
  for (int i = 0; i < n; ++i) in[i] = cases[i].in;
  ASSERT_EQ(ippsConvert_64f32f(in.data(), out.data(), n), kStsNoErr);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(Bits(out[i]), Bits(cases[i].want))
        << "input " << kittest::Hex(in[i]) << " gave " << out[i];
  }
  const double nans[2] = {std::numeric_limits<double>::quiet_NaN(),
                          kittest::DoubleFromBits(0xFFF0000000000001ull)};
  float nanOut[2];
  ASSERT_EQ(ippsConvert_64f32f(nans, nanOut, 2), kStsNoErr);
  EXPECT_TRUE(std::isnan(nanOut[0]));
  EXPECT_TRUE(std::isnan(nanOut[1]));
}

TEST_P(KitCopyConvert, NarrowingSweepMatchesNearestFloat) {
  kittest::Values vals(0x5EED0004);
  for (int n : kittest::SweepCounts()) {
    for (size_t offset = 0; offset < 8; ++offset) {
      Guarded<double> src(size_t(n), offset);
      Guarded<float> dst(size_t(n), (offset * 3) % 16);
      for (int i = 0; i < n; ++i) {
        // A float plus a random tail below its last bit, or any double.
        const uint64_t pick = vals.Next() % 4;
        if (pick == 0) {
          src[i] = vals.AnyBits();
        } else {
          const float f = kittest::FloatFromBits(uint32_t(vals.Next()));
          const double tail = std::ldexp(double(f), -24) * vals.Uniform(-1, 1);
          src[i] = std::isfinite(f) ? double(f) + tail : double(f);
        }
      }
      ASSERT_EQ(ippsConvert_64f32f(src.data(), dst.data(), n), kStsNoErr);
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(kittest::SameValue(dst[i], NearestFloat(src[i])))
            << "input " << kittest::Hex(src[i]) << " gave " << dst[i];
      }
      ASSERT_TRUE(dst.GuardsIntact() && src.GuardsIntact()) << "n " << n;
    }
  }
}

TEST_P(KitCopyConvert, WideningIsExact) {
  kittest::Values vals(0x5EED0005);
  for (int n : kittest::SweepCounts()) {
    for (size_t offset = 0; offset < 8; ++offset) {
      Guarded<float> src(size_t(n), offset * 2 + 1);
      Guarded<double> dst(size_t(n), offset);
      for (int i = 0; i < n; ++i) {
        src[i] = kittest::FloatFromBits(uint32_t(vals.Next()));
      }
      src[0] = 0x1p-149f;  // subnormal floats become normal doubles
      ASSERT_EQ(ippsConvert_32f64f(src.data(), dst.data(), n), kStsNoErr);
      for (int i = 0; i < n; ++i) {
        if (std::isnan(src[i])) {
          ASSERT_TRUE(std::isnan(dst[i])) << "i " << i;
        } else {
          ASSERT_EQ(Bits(dst[i]), Bits(static_cast<double>(src[i])))
              << "input " << src[i];
        }
      }
      ASSERT_TRUE(dst.GuardsIntact() && src.GuardsIntact()) << "n " << n;
    }
  }
}

KIT_INSTANTIATE_EACH_TARGET(KitCopyConvert);

}  // namespace
