// shiftdim: a caller's 3-D array (d1 fastest, then d2, then d3) copied with
// its two outer dimensions exchanged (d1 fastest, then d3, then d2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "TOLQtools.h"
#include "test_support.h"

namespace tolq_test {
namespace {

constexpr double kGuard = -7777.0;  // marks entries past the array

// Source values equal to their index.
std::vector<double> Iota(size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = double(i);
  return v;
}

// dst[i1 + d1 * (i3 + d3 * i2)] = src[i1 + d1 * (i2 + d2 * i3)].
std::vector<double> Exchanged(const std::vector<double> &src, int d1, int d2,
                              int d3) {
  std::vector<double> dst(src.size());
  for (int i3 = 0; i3 < d3; ++i3) {
    for (int i2 = 0; i2 < d2; ++i2) {
      for (int i1 = 0; i1 < d1; ++i1) {
        dst[i1 + size_t(d1) * (i3 + size_t(d3) * i2)] =
            src[i1 + size_t(d1) * (i2 + size_t(d2) * i3)];
      }
    }
  }
  return dst;
}

class ShiftdimGrid : public ::testing::Test {
 protected:
  ShiftdimGrid() : g(0, 3, 0, 4, 0, 5) { ScribbleBuffers(g); }
  TOLQtools g;
};

TEST_F(ShiftdimGrid, KnownExchanges) {
  std::vector<double> src = Iota(12), dst(12, kGuard);
  g.shiftdim(src.data(), 2, 3, 2, dst.data());
  EXPECT_EQ(dst, (std::vector<double>{0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11}));

  // d1 = 1: a transpose of 3 rows of 2 into 2 rows of 3.
  std::vector<double> t(6, kGuard);
  g.shiftdim(src.data(), 1, 2, 3, t.data());
  EXPECT_EQ(t, (std::vector<double>{0, 2, 4, 1, 3, 5}));
}

struct Shape {
  int d1, d2, d3;
};

class ShiftdimShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ShiftdimShapes, MatchesTheIndexRuleAndInverts) {
  const Shape s = GetParam();
  const size_t n = size_t(s.d1) * s.d2 * s.d3;
  TOLQtools g(0, 2, 0, 2, 0, 2);
  ScribbleBuffers(g);
  const GridState before(g);
  std::vector<double> src = Iota(n);
  for (double &v : src) v = v * 0.5 - 3;  // non-integers and negatives too
  const std::vector<double> original = src;
  std::vector<double> dst(n + 9, kGuard);

  g.shiftdim(src.data(), s.d1, s.d2, s.d3, dst.data());

  EXPECT_TRUE(SameBits("dst", dst.data(), Exchanged(src, s.d1, s.d2, s.d3)));
  for (size_t i = n; i < n + 9; ++i) EXPECT_EQ(dst[i], kGuard) << i;
  EXPECT_TRUE(SameBits("src", src.data(), original));
  EXPECT_TRUE(Unchanged(before, g, kEverything));
  if (s.d2 == 1 || s.d3 == 1) {
    EXPECT_TRUE(SameBits("dst (layouts coincide)", dst.data(), src.data(), n));
  }
  // The exchange with the outer sizes swapped undoes it.
  std::vector<double> back(n, kGuard);
  g.shiftdim(dst.data(), s.d1, s.d3, s.d2, back.data());
  EXPECT_TRUE(SameBits("round trip", back.data(), original));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShiftdimShapes,
    ::testing::Values(Shape{2, 3, 2}, Shape{1, 2, 3}, Shape{1, 1, 1},
                      Shape{4, 1, 5}, Shape{3, 6, 1}, Shape{1, 17, 31},
                      Shape{1, 64, 33}, Shape{2, 31, 17}, Shape{3, 9, 5},
                      Shape{5, 33, 40}, Shape{15, 4, 7}, Shape{16, 3, 5},
                      Shape{17, 5, 3}, Shape{64, 2, 9}, Shape{7, 1, 1}),
    [](const ::testing::TestParamInfo<Shape> &info) {
      return std::to_string(info.param.d1) + "x" +
             std::to_string(info.param.d2) + "x" +
             std::to_string(info.param.d3);
    });

TEST(ShiftdimValues, Buf3DLayoutComesOutWithZBeforeY) {
  TOLQtools g(-1, 4, 2, 5, 0, 4);  // nx 5, ny 3, nz 4
  std::vector<double> vol(Volume(g));
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 5; ++i)
        vol[(k * 3 + j) * 5 + i] = 100 * i + 10 * j + k;
    }
  }
  std::vector<double> out(vol.size());
  g.shiftdim(vol.data(), g.nx, g.ny, g.nz, out.data());
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[(j * 4 + k) * 5 + i], 100 * i + 10 * j + k);
      }
    }
  }
}

