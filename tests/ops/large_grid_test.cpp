// The largest grids a 32-bit host can hold, and grids it cannot. Sizes,
// lengths and offsets must not wrap in 32-bit arithmetic: the volume below
// is up to 2^31 bytes less 8 MiB, the most one array can have there (a
// 32-bit Windows process has less room, and gets the largest that fits). A
// grid too large for the address space must give std::bad_alloc, not a
// crash or a short array.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "TOLQtools.h"
#include "test_support.h"

namespace tolq_test {
namespace {

// The largest grid of 1024 x 1024 x nz samples (nz <= 255) this process
// can hold, with at least 512 MiB of volume.
std::unique_ptr<TOLQtools> LargestGrid() {
  for (int32_t nz = 255; nz >= 64; nz -= 8) {
    try {
      return std::make_unique<TOLQtools>(-512, 512, 0, 1024, -100, nz - 100);
    } catch (const std::bad_alloc &) {
    }
  }
  return nullptr;
}

// Indices spread over the volume (those that lie inside it), the far end
// included.
std::vector<size_t> Probes(size_t n) {
  std::vector<size_t> at;
  for (size_t i :
       {size_t(0), n / 3, (size_t(1) << 27) + 12345, n - n / 7, n - 1}) {
    if (i < n) at.push_back(i);
  }
  return at;
}

TEST(LargeGrid, OperationsReachTheFarEnd) {
  const std::unique_ptr<TOLQtools> grid = LargestGrid();
  ASSERT_NE(grid, nullptr);
  TOLQtools &g = *grid;
  const size_t n = Volume(g);
  std::printf("volume of %zu MiB\n", n * sizeof(double) >> 20);
  EXPECT_EQ(g.buf3D[n - 1], 0.0);

  // The widths keep every factor well above underflow.
  const double cx = 300, sx = 400, cy = 900, sy = 500, cz = 150, sz = 200;
  g.gauss3D(2, cx, sx, cy, sy, cz, sz);
  for (size_t at : Probes(n)) {
    SCOPED_TRACE(at);
    const size_t i = at % g.nx, j = at / g.nx % g.ny, k = at / Plane(g);
    const Expected want = Gauss(1, g.xcoord[i], cx, sx) *
                          Gauss(1, g.ycoord[j], cy, sy) *
                          Gauss(1, g.zcoord[k], cz, sz) * Expected{2, 0};
    EXPECT_TRUE(Near(g.buf3D[at], want));
  }
  EXPECT_EQ(g.zcoord[g.nz - 1], g.nz - 101);

  // The sigmoid of the whole volume, in place.
  std::vector<double> before;
  for (size_t at : Probes(n)) before.push_back(g.buf3D[at]);
  g.sigmoid(g.buf3D, 3, 1, int32_t(n));
  for (size_t p = 0; p < before.size(); ++p) {
    const size_t at = Probes(n)[p];
    SCOPED_TRACE(at);
    const long double e = std::exp(((long double)before[p] - 1) * -3);
    EXPECT_NEAR(g.buf3D[at], double(1 / (1 + e)), 4 * kEps);
  }
}

TEST(LargeGrid, ShiftdimOfLargeArrays) {
  // 2^25 + 2^15 values (258 MiB) in each array: two such arrays fit beside
  // each other in the 2 GiB of a 32-bit Windows process.
  const int32_t d1 = 4, d2 = 1 << 13, d3 = (1 << 10) + (1 << 3);
  const size_t n = size_t(d1) * d2 * d3;
  std::vector<double> src(n), dst(n);
  for (size_t i = 0; i < n; ++i) src[i] = double(i);
  TOLQtools g(0, 1, 0, 1, 0, 1);
  g.shiftdim(src.data(), d1, d2, d3, dst.data());
  for (size_t at : {size_t(0), n / 2 + 4099, (size_t(1) << 25) + 7, n - 1}) {
    const size_t i1 = at % d1, i2 = at / d1 % d2, i3 = at / (size_t(d1) * d2);
    EXPECT_EQ(dst[(i2 * d3 + i3) * d1 + i1], src[at]) << at;
  }
}

// Valid grids (no axis and no sample count above 2^31 - 1) whose arrays do
// not fit in a 32-bit address space.
TEST(LargeGrid, TooLargeForTheAddressSpaceThrowsBadAlloc) {
  if (sizeof(void *) != 4) GTEST_SKIP() << "these grids fit a 64-bit host";
  const Bounds grids[] = {
      {0, 1200, 0, 1200, 0, 1200},          // 13.8 GB of volume
      {0, 1 << 29, 0, 1, 0, 1},             // 4 GiB per x array: wraps
      {-(1 << 28), 1 << 28, 0, 1, 0, 1},    // 4 GiB, bounds of either sign
      {0, 1 << 16, 0, 1 << 14, 0, 1},       // an 8 GiB plane
      {0, 1 << 14, 0, 1 << 13, 0, 1 << 3},  // 8 GiB of volume
  };
  for (const Bounds &b : grids) {
    SCOPED_TRACE(ToString(b));
    EXPECT_THROW(TOLQtools(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1), std::bad_alloc);
  }
}

}  // namespace
}  // namespace tolq_test
