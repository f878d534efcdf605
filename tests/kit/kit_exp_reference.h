// The exponential's reference: MPFR at 256 bits, and the error of a double
// result in units in the last place of the exact value.
#ifndef TOLQ_TESTS_KIT_KIT_EXP_REFERENCE_H_
#define TOLQ_TESTS_KIT_KIT_EXP_REFERENCE_H_

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kittest {

class ExpReference {
 public:
  static constexpr mpfr_prec_t kBits = 256;

  ExpReference() {
    mpfr_inits2(kBits, x_, y_, t_, static_cast<mpfr_ptr>(nullptr));
  }
  ~ExpReference() { mpfr_clears(x_, y_, t_, static_cast<mpfr_ptr>(nullptr)); }
  ExpReference(const ExpReference &) = delete;
  ExpReference &operator=(const ExpReference &) = delete;

  // Takes exp(x) for a finite x; the calls below refer to it.
  void Set(double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_exp(y_, x_, MPFR_RNDN);
  }

  // exp(x) correctly rounded to a double (subnormal, zero or infinite as
  // the double format makes it).
  double Rounded() const { return mpfr_get_d(y_, MPFR_RNDN); }

  // |got - exp(x)| / ulp, where ulp is 2^(e - 53) for an exact value with
  // 2^(e-1) <= exp(x) < 2^e in the normal range (e capped at 1024, the top
  // binade), and 2^-1074 below it. An infinite result counts as 2^1024 unless
  // the exact value rounds to infinity. The difference is scaled in MPFR
  // before it becomes a double, so that half a subnormal step stays 0.5.
  double UlpError(double got) {
    if (std::isnan(got)) return std::numeric_limits<double>::infinity();
    if (std::isinf(got)) {
      if (got > 0 && std::isinf(Rounded())) return 0.0;
      if (got < 0) return std::numeric_limits<double>::infinity();
      mpfr_set_ui_2exp(t_, 1, 1024, MPFR_RNDN);
    } else {
      mpfr_set_d(t_, got, MPFR_RNDN);
    }
    mpfr_sub(t_, t_, y_, MPFR_RNDN);
    const long e =
        std::min<long>(std::max<long>(mpfr_get_exp(y_), -1021), 1024);
    mpfr_mul_2si(t_, t_, -(e - 53), MPFR_RNDN);
    return std::fabs(mpfr_get_d(t_, MPFR_RNDN));
  }

  // The double nearest to log(v * 2^scale) for a small positive v.
  double LogOf(double v, long scale) {
    mpfr_set_d(t_, v, MPFR_RNDN);
    mpfr_mul_2si(t_, t_, scale, MPFR_RNDN);
    mpfr_log(t_, t_, MPFR_RNDN);
    return mpfr_get_d(t_, MPFR_RNDN);
  }

 private:
  mpfr_t x_, y_, t_;
};

}  // namespace kittest

#endif  // TOLQ_TESTS_KIT_KIT_EXP_REFERENCE_H_
