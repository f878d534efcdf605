// Exchange of the two outer dimensions of a caller's 3-D array.
#include <cstdint>
#include <new>
#include <stdexcept>

#include "TOLQtools.h"
#include "detail.h"
#include "kit/fused.h"
#include "kit/kit.h"

namespace TOLQ {

void TOLQtools::shiftdim(double *src, int32_t d1, int32_t d2, int32_t d3,
                         double *dst) {
  if (d1 <= 0 || d2 <= 0 || d3 <= 0) return;  // nothing to copy
  if (src == nullptr || dst == nullptr) {
    throw std::invalid_argument("shiftdim: null array with sizes > 0");
  }
  // d1 * d2 * d3 values must be addressable; d1 * d2 < 2^62 cannot overflow.
  const uint64_t limit = uint64_t(PTRDIFF_MAX) / sizeof(double);
  const uint64_t runsTimesD1 = uint64_t(d1) * uint64_t(d2);
  if (runsTimesD1 > limit / uint64_t(d3)) {
    throw std::invalid_argument(
        "shiftdim: d1 * d2 * d3 exceeds the address space");
  }
  const uint64_t count = runsTimesD1 * uint64_t(d3);

  const auto s = reinterpret_cast<uintptr_t>(src);
  const auto o = reinterpret_cast<uintptr_t>(dst);
  const uint64_t bytes = count * sizeof(double);
  const bool overlap = s < o + bytes && o < s + bytes;
  if (!overlap) {
    kit::ExchangeOuter(src, size_t(d1), size_t(d2), size_t(d3), dst);
    return;
  }
  // Overlapping arrays: exchange from a copy of the source, so that the
  // result is the one the separate arrays would give.
  if (count > uint64_t(INT32_MAX)) throw std::bad_alloc();
  detail::WorkArray<double> copy{static_cast<int32_t>(count)};
  kit::ippsCopy_64f(src, copy.get(), int32_t(count));
  kit::ExchangeOuter(copy.get(), size_t(d1), size_t(d2), size_t(d3), dst);
}

}  // namespace TOLQ
