// Fault injection into the kit's allocator, for tests. Present only in the
// test build of the kit (TOLQ_KIT_ALLOC_FAULTS); the shipped library's
// allocator has none of it.
#ifndef TOLQ_KIT_ALLOC_FAULTS_H_
#define TOLQ_KIT_ALLOC_FAULTS_H_

#include <cstddef>

namespace TOLQ {
namespace kit {
namespace faults {

// The allocation k requests from now (0: the next one) fails as if memory had
// run out; the others succeed. A negative k disarms the fault.
void FailAllocation(long k);
// Every request of more than this many bytes fails (SIZE_MAX: none).
void FailAllocationsAbove(size_t bytes);
// Arrays handed out and not yet released.
long LiveAllocations();

}  // namespace faults
}  // namespace kit
}  // namespace TOLQ

#endif  // TOLQ_KIT_ALLOC_FAULTS_H_
