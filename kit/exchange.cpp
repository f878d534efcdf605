// Exchange of the two outer dimensions of a 3-D array: see fused.h.
// Source run (i2, i3) starts at d1 * (i2 + d2 * i3), destination run at
// d1 * (i3 + d3 * i2); a run is d1 contiguous values.
#include <algorithm>
#include <cstdint>

#include "hwy/cache_control.h"
#include "kit/fused.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kit/exchange.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kit/loop-inl.h"

HWY_BEFORE_NAMESPACE();
namespace TOLQ {
namespace kit {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Copies one run of n >= Lanes(d) values; the last vector may overlap the
// one before it. Four vectors are loaded before any is stored, so that a
// store whose address aliases a later load cannot stall it.
template <class D>
HWY_INLINE void CopyRun(D d, const double *s, double *o, size_t n) {
  const size_t N = hn::Lanes(d);
  size_t i = 0;
  for (; i + 4 * N <= n; i += 4 * N) {
    const auto v0 = hn::LoadU(d, s + i), v1 = hn::LoadU(d, s + i + N);
    const auto v2 = hn::LoadU(d, s + i + 2 * N);
    const auto v3 = hn::LoadU(d, s + i + 3 * N);
    hn::StoreU(v0, d, o + i);
    hn::StoreU(v1, d, o + i + N);
    hn::StoreU(v2, d, o + i + 2 * N);
    hn::StoreU(v3, d, o + i + 3 * N);
  }
  for (; i + N <= n; i += N) hn::StoreU(hn::LoadU(d, s + i), d, o + i);
  if (i < n) hn::StoreU(hn::LoadU(d, s + n - N), d, o + n - N);
}

// Stores a block row, with a non-temporal store when kStream (the address
// is then aligned to the vector).
template <bool kStream, class D>
HWY_INLINE void Put(hn::Vec<D> v, D d, double *p) {
  if (kStream) {
    hn::Stream(v, d, p);
  } else {
    hn::StoreU(v, d, p);
  }
}

// Transposes a B x B block: rows of the source (stride ss) become rows of
// the destination (stride os).
#if HWY_MAX_BYTES >= 32
constexpr size_t kBlock = 4;
template <bool kStream>
HWY_INLINE void TransposeBlock(const double *s, size_t ss, double *o,
                               size_t os) {
  const hn::FixedTag<double, 4> d;
  const auto a = hn::LoadU(d, s), b = hn::LoadU(d, s + ss);
  const auto c = hn::LoadU(d, s + 2 * ss), e = hn::LoadU(d, s + 3 * ss);
  const auto ab0 = hn::InterleaveLower(d, a, b);  // a0 b0 a2 b2
  const auto ab1 = hn::InterleaveUpper(d, a, b);  // a1 b1 a3 b3
  const auto ce0 = hn::InterleaveLower(d, c, e);
  const auto ce1 = hn::InterleaveUpper(d, c, e);
  Put<kStream>(hn::ConcatLowerLower(d, ce0, ab0), d, o);
  Put<kStream>(hn::ConcatLowerLower(d, ce1, ab1), d, o + os);
  Put<kStream>(hn::ConcatUpperUpper(d, ce0, ab0), d, o + 2 * os);
  Put<kStream>(hn::ConcatUpperUpper(d, ce1, ab1), d, o + 3 * os);
}
#elif HWY_MAX_BYTES >= 16
constexpr size_t kBlock = 2;
template <bool kStream>
HWY_INLINE void TransposeBlock(const double *s, size_t ss, double *o,
                               size_t os) {
  const hn::FixedTag<double, 2> d;
  const auto a = hn::LoadU(d, s), b = hn::LoadU(d, s + ss);
  Put<kStream>(hn::InterleaveLower(d, a, b), d, o);
  Put<kStream>(hn::InterleaveUpper(d, a, b), d, o + os);
}
#else
constexpr size_t kBlock = 1;
template <bool kStream>
HWY_INLINE void TransposeBlock(const double *s, size_t, double *o, size_t) {
  *o = *s;
}
#endif

// Transposes an 8 x 8 tile of blocks: 8 source rows of 8 values (one cache
// line each when aligned) become 8 destination rows of 8 values.
template <bool kStream>
HWY_INLINE void TransposeTile(const double *s, size_t ss, double *o,
                              size_t os) {
  for (size_t r = 0; r < 8; r += kBlock) {
    for (size_t c = 0; c < 8; c += kBlock) {
      TransposeBlock<kStream>(s + c + r * ss, ss, o + r + c * os, os);
    }
  }
}

// d1 == 1: dst (d2 rows of d3) is the transpose of src (d3 rows of d2), in
// 8 x 8 tiles: every source line is read once and every destination line
// written whole, eight destination rows filling front to back. (Wider bands
// lose: with power-of-two row lengths their lines share too few cache sets.)
// The source rows, far apart, are fetched a few tiles ahead.
template <bool kStream>
void TransposeTiles(const double *src, size_t d2, size_t d3, double *dst) {
  constexpr size_t kTile = 8, kAheadRows = 16;
  const size_t tiled2 = d2 - d2 % kTile;  // rows in whole tiles
  const size_t tiled3 = d3 - d3 % kTile;
  const bool fetch = d2 * d3 * sizeof(double) > kCachedBytes;
  for (size_t i2 = 0; i2 < tiled2; i2 += kTile) {
    for (size_t i3 = 0; i3 < tiled3; i3 += kTile) {
      if (fetch && i3 + kAheadRows + kTile <= d3) {
        for (size_t r = 0; r < kTile; ++r) {
          hwy::Prefetch(src + i2 + d2 * (i3 + kAheadRows + r));
        }
      }
      TransposeTile<kStream>(src + i2 + d2 * i3, d2, dst + i3 + d3 * i2, d3);
    }
    for (size_t i3 = tiled3; i3 < d3; ++i3) {
      for (size_t w = i2; w < i2 + kTile; ++w) {
        dst[i3 + d3 * w] = src[w + d2 * i3];
      }
    }
  }
  for (size_t i2 = tiled2; i2 < d2; ++i2) {
    for (size_t i3 = 0; i3 < d3; ++i3) dst[i3 + d3 * i2] = src[i2 + d2 * i3];
  }
}

void TransposeImpl(const double *src, size_t d2, size_t d3, double *dst) {
  // Large outputs bypass the cache when every block row starts on a whole
  // block.
  const bool stream =
      kBlock > 1 && d3 % kBlock == 0 &&
      reinterpret_cast<uintptr_t>(dst) % (kBlock * sizeof(double)) == 0 &&
      d2 * d3 * sizeof(double) >= kStreamBytes;
  if (stream) {
    TransposeTiles<true>(src, d2, d3, dst);
    hwy::FlushStream();
  } else {
    TransposeTiles<false>(src, d2, d3, dst);
  }
}

// Copies the runs of one destination row i2 (src runs (i2, i3) for all i3).
template <class D>
HWY_INLINE void CopyRow(D d, const double *src, size_t d1, size_t d2, size_t d3,
                        size_t i2, double *dst) {
  const double *s = src + d1 * i2;
  double *o = dst + d1 * d3 * i2;
  if (d1 >= hn::Lanes(d)) {
    for (size_t i3 = 0; i3 < d3; ++i3, s += d1 * d2, o += d1) {
      CopyRun(d, s, o, d1);
    }
  } else {
    for (size_t i3 = 0; i3 < d3; ++i3, s += d1 * d2, o += d1) {
      for (size_t i1 = 0; i1 < d1; ++i1) o[i1] = s[i1];
    }
  }
}

// Runs of d1 >= 2 values, the destination written front to back. Arrays
// beyond the caches are read a group of neighbouring i2 at a time (their
// source runs lie side by side, about 512 bytes), fetched a few i3 ahead.
void RunsImpl(const double *src, size_t d1, size_t d2, size_t d3, double *dst) {
  const hn::ScalableTag<double> d;
  if (d1 * d2 * d3 * sizeof(double) <= kCachedBytes) {
    for (size_t i2 = 0; i2 < d2; ++i2) CopyRow(d, src, d1, d2, d3, i2, dst);
    return;
  }
  constexpr size_t kAhead = 8;
  const bool vectors = d1 >= hn::Lanes(d);
  const size_t group = std::max<size_t>(1, 64 / d1);
  for (size_t g = 0; g < d2; g += group) {
    const size_t end = std::min(d2, g + group);
    const size_t groupValues = (end - g) * d1;
    for (size_t i3 = 0; i3 < d3; ++i3) {
      const double *s = src + d1 * (g + d2 * i3);
      if (i3 + kAhead < d3) {
        const double *next = s + kAhead * d1 * d2;
        for (size_t v = 0; v < groupValues && v < 64; v += 8) {
          hwy::Prefetch(next + v);
        }
      }
      for (size_t i2 = g; i2 < end; ++i2, s += d1) {
        double *o = dst + d1 * (i3 + d3 * i2);
        if (vectors) {
          CopyRun(d, s, o, d1);
        } else {
          for (size_t i1 = 0; i1 < d1; ++i1) o[i1] = s[i1];
        }
      }
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace kit
}  // namespace TOLQ
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace TOLQ {
namespace kit {

HWY_EXPORT(TransposeImpl);
HWY_EXPORT(RunsImpl);

void ExchangeOuter(const double *src, size_t d1, size_t d2, size_t d3,
                   double *dst) {
  if (d1 == 1) {
    HWY_DYNAMIC_DISPATCH(TransposeImpl)(src, d2, d3, dst);
  } else {
    HWY_DYNAMIC_DISPATCH(RunsImpl)(src, d1, d2, d3, dst);
  }
}

}  // namespace kit
}  // namespace TOLQ
#endif  // HWY_ONCE
