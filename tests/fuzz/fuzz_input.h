// Reading a fuzzer's bytes as grid bounds, real arguments and choices. Most
// values come from small ranges or from a table of awkward ones, so that
// short inputs reach every rule; the rest are raw bits.
#ifndef TOLQ_TESTS_FUZZ_FUZZ_INPUT_H_
#define TOLQ_TESTS_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tolq_fuzz {

class Input {
 public:
  Input(const uint8_t *data, size_t size) : p_(data), n_(size) {}

  bool Empty() const { return n_ == 0; }

  uint8_t Byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }

  template <typename T>
  T Raw() {
    T v{};
    const size_t k = n_ < sizeof v ? n_ : sizeof v;
    std::memcpy(&v, p_, k);
    p_ += k;
    n_ -= k;
    return v;
  }

  // An integer: small, awkward or raw.
  int32_t Int() {
    static constexpr int32_t kAwkward[] = {0,
                                           1,
                                           -1,
                                           2,
                                           INT32_MAX,
                                           INT32_MIN,
                                           INT32_MAX - 1,
                                           INT32_MIN + 1,
                                           1 << 30,
                                           -(1 << 30),
                                           1 << 16,
                                           46341,  // 46341^2 > 2^31
                                           1291,
                                           1625,
                                           65536,
                                           -65536};
    const uint8_t how = Byte();
    if (how < 160) return int32_t(int8_t(Byte()));
    if (how < 224) return kAwkward[Byte() % (sizeof kAwkward / 4)];
    return Raw<int32_t>();
  }

  // A real: a small multiple of 1/4, awkward or raw bits.
  double Real() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static constexpr double kAwkward[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.5,
        kInf,
        -kInf,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        1e-300,
        1e300,
        1e-160,
        1e160,
        37.5,
        709.0,
        -745.0,
        3e9};
    const uint8_t how = Byte();
    if (how < 150) return int8_t(Byte()) / 4.0;
    if (how < 230) return kAwkward[Byte() % (sizeof kAwkward / 8)];
    return Raw<double>();
  }

 private:
  const uint8_t *p_;
  size_t n_;
};

}  // namespace tolq_fuzz

#endif  // TOLQ_TESTS_FUZZ_FUZZ_INPUT_H_
