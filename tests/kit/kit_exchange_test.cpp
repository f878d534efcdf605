// ExchangeOuter against its definition, dst[i1 + d1 (i3 + d3 i2)] =
// src[i1 + d1 (i2 + d2 i3)], on every SIMD target: the transpose of single
// values (d1 = 1) with partial blocks, and runs shorter than, equal to and
// longer than a vector, with outer sizes that leave partial groups.
#include <gtest/gtest.h>

#include <vector>

#include "kit/fused.h"
#include "kit_test_util.h"

namespace {

using kittest::Bits;
using kittest::Guarded;
using TOLQ::kit::ExchangeOuter;

class KitExchange : public kittest::EachTarget {};

TEST_P(KitExchange, MatchesDefinition) {
  kittest::Values vals(0x5EED0011);
  for (size_t d1 : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 40, 64}) {
    for (size_t d2 : {1, 5, 8, 33, 70}) {
      for (size_t d3 : {1, 5, 8, 33, 70}) {
        const size_t n = d1 * d2 * d3;
        // Any bit patterns, NaN payloads included: values are only moved.
        Guarded<double> src(n, d2 % 8);
        for (size_t i = 0; i < n; ++i) src[i] = vals.AnyBits();
        Guarded<double> dst(n, d1 % 8);
        ExchangeOuter(src.data(), d1, d2, d3, dst.data());
        bool same = true;
        for (size_t i3 = 0; i3 < d3 && same; ++i3) {
          for (size_t i2 = 0; i2 < d2 && same; ++i2) {
            for (size_t i1 = 0; i1 < d1 && same; ++i1) {
              same = Bits(dst[i1 + d1 * (i3 + d3 * i2)]) ==
                     Bits(src[i1 + d1 * (i2 + d2 * i3)]);
              EXPECT_TRUE(same)
                  << "d " << d1 << " x " << d2 << " x " << d3 << " at (" << i1
                  << ", " << i2 << ", " << i3 << ")";
            }
          }
        }
        ASSERT_TRUE(dst.GuardsIntact() && src.GuardsIntact())
            << "d " << d1 << " x " << d2 << " x " << d3;
      }
    }
  }
}

KIT_INSTANTIATE_EACH_TARGET(KitExchange);

}  // namespace
