// Exchange of the two outer dimensions of a 3-D array: see fused.h.
#include <algorithm>
#include <cstring>

#include "kit/fused.h"

namespace TOLQ {
namespace kit {

void ExchangeOuter(const double *src, size_t d1, size_t d2, size_t d3,
                   double *dst) {
  // Source run (i2, i3) starts at d1 * (i2 + d2 * i3), destination run at
  // d1 * (i3 + d3 * i2).
  if (d1 >= 16) {
    // Runs of 128 bytes and more: copy each whole, writing dst front to back.
    for (size_t i2 = 0; i2 < d2; ++i2) {
      const double *s = src + d1 * i2;
      double *o = dst + d1 * d3 * i2;
      for (size_t i3 = 0; i3 < d3; ++i3, s += d1 * d2, o += d1) {
        std::memcpy(o, s, d1 * sizeof(double));
      }
    }
    return;
  }
  // Short runs: a blocked transpose, so that both the runs read and the runs
  // written in one tile stay in the first-level cache.
  const size_t tile = d1 <= 2 ? 32 : 16;
  for (size_t b2 = 0; b2 < d2; b2 += tile) {
    const size_t e2 = std::min(d2, b2 + tile);
    for (size_t b3 = 0; b3 < d3; b3 += tile) {
      const size_t e3 = std::min(d3, b3 + tile);
      for (size_t i2 = b2; i2 < e2; ++i2) {
        const double *s = src + d1 * (i2 + d2 * b3);
        double *o = dst + d1 * (b3 + d3 * i2);
        for (size_t i3 = b3; i3 < e3; ++i3, s += d1 * d2, o += d1) {
          for (size_t i1 = 0; i1 < d1; ++i1) o[i1] = s[i1];
        }
      }
    }
  }
}

}  // namespace kit
}  // namespace TOLQ
