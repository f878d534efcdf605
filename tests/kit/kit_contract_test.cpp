// The kit's edge contract: refused counts and null arrays give an error
// status without touching memory, and the allocators give 64-byte aligned
// arrays or a null pointer, never an abort.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "kit/kit.h"

#if defined(__SANITIZE_ADDRESS__)
#define KIT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_TEST_ASAN 1
#endif
#endif

namespace {

using namespace TOLQ::kit;

// A vector function seen through untyped pointers: arrays[0] and arrays[1]
// are its array arguments in order (one of them unused by one-array forms).
struct VectorFunction {
  const char *name;
  int arrays;
  std::function<Status(void *, void *, int)> call;
};

std::vector<VectorFunction> AllVectorFunctions() {
  auto d = [](void *p) { return static_cast<double *>(p); };
  auto f = [](void *p) { return static_cast<float *>(p); };
  return {
      {"Zero", 1,
       [=](void *a, void *, int n) { return ippsZero_64f(d(a), n); }},
      {"Copy", 2,
       [=](void *a, void *b, int n) { return ippsCopy_64f(d(a), d(b), n); }},
      {"Convert_64f32f", 2,
       [=](void *a, void *b, int n) {
         return ippsConvert_64f32f(d(a), f(b), n);
       }},
      {"Convert_32f64f", 2,
       [=](void *a, void *b, int n) {
         return ippsConvert_32f64f(f(a), d(b), n);
       }},
      {"MulC", 2,
       [=](void *a, void *b, int n) {
         return ippsMulC_64f(d(a), 3.0, d(b), n);
       }},
      {"MulC_I", 1,
       [=](void *a, void *, int n) { return ippsMulC_64f_I(3.0, d(a), n); }},
      {"SubC_I", 1,
       [=](void *a, void *, int n) { return ippsSubC_64f_I(3.0, d(a), n); }},
      {"AddC_I", 1,
       [=](void *a, void *, int n) { return ippsAddC_64f_I(3.0, d(a), n); }},
      {"Sqr_I", 1,
       [=](void *a, void *, int n) { return ippsSqr_64f_I(d(a), n); }},
      {"Exp", 2,
       [=](void *a, void *b, int n) { return ippsExp_64f(d(a), d(b), n); }},
      {"Exp_I", 1,
       [=](void *a, void *, int n) { return ippsExp_64f_I(d(a), n); }},
      {"Sum", 2,
       [=](void *a, void *b, int n) { return ippsSum_64f(d(a), n, d(b)); }},
      {"Inv", 2,
       [=](void *a, void *b, int n) { return ippsInv_64f_A26(d(a), d(b), n); }},
  };
}

// Two byte arrays holding a pattern that any write would change. The source
// pattern is 0x3F.. (ordinary doubles near 0.5), so a kernel that did run
// would have real numbers to work on.
class Arenas {
 public:
  static constexpr size_t kBytes = 512;
  Arenas()
      : bytes_{std::vector<unsigned char>(kBytes, 0x3F),
               std::vector<unsigned char>(kBytes, 0xA5)} {}
  void *at(int i) { return bytes_[i].data(); }
  bool Untouched() const {
    for (unsigned char c : bytes_[0]) {
      if (c != 0x3F) return false;
    }
    for (unsigned char c : bytes_[1]) {
      if (c != 0xA5) return false;
    }
    return true;
  }

