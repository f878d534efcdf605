// Aligned allocation for the kit: 64 bytes, so every array starts on a cache
// line and on a full vector of any target.
#include <cstdint>
#include <cstdlib>

#include "kit/kit.h"

namespace TOLQ {
namespace kit {
namespace {

constexpr size_t kAlign = 64;

void *AlignedBytes(int len, size_t elemSize) {
  if (len <= 0) return nullptr;
  const size_t count = static_cast<size_t>(len);
  if (count > (SIZE_MAX - kAlign) / elemSize) return nullptr;
  // aligned_alloc wants a multiple of the alignment.
  const size_t bytes = (count * elemSize + kAlign - 1) / kAlign * kAlign;
  return std::aligned_alloc(kAlign, bytes);
}

}  // namespace

double *ippsMalloc_64f(int len) {
  return static_cast<double *>(AlignedBytes(len, sizeof(double)));
}

float *ippsMalloc_32f(int len) {
  return static_cast<float *>(AlignedBytes(len, sizeof(float)));
}

void ippsFree(void *ptr) { std::free(ptr); }

}  // namespace kit
}  // namespace TOLQ
