// Behaviour when memory runs out: the constructor throws std::bad_alloc and
// leaks nothing; an operation either completes as it would with memory to
// spare or throws std::bad_alloc having changed nothing. Each case runs in a
// child process whose address space is capped (RLIMIT_AS), which
// AddressSanitizer's shadow memory does not survive: skipped under it, and
// where the cap is not enforced (a user-mode emulator ignores it).
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "TOLQtools.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOLQ_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLQ_TEST_ASAN 1
#endif
#endif

namespace tolq_test {
namespace {

// Exit codes of the children.
enum Outcome : int {
  kPassed = 0,
  kNoException = 1,
  kOtherException = 2,
  kChanged = 3,
  kWrongResult = 4,
  kLeaked = 5,
};

constexpr size_t kMiB = size_t(1) << 20;

// Caps this process's address space at what it maps now plus headroom.
void LimitAddressSpace(size_t headroom) {
  long pages = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  if (pages <= 0) std::_Exit(99);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max =
      rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(98);
}

// Bytes the allocator has handed out and not had back.
size_t InUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Whether a child under the cap is refused memory beyond it.
bool CapIsEnforced() {
  const pid_t pid = fork();
  if (pid == 0) {
    LimitAddressSpace(64 * kMiB);
    void *volatile p = std::malloc(256 * kMiB);
    std::_Exit(p == nullptr ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef TOLQ_TEST_ASAN
    GTEST_SKIP() << "address-space cap is incompatible with AddressSanitizer";
#endif
    if (!CapIsEnforced()) GTEST_SKIP() << "address-space cap not enforced here";
    GTEST_FLAG_SET(death_test_style, "fast");
  }
};

struct HugeGrid {
  const char *name;
  Bounds b;
};

class ConstructorOutOfMemory : public OutOfMemory,
                               public ::testing::WithParamInterface<HugeGrid> {
};

// Each attempt must throw std::bad_alloc. A leaked array (8 MiB or more
// here) would show in the allocator's count of bytes in use after repeated
// attempts; the allocator's own bookkeeping moves it by a few hundred bytes.
[[noreturn]] void ConstructorChild(const Bounds &b) {
  LimitAddressSpace(64 * kMiB);
  size_t before = 0;
  for (int attempt = 0; attempt < 9; ++attempt) {
    if (attempt == 1) before = InUse();  // after the first throw's set-up
    bool threw = false;
    try {
      TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
    } catch (const std::bad_alloc &) {
      threw = true;
    } catch (...) {
      std::_Exit(kOtherException);
    }
    if (!threw) std::_Exit(kNoException);
  }
  const size_t after = InUse();
  std::_Exit(after < before + kMiB ? kPassed : kLeaked);
}

TEST_P(ConstructorOutOfMemory, ThrowsBadAllocAndLeaksNothing) {
  EXPECT_EXIT(ConstructorChild(GetParam().b),
              ::testing::ExitedWithCode(kPassed), "");
}

// Arrays are taken in the order xcoord, ycoord, zcoord, buf1D, buf2D, buf3D:
// these fail at the first, at buf2D and at buf3D, after 0, 2 and 3 arrays of
// 8 MiB were had.
INSTANTIATE_TEST_SUITE_P(
    Grids, ConstructorOutOfMemory,
    ::testing::Values(HugeGrid{"first_array", {0, 1 << 28, 0, 1, 0, 1}},
                      HugeGrid{"plane", {0, 1 << 20, 0, 16, 0, 1}},
                      HugeGrid{"volume", {0, 1 << 20, 0, 1, 0, 512}},
                      HugeGrid{"volume_cube", {0, 1024, 0, 1024, 0, 1024}}),
    [](const ::testing::TestParamInfo<HugeGrid> &info) {
      return std::string(info.param.name);
    });

// The buffers' contents of g equal those of want (pointers aside).
bool SameContents(const TOLQtools &g, const GridState &want) {
  return SameBits("buf1D", g.buf1D, want.buf1D) &&
         SameBits("buf2D", g.buf2D, want.buf2D) &&
         SameBits("buf3D", g.buf3D, want.buf3D);
}

// Runs op on a grid whose address space leaves 4 MiB to spare, less than a
// 16 MiB profile or plane needs; a twin run without the cap gives the result.
template <class Op>
[[noreturn]] void RunCapped(const Bounds &b, Op op) {
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  TOLQtools twin(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  ScribbleBuffers(g);
  ScribbleBuffers(twin);
  op(twin);
  const GridState before(g), want(twin);
  LimitAddressSpace(4 * kMiB);
  try {
    op(g);
  } catch (const std::bad_alloc &) {
    std::_Exit(Unchanged(before, g, kEverything) ? kPassed : kChanged);
  } catch (...) {
    std::_Exit(kOtherException);
  }
  std::_Exit(Unchanged(before, g, kMembers | kCoords) && SameContents(g, want)
                 ? kPassed
                 : kWrongResult);
}

constexpr Bounds kLongX{0, 1 << 21, 0, 1, -1, 1};  // 16 MiB per x array
constexpr Bounds kLongY{-3, -2, 0, 1 << 21, 0, 1};

TEST_F(OutOfMemory, Gauss2D) {
  for (const Bounds &b : {kLongX, kLongY}) {
    SCOPED_TRACE(ToString(b));
    EXPECT_EXIT(RunCapped(b, [](TOLQtools &g) { g.gauss2D(2, 5, 3, 0, 1); }),
                ::testing::ExitedWithCode(kPassed), "");
    EXPECT_EXIT(
        RunCapped(b, [](TOLQtools &g) { g.gauss2Dnorm(2, 5, 3, 0, 1); }),
        ::testing::ExitedWithCode(kPassed), "");
  }
}

TEST_F(OutOfMemory, Gauss3D) {
  for (const Bounds &b : {kLongX, kLongY}) {
    SCOPED_TRACE(ToString(b));
    EXPECT_EXIT(
        RunCapped(b, [](TOLQtools &g) { g.gauss3D(2, 5, 3, 0, 1, 0, 1); }),
        ::testing::ExitedWithCode(kPassed), "");
    EXPECT_EXIT(
        RunCapped(b, [](TOLQtools &g) { g.gauss3Dnorm(2, 5, 3, 0, 1, 0, 1); }),
        ::testing::ExitedWithCode(kPassed), "");
  }
}

TEST_F(OutOfMemory, Gauss2Dridge) {
  EXPECT_EXIT(
      RunCapped(kLongX, [](TOLQtools &g) { g.gauss2Dridge(2, 5, 3, 1); }),
      ::testing::ExitedWithCode(kPassed), "");
  EXPECT_EXIT(
      RunCapped(kLongY, [](TOLQtools &g) { g.gauss2Dridge(2, 5, 3, 0); }),
      ::testing::ExitedWithCode(kPassed), "");
}

TEST_F(OutOfMemory, Gauss1D) {
  EXPECT_EXIT(
      RunCapped(kLongX, [](TOLQtools &g) { g.gauss1D(2, 5, 3, 1 << 21); }),
      ::testing::ExitedWithCode(kPassed), "");
  EXPECT_EXIT(
      RunCapped(kLongY,
                [](TOLQtools &g) { g.gauss1Dnorm(2, 0.5, 3, (1 << 20) - 1); }),
      ::testing::ExitedWithCode(kPassed), "");
}

// The values start one entry before buf3D (a host's array that buf3D
// points into), so they must be read before buf3D is written.
[[noreturn]] void SigmoidChild() {
  const Bounds b = kLongX;
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  const int32_t n = int32_t(Volume(g));
  std::vector<double> host(size_t(n) + 1);
  for (size_t i = 0; i < host.size(); ++i) host[i] = double(i % 97) - 48;
  // The result without the cap, from values in an array of their own.
  std::vector<double> values(host.begin(), host.end() - 1);
  g.sigmoid(values.data(), 0.5, 1, n);
  std::vector<double> want(host.size());
  want[0] = host[0];
  std::copy(g.buf3D, g.buf3D + n, want.begin() + 1);
  const std::vector<double> original = host;

  double *own = g.buf3D;
  g.buf3D = host.data() + 1;
  LimitAddressSpace(4 * kMiB);
  int outcome = kPassed;
  try {
    g.sigmoid(host.data(), 0.5, 1, n);
    if (!SameBits("host", host.data(), want)) outcome = kWrongResult;
  } catch (const std::bad_alloc &) {
    if (!SameBits("host", host.data(), original)) outcome = kChanged;
  } catch (...) {
    outcome = kOtherException;
  }
  g.buf3D = own;
  std::_Exit(outcome);
}

TEST_F(OutOfMemory, SigmoidOfValuesRunningIntoBuf3D) {
  EXPECT_EXIT(SigmoidChild(), ::testing::ExitedWithCode(kPassed), "");
}

[[noreturn]] void ShiftdimChild() {
  const int32_t d1 = 3, d2 = 1 << 10, d3 = 1 << 10;  // 24 MiB
  std::vector<double> a(size_t(d1) * d2 * d3);
  for (size_t i = 0; i < a.size(); ++i) a[i] = double(i);
  const std::vector<double> original = a;
  std::vector<double> want(a.size());
  TOLQtools g(0, 1, 0, 1, 0, 1);
  g.shiftdim(a.data(), d1, d2, d3, want.data());
  LimitAddressSpace(4 * kMiB);
  int outcome = kPassed;
  try {
    g.shiftdim(a.data(), d1, d2, d3, a.data());
    if (!SameBits("array", a.data(), want)) outcome = kWrongResult;
  } catch (const std::bad_alloc &) {
    if (!SameBits("array", a.data(), original)) outcome = kChanged;
  } catch (...) {
    outcome = kOtherException;
  }
  std::_Exit(outcome);
}

TEST_F(OutOfMemory, ShiftdimInPlace) {
  EXPECT_EXIT(ShiftdimChild(), ::testing::ExitedWithCode(kPassed), "");
}

}  // namespace
}  // namespace tolq_test
