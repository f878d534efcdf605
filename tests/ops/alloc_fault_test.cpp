// Every allocation of the constructor and of the operations, made to fail in
// turn through the kit's test allocator: each failure gives std::bad_alloc,
// leaks nothing, and leaves the object's buffers (and a caller's array) as
// they were; once no allocation fails, the call completes with the result it
// gives with memory to spare.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <ostream>
#include <vector>

#include "TOLQtools.h"
#include "kit/alloc_faults.h"
#include "test_support.h"

namespace tolq_test {
namespace {

namespace faults = TOLQ::kit::faults;

// Allocations any one call may make, with room to spare.
constexpr long kMaxAllocations = 16;

// Disarms the fault on every way out of a test.
class AllocFault : public ::testing::Test {
 protected:
  void TearDown() override { faults::FailAllocation(-1); }
};

TEST_F(AllocFault, ConstructorFailsAtEveryAllocation) {
  const Bounds grids[] = {{0, 5, 0, 3, 0, 2}, {-4, -1, 7, 8, 0, 6}};
  for (const Bounds &b : grids) {
    SCOPED_TRACE(ToString(b));
    const long live = faults::LiveAllocations();
    long k = 0;
    for (;; ++k) {
      ASSERT_LT(k, kMaxAllocations);
      faults::FailAllocation(k);
      try {
        TOLQtools g(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1);
        break;
      } catch (const std::bad_alloc &) {
        EXPECT_EQ(faults::LiveAllocations(), live)
            << "failing allocation " << k;
      }
    }
    faults::FailAllocation(-1);
    EXPECT_EQ(k, 6) << "one array each: three coordinates, three buffers";
    EXPECT_EQ(faults::LiveAllocations(), live);
  }
}

// An operation on a grid whose buffers hold earlier results; `host` is a
// caller's array the operation may read or write.
struct OpCase {
  const char *name;
  std::function<void(TOLQtools &, std::vector<double> &host)> run;
};

void PrintTo(const OpCase &c, std::ostream *os) { *os << c.name; }

constexpr Bounds kGrid{-3, 6, 2, 9, -1, 4};  // 9 x 7 x 5

const OpCase kOps[] = {
    {"gauss1D", [](TOLQtools &g, auto &) { g.gauss1D(2, 1, 1.5, g.ny); }},
    {"gauss1Dnorm", [](TOLQtools &g, auto &) { g.gauss1Dnorm(2, 0.3, 1, 3); }},
    {"gauss2D", [](TOLQtools &g, auto &) { g.gauss2D(2, 1, 2, 5, 3); }},
    {"gauss2Dnorm", [](TOLQtools &g, auto &) { g.gauss2Dnorm(2, 1, 2, 5, 3); }},
    {"gauss2Dridge_x",
     [](TOLQtools &g, auto &) { g.gauss2Dridge(2, 1, 2, 1); }},
    {"gauss2Dridge_y",
     [](TOLQtools &g, auto &) { g.gauss2Dridge(2, 5, 2, 0); }},
    {"gauss3D", [](TOLQtools &g, auto &) { g.gauss3D(2, 1, 2, 5, 3, 1, 1); }},
    {"gauss3Dnorm",
     [](TOLQtools &g, auto &) { g.gauss3Dnorm(2, 1, 2, 5, 3, 1, 1); }},
    {"sigmoid_own_array",
     [](TOLQtools &g, auto &host) {
       g.sigmoid(host.data(), 0.5, 1, int32_t(host.size()));
     }},
    // Values starting one entry before buf3D must be set aside first.
    {"sigmoid_into_buf3D",
     [](TOLQtools &g, auto &host) {
       double *own = g.buf3D;
       g.buf3D = host.data() + 1;
       struct Restore {
         TOLQtools &g;
         double *own;
         ~Restore() { g.buf3D = own; }
       } restore{g, own};
       g.sigmoid(host.data(), 0.5, 1, int32_t(host.size()) - 1);
     }},
    {"shiftdim_apart",
     [](TOLQtools &g, auto &host) {
       g.shiftdim(host.data(), 3, 5, 4, host.data() + 60);
     }},
    {"shiftdim_in_place",
     [](TOLQtools &g, auto &host) {
       g.shiftdim(host.data(), 3, 5, 4, host.data());
     }},
    {"shiftdim_overlapping",
     [](TOLQtools &g, auto &host) {
       g.shiftdim(host.data() + 7, 3, 5, 4, host.data());
     }},
};

class AllocFaultOp : public AllocFault,
                     public ::testing::WithParamInterface<OpCase> {};

std::vector<double> HostArray() {
  std::vector<double> host(150);
  for (size_t i = 0; i < host.size(); ++i) host[i] = double(i % 23) - 11;
  return host;
}

// A grid whose buffers hold something other than an operation's result.
void Prepare(TOLQtools &g) {
  ScribbleBuffers(g);
  g.gauss3D(3, 0, 1, 4, 2, 2, 1);
  g.gauss1D(5, 2, 3, g.nx);
}

TEST_P(AllocFaultOp, FailsAtEveryAllocationChangingNothing) {
  // The result with memory to spare.
  TOLQtools want(kGrid.x0, kGrid.x1, kGrid.y0, kGrid.y1, kGrid.z0, kGrid.z1);
  Prepare(want);
  std::vector<double> wantHost = HostArray();
  GetParam().run(want, wantHost);

  TOLQtools g(kGrid.x0, kGrid.x1, kGrid.y0, kGrid.y1, kGrid.z0, kGrid.z1);
  Prepare(g);
  const GridState before(g);
  std::vector<double> host = HostArray();
  const std::vector<double> hostBefore = host;
  const long live = faults::LiveAllocations();
  long k = 0;
  for (;; ++k) {
    ASSERT_LT(k, kMaxAllocations);
    faults::FailAllocation(k);
    try {
      GetParam().run(g, host);
      break;
    } catch (const std::bad_alloc &) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(Unchanged(before, g, kEverything));
      EXPECT_TRUE(SameBits("host array", host.data(), hostBefore));
      EXPECT_EQ(faults::LiveAllocations(), live);
    }
  }
  faults::FailAllocation(-1);
  EXPECT_EQ(faults::LiveAllocations(), live);
  EXPECT_TRUE(Unchanged(before, g, kMembers | kCoords));
  EXPECT_TRUE(SameBits("buf1D", g.buf1D, want.buf1D, size_t(g.nmax)));
  EXPECT_TRUE(SameBits("buf2D", g.buf2D, want.buf2D, Plane(g)));
  EXPECT_TRUE(SameBits("buf3D", g.buf3D, want.buf3D, Volume(g)));
  EXPECT_TRUE(SameBits("host array", host.data(), wantHost));
}

INSTANTIATE_TEST_SUITE_P(Operations, AllocFaultOp, ::testing::ValuesIn(kOps),
                         [](const ::testing::TestParamInfo<OpCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tolq_test
