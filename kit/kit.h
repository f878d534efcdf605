// The vector kit: aligned allocation and whole-array primitives on 64-bit
// floats (and 32-bit floats where noted), SIMD through Highway with runtime
// dispatch. Linked into the library, never exported.
//
// Edge contract, shared by every vector function:
//  - a count that is not positive, or a null array, is refused with an error
//    status and no memory is touched;
//  - arithmetic follows IEEE 754 double rules, each step rounded to a 64-bit
//    float; no flush-to-zero, no fused multiply-add;
//  - in-place forms (_I) read and write the same array; the copy accepts
//    overlapping arrays.
#ifndef TOLQ_KIT_KIT_H_
#define TOLQ_KIT_KIT_H_

#include <cstddef>

namespace TOLQ {
namespace kit {

enum Status : int {
  kStsNoErr = 0,
  kStsSizeErr = -6,     // count or image size not positive
  kStsNullPtrErr = -8,  // a null array
  kStsStepErr = -14,    // an image row step too small
  kStsBorderErr = -225  // a border that does not place the source inside
};

// Image size record: width first, then height.
struct Size {
  int width;
  int height;
};

// 64-byte aligned arrays. A count that is not positive, or bytes that cannot
// be had (the byte count is computed without overflow), give a null pointer.
double *ippsMalloc_64f(int len);
float *ippsMalloc_32f(int len);
// Releases an array from the two allocators above; null does nothing.
void ippsFree(void *ptr);

Status ippsZero_64f(double *dst, int len);
Status ippsCopy_64f(const double *src, double *dst, int len);

// Round to nearest (ties to even); out-of-range values become infinities.
Status ippsConvert_64f32f(const double *src, float *dst, int len);
// Exact.
Status ippsConvert_32f64f(const float *src, double *dst, int len);

// dst[i] = src[i] * val
Status ippsMulC_64f(const double *src, double val, double *dst, int len);
// srcDst[i] = srcDst[i] * val, - val, + val, squared
Status ippsMulC_64f_I(double val, double *srcDst, int len);
Status ippsSubC_64f_I(double val, double *srcDst, int len);
Status ippsAddC_64f_I(double val, double *srcDst, int len);
Status ippsSqr_64f_I(double *srcDst, int len);

// Exponential, at most 1 ulp from the correctly rounded result over the whole
// double range (subnormal results included); NaN gives NaN, +inf gives +inf,
// -inf gives +0, overflow gives +inf.
Status ippsExp_64f(const double *src, double *dst, int len);
Status ippsExp_64f_I(double *srcDst, int len);

// *sum = the sum of src[0 .. len), in a fixed order (see SumChunks in
// loop-inl.h).
Status ippsSum_64f(const double *src, int len, double *sum);

// dst[i] = 1 / src[i], correctly rounded (at least the 26 bits asked of it).
Status ippsInv_64f_A26(const double *src, double *dst, int len);

// Periodic image copy: destination pixel (u, v) receives source pixel
// ((u - leftBorderWidth) mod srcRoi.width, (v - topBorderHeight) mod
// srcRoi.height), the modulo taken non-negative. Steps are in bytes. Borders
// may be larger than the source; the source must fit inside the destination
// once placed (topBorderHeight + srcRoi.height <= dstRoi.height, likewise for
// the width).
Status ippiCopyWrapBorder_32f_C1R(const float *pSrc, int srcStep, Size srcRoi,
                                  float *pDst, int dstStep, Size dstRoi,
                                  int topBorderHeight, int leftBorderWidth);

}  // namespace kit
}  // namespace TOLQ

#endif  // TOLQ_KIT_KIT_H_
