// Periodic (wrapped-border) image copy of 32-bit floats. It only moves
// values, so plain memcpy of row segments is as fast as it gets.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kit/kit.h"

namespace TOLQ {
namespace kit {
namespace {

// a mod m, taken non-negative.
inline int64_t Mod(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

Status ippiCopyWrapBorder_32f_C1R(const float *pSrc, int srcStep, Size srcRoi,
                                  float *pDst, int dstStep, Size dstRoi,
                                  int topBorderHeight, int leftBorderWidth) {
  if (pSrc == nullptr || pDst == nullptr) return kStsNullPtrErr;
  if (srcRoi.width <= 0 || srcRoi.height <= 0 || dstRoi.width <= 0 ||
      dstRoi.height <= 0) {
    return kStsSizeErr;
  }
  const int64_t rowBytesSrc = int64_t(srcRoi.width) * int64_t(sizeof(float));
  const int64_t rowBytesDst = int64_t(dstRoi.width) * int64_t(sizeof(float));
  if (srcStep < rowBytesSrc || dstStep < rowBytesDst ||
      srcStep % int(sizeof(float)) != 0 || dstStep % int(sizeof(float)) != 0) {
    return kStsStepErr;
  }
  if (topBorderHeight < 0 || leftBorderWidth < 0 ||
      int64_t(topBorderHeight) + srcRoi.height > dstRoi.height ||
      int64_t(leftBorderWidth) + srcRoi.width > dstRoi.width) {
    return kStsBorderErr;
  }

  const int64_t srcW = srcRoi.width;
  const int64_t dstW = dstRoi.width;
  // Column of the source that lands in destination column 0.
  const int64_t firstCol = Mod(-int64_t(leftBorderWidth), srcW);
  const char *srcBase = reinterpret_cast<const char *>(pSrc);
  char *dstBase = reinterpret_cast<char *>(pDst);

  for (int64_t v = 0; v < dstRoi.height; ++v) {
    const int64_t srcRow = Mod(v - topBorderHeight, srcRoi.height);
    const float *s =
        reinterpret_cast<const float *>(srcBase + srcRow * srcStep);
    float *out = reinterpret_cast<float *>(dstBase + v * int64_t(dstStep));
    // Whole or partial periods of the source row, starting at firstCol.
    int64_t u = 0, col = firstCol;
    while (u < dstW) {
      const int64_t run = std::min(srcW - col, dstW - u);
      std::memcpy(out + u, s + col, size_t(run) * sizeof(float));
      u += run;
      col = 0;
    }
  }
  return kStsNoErr;
}

}  // namespace kit
}  // namespace TOLQ
