// Aligned allocation for the kit: 64 bytes, so every array starts on a cache
// line and on a full vector of any target.
#include <cstdint>
#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif

#include "kit/kit.h"
#if defined(TOLQ_KIT_ALLOC_FAULTS)
#include <atomic>

#include "kit/alloc_faults.h"
#endif

namespace TOLQ {
namespace kit {
namespace {

constexpr size_t kAlign = 64;

#if defined(TOLQ_KIT_ALLOC_FAULTS)
std::atomic<long> gUntilFault{-1};
std::atomic<long> gLive{0};
std::atomic<size_t> gByteLimit{SIZE_MAX};

// True when this request is to fail; counts down the armed fault.
bool InjectFault(size_t bytes) {
  if (bytes > gByteLimit.load()) return true;
  long left = gUntilFault.load();
  while (left >= 0 && !gUntilFault.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}
#endif

void *AlignedBytes(int len, size_t elemSize) {
  if (len <= 0) return nullptr;
  const size_t count = static_cast<size_t>(len);
  if (count > (SIZE_MAX - kAlign) / elemSize) return nullptr;
  // aligned_alloc wants a multiple of the alignment.
  const size_t bytes = (count * elemSize + kAlign - 1) / kAlign * kAlign;
#if defined(TOLQ_KIT_ALLOC_FAULTS)
  if (InjectFault(bytes)) return nullptr;
#endif
#if defined(_WIN32)
  void *p = _aligned_malloc(bytes, kAlign);
#else
  void *p = std::aligned_alloc(kAlign, bytes);
#endif
#if defined(TOLQ_KIT_ALLOC_FAULTS)
  if (p != nullptr) ++gLive;
#endif
  return p;
}

}  // namespace

double *ippsMalloc_64f(int len) {
  return static_cast<double *>(AlignedBytes(len, sizeof(double)));
}

float *ippsMalloc_32f(int len) {
  return static_cast<float *>(AlignedBytes(len, sizeof(float)));
}

void ippsFree(void *ptr) {
#if defined(TOLQ_KIT_ALLOC_FAULTS)
  if (ptr != nullptr) --gLive;
#endif
#if defined(_WIN32)
  _aligned_free(ptr);
#else
  std::free(ptr);
#endif
}

#if defined(TOLQ_KIT_ALLOC_FAULTS)
namespace faults {

void FailAllocation(long k) { gUntilFault = k < 0 ? -1 : k; }
void FailAllocationsAbove(size_t bytes) { gByteLimit = bytes; }
long LiveAllocations() { return gLive.load(); }

}  // namespace faults
#endif

}  // namespace kit
}  // namespace TOLQ
