// The sampling grid: construction, layout, ownership and destruction.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "TOLQtools.h"
#include "kit/kit.h"
#include "test_support.h"

namespace tolq_test {
namespace {

// Objects are made from six bounds only, and never duplicated.
static_assert(std::is_constructible_v<TOLQtools, int32_t, int32_t, int32_t,
                                      int32_t, int32_t, int32_t>);
static_assert(!std::is_default_constructible_v<TOLQtools>);
static_assert(!std::is_copy_constructible_v<TOLQtools>);
static_assert(!std::is_copy_assignable_v<TOLQtools>);
static_assert(!std::is_move_constructible_v<TOLQtools>);
static_assert(!std::is_move_assignable_v<TOLQtools>);
static_assert(std::is_polymorphic_v<TOLQtools>);
static_assert(std::has_virtual_destructor_v<TOLQtools>);

// The host reads the members directly: their types are the interface.
static_assert(std::is_same_v<decltype(TOLQtools::nx), int32_t>);
static_assert(std::is_same_v<decltype(TOLQtools::ny), int32_t>);
static_assert(std::is_same_v<decltype(TOLQtools::nz), int32_t>);
static_assert(std::is_same_v<decltype(TOLQtools::owns), bool> &&
              sizeof(bool) == 1);
static_assert(std::is_same_v<decltype(TOLQtools::nmax), int32_t>);
static_assert(std::is_same_v<decltype(TOLQtools::xcoord), double *>);
static_assert(std::is_same_v<decltype(TOLQtools::ycoord), double *>);
static_assert(std::is_same_v<decltype(TOLQtools::zcoord), double *>);
static_assert(std::is_same_v<decltype(TOLQtools::buf1D), double *>);
static_assert(std::is_same_v<decltype(TOLQtools::buf2D), double *>);
static_assert(std::is_same_v<decltype(TOLQtools::buf3D), double *>);

ptrdiff_t OffsetOf(const TOLQtools &g, const void *member) {
  return static_cast<const char *>(member) - reinterpret_cast<const char *>(&g);
}

// Offsets of the members as the host sees them: after the vtable pointer,
// with the pointers aligned to their own size.
struct Layout {
  ptrdiff_t nx, ny, nz, owns, nmax, xcoord, ycoord, zcoord, buf1D, buf2D, buf3D,
      size;
};
constexpr Layout kLayout32{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48};
constexpr Layout kLayout64{8, 12, 16, 20, 24, 32, 40, 48, 56, 64, 72, 80};

TEST(Grid, LayoutIsTheHostsView) {
  static_assert(sizeof(void *) == 4 || sizeof(void *) == 8);
  const Layout want = sizeof(void *) == 4 ? kLayout32 : kLayout64;
  TOLQtools g(0, 2, 0, 3, 0, 4);
  EXPECT_EQ(ptrdiff_t(sizeof(TOLQtools)), want.size);
  EXPECT_EQ(OffsetOf(g, &g.nx), want.nx);
  EXPECT_EQ(OffsetOf(g, &g.ny), want.ny);
  EXPECT_EQ(OffsetOf(g, &g.nz), want.nz);
  EXPECT_EQ(OffsetOf(g, &g.owns), want.owns);
  EXPECT_EQ(OffsetOf(g, &g.nmax), want.nmax);
  EXPECT_EQ(OffsetOf(g, &g.xcoord), want.xcoord);
  EXPECT_EQ(OffsetOf(g, &g.ycoord), want.ycoord);
  EXPECT_EQ(OffsetOf(g, &g.zcoord), want.zcoord);
  EXPECT_EQ(OffsetOf(g, &g.buf1D), want.buf1D);
  EXPECT_EQ(OffsetOf(g, &g.buf2D), want.buf2D);
  EXPECT_EQ(OffsetOf(g, &g.buf3D), want.buf3D);
}

struct GridCase {
  Bounds b;
  int32_t nmax;
};

class GridConstruction : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridConstruction, SizesCoordinatesAndBuffers) {
  const Bounds b = GetParam().b;
  TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
  const int64_t nx = int64_t(b.x1) - b.x0, ny = int64_t(b.y1) - b.y0,
                nz = int64_t(b.z1) - b.z0;
  EXPECT_EQ(g.nx, nx);
  EXPECT_EQ(g.ny, ny);
  EXPECT_EQ(g.nz, nz);
  EXPECT_EQ(g.nmax, GetParam().nmax);
  EXPECT_TRUE(g.owns);