 private:
  std::vector<unsigned char> bytes_[2];
};

TEST(KitContract, RefusedCountsGiveSizeErrorAndTouchNothing) {
  for (const VectorFunction &fn : AllVectorFunctions()) {
    for (int len : {0, -1, -8, INT_MIN}) {
      SCOPED_TRACE(testing::Message() << fn.name << " len " << len);
      Arenas arenas;
      EXPECT_EQ(fn.call(arenas.at(0), arenas.at(1), len), kStsSizeErr);
      EXPECT_TRUE(arenas.Untouched());
    }
  }
}

TEST(KitContract, NullArraysGiveNullErrorAndTouchNothing) {
  for (const VectorFunction &fn : AllVectorFunctions()) {
    for (int which = 0; which < fn.arrays; ++which) {
      SCOPED_TRACE(testing::Message() << fn.name << " null array " << which);
      Arenas arenas;
      void *a = which == 0 ? nullptr : arenas.at(0);
      void *b = which == 1 ? nullptr : arenas.at(1);
      EXPECT_EQ(fn.call(a, b, 8), kStsNullPtrErr);
      EXPECT_TRUE(arenas.Untouched());
    }
  }
}

TEST(KitContract, NullArrayWithRefusedCountIsAnError) {
  for (const VectorFunction &fn : AllVectorFunctions()) {
    for (int len : {0, -3}) {
      SCOPED_TRACE(testing::Message() << fn.name << " len " << len);
      Arenas arenas;
      const Status one = fn.call(nullptr, arenas.at(1), len);
      EXPECT_TRUE(one == kStsNullPtrErr || one == kStsSizeErr) << one;
      const Status both = fn.call(nullptr, nullptr, len);
      EXPECT_TRUE(both == kStsNullPtrErr || both == kStsSizeErr) << both;
      EXPECT_TRUE(arenas.Untouched());
    }
  }
}

TEST(KitAlloc, ArraysAreAlignedAndWholeCountUsable) {
  for (int len : {1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 100, 1001, 1 << 20}) {
    SCOPED_TRACE(testing::Message() << "len " << len);
    double *d = ippsMalloc_64f(len);
    float *f = ippsMalloc_32f(len);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(f) % 64, 0u);
    // Every element is ours: write all, read all back (a short block shows
    // under AddressSanitizer or as a heap corruption at the free).
    for (int i = 0; i < len; ++i) d[i] = i, f[i] = float(-i);
    for (int i = 0; i < len; ++i) {
      if (d[i] != i || f[i] != float(-i)) FAIL() << "element " << i;
    }
    ippsFree(d);
    ippsFree(f);
  }
}

TEST(KitAlloc, RefusedCountsGiveNull) {
  for (int len : {0, -1, -64, INT_MIN}) {
    EXPECT_EQ(ippsMalloc_64f(len), nullptr) << len;
    EXPECT_EQ(ippsMalloc_32f(len), nullptr) << len;
  }
}

TEST(KitAlloc, FreeOfNullDoesNothing) { ippsFree(nullptr); }

#if defined(_WIN32)
// In a 32-bit process INT_MAX doubles or floats are more bytes than it can
// address, and 2^28 doubles (2 GiB) more than its user space (the programs
// are not large-address aware): the allocators give null.
TEST(KitAlloc, UnobtainableBytesGiveNull) {
  if (sizeof(void *) > 4) GTEST_SKIP() << "a 64-bit process may get them";
  EXPECT_EQ(ippsMalloc_64f(INT_MAX), nullptr);
  EXPECT_EQ(ippsMalloc_32f(INT_MAX), nullptr);
  EXPECT_EQ(ippsMalloc_64f(1 << 28), nullptr);
}
#else
#ifndef KIT_TEST_ASAN
// Runs in a child process: caps the address space at 4 GiB, checks that a
// small array can still be had, then asks for INT_MAX elements (16 GiB of
// doubles, 8 GiB of floats). Exits 0 when both of those give null.
[[noreturn]] void AllocateUnderCappedAddressSpace() {
  const rlim_t cap = rlim_t(4) << 30;
  struct rlimit lim;
  lim.rlim_cur = cap;
  lim.rlim_max = cap;
  if (setrlimit(RLIMIT_AS, &lim) != 0) std::_Exit(2);
  double *small = ippsMalloc_64f(1000);
  if (small == nullptr) std::_Exit(3);
  ippsFree(small);
  double *d = ippsMalloc_64f(INT_MAX);
  float *f = ippsMalloc_32f(INT_MAX);
  std::_Exit(d == nullptr && f == nullptr ? 0 : 4);
}
#endif

// Without the cap, overcommit could hand out the address space and prove
// nothing; with it, the allocators must return null, not abort.
// AddressSanitizer reserves far more address space than the cap allows.
TEST(KitAllocDeathTest, UnobtainableBytesGiveNullNotAbort) {
#ifdef KIT_TEST_ASAN
  GTEST_SKIP() << "not under AddressSanitizer";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AllocateUnderCappedAddressSpace(), testing::ExitedWithCode(0),
              "");
#endif
}
#endif  // _WIN32

}  // namespace