TEST(ShiftdimValues, NonPositiveSizesCopyNothing) {
  TOLQtools g(0, 3, 0, 4, 0, 5);
  ScribbleBuffers(g);
  const GridState before(g);
  std::vector<double> src = Iota(64), dst(64, kGuard);
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const Shape shapes[] = {{0, 3, 2},    {-1, 3, 2},   {kMin, 3, 2}, {2, 0, 2},
                          {2, -3, 2},   {2, kMin, 2}, {2, 3, 0},    {2, 3, -1},
                          {2, 3, kMin}, {0, 0, 0},    {-5, -5, -5}, {4, 0, -4}};
  for (const Shape &s : shapes) {
    g.shiftdim(src.data(), s.d1, s.d2, s.d3, dst.data());
    // Null arrays are not touched either when there is nothing to copy.
    g.shiftdim(nullptr, s.d1, s.d2, s.d3, nullptr);
    for (double v : dst) ASSERT_EQ(v, kGuard) << s.d1 << s.d2 << s.d3;
  }
  EXPECT_TRUE(SameBits("src", src.data(), Iota(64)));
  EXPECT_TRUE(Unchanged(before, g, kEverything));
}

TEST(ShiftdimValues, NullArrayWithPositiveSizesIsRejected) {
  TOLQtools g(0, 3, 0, 4, 0, 5);
  ScribbleBuffers(g);
  const GridState before(g);
  std::vector<double> src = Iota(12), dst(12, kGuard);
  EXPECT_THROW(g.shiftdim(nullptr, 2, 3, 2, dst.data()), std::invalid_argument);
  EXPECT_THROW(g.shiftdim(src.data(), 2, 3, 2, nullptr), std::invalid_argument);
  EXPECT_THROW(g.shiftdim(nullptr, 1, 1, 1, nullptr), std::invalid_argument);
  for (double v : dst) EXPECT_EQ(v, kGuard);
  EXPECT_TRUE(Unchanged(before, g, kEverything));
}

// Exits with 0 when shiftdim refuses the sizes and leaves dst alone.
[[noreturn]] void HugeShiftdimChild(int32_t d1, int32_t d2, int32_t d3) {
  TOLQtools g(0, 1, 0, 1, 0, 1);
  double src[4] = {1, 2, 3, 4}, dst[4] = {0, 0, 0, 0};
  try {
    g.shiftdim(src, d1, d2, d3, dst);
  } catch (const std::invalid_argument &) {
    std::_Exit(dst[0] == 0 ? 0 : 3);
  } catch (...) {
    std::_Exit(2);
  }
  std::_Exit(1);
}

