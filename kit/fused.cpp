// One-pass kernels: see fused.h.
#include "kit/fused.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hwy/cache_control.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kit/fused.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kit/exp-inl.h"
#include "kit/loop-inl.h"

HWY_BEFORE_NAMESPACE();
namespace TOLQ {
namespace kit {
namespace HWY_NAMESPACE {

using D64 = hn::ScalableTag<double>;

// exp(((c - centre) * (c - centre)) * k) * amplitude. Two shortcuts that
// change no value: kScale == false leaves out the multiplication by an
// amplitude of exactly 1, and kNonPositive (k <= 0 or NaN, as every
// Gaussian's k is) tells the exponential its argument is never positive.
template <bool kScale, bool kNonPositive, class V>
HWY_INLINE V Gauss(D64 d, V c, V centre, V k, V amplitude) {
  const V t = hn::Sub(c, centre);
  const V x = hn::Mul(hn::Mul(t, t), k);
  const V e = kNonPositive ? ExpOfNonPositive(d, x) : Exp(d, x);
  return kScale ? hn::Mul(e, amplitude) : e;
}

template <bool kScale, bool kNonPositive>
void GaussProfileLoop(const double *coords, size_t n, double centre, double k,
                      double amplitude, double *dst) {
  const D64 d;
  const auto vc = hn::Set(d, centre), vk = hn::Set(d, k);
  const auto va = hn::Set(d, amplitude);
  Transform(d, coords, dst, n, [&](auto c) {
    return Gauss<kScale, kNonPositive>(d, c, vc, vk, va);
  });
}

void GaussProfileImpl(const double *coords, size_t n, double centre, double k,
                      double amplitude, double *dst) {
  const bool unit = amplitude == 1.0, nonPositive = !(k > 0);
  if (unit && nonPositive) {
    GaussProfileLoop<false, true>(coords, n, centre, k, amplitude, dst);
  } else if (nonPositive) {
    GaussProfileLoop<true, true>(coords, n, centre, k, amplitude, dst);
  } else {
    GaussProfileLoop<true, false>(coords, n, centre, k, amplitude, dst);
  }
}

// Profile values at first, first + 1, ... (exact integers), stored as they
// are produced and handed to SumChunks, so the sum equals ippsSum_64f over
// the stored values.
template <bool kScale, bool kNonPositive>
struct GaussRangeChunks {
  D64 d;
  hn::Vec<D64> c, step, centre, k, amplitude;
  double *out;

