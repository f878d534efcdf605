// Shared helpers of the kit tests: bit comparisons, guarded arrays that show
// any write outside their range, reproducible value streams and a fixture
// that runs a test once for every SIMD target compiled into the kit.
#ifndef TOLQ_TESTS_KIT_KIT_TEST_UTIL_H_
#define TOLQ_TESTS_KIT_KIT_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hwy/targets.h"

namespace kittest {

inline uint64_t Bits(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
inline uint32_t Bits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
inline double DoubleFromBits(uint64_t u) {
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
inline float FloatFromBits(uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// Same bit pattern, or both NaN: a compiler may swap the operands of a
// scalar product, so which NaN payload survives is not fixed in scalar code.
template <typename T>
bool SameValue(T a, T b) {
  return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b);
}

inline std::string Hex(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%016llx)", v,
                static_cast<unsigned long long>(Bits(v)));
  return text;
}

// Counts around every vector width the kit may use (1, 2, 4 and 8 lanes,
// loops unrolled by two and four vectors).
inline const std::vector<int> &SweepCounts() {
  static const std::vector<int> counts = {
      1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 67, 100};
  return counts;
}

// Filler of guard cells: signalling NaNs whose payloads no arithmetic makes.
template <typename T>
T Sentinel();
template <>
inline double Sentinel<double>() {
  return DoubleFromBits(0x7FF4DEADBEEF1234ull);
}
template <>
inline float Sentinel<float>() {
  return FloatFromBits(0x7FA5A5A5u);
}

// n values starting `offset` elements after a 64-byte boundary, with guard
// cells before and after them that must keep their sentinel bits.
template <typename T>
class Guarded {
 public:
  static constexpr size_t kGuard = 16;

  Guarded(size_t n, size_t offset)
      : n_(n), storage_(n + offset + 2 * kGuard + 64 / sizeof(T)) {
    const auto start = reinterpret_cast<uintptr_t>(storage_.data() + kGuard);
    const size_t skip = ((64 - start % 64) % 64) / sizeof(T);
    data_ = storage_.data() + kGuard + skip + offset;
    for (T &v : storage_) v = Sentinel<T>();
  }

  T *data() { return data_; }
  const T *data() const { return data_; }
  size_t size() const { return n_; }
  T &operator[](size_t i) { return data_[i]; }
  const T &operator[](size_t i) const { return data_[i]; }

  // Whether every cell outside [data(), data() + size()) is unchanged.
  bool GuardsIntact() const {
    const T s = Sentinel<T>();
    for (size_t i = 0; i < storage_.size(); ++i) {
      const T *p = storage_.data() + i;
      const bool inside = p >= data_ && p < data_ + n_;
      if (!inside && Bits(*p) != Bits(s)) return false;
    }
    return true;
  }

 private:
  size_t n_;
  std::vector<T> storage_;
  T *data_;
};

// Reproducible values: a fixed-seed generator and the mixtures the tests
// draw from.
class Values {
 public:
  explicit Values(uint64_t seed) : state_(seed) {}

  // splitmix64: the same stream with every compiler and library.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), 53 random bits.
  double Unit() { return double(Next() >> 11) * 0x1p-53; }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Any bit pattern: every exponent, subnormals, infinities and NaNs.
  double AnyBits() { return DoubleFromBits(Next()); }

  // Values worth feeding to arithmetic: ordinary numbers of many magnitudes,
  // raw bit patterns, and the special values.
  double Mixed() {
    const uint64_t pick = Next() % 8;
    if (pick < 4) {
      const int e = int(Next() % 40) - 20;
      return std::ldexp(Uniform(-1.0, 1.0), e);
    }
    if (pick < 6) return AnyBits();
    return Special();
  }

  double Special() {
    static const double kSpecial[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        DoubleFromBits(0x7FF8000000ABCDEFull),  // NaN with a payload
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        DBL_MIN,
        -DBL_MIN,
        0x1.8p-1040,  // subnormal
        DBL_MAX,
        -DBL_MAX,
        1e300,
        -1e-300};
    return kSpecial[Next() % (sizeof kSpecial / sizeof kSpecial[0])];
  }

 private:
  uint64_t state_;
};

// How NaN results are compared. kExact: payload and sign too, for runs in
// which no operation meets two NaNs, so each NaN has one source. kAny: any
// NaN for a NaN, where two NaNs may meet in one operation: IEEE 754 leaves
// open which of them comes out, and a compiler orders the operands of a
// commutative operation as it likes.
enum class NaNs { kExact, kAny };

// got[i] against want[i], bit for bit apart from NaNs under kAny; names the
// first difference.
inline testing::AssertionResult SameArrays(const double *got,
                                           const double *want, size_t n,
                                           NaNs nans) {
  for (size_t i = 0; i < n; ++i) {
    const bool same = nans == NaNs::kAny ? SameValue(got[i], want[i])
                                         : Bits(got[i]) == Bits(want[i]);
    if (!same) {
      return testing::AssertionFailure()
             << "index " << i << ": got " << Hex(got[i]) << ", want "
             << Hex(want[i]);
    }
  }
  return testing::AssertionSuccess();
}

// The SIMD targets compiled into the kit and supported by this CPU, best
// first, and the choice of one of them for the kit's dispatch (0: the best
// again). A kit compiled for its static target alone (HWY_COMPILE_ONLY_STATIC,
// without Highway's library) has one target and nothing to choose.
#if defined(HWY_COMPILE_ONLY_STATIC)
inline std::vector<int64_t> KitTargets() { return {HWY_STATIC_TARGET}; }
inline void UseTarget(int64_t) {}
#else
inline std::vector<int64_t> KitTargets() {
  return hwy::SupportedAndGeneratedTargets();
}
inline void UseTarget(int64_t target) {
  hwy::SetSupportedTargetsForTest(target);
}
#endif

// Runs a test once per SIMD target compiled into the kit and supported by
// this CPU; the kit's dispatch follows the target chosen here.
class EachTarget : public ::testing::TestWithParam<int64_t> {
 protected:
  void SetUp() override { UseTarget(GetParam()); }
  void TearDown() override { UseTarget(0); }
};

// Targets for the cases past the streaming threshold, which cost time and
// memory: the best target and the narrowest other vector target (when there
// is one), so that two vector widths meet the streamed paths.
inline std::vector<int64_t> LargeCaseTargets() {
  const std::vector<int64_t> all = KitTargets();
  std::vector<int64_t> chosen;
  if (all.empty()) return chosen;
  chosen.push_back(all.front());
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (*it == HWY_SCALAR || *it == HWY_EMU128) continue;
    if (*it != all.front()) chosen.push_back(*it);
    break;
  }
  return chosen;
}

inline std::string TargetParamName(
    const ::testing::TestParamInfo<int64_t> &info) {
  return hwy::TargetName(info.param);
}

}  // namespace kittest

#define KIT_INSTANTIATE_EACH_TARGET(Suite)                             \
  INSTANTIATE_TEST_SUITE_P(Kit, Suite,                                 \
                           ::testing::ValuesIn(kittest::KitTargets()), \
                           kittest::TargetParamName)

#define KIT_INSTANTIATE_LARGE_CASE_TARGETS(Suite)                            \
  INSTANTIATE_TEST_SUITE_P(Kit, Suite,                                       \
                           ::testing::ValuesIn(kittest::LargeCaseTargets()), \
                           kittest::TargetParamName)

#endif  // TOLQ_TESTS_KIT_KIT_TEST_UTIL_H_