  // Coordinates: the lower bound + i, exact even at the ends of the 32-bit
  // range.
  for (int64_t i = 0; i < nx; ++i) EXPECT_EQ(g.xcoord[i], double(b.x0 + i));
  for (int64_t i = 0; i < ny; ++i) EXPECT_EQ(g.ycoord[i], double(b.y0 + i));
  for (int64_t i = 0; i < nz; ++i) EXPECT_EQ(g.zcoord[i], double(b.z0 + i));

  // buf3D is +0 throughout; buf1D and buf2D are writable over their lengths
  // (an overrun shows under AddressSanitizer).
  for (size_t i = 0; i < Volume(g); ++i) {
    ASSERT_TRUE(IsPlusZero(g.buf3D[i])) << "buf3D[" << i << "]";
  }
  Scribble(g.buf1D, size_t(g.nmax), 1.0);
  Scribble(g.buf2D, Plane(g), 2.0);
  EXPECT_EQ(g.buf1D[g.nmax - 1], 1.0 - 0.25 * (g.nmax - 1));

  // Six distinct arrays.
  const double *p[6] = {g.xcoord, g.ycoord, g.zcoord,
                        g.buf1D,  g.buf2D,  g.buf3D};
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(p[i], nullptr);
    for (int j = 0; j < i; ++j) EXPECT_NE(p[i], p[j]);
  }
}

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Bounds, GridConstruction,
    ::testing::Values(GridCase{{0, 4, 0, 3, 0, 2}, 4},
                      GridCase{{-3, 2, 10, 11, -1, 1}, 5},
                      GridCase{{0, 2, 0, 9, 0, 7}, 9},    // y longest
                      GridCase{{0, 2, 0, 3, 0, 7}, 7},    // z longest
                      GridCase{{0, 5, 0, 5, 0, 5}, 5},    // all equal
                      GridCase{{7, 8, -9, -8, 0, 1}, 1},  // one sample
                      GridCase{{2147483640, kMax, 0, 1, 0, 1}, 7},
                      GridCase{{kMin, -2147483645, 0, 2, 0, 1}, 3},
                      GridCase{{0, 1, kMax - 3, kMax, kMin, kMin + 2}, 3}));

struct BadBounds {
  const char *why;
  Bounds b;
};

class GridRejects : public ::testing::TestWithParam<BadBounds> {};