  HWY_INLINE hn::Vec<D64> Next() {
    const auto v = Gauss<kScale, kNonPositive>(d, c, centre, k, amplitude);
    hn::StoreU(v, d, out);
    out += hn::Lanes(d);
    c = hn::Add(c, step);
    return v;
  }
  HWY_INLINE hn::Vec<D64> Tail(size_t count) {
    const auto v = Gauss<kScale, kNonPositive>(d, c, centre, k, amplitude);
    StorePartial(d, v, out, count);
    return hn::IfThenElseZero(hn::FirstN(d, count), v);  // padded with +0
  }
};

template <bool kScale, bool kNonPositive>
double GaussProfileRangeLoop(double first, size_t n, double centre, double k,
                             double amplitude, double *dst) {
  const D64 d;
  GaussRangeChunks<kScale, kNonPositive> chunks{
      d,
      hn::Add(hn::Iota(d, 0.0), hn::Set(d, first)),
      hn::Set(d, double(hn::Lanes(d))),
      hn::Set(d, centre),
      hn::Set(d, k),
      hn::Set(d, amplitude),
      dst};
  return SumChunks(d, n, chunks);
}

double GaussProfileRangeImpl(double first, size_t n, double centre, double k,
                             double amplitude, double *dst) {
  const bool unit = amplitude == 1.0, nonPositive = !(k > 0);
  if (unit && nonPositive) {
    return GaussProfileRangeLoop<false, true>(first, n, centre, k, amplitude,
                                              dst);
  }
  if (nonPositive) {
    return GaussProfileRangeLoop<true, true>(first, n, centre, k, amplitude,
                                             dst);
  }
  return GaussProfileRangeLoop<true, false>(first, n, centre, k, amplitude,
                                            dst);
}

double OuterSumImpl(const double *a, size_t w, const double *b, size_t rows) {
  const D64 d;
  const size_t N = hn::Lanes(d);
  if (w % (4 * N) != 0) {
    OuterChunks<D64> chunks(d, a, w, b);
    return SumChunks(d, w * rows, chunks);
  }
  // Rows of whole groups of four chunks: each row starts again at the first
  // accumulator, so a plain row loop adds in SumChunks' order.
  auto a0 = hn::Zero(d), a1 = hn::Zero(d), a2 = hn::Zero(d), a3 = hn::Zero(d);
  for (size_t r = 0; r < rows; ++r) {
    const auto br = hn::Set(d, b[r]);
    for (size_t c = 0; c < w; c += 4 * N) {
      a0 = hn::Add(a0, hn::Mul(hn::LoadU(d, a + c), br));
      a1 = hn::Add(a1, hn::Mul(hn::LoadU(d, a + c + N), br));
      a2 = hn::Add(a2, hn::Mul(hn::LoadU(d, a + c + 2 * N), br));
      a3 = hn::Add(a3, hn::Mul(hn::LoadU(d, a + c + 3 * N), br));
    }
  }
  const auto total = hn::Add(hn::Add(a0, a1), hn::Add(a2, a3));
  return hn::GetLane(hn::SumOfLanes(d, total));
}

// Writes one row of w >= Lanes(d) values, v(c) for the chunk starting at
// column c. The row ends with a chunk that overlaps the one before it (its
// values are written twice, identically).
template <class F>
HWY_INLINE void WriteRow(D64 d, size_t w, double *out, const F &v) {
  const size_t N = hn::Lanes(d);
  size_t c = 0;
  for (; c + N <= w; c += N) hn::StoreU(v(c), d, out + c);
  if (c < w) hn::StoreU(v(w - N), d, out + w - N);
}

// True when an output of total values at dst is better written with
// non-temporal stores in whole aligned vectors.
HWY_INLINE bool ShouldStream(D64 d, const double *dst, size_t total) {
  const size_t N = hn::Lanes(d);
  return total * sizeof(double) >= kStreamBytes &&
         reinterpret_cast<uintptr_t>(dst) % (N * sizeof(double)) == 0;
}

// Writes rows of w >= Lanes(d) values: row r is rowFn(r), a function of the
// chunk's column. Rows that are whole vectors of a large output are streamed.
template <class RowFn>
HWY_INLINE void WriteRows(D64 d, size_t w, size_t rows, double *dst,
                          const RowFn &rowFn) {
  const size_t N = hn::Lanes(d);
  if (w % N == 0 && ShouldStream(d, dst, w * rows)) {
    for (size_t r = 0; r < rows; ++r) {
      const auto v = rowFn(r);
      double *out = dst + r * w;
      for (size_t c = 0; c < w; c += N) hn::Stream(v(c), d, out + c);
    }
    hwy::FlushStream();
    return;
  }
  for (size_t r = 0; r < rows; ++r) WriteRow(d, w, dst + r * w, rowFn(r));
}

void OuterScaleImpl(const double *a, size_t w, const double *b, size_t rows,
                    double f, double *dst) {
  const D64 d;
  const size_t N = hn::Lanes(d);
  const size_t total = w * rows;
  const auto vf = hn::Set(d, f);
  const bool stream = ShouldStream(d, dst, total);
  if (w >= N && (w % N == 0 || !stream)) {
    WriteRows(d, w, rows, dst, [&](size_t r) {
      const auto br = hn::Set(d, b[r]);
      return [&, br](size_t c) {
        return hn::Mul(hn::Mul(hn::LoadU(d, a + c), br), vf);
      };
    });
    return;
  }
  // Rows shorter than a vector, or a large output whose rows do not start on
  // whole vectors: flat chunks, aligned when streamed.
  OuterChunks<D64> chunks(d, a, w, b);
  size_t i = 0;
  if (stream) {
    for (; i + N <= total; i += N) {
      hn::Stream(hn::Mul(chunks.Next(), vf), d, dst + i);
    }
    hwy::FlushStream();
  } else {
    for (; i + N <= total; i += N) {
      hn::StoreU(hn::Mul(chunks.Next(), vf), d, dst + i);
    }
  }
  if (i < total) {
    StorePartial(d, hn::Mul(chunks.Tail(total - i), vf), dst + i, total - i);
  }
}

// The volume straight from the three profiles, each row recomputing its
// products X_i * Y_j from the first-level cache: cheaper than reading them
// back from the plane, whose loads compete with the volume's stores.
bool OuterScale3Impl(const double *x, size_t nx, const double *y, size_t ny,
                     const double *z, size_t nz, double f, double *dst) {
  const D64 d;
  const size_t N = hn::Lanes(d);
  if (nx < N || (nx % N != 0 && ShouldStream(d, dst, nx * ny * nz))) {
    return false;
  }
  const auto vf = hn::Set(d, f);
  WriteRows(d, nx, ny * nz, dst, [&](size_t r) {
    const auto yj = hn::Set(d, y[r % ny]), zk = hn::Set(d, z[r / ny]);
    return [&, yj, zk](size_t c) {
      return hn::Mul(hn::Mul(hn::Mul(hn::LoadU(d, x + c), yj), zk), vf);
    };
  });
  return true;
}

void RepeatRowImpl(const double *row, size_t w, size_t rows, double *dst) {
  const D64 d;
  if (w < hn::Lanes(d)) {
    for (size_t r = 0; r < rows; ++r) std::memcpy(dst + r * w, row, w * 8);
    return;
  }
  WriteRows(d, w, rows, dst, [&](size_t) {
    return [&](size_t c) { return hn::LoadU(d, row + c); };
  });
}

void FillRowsImpl(const double *col, size_t w, size_t rows, double *dst) {
  const D64 d;
  if (w < hn::Lanes(d)) {
    for (size_t r = 0; r < rows; ++r) std::fill_n(dst + r * w, w, col[r]);
    return;
  }
  WriteRows(d, w, rows, dst, [&](size_t r) {
    const auto v = hn::Set(d, col[r]);
    return [v](size_t) { return v; };
  });
}

void SigmoidImpl(const double *src, size_t n, double centre, double negSlope,
                 double *dst) {
  const D64 d;
  const auto vc = hn::Set(d, centre), vs = hn::Set(d, negSlope);
  const auto one = hn::Set(d, 1.0);
  Transform(d, src, dst, n, [&](auto v) {
    const auto e = Exp(d, hn::Mul(hn::Sub(v, vc), vs));
    return hn::Div(one, hn::Add(e, one));
  });
}

}  // namespace HWY_NAMESPACE
}  // namespace kit
}  // namespace TOLQ
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace TOLQ {
namespace kit {

HWY_EXPORT(GaussProfileImpl);
HWY_EXPORT(GaussProfileRangeImpl);
HWY_EXPORT(OuterSumImpl);
HWY_EXPORT(OuterScaleImpl);
HWY_EXPORT(OuterScale3Impl);
HWY_EXPORT(SigmoidImpl);
HWY_EXPORT(RepeatRowImpl);
HWY_EXPORT(FillRowsImpl);

void GaussProfile(const double *coords, size_t n, double centre, double k,
                  double amplitude, double *dst) {
  HWY_DYNAMIC_DISPATCH(GaussProfileImpl)(coords, n, centre, k, amplitude, dst);
}

double GaussProfileRange(double first, size_t n, double centre, double k,
                         double amplitude, double *dst) {
  return HWY_DYNAMIC_DISPATCH(GaussProfileRangeImpl)(first, n, centre, k,
                                                     amplitude, dst);
}

double OuterSum(const double *a, size_t w, const double *b, size_t rows) {
  return HWY_DYNAMIC_DISPATCH(OuterSumImpl)(a, w, b, rows);
}

void OuterScale(const double *a, size_t w, const double *b, size_t rows,
                double f, double *dst) {
  HWY_DYNAMIC_DISPATCH(OuterScaleImpl)(a, w, b, rows, f, dst);
}

void OuterScale3(const double *x, size_t nx, const double *y, size_t ny,
                 const double *z, size_t nz, const double *plane, double f,
                 double *dst) {
  if (!HWY_DYNAMIC_DISPATCH(OuterScale3Impl)(x, nx, y, ny, z, nz, f, dst)) {
    HWY_DYNAMIC_DISPATCH(OuterScaleImpl)(plane, nx * ny, z, nz, f, dst);
  }
}

void RepeatRow(const double *row, size_t w, size_t rows, double *dst) {
  HWY_DYNAMIC_DISPATCH(RepeatRowImpl)(row, w, rows, dst);
}

void FillRows(const double *col, size_t w, size_t rows, double *dst) {
  HWY_DYNAMIC_DISPATCH(FillRowsImpl)(col, w, rows, dst);
}

void Sigmoid(const double *src, size_t n, double centre, double negSlope,
             double *dst) {
  HWY_DYNAMIC_DISPATCH(SigmoidImpl)(src, n, centre, negSlope, dst);
}

}  // namespace kit
}  // namespace TOLQ
#endif  // HWY_ONCE
