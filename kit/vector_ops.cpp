// The kit's whole-array primitives on 64-bit floats.
#include <cstring>

#include "kit/kit.h"

#undef HWY_TARGET_INCLUDE
// Names this file for foreach_target.h, which includes it again once per enabled SIMD target; the
// code between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is therefore built once per target,
// and the HWY_ONCE block below only once.
#define HWY_TARGET_INCLUDE "kit/vector_ops.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kit/exp-inl.h"
#include "kit/loop-inl.h"

HWY_BEFORE_NAMESPACE();
namespace TOLQ {
namespace kit {
namespace HWY_NAMESPACE {

using D64 = hn::ScalableTag<double>;

// One rounded multiply per value. src may equal dst because Transform loads each vector before
// storing over it; ippsMulC_64f_I relies on this.
void MulCImpl(const double *src, double val, double *dst, size_t n) {
  const D64 d;
  const auto c = hn::Set(d, val);
  Transform(d, src, dst, n, [c](auto v) { return hn::Mul(v, c); });
}

// In place through Transform, so the last partial vector goes through the padded stack buffer and
// nothing past n is touched.
void SubCImpl(double val, double *srcDst, size_t n) {
  const D64 d;
  const auto c = hn::Set(d, val);
  Transform(d, srcDst, srcDst, n, [c](auto v) { return hn::Sub(v, c); });
}

void AddCImpl(double val, double *srcDst, size_t n) {
  const D64 d;
  const auto c = hn::Set(d, val);
  Transform(d, srcDst, srcDst, n, [c](auto v) { return hn::Add(v, c); });
}

// Squares as v * v, a single rounded multiply, with no fused multiply-add.
void SqrImpl(double *srcDst, size_t n) {
  const D64 d;
  Transform(d, srcDst, srcDst, n, [](auto v) { return hn::Mul(v, v); });
}

// The kit's vector Exp applied through Transform. In the padded tail, Exp also runs on the +0
// lanes, but their results are never stored.
void ExpImpl(const double *src, double *dst, size_t n) {
  const D64 d;
  Transform(d, src, dst, n, [d](auto v) { return Exp(d, v); });
}

// IEEE division 1 / v. Zero gives an infinity of the same sign, and an infinity gives a zero.
void InvImpl(const double *src, double *dst, size_t n) {
  const D64 d;
  const auto one = hn::Set(d, 1.0);
  Transform(d, src, dst, n, [one](auto v) { return hn::Div(one, v); });
}

// Feeds the stored array to SumChunks, so this sum follows the same chunk order as the fused
// kernels' sums. With n = 10 and 4 lanes, values 0..3 go to a0 and 4..7 to a1, and values 8..9,
// padded with two +0, go to a2.
double SumImpl(const double *src, size_t n) {
  const D64 d;
  ArrayChunks<D64> chunks{d, src};
  return SumChunks(d, n, chunks);
}

void Convert64f32fImpl(const double *src, float *dst, size_t n) {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
  // These targets' DemoteTo clamps to the largest float instead of rounding
  // to infinity; the language's conversion rounds to nearest.
  for (size_t i = 0; i < n; ++i) dst[i] = static_cast<float>(src[i]);
#else
  const D64 d;
  // Rebind gives as many float lanes as D64 has double lanes, so each step demotes N doubles to N
  // floats.
  const hn::Rebind<float, D64> df;
  const size_t N = hn::Lanes(d);
  size_t i = 0;
  for (; i + N <= n; i += N) {
    hn::StoreU(hn::DemoteTo(df, hn::LoadU(d, src + i)), df, dst + i);
  }
  if (i < n) {
    StorePartial(df, hn::DemoteTo(df, LoadPartial(d, src + i, n - i)), dst + i,
                 n - i);
  }
#endif
}

// Promotion is exact. The tail is loaded through LoadPartial, whose +0 padding lanes are never
// stored.
void Convert32f64fImpl(const float *src, double *dst, size_t n) {
  const D64 d;
  const hn::Rebind<float, D64> df;
  const size_t N = hn::Lanes(d);
  size_t i = 0;
  for (; i + N <= n; i += N) {
    hn::StoreU(hn::PromoteTo(d, hn::LoadU(df, src + i)), d, dst + i);
  }
  if (i < n) {
    StorePartial(d, hn::PromoteTo(d, LoadPartial(df, src + i, n - i)), dst + i,
                 n - i);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace kit
}  // namespace TOLQ
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace TOLQ {
namespace kit {

// Each HWY_EXPORT builds a table of the per-target versions, and HWY_DYNAMIC_DISPATCH below picks
// the best one the running CPU supports.
HWY_EXPORT(MulCImpl);
HWY_EXPORT(SubCImpl);
HWY_EXPORT(AddCImpl);
HWY_EXPORT(SqrImpl);
HWY_EXPORT(ExpImpl);
HWY_EXPORT(InvImpl);
HWY_EXPORT(SumImpl);
HWY_EXPORT(Convert64f32fImpl);
HWY_EXPORT(Convert32f64fImpl);

namespace {
// The one test every vector function makes before touching memory.
inline Status Check(const void *a, int len) {
  // The pointer is tested before the count, so a null array with len 0 reports kStsNullPtrErr.
  if (a == nullptr) return kStsNullPtrErr;
  return len > 0 ? kStsNoErr : kStsSizeErr;
}
// Tests b first, then a, then len.
inline Status Check(const void *a, const void *b, int len) {
  return b == nullptr ? kStsNullPtrErr : Check(a, len);
}
}  // namespace

Status ippsZero_64f(double *dst, int len) {
  const Status st = Check(dst, len);
  // All-zero bytes are +0.0 in IEEE doubles. The size_t conversion happens only once len > 0 is
  // known.
  if (st == kStsNoErr) std::memset(dst, 0, sizeof(double) * size_t(len));
  return st;
}

Status ippsCopy_64f(const double *src, double *dst, int len) {
  const Status st = Check(src, dst, len);
  // memmove, not memcpy, because the copy accepts overlapping arrays.
  if (st == kStsNoErr) std::memmove(dst, src, sizeof(double) * size_t(len));
  return st;
}

Status ippsConvert_64f32f(const double *src, float *dst, int len) {
  const Status st = Check(src, dst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(Convert64f32fImpl)(src, dst, len);
  return st;
}

Status ippsConvert_32f64f(const float *src, double *dst, int len) {
  const Status st = Check(src, dst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(Convert32f64fImpl)(src, dst, len);
  return st;
}

Status ippsMulC_64f(const double *src, double val, double *dst, int len) {
  const Status st = Check(src, dst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(MulCImpl)(src, val, dst, len);
  return st;
}

Status ippsMulC_64f_I(double val, double *srcDst, int len) {
  const Status st = Check(srcDst, len);
  // The in-place form passes the same pointer as source and destination.
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(MulCImpl)(srcDst, val, srcDst, len);
  return st;
}

Status ippsSubC_64f_I(double val, double *srcDst, int len) {
  const Status st = Check(srcDst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(SubCImpl)(val, srcDst, len);
  return st;
}

Status ippsAddC_64f_I(double val, double *srcDst, int len) {
  const Status st = Check(srcDst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(AddCImpl)(val, srcDst, len);
  return st;
}

Status ippsSqr_64f_I(double *srcDst, int len) {
  const Status st = Check(srcDst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(SqrImpl)(srcDst, len);
  return st;
}

Status ippsExp_64f(const double *src, double *dst, int len) {
  const Status st = Check(src, dst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(ExpImpl)(src, dst, len);
  return st;
}

Status ippsExp_64f_I(double *srcDst, int len) {
  // Goes through the two-array path, so Check tests the same pointer twice.
  return ippsExp_64f(srcDst, srcDst, len);
}

Status ippsSum_64f(const double *src, int len, double *sum) {
  const Status st = Check(src, sum, len);
  // When the check fails, *sum is left unwritten.
  if (st == kStsNoErr) *sum = HWY_DYNAMIC_DISPATCH(SumImpl)(src, len);
  return st;
}

Status ippsInv_64f_A26(const double *src, double *dst, int len) {
  const Status st = Check(src, dst, len);
  if (st == kStsNoErr) HWY_DYNAMIC_DISPATCH(InvImpl)(src, dst, len);
  return st;
}

}  // namespace kit
}  // namespace TOLQ
#endif  // HWY_ONCE