TEST(ShiftdimValues, SizesBeyondTheAddressSpaceAreRejected) {
  // Products of 2^64 or more values cannot be addressed, including ones whose
  // 64-bit product wraps to a small count. Run in a child, so that a copy
  // through the short arrays shows as a failure rather than ending the run.
  struct Huge {
    int32_t d1, d2, d3;
  } const cases[] = {
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
       std::numeric_limits<int32_t>::max()},
      {1 << 21, 1 << 21, 1 << 22},  // exactly 2^64: wraps to 0
      {1 << 22, 1 << 21, 1 << 21},
      {(1 << 21) + 1, 1 << 21, 1 << 22},  // wraps to 2^43
      {1 << 20, 1 << 20, 1 << 20},        // 2^60 values: 2^63 bytes
  };
  for (const Huge &h : cases) {
    SCOPED_TRACE(std::to_string(h.d1) + " x " + std::to_string(h.d2) + " x " +
                 std::to_string(h.d3));
    EXPECT_EXIT(HugeShiftdimChild(h.d1, h.d2, h.d3),
                ::testing::ExitedWithCode(0), "");
  }
}

// Overlapping arrays give what separate arrays would: the source as it was
// on entry, exchanged.
struct OverlapCase {
  Shape s;
  int offset;  // dst - src, in values
};

class ShiftdimOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(ShiftdimOverlap, SameResultAsSeparateArrays) {
  const OverlapCase c = GetParam();
  const size_t n = size_t(c.s.d1) * c.s.d2 * c.s.d3;
  const size_t pad = n + 8;
  std::vector<double> buffer(pad + n + pad, kGuard);
  double *src = buffer.data() + pad;
  for (size_t i = 0; i < n; ++i) src[i] = double(i) + 0.5;
  const std::vector<double> values(src, src + n);
  double *dst = src + c.offset;
  std::vector<double> want = buffer;
  const std::vector<double> exchanged =
      Exchanged(values, c.s.d1, c.s.d2, c.s.d3);
  std::copy(exchanged.begin(), exchanged.end(), want.begin() + pad + c.offset);

  TOLQtools g(0, 2, 0, 2, 0, 2);
  g.shiftdim(src, c.s.d1, c.s.d2, c.s.d3, dst);

  EXPECT_TRUE(SameBits("array", buffer.data(), want));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftdimOverlap,
    ::testing::Values(OverlapCase{{2, 3, 2}, 0}, OverlapCase{{1, 17, 31}, 0},
                      OverlapCase{{3, 9, 5}, 0}, OverlapCase{{17, 5, 3}, 0},
                      OverlapCase{{2, 3, 2}, 1}, OverlapCase{{2, 3, 2}, -1},
                      OverlapCase{{2, 3, 2}, 11}, OverlapCase{{2, 3, 2}, -11},
                      OverlapCase{{1, 31, 17}, 5},
                      OverlapCase{{1, 31, 17}, -64},
                      OverlapCase{{16, 4, 3}, 16}, OverlapCase{{16, 4, 3}, -17},
                      OverlapCase{{5, 7, 9}, 100},
                      OverlapCase{{5, 7, 9}, -314}));

TEST(ShiftdimValues, BuffersOfTheObjectAsArrays) {
  // buf3D into buf2D-sized pieces and back: only the destination changes.
  TOLQtools g(0, 3, 0, 4, 0, 5);
  ScribbleBuffers(g);
  const GridState before(g);
  std::vector<double> out(Volume(g), kGuard);
  g.shiftdim(g.buf3D, g.nx, g.ny, g.nz, out.data());
  EXPECT_TRUE(Unchanged(before, g, kEverything));
  g.shiftdim(out.data(), g.nx, g.nz, g.ny, g.buf3D);
  EXPECT_TRUE(Unchanged(before, g, kEverything));  // the round trip
  g.shiftdim(g.buf3D, g.nx, g.ny, g.nz, g.buf3D);  // in place
  EXPECT_TRUE(SameBits("buf3D in place", g.buf3D, out.data(), out.size()));
  EXPECT_TRUE(Unchanged(before, g, kMembers | kCoords | kBuf1D | kBuf2D));
}

}  // namespace
}  // namespace tolq_test
