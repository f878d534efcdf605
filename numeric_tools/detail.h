// Helpers shared by the operations' implementations; not installed.
#ifndef TOLQ_NUMERIC_TOOLS_DETAIL_H_
#define TOLQ_NUMERIC_TOOLS_DETAIL_H_

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "TOLQtools.h"
#include "kit/kit.h"

namespace TOLQ {
namespace detail {

// A work array from the kit's allocator, released on every way out.
// Taken before an operation writes anything, so that a failed allocation
// (std::bad_alloc) leaves every buffer as it was.
template <typename T>
class WorkArray {
 public:
  explicit WorkArray(int32_t n) : p_(Allocate(n)) {
    if (p_ == nullptr) throw std::bad_alloc();
  }
  ~WorkArray() { kit::ippsFree(p_); }
  WorkArray(const WorkArray &) = delete;
  WorkArray &operator=(const WorkArray &) = delete;
  T *get() const { return p_; }

 private:
  static T *Allocate(int32_t n);
  T *p_;
};

template <>
inline double *WorkArray<double>::Allocate(int32_t n) {
  return kit::ippsMalloc_64f(n);
}
template <>
inline float *WorkArray<float>::Allocate(int32_t n) {
  return kit::ippsMalloc_32f(n);
}

// Lets GCC and Clang check a printf-style format; MinGW-w64's printf family
// may follow the C99 formats or Microsoft's, and names which one.
#if defined(__MINGW32__)
#define TOLQ_PRINTF_FORMAT(f, a) \
  __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define TOLQ_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define TOLQ_PRINTF_FORMAT(f, a)
#endif

// printf-style message for an exception (std::to_string would export
// libstdc++'s unique symbols from the library).
inline std::string Message(const char *format, ...) TOLQ_PRINTF_FORMAT(1, 2);
inline std::string Message(const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The Gaussian's factor k = -0.5 / (sigma * sigma), each step rounded.
inline double GaussFactor(double sigma) {
  const double square = sigma * sigma;
  return -0.5 / square;
}

// The normalising sum of all products a_i * b_j of two unit profiles (values
// in [0, 1] or NaN). Far above the subnormal range it is (sum a) * (sum b):
// the products' own roundings change the sum by less than 64-bit precision,
// and no pass over the products is needed. Otherwise (a tiny, zero or NaN
// result) it is the sum of the rounded products themselves, in the kit's
// order, so that products that underflow to zero count as zero.
double ProductSum(const double *a, size_t na, const double *b, size_t nb);

// buf1D[0 .. n) = the profile of amplitude, centre and sigma over coords,
// buf1D[n .. nmax) = 0.
void ProfileIntoBuf1D(TOLQtools &grid, const double *coords, int32_t n,
                      double amplitude, double centre, double sigma);

// Samples in the x-y plane and in the volume, as unsigned counts.
inline size_t PlaneCount(const TOLQtools &g) {
  return size_t(g.nx) * size_t(g.ny);
}
inline size_t VolumeCount(const TOLQtools &g) {
  return PlaneCount(g) * size_t(g.nz);
}

}  // namespace detail
}  // namespace TOLQ

#endif  // TOLQ_NUMERIC_TOOLS_DETAIL_H_
