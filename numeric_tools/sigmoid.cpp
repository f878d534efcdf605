// The logistic sigmoid of a caller's vector, into buf3D.
#include <cstdint>
#include <stdexcept>

#include "TOLQtools.h"
#include "detail.h"
#include "kit/fused.h"
#include "kit/kit.h"

namespace TOLQ {

void TOLQtools::sigmoid(double *src, double slope, double centre,
                        int32_t length) {
  if (length <= 0) return;
  if (src == nullptr) {
    throw std::invalid_argument(
        detail::Message("sigmoid: null src with length %d", length));
  }
  if (size_t(length) > detail::VolumeCount(*this)) {
    throw std::invalid_argument(
        detail::Message("sigmoid: length %d exceeds nx * ny * nz (%zu)", length,
                        detail::VolumeCount(*this)));
  }

  // The results are the sigmoid of the values src held on entry, even when
  // src overlaps buf3D. Reading and writing in one forward pass is safe when
  // src starts at or after buf3D; a src that starts before buf3D and reaches
  // into it is first copied aside.
  const auto from = reinterpret_cast<uintptr_t>(src);
  const auto to = reinterpret_cast<uintptr_t>(buf3D);
  const size_t bytes = size_t(length) * sizeof(double);
  const bool clobbers = from < to && to - from < bytes;
  // 1 / (1 + exp((v - centre) * -slope)), the sign changed once, exactly.
  if (!clobbers) {
    kit::Sigmoid(src, size_t(length), centre, -slope, buf3D);
    return;
  }
  detail::WorkArray<double> staged(length);
  kit::ippsCopy_64f(src, staged.get(), length);
  kit::Sigmoid(staged.get(), size_t(length), centre, -slope, buf3D);
}

}  // namespace TOLQ
