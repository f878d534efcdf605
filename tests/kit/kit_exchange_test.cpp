// ExchangeOuter against its definition, dst[i1 + d1 (i3 + d3 i2)] =
// src[i1 + d1 (i2 + d2 i3)], on every SIMD target: the transpose of single
// values (d1 = 1) in whole and partial tiles, and runs shorter than, equal to
// and longer than a vector, with outer sizes that leave partial groups; for
// arrays inside and beyond the caches, and outputs large enough for the
// streaming stores.
#include <gtest/gtest.h>

#include <vector>

#include "kit/fused.h"
#include "kit_test_util.h"

namespace {

using kittest::Bits;
using kittest::Guarded;
using TOLQ::kit::ExchangeOuter;

// Exchanges a d1 x d2 x d3 array of arbitrary bit patterns (NaN payloads
// included: values are only moved), the source `srcOffset` and the
// destination `dstOffset` elements past a 64-byte boundary, and checks every
// value and the guards of both arrays.
testing::AssertionResult ExchangeGives(kittest::Values &vals, size_t d1,
                                       size_t d2, size_t d3, size_t srcOffset,
                                       size_t dstOffset) {
  const size_t n = d1 * d2 * d3;
  Guarded<double> src(n, srcOffset);
  for (size_t i = 0; i < n; ++i) src[i] = vals.AnyBits();
  Guarded<double> dst(n, dstOffset);
  ExchangeOuter(src.data(), d1, d2, d3, dst.data());
  for (size_t i3 = 0; i3 < d3; ++i3) {
    for (size_t i2 = 0; i2 < d2; ++i2) {
      for (size_t i1 = 0; i1 < d1; ++i1) {
        if (Bits(dst[i1 + d1 * (i3 + d3 * i2)]) !=
            Bits(src[i1 + d1 * (i2 + d2 * i3)])) {
          return testing::AssertionFailure()
                 << "d " << d1 << " x " << d2 << " x " << d3 << " at (" << i1
                 << ", " << i2 << ", " << i3 << "), offsets " << srcOffset
                 << ", " << dstOffset;
        }
      }
    }
  }
  if (!dst.GuardsIntact() || !src.GuardsIntact()) {
    return testing::AssertionFailure() << "wrote outside the arrays: d " << d1
                                       << " x " << d2 << " x " << d3;
  }
  return testing::AssertionSuccess();
}

class KitExchange : public kittest::EachTarget {};

TEST_P(KitExchange, MatchesDefinition) {
  kittest::Values vals(0x5EED0011);
  for (size_t d1 : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 40, 64}) {
    for (size_t d2 : {1, 5, 8, 33, 70}) {
      for (size_t d3 : {1, 5, 8, 33, 70}) {
        EXPECT_TRUE(ExchangeGives(vals, d1, d2, d3, d2 % 8, d1 % 8));
      }
    }
  }
}

// d1 = 1: sizes leaving every remainder 0 to 7 past the whole 8 x 8 tiles,
// in both dimensions, on aligned and misaligned arrays.
TEST_P(KitExchange, TransposeLeavesEveryTileRemainder) {
  kittest::Values vals(0x5EED0017);
  const size_t kSizes[] = {8, 17, 26, 43, 100, 45, 22, 15};  // remainders 0-7
  for (size_t d2 : kSizes) {
    for (size_t d3 : kSizes) {
      for (size_t offset : {0, 3}) {
        EXPECT_TRUE(ExchangeGives(vals, 1, d2, d3, offset, (offset + d3) % 8));
      }
    }
  }
}

// Arrays beyond 4 MiB, which are fetched ahead: the transpose with partial
// tiles, and runs of d1 >= 2 read in groups of neighbouring runs (short
// runs of 3, copied value by value on the wider targets; runs of 17 and 64
// copied in vectors), with d2 leaving a partial last group.
TEST_P(KitExchange, ArraysBeyondTheCachesMatchDefinition) {
  kittest::Values vals(0x5EED0018);
  struct Dims {
    size_t d1, d2, d3;
  };
  for (const Dims d :
       {Dims{1, 1031, 515}, Dims{1, 517, 1032}, Dims{3, 1000, 180},
        Dims{17, 100, 320}, Dims{64, 31, 270}}) {
    ASSERT_GT(d.d1 * d.d2 * d.d3 * sizeof(double), size_t(4) << 20);
    EXPECT_TRUE(ExchangeGives(vals, d.d1, d.d2, d.d3, 0, 0));
    EXPECT_TRUE(ExchangeGives(vals, d.d1, d.d2, d.d3, 5, 1));
  }
}

KIT_INSTANTIATE_EACH_TARGET(KitExchange);

// A transpose whose output passes 64 MiB with rows that start on whole
// blocks (d3 a multiple of 4), written with streaming stores into the
// aligned destination; d2 and d3 leave partial tiles.
class KitExchangeLarge : public kittest::EachTarget {};

TEST_P(KitExchangeLarge, StreamedTransposeMatchesDefinition) {
  kittest::Values vals(0x5EED0019);
  const size_t d2 = 2051, d3 = 4100;
  ASSERT_GE(d2 * d3 * sizeof(double), size_t(64) << 20);
  EXPECT_TRUE(ExchangeGives(vals, 1, d2, d3, 3, 0));
}

KIT_INSTANTIATE_LARGE_CASE_TARGETS(KitExchangeLarge);

}  // namespace
