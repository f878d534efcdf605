// Loop shapes shared by the kit's kernels, included once per SIMD target.
// Whole vectors go through LoadU/StoreU; the last, partial vector goes
// through a stack buffer, so no kernel reads or writes outside [0, n).

#if defined(TOLQ_KIT_LOOP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TOLQ_KIT_LOOP_INL_H_
#undef TOLQ_KIT_LOOP_INL_H_
#else
#define TOLQ_KIT_LOOP_INL_H_
#endif

#include <cstring>

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace TOLQ {
namespace kit {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Room for one vector of any target.
constexpr size_t kMaxLanes64 = HWY_MAX_BYTES / sizeof(double);

// Arrays up to this size are taken to stay in the caches between passes.
constexpr size_t kCachedBytes = size_t(4) << 20;
// Outputs at least this large are written with non-temporal stores: they do
// not stay in the caches anyway, and passing through them would only read
// lines about to be overwritten and evict the inputs.
constexpr size_t kStreamBytes = size_t(64) << 20;

// Loads values [0, count) of p into a vector padded with +0.
template <class D, typename T>
HWY_INLINE hn::Vec<D> LoadPartial(D d, const T *p, size_t count) {
  HWY_ALIGN T buf[HWY_MAX_BYTES / sizeof(T)] = {};
  std::memcpy(buf, p, count * sizeof(T));
  return hn::Load(d, buf);
}

// Stores lanes [0, count) of v to p.
template <class D, typename T>
HWY_INLINE void StorePartial(D d, hn::Vec<D> v, T *p, size_t count) {
  HWY_ALIGN T buf[HWY_MAX_BYTES / sizeof(T)];
  hn::Store(v, d, buf);
  std::memcpy(p, buf, count * sizeof(T));
}

// dst[i] = f(src[i]) for i in [0, n); dst may equal src or start before it
// (every value is loaded before the store that could overwrite it).
template <class D, class F>
HWY_INLINE void Transform(D d, const double *src, double *dst, size_t n,
                          const F &f) {
  const size_t N = hn::Lanes(d);
  size_t i = 0;
  for (; i + 2 * N <= n; i += 2 * N) {
    const auto v0 = hn::LoadU(d, src + i);
    const auto v1 = hn::LoadU(d, src + i + N);
    hn::StoreU(f(v0), d, dst + i);
    hn::StoreU(f(v1), d, dst + i + N);
  }
  for (; i + N <= n; i += N) hn::StoreU(f(hn::LoadU(d, src + i)), d, dst + i);
  if (i < n) StorePartial(d, f(LoadPartial(d, src + i, n - i)), dst + i, n - i);
}

// The kit's one summation order. The stream of n values is cut into chunks
// of one vector; chunk c is added into accumulator c mod 4, the last partial
// chunk padded with +0; then (a0 + a1) + (a2 + a3) and the lanes are summed.
// gen.Next() gives the next whole chunk, gen.Tail(count) the partial one.
// Every sum in the kit goes through here, so a sum computed from values as
// they are produced equals the sum of the same values once stored.
template <class D, class Gen>
HWY_INLINE double SumChunks(D d, size_t n, Gen &gen) {
  using V = hn::Vec<D>;
  const size_t N = hn::Lanes(d);
  V a0 = hn::Zero(d), a1 = hn::Zero(d), a2 = hn::Zero(d), a3 = hn::Zero(d);
  size_t i = 0;
  for (; i + 4 * N <= n; i += 4 * N) {
    a0 = hn::Add(a0, gen.Next());
    a1 = hn::Add(a1, gen.Next());
    a2 = hn::Add(a2, gen.Next());
    a3 = hn::Add(a3, gen.Next());
  }
  V *acc[4] = {&a0, &a1, &a2, &a3};
  size_t c = 0;
  for (; i + N <= n; i += N, ++c) *acc[c] = hn::Add(*acc[c], gen.Next());
  if (i < n) *acc[c] = hn::Add(*acc[c], gen.Tail(n - i));
  const V total = hn::Add(hn::Add(a0, a1), hn::Add(a2, a3));
  return hn::GetLane(hn::SumOfLanes(d, total));
}

// Chunks of a stored array.
template <class D>
struct ArrayChunks {
  D d;
  const double *p;
  HWY_INLINE hn::Vec<D> Next() {
    const auto v = hn::LoadU(d, p);
    p += hn::Lanes(d);
    return v;
  }
  HWY_INLINE hn::Vec<D> Tail(size_t count) { return LoadPartial(d, p, count); }
};

// Chunks of the outer product a[c] * b[r] over rows r of w columns, flat
// index r * w + c, each product one rounded multiplication.
template <class D>
struct OuterChunks {
  D d;
  const double *a;
  size_t w;
  const double *b;
  size_t r = 0, c = 0;

  OuterChunks(D d_, const double *a_, size_t w_, const double *b_)
      : d(d_), a(a_), w(w_), b(b_) {}

  HWY_INLINE hn::Vec<D> Next() {
    const size_t N = hn::Lanes(d);
    if (c + N <= w) {
      const auto v = hn::Mul(hn::LoadU(d, a + c), hn::Set(d, b[r]));
      c += N;
      if (c == w) c = 0, ++r;
      return v;
    }
    return Gather(N);
  }
  HWY_INLINE hn::Vec<D> Tail(size_t count) { return Gather(count); }

  // A chunk that crosses a row end, built value by value (padded with +0).
  hn::Vec<D> Gather(size_t count) {
    HWY_ALIGN double buf[kMaxLanes64] = {};
    for (size_t t = 0; t < count; ++t) {
      buf[t] = a[c] * b[r];
      if (++c == w) c = 0, ++r;
    }
    return hn::Load(d, buf);
  }
};

}  // namespace HWY_NAMESPACE
}  // namespace kit
}  // namespace TOLQ
HWY_AFTER_NAMESPACE();

#endif  // TOLQ_KIT_LOOP_INL_H_
