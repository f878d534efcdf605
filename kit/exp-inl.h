// Vector exponential for 64-bit floats, included once per SIMD target.
//
// Contract: at most 1 ulp from the correctly rounded exp(x) for every double
// x, subnormal results included; NaN gives NaN, +inf gives +inf, -inf and
// x < -745.2 give +0, x > 709.79 gives +inf. The polynomial uses fused
// multiply-adds where the CPU has them (plain multiply and add elsewhere):
// the error bound holds either way, the last bit may differ between the two.
//
// Method: x = n ln2 + r with |r| <= ln2/2 (Cody-Waite, ln2 split in two so
// that n * kLn2Hi is exact), exp(r) = 1 + r + r^2 q(r) with q the Taylor
// series to degree 11, summed as (1 + hi) + (err + (p - lo)) so the last
// rounding is the only large one (max error measured: 0.68 ulp). Results below
// 2^-1022 are rounded once, on the subnormal grid, by adding them to 1 at a
// scale where 1's ulp equals the smallest subnormal.

#if defined(TOLQ_KIT_EXP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TOLQ_KIT_EXP_INL_H_
#undef TOLQ_KIT_EXP_INL_H_
#else
#define TOLQ_KIT_EXP_INL_H_
#endif

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace TOLQ {
namespace kit {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// 2^m for integer lanes m in [-1022, 1023].
template <class D, class VI>
HWY_INLINE hn::Vec<D> Pow2(D d, VI m) {
  const hn::RebindToSigned<D> di;
  return hn::BitCast(d, hn::ShiftLeft<52>(hn::Add(m, hn::Set(di, 1023))));
}

// exp(x) = (s + t) * 2^n, with s + t = exp(r) for the reduced argument r,
// |r| <= ln2/2 (slightly more where x * log2(e) rounds), |t| small.
template <class D>
struct ExpParts {
  hn::Vec<D> s, t;
  hn::Vec<hn::RebindToSigned<D>> n;
};

template <class D>
HWY_INLINE ExpParts<D> ExpReduce(D d, hn::Vec<D> x) {
  using V = hn::Vec<D>;
  const hn::RebindToSigned<D> di;
  const V one = hn::Set(d, 1.0);
  const V shifter = hn::Set(d, 0x1.8p52);  // adds and rounds to an integer
  const V kLog2e = hn::Set(d, 0x1.71547652b82fep0);
  const V kLn2Hi = hn::Set(d, 0x1.62e42fee00000p-1);  // 32 significant bits
  const V kLn2Lo = hn::Set(d, 0x1.a39ef35793c76p-33);

  const V kd = hn::MulAdd(x, kLog2e, shifter);
  const V nd = hn::Sub(kd, shifter);
  const auto n = hn::Sub(hn::BitCast(di, kd), hn::BitCast(di, shifter));

  const V hi = hn::NegMulAdd(nd, kLn2Hi, x);  // exact: nd * kLn2Hi is exact
  const V lo = hn::Mul(nd, kLn2Lo);
  const V r = hn::Sub(hi, lo);

  // q(r) = 1/2! + r/3! + ... + r^11/13!
  V q = hn::Set(d, 1.0 / 6227020800.0);
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 479001600.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 39916800.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 3628800.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 362880.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 40320.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 5040.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 720.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 120.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 24.0));
  q = hn::MulAdd(q, r, hn::Set(d, 1.0 / 6.0));
  q = hn::MulAdd(q, r, hn::Set(d, 0.5));
  const V p = hn::Mul(hn::Mul(r, r), q);  // exp(r) - 1 - r

  // s = 1 + hi rounded; t = what that rounding lost, plus p - lo.
  const V s = hn::Add(one, hi);
  const V err = hn::Add(hn::Sub(one, s), hi);  // exact, since |hi| < 1
  return {s, hn::Add(err, hn::Sub(p, lo)), n};
}

// exp for any x, NaN and infinities included: clamps x, scales in two exact
// steps, and rounds results below 2^-1022 once, on the subnormal grid.
template <class D>
HWY_NOINLINE hn::Vec<D> ExpAnyRange(D d, hn::Vec<D> x) {
  using V = hn::Vec<D>;
  const hn::RebindToSigned<D> di;
  const V one = hn::Set(d, 1.0);
  // NaN lanes compute on 0 and are restored at the end; the clamp keeps n
  // inside [-1077, 1025], far enough for +inf and +0 to come out naturally.
  const auto isNaN = hn::IsNaN(x);
  V xc = hn::IfThenZeroElse(isNaN, x);
  xc = hn::Min(hn::Max(xc, hn::Set(d, -746.0)), hn::Set(d, 710.0));
  const ExpParts<D> e = ExpReduce(d, xc);

  const auto n1 = hn::ShiftRight<1>(e.n);
  const auto n2 = hn::Sub(e.n, n1);
  const V normal =
      hn::Mul(hn::Mul(hn::Add(e.s, e.t), Pow2(d, n1)), Pow2(d, n2));

  // Scale by 2^(n + 1022) so that the result times 2^1022 lies in [0, 1),
  // add 1 (whose ulp is then the subnormal spacing) in one rounding, and take
  // the 1 away again exactly. Only lanes with x < -707 have a valid scale.
  const V scale = Pow2(d, hn::Add(e.n, hn::Set(di, 1022)));
  const V S = hn::Mul(e.s, scale);
  const V T = hn::Mul(e.t, scale);
  const V a = hn::Add(one, S);
  const V err = hn::Add(hn::Sub(one, a), S);  // exact
  const V z = hn::Add(a, hn::Add(err, T));
  const V sub = hn::Mul(hn::Sub(z, one), hn::Set(d, 0x1p-1022));
  const auto useSub =
      hn::And(hn::Lt(xc, hn::Set(d, -707.0)), hn::Lt(hn::Add(S, T), one));
  const V result = hn::IfThenElse(useSub, sub, normal);
  return hn::IfThenElse(isNaN, hn::Add(x, x), result);
}

// exp for x in [-707, 707], where 2^n and the result are normal: n is added
// to the exponent field.
template <class D>
HWY_INLINE hn::Vec<D> ExpNormalRange(D d, hn::Vec<D> x) {
  const hn::RebindToSigned<D> di;
  const ExpParts<D> e = ExpReduce(d, x);
  const hn::Vec<D> y = hn::Add(e.s, e.t);
  return hn::BitCast(d, hn::Add(hn::BitCast(di, y), hn::ShiftLeft<52>(e.n)));
}

template <class D>
HWY_INLINE hn::Vec<D> Exp(D d, hn::Vec<D> x) {
  // NaN fails the test and takes the general path.
  if (HWY_LIKELY(hn::AllTrue(d, hn::Le(hn::Abs(x), hn::Set(d, 707.0))))) {
    return ExpNormalRange(d, x);
  }
  return ExpAnyRange(d, x);
}

// Exp for arguments known to be <= 0 or NaN (such as a square times a
// non-positive factor): one comparison fewer.
template <class D>
HWY_INLINE hn::Vec<D> ExpOfNonPositive(D d, hn::Vec<D> x) {
  if (HWY_LIKELY(hn::AllTrue(d, hn::Ge(x, hn::Set(d, -707.0))))) {
    return ExpNormalRange(d, x);
  }
  return ExpAnyRange(d, x);
}

}  // namespace HWY_NAMESPACE
}  // namespace kit
}  // namespace TOLQ
HWY_AFTER_NAMESPACE();

#endif  // TOLQ_KIT_EXP_INL_H_
