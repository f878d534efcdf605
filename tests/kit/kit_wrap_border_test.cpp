// ippiCopyWrapBorder_32f_C1R: destination pixel (u, v) holds source pixel
// ((u - left) mod srcW, (v - top) mod srcH), the modulo non-negative; row
// padding and everything outside the image stay untouched, and refused
// arguments write nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using namespace TOLQ::kit;
using kittest::Bits;
using kittest::Guarded;
using kittest::Sentinel;

struct WrapCase {
  std::string name;
  Size src;
  int srcPad;  // floats after each source row
  Size dst;
  int dstPad;  // floats after each destination row
  int top;
  int left;
};

// GoogleTest would print the bytes of a case, padding included.
void PrintTo(const WrapCase &c, std::ostream *os) { *os << c.name; }

int Mod(int a, int m) { return ((a % m) + m) % m; }

std::vector<WrapCase> Cases() {
  std::vector<WrapCase> cases;
  // The ridge's two uses: a profile row repeated down the image with a top
  // border of ny / 2 rows (larger than the one-row source), and a profile
  // column (row step of one float) repeated across with nx / 2 columns.
  const Size planes[] = {{5, 7}, {1, 1}, {1, 9}, {17, 1}, {33, 20}, {20, 3}};
  for (const Size &p : planes) {
    const std::string size =
        std::to_string(p.width) + "x" + std::to_string(p.height);
    cases.push_back(
        {"row source " + size, {p.width, 1}, 0, p, 0, p.height / 2, 0});
    cases.push_back(
        {"column source " + size, {1, p.height}, 0, p, 0, 0, p.width / 2});
  }
  // General 2-D sources with padded rows on both sides.
  cases.push_back({"padded 5x3 into 23x11", {5, 3}, 3, {23, 11}, 6, 4, 7});
  cases.push_back({"borders past the source", {3, 2}, 1, {40, 30}, 0, 25, 30});
  cases.push_back({"largest borders", {4, 4}, 0, {9, 9}, 2, 5, 5});
  cases.push_back({"no borders", {4, 4}, 2, {13, 10}, 1, 0, 0});
  cases.push_back({"same size", {6, 5}, 1, {6, 5}, 3, 0, 0});
  cases.push_back({"one pixel", {1, 1}, 0, {7, 5}, 0, 3, 4});
  return cases;
}

class KitWrapBorder : public testing::TestWithParam<WrapCase> {};

TEST_P(KitWrapBorder, CopiesPeriodically) {
  const WrapCase &c = GetParam();
  const int srcStride = c.src.width + c.srcPad;
  const int dstStride = c.dst.width + c.dstPad;
  kittest::Values vals(0x5EED000A);

  // Source: any bit patterns (NaNs too: values are moved, never computed).
  Guarded<float> src(size_t(srcStride) * c.src.height, 3);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = kittest::FloatFromBits(uint32_t(vals.Next()));
  }
  std::vector<float> srcBefore(src.data(), src.data() + src.size());
  Guarded<float> dst(size_t(dstStride) * c.dst.height, 1);

  ASSERT_EQ(
      ippiCopyWrapBorder_32f_C1R(src.data(), srcStride * 4, c.src, dst.data(),
                                 dstStride * 4, c.dst, c.top, c.left),
      kStsNoErr);

  for (int v = 0; v < c.dst.height; ++v) {
    for (int u = 0; u < dstStride; ++u) {
      const float got = dst[size_t(v) * dstStride + u];
      float want = Sentinel<float>();  // row padding stays as it was
      if (u < c.dst.width) {
        const int sv = Mod(v - c.top, c.src.height);
        const int su = Mod(u - c.left, c.src.width);
        want = srcBefore[size_t(sv) * srcStride + su];
      }
      ASSERT_EQ(Bits(got), Bits(want)) << "pixel (" << u << ", " << v << ")";
    }
  }
  EXPECT_TRUE(dst.GuardsIntact());
  EXPECT_TRUE(src.GuardsIntact());
  for (size_t i = 0; i < src.size(); ++i) {
    ASSERT_EQ(Bits(src[i]), Bits(srcBefore[i])) << "source changed at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, KitWrapBorder, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WrapCase> &info) {
                           std::string name = info.param.name;
                           for (char &ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           }
                           return name;
                         });

// Refused arguments: each case breaks one condition of a valid call (a
// 4 x 3 source with 2 floats of row padding into a 10 x 8 destination with
// 2 floats of padding, top border 2, left border 3).
TEST(KitWrapBorderErrors, RefusedArgumentsWriteNothing) {
  struct Args {
    const float *src;
    int srcStep;
    Size srcSize;
    float *dst;
    int dstStep;
    Size dstSize;
    int top;
    int left;
  };
  struct ErrorCase {
    const char *name;
    std::function<void(Args &)> breakIt;
    Status want;
  };
  const ErrorCase cases[] = {
      {"null source", [](Args &a) { a.src = nullptr; }, kStsNullPtrErr},
      {"null destination", [](Args &a) { a.dst = nullptr; }, kStsNullPtrErr},
      {"source width 0", [](Args &a) { a.srcSize.width = 0; }, kStsSizeErr},
      {"source height 0", [](Args &a) { a.srcSize.height = 0; }, kStsSizeErr},
      {"source width -1", [](Args &a) { a.srcSize.width = -1; }, kStsSizeErr},
      {"destination width 0", [](Args &a) { a.dstSize.width = 0; },
       kStsSizeErr},
      {"destination height -2", [](Args &a) { a.dstSize.height = -2; },
       kStsSizeErr},
      {"source step below the row", [](Args &a) { a.srcStep = 12; },
       kStsStepErr},
      {"source step 0", [](Args &a) { a.srcStep = 0; }, kStsStepErr},
      {"destination step below the row", [](Args &a) { a.dstStep = 36; },
       kStsStepErr},
      {"destination step negative", [](Args &a) { a.dstStep = -48; },
       kStsStepErr},
      {"top border negative", [](Args &a) { a.top = -1; }, kStsBorderErr},
      {"left border negative", [](Args &a) { a.left = -1; }, kStsBorderErr},
      {"source below the bottom", [](Args &a) { a.top = 6; }, kStsBorderErr},
      {"source past the right edge", [](Args &a) { a.left = 7; },
       kStsBorderErr},
  };
  std::vector<float> src(6 * 3, 1.0f);
  for (const ErrorCase &ec : cases) {
    Guarded<float> dst(12 * 8, 0);
    Args a = {src.data(), 6 * 4, {4, 3}, dst.data(), 12 * 4, {10, 8}, 2, 3};
    ec.breakIt(a);
    EXPECT_EQ(ippiCopyWrapBorder_32f_C1R(a.src, a.srcStep, a.srcSize, a.dst,
                                         a.dstStep, a.dstSize, a.top, a.left),
              ec.want)
        << ec.name;
    bool untouched = dst.GuardsIntact();
    for (size_t i = 0; i < dst.size(); ++i) {
      untouched = untouched && Bits(dst[i]) == Bits(Sentinel<float>());
    }
    EXPECT_TRUE(untouched) << ec.name;
  }
  // The unbroken call is accepted, so each refusal above is for its one
  // broken condition.
  Guarded<float> dst(12 * 8, 0);
  EXPECT_EQ(ippiCopyWrapBorder_32f_C1R(src.data(), 6 * 4, {4, 3}, dst.data(),
                                       12 * 4, {10, 8}, 2, 3),
            kStsNoErr);
}

}  // namespace