TEST_P(GridRejects, InvalidArgumentNamingTheBounds) {
  const Bounds b = GetParam().b;
  try {
    TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
    ADD_FAILURE() << "no exception for " << ToString(b);
  } catch (const std::invalid_argument &e) {
    const std::string message = e.what();
    for (int32_t v : {b.x0, b.x1, b.y0, b.y1, b.z0, b.z1}) {
      EXPECT_NE(message.find(std::to_string(v)), std::string::npos)
          << "message \"" << message << "\" does not name " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, GridRejects,
    ::testing::Values(
        BadBounds{"empty x", {12, 12, 0, 3, 0, 2}},
        BadBounds{"reversed x", {13, -11, 0, 3, 0, 2}},
        BadBounds{"empty y", {0, 3, 55, 55, 0, 2}},
        BadBounds{"reversed y", {0, 3, 99, 98, 0, 2}},
        BadBounds{"empty z", {0, 3, 0, 2, -7, -7}},
        BadBounds{"reversed z", {0, 3, 0, 2, 1000, -1000}},
        BadBounds{"extreme reversed", {kMax, kMin, 0, 1, 0, 1}},
        // A size of 2^31 or more does not fit 32-bit signed arithmetic.
        BadBounds{"x size 2^31", {-1, kMax, 0, 1, 0, 1}},
        BadBounds{"y size 2^32 - 1", {0, 1, kMin, kMax, 0, 1}},
        BadBounds{"z size 2^31 + 9", {0, 1, 0, 1, -10, kMax}},
        // Sample counts above 2^31 - 1, including ones whose 32-bit product
        // wraps to a small or zero value.
        BadBounds{"count 2^31", {0, 65536, 0, 32768, 0, 1}},
        BadBounds{"count 1291^3", {0, 1291, -5, 1286, 3, 1294}},
        BadBounds{"count wraps to 0", {0, 65536, 0, 65536, 0, 65536}},
        BadBounds{"count wraps small", {0, 65537, 0, 65537, 0, 1}},
        BadBounds{"plane wraps negative", {0, 46341, 0, 46341, 0, 1}}),
    [](const ::testing::TestParamInfo<BadBounds> &info) {
      std::string name = info.param.why;
      for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(Grid, DestructorFreesOnlyWhenOwning) {
  // With owns cleared the six arrays stay allocated: they are still usable
  // (AddressSanitizer would report a use after free) and released here,
  // once (a second release would be reported as a double free).
  auto *g = new TOLQtools(-2, 3, 0, 4, 1, 3);
  double *arrays[6] = {g->xcoord, g->ycoord, g->zcoord,
                       g->buf1D,  g->buf2D,  g->buf3D};
  const size_t lengths[6] = {5, 4, 2, 5, 20, 40};
  g->owns = false;
  delete g;
  for (int i = 0; i < 6; ++i) {
    Scribble(arrays[i], lengths[i], 5.0);
    EXPECT_EQ(arrays[i][lengths[i] - 1], 5.0 - 0.25 * double(lengths[i] - 1));
    TOLQ::kit::ippsFree(arrays[i]);
  }
}

TEST(Grid, AutomaticScalarAndArrayObjectsReleaseEverything) {
  // Run under LeakSanitizer, these show that each form of destruction gives
  // all six arrays back.
  { TOLQtools automatic(0, 3, 0, 3, 0, 3); }
  TOLQtools *one = new TOLQtools(0, 17, -4, 5, 2, 3);
  EXPECT_EQ(one->nmax, 17);
  delete one;

  TOLQtools *three = new TOLQtools[3]{
      {0, 1, 0, 2, 0, 3}, {-5, 5, 0, 1, 0, 1}, {1, 4, 1, 4, 1, 4}};
  EXPECT_EQ(three[0].nmax, 3);
  EXPECT_EQ(three[1].nmax, 10);
  EXPECT_EQ(three[2].nmax, 3);
  EXPECT_EQ(three[1].xcoord[0], -5.0);
  delete[] three;
}

TEST(Grid, ObjectsAreIndependent) {
  TOLQtools a(0, 4, 0, 3, 0, 2), b(0, 4, 0, 3, 0, 2);
  for (const double *p :
       {b.xcoord, b.ycoord, b.zcoord, b.buf1D, b.buf2D, b.buf3D}) {
    for (const double *q :
         {a.xcoord, a.ycoord, a.zcoord, a.buf1D, a.buf2D, a.buf3D}) {
      EXPECT_NE(p, q);
    }
  }
  ScribbleBuffers(b);  // buf1D and buf2D start uninitialised
  const GridState before(b);
  a.gauss3D(2, 1, 1, 1, 1, 1, 1);
  a.gauss1D(1, 0, 1, 4);
  EXPECT_TRUE(Unchanged(before, b, kEverything));
}

}  // namespace
}  // namespace tolq_test
