// Bit identity between the library's one-pass kernels and the plain sequence
// of kit calls (reference_sequence.h), on grids of awkward sizes and with
// NaN, infinite and zero arguments. Every buffer is compared bit for bit:
// all nmax entries of buf1D, buf2D, buf3D and the exchanged arrays. The one
// freedom is the order of a normalising sum: a normalised result must be
// the reference's unscaled values times one factor, bit for bit, that
// factor within the rounding of the sums of the reference's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TOLQtools.h"
#include "reference_sequence.h"
#include "test_support.h"

namespace tolq_test {
namespace {

// Axis sizes: not multiples of any vector width, one sample, and 64.
constexpr int32_t kSizes[] = {1, 3, 17, 31, 64, 5, 9};
constexpr int32_t kLowers[] = {-7, 0, 3, -40, 11};

std::vector<Bounds> AwkwardGrids() {
  std::vector<Bounds> grids;
  const int n = 7, l = 5;
  for (int ix = 0; ix < n; ++ix) {
    for (int iy = 0; iy < n; ++iy) {
      for (int iz = 0; iz < n; ++iz) {
        // Lower bounds vary independently of the sizes, so that equal sizes
        // meet both equal and different lower bounds.
        const int32_t x0 = kLowers[(ix * 3 + iy) % l];
        const int32_t y0 = kLowers[(iy * 3 + iz + 1) % l];
        const int32_t z0 = kLowers[(iz * 3 + ix + 2) % l];
        grids.push_back(
            {x0, x0 + kSizes[ix], y0, y0 + kSizes[iy], z0, z0 + kSizes[iz]});
      }
    }
  }
  return grids;
}

// Outputs of 8 MiB and more take the kernels' non-temporal paths: rows that
// are whole vectors, rows that are not, and rows shorter than a vector.
const std::vector<Bounds> kLargeVolumes = {{0, 129, 0, 65, -3, 124},
                                           {-64, 64, 0, 64, -5, 123}};
const std::vector<Bounds> kLargePlanes = {{-500, 531, 0, 1025, 0, 1},
                                          {0, 1024, -3, 1022, 0, 1},
                                          {2, 5, 0, 350000, -1, 0}};

// Deterministic values of every kind: ordinary, tiny, huge, signed zeros,
// infinities and NaN.
class Values {
 public:
  explicit Values(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t r = state_ >> 11;
    switch (r % 16) {
      case 0:
        return kNaN;
      case 1:
        return (r & 32) ? kInf : -kInf;
      case 2:
        return (r & 32) ? 0.0 : -0.0;
      case 3:
        return double(r % 1000) * 1e-310;
      case 4:
        return double(r % 1000) * 1e300;
      default:
        return (double(r % 2000001) - 1000000) / 4096.0;
    }
  }

 private:
  uint64_t state_;
};

// Bit for bit, except that any two NaNs count as equal: which NaN comes out
// where two NaN operands meet (its sign and payload) is left open by IEEE
// 754, and a compiler may commute the operands of a product or a sum.
::testing::AssertionResult Identical(const char *what, const double *got,
                                     const std::vector<double> &want) {
  const size_t n = want.size();
  if (n == 0 || std::memcmp(got, want.data(), n * sizeof(double)) == 0) {
    return ::testing::AssertionSuccess();
  }
  for (size_t i = 0; i < n; ++i) {
    if (std::memcmp(got + i, &want[i], sizeof(double)) != 0 &&
        !(std::isnan(got[i]) && std::isnan(want[i]))) {
      return SameBits(what, got + i, want.data() + i, n - i);
    }
  }
  return ::testing::AssertionSuccess();
}

// Which buffer holds a normalised result, if any.
enum class Scaled { kNone, kBuf1D, kBuf2D, kBuf3D };

// A normalised result q * v_i: the sum S behind q = amplitude / S may be
// formed in any order, so q may differ from the reference's by the rounding
// of the sums (n + 6 roundings for n terms, counting both the sum of the
// products and the product of the profiles' sums). Every entry must still
// be its unscaled value v_i times one and the same q, bit for bit.
::testing::AssertionResult OneFactor(const char *what, const double *got,
                                     const ReferenceGrid &ref,
                                     const std::vector<double> &want) {
  auto same = Identical(what, got, want);
  if (same) return same;
  const std::vector<double> &v = ref.unscaled;
  const double qRef = ref.scale;
  // Infinite, NaN and zero factors leave nothing to round differently.
  if (!std::isfinite(qRef) || qRef == 0) return same;
  size_t m = v.size();
  for (size_t i = 0; i < v.size(); ++i) {
    if (std::isfinite(v[i]) &&
        (m == v.size() || std::fabs(v[i]) > std::fabs(v[m]))) {
      m = i;
    }
  }
  if (m == v.size() || v[m] == 0) return same;
  const long double terms = v.size() + ref.profileTerms + 6;
  const long double tol =
      terms * kEps / 2 * std::fabs(qRef) +
      2 * (long double)std::numeric_limits<double>::denorm_min();
  double q = got[m] / v[m];
  for (int k = 0; k < 4; ++k) q = std::nextafter(q, -kInf);
  for (int k = 0; k < 9; ++k, q = std::nextafter(q, kInf)) {
    if (std::fabs((long double)q - qRef) > tol) continue;
    bool all = true;
    for (size_t i = 0; i < v.size() && all; ++i) {
      const double x = v[i] * q;
      all = std::memcmp(&x, got + i, sizeof x) == 0 ||
            (std::isnan(x) && std::isnan(got[i]));
    }
    if (all) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "not the unscaled values times one factor within " << double(tol)
         << " of " << qRef << "; " << same.message();
}

// The library's object and the reference's arrays, made from the same
// bounds, with the same contents before every operation.
class Twins {
 public:
  explicit Twins(const Bounds &b)
      : bounds(b),
        lib(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1),
        ref(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1),
        pointers_{lib.xcoord, lib.ycoord, lib.zcoord,
                  lib.buf1D,  lib.buf2D,  lib.buf3D} {
    Values v(ref.buf3D.size());
    pool_.resize(ref.buf3D.size() + kShifts + 2);
    for (double &x : pool_) x = v.Next();
  }

  const Bounds bounds;
  TOLQtools lib;
  ReferenceGrid ref;

  // Same arbitrary contents in both, so that what an operation does not
  // write must come out the same too; each seed starts at another place in
  // a pool of values.
  void Fill(uint64_t seed) {
    const double *from = pool_.data() + seed * 7919 % kShifts;
    std::copy(from, from + ref.buf1D.size(), ref.buf1D.begin());
    std::copy(from + 1, from + 1 + ref.buf2D.size(), ref.buf2D.begin());
    std::copy(from + 2, from + 2 + ref.buf3D.size(), ref.buf3D.begin());
    std::memcpy(lib.buf1D, ref.buf1D.data(), ref.buf1D.size() * 8);
    std::memcpy(lib.buf2D, ref.buf2D.data(), ref.buf2D.size() * 8);
    std::memcpy(lib.buf3D, ref.buf3D.data(), ref.buf3D.size() * 8);
  }

  ::testing::AssertionResult Same(Scaled scaled) const {
    const double *now[6] = {lib.xcoord, lib.ycoord, lib.zcoord,
                            lib.buf1D,  lib.buf2D,  lib.buf3D};
    if (lib.nx != ref.nx || lib.ny != ref.ny || lib.nz != ref.nz ||
        lib.nmax != ref.nmax || !lib.owns ||
        std::memcmp(now, pointers_, sizeof now) != 0) {
      return ::testing::AssertionFailure() << "a data member changed";
    }
    // The kernel's m entries, when normalised, and the rest of buf1D.
    const size_t m = scaled == Scaled::kBuf1D ? ref.unscaled.size() : 0;
    const std::vector<double> kernel(ref.buf1D.begin(), ref.buf1D.begin() + m);
    const std::vector<double> rest(ref.buf1D.begin() + m, ref.buf1D.end());
    for (auto r : {OneFactor("buf1D", lib.buf1D, ref, kernel),
                   Identical("buf1D beyond the kernel", lib.buf1D + m, rest),
                   scaled == Scaled::kBuf2D
                       ? OneFactor("buf2D", lib.buf2D, ref, ref.buf2D)
                       : Identical("buf2D", lib.buf2D, ref.buf2D),
                   scaled == Scaled::kBuf3D
                       ? OneFactor("buf3D", lib.buf3D, ref, ref.buf3D)
                       : Identical("buf3D", lib.buf3D, ref.buf3D),
                   SameBits("xcoord", lib.xcoord, ref.xcoord),
                   SameBits("ycoord", lib.ycoord, ref.ycoord),
                   SameBits("zcoord", lib.zcoord, ref.zcoord)}) {
      if (!r) return r;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr size_t kShifts = 4093;
  const double *pointers_[6];
  std::vector<double> pool_;
};

// Per-axis arguments of a Gaussian: centre and sigma, chosen relative to the
// axis's coordinates.
enum class Centre { kMid, kOnSample, kFar, kNaN, kMinusInf };

double CentreOf(Centre c, int32_t lower, int32_t n) {
  switch (c) {
    case Centre::kMid:
      return lower + 0.37 * n + 0.1;
    case Centre::kOnSample:
      return double(lower + n / 2);
    case Centre::kFar:
      return lower + 1e4;  // every sample underflows: a zero sum
    case Centre::kNaN:
      return kNaN;
    case Centre::kMinusInf:
      return -kInf;
  }
  return 0;
}

struct AxisArgs {
  Centre centre;
  double sigma;
};

struct GaussArgs {
  const char *name;
  double amplitude;
  AxisArgs axis[3];
};

const GaussArgs kGaussArgs[] = {
    {"ordinary",
     1.25,
     {{Centre::kMid, 2.3}, {Centre::kMid, 1.1}, {Centre::kMid, 3.7}}},
    {"on_samples",
     -3.5,
     {{Centre::kOnSample, 0.35},
      {Centre::kOnSample, 2},
      {Centre::kOnSample, 1}}},
    {"sigma0_on_sample",
     2,
     {{Centre::kOnSample, 0}, {Centre::kMid, 1.5}, {Centre::kMid, 2}}},
    {"sigma0_off_sample",
     2,
     {{Centre::kMid, 1.5}, {Centre::kMid, 0}, {Centre::kOnSample, 2}}},
    {"sigma_infinite",
     0.75,
     {{Centre::kMid, kInf}, {Centre::kOnSample, kInf}, {Centre::kMid, kInf}}},
    {"sigma_negative",
     1.5,
     {{Centre::kMid, -2.3}, {Centre::kMid, -0.6}, {Centre::kOnSample, -4}}},
    {"sigma_nan",
     1,
     {{Centre::kMid, 2}, {Centre::kMid, 2}, {Centre::kMid, kNaN}}},
    {"centre_nan",
     1,
     {{Centre::kMid, 2}, {Centre::kNaN, 2}, {Centre::kMid, 2}}},
    {"amplitude_zero",
     0,
     {{Centre::kMid, 2}, {Centre::kMid, 3}, {Centre::kMid, 1}}},
    {"amplitude_minus_inf",
     -kInf,
     {{Centre::kMid, 2}, {Centre::kOnSample, 3}, {Centre::kMid, 1}}},
    {"amplitude_nan",
     kNaN,
     {{Centre::kMid, 2}, {Centre::kMid, 3}, {Centre::kMid, 1}}},
    {"centre_far",
     1,
     {{Centre::kFar, 1}, {Centre::kMid, 3}, {Centre::kMid, 1}}},
    {"centre_far_z",
     4,
     {{Centre::kMid, 1}, {Centre::kMid, 3}, {Centre::kFar, 2}}},
    {"sigma_square_under_and_overflows",
     1,
     {{Centre::kOnSample, 1e-200}, {Centre::kMid, 1e300}, {Centre::kMid, 0.7}}},
    {"amplitude_subnormal",
     1e-310,
     {{Centre::kMid, 0.9}, {Centre::kMid, 5}, {Centre::kMid, 1.3}}},
    {"centre_minus_inf",
     1,
     {{Centre::kMid, 3}, {Centre::kMid, 3}, {Centre::kMinusInf, 2}}},
};

struct Resolved {
  double amplitude, centre[3], sigma[3];
};

Resolved Resolve(const GaussArgs &a, const Bounds &b) {
  const int32_t lower[3] = {b.x0, b.y0, b.z0};
  const int32_t n[3] = {b.x1 - b.x0, b.y1 - b.y0, b.z1 - b.z0};
  Resolved r;
  r.amplitude = a.amplitude;
  for (int i = 0; i < 3; ++i) {
    r.centre[i] = CentreOf(a.axis[i].centre, lower[i], n[i]);
    r.sigma[i] = a.axis[i].sigma;
  }
  return r;
}

// Runs one operation on both twins and compares; counts failures so that a
// systematic fault reports a few cases rather than thousands.
class Comparer {
 public:
  bool Run(Twins &t, uint64_t seed, const std::string &what,
           const std::function<void(TOLQtools &)> &onLib,
           const std::function<void(ReferenceGrid &)> &onRef,
           Scaled scaled = Scaled::kNone) {
    t.Fill(seed);
    onLib(t.lib);
    onRef(t.ref);
    const auto same = t.Same(scaled);
    if (!same) {
      ADD_FAILURE() << ToString(t.bounds) << ", " << what << ": "
                    << same.message();
      return ++failures_ < 8;
    }
    return true;
  }

 private:
  int failures_ = 0;
};

// Runs check(twins, args, resolved) for every grid and argument set, and
// stops at the first check that returns false.
template <class Check>
void ForEachGaussCase(const std::vector<Bounds> &grids, const Check &check) {
  for (const Bounds &b : grids) {
    Twins t(b);
    for (const GaussArgs &a : kGaussArgs) {
      if (!check(t, a, Resolve(a, b))) return;
    }
  }
}

TEST(SequenceIdentity, Gauss1D) {
  Comparer cmp;
  uint64_t seed = 1;
  ForEachGaussCase(
      AwkwardGrids(), [&](Twins &t, const GaussArgs &a, const Resolved &r) {
        const int32_t lengths[3] = {t.lib.nx, t.lib.ny, t.lib.nz};
        for (int axis = 0; axis < 3; ++axis) {
          const double amp = r.amplitude, c = r.centre[axis], s = r.sigma[axis];
          const int32_t len = lengths[axis];
          if (!cmp.Run(
                  t, seed++, std::string("gauss1D ") + a.name,
                  [&](TOLQtools &g) { g.gauss1D(amp, c, s, len); },
                  [&](ReferenceGrid &g) { g.gauss1D(amp, c, s, len); })) {
            return false;
          }
        }
        return true;
      });
}

void KernelOps(const std::vector<Bounds> &grids, uint64_t seed) {
  Comparer cmp;
  for (const Bounds &b : grids) {
    Twins t(b);
    const int32_t top = (t.lib.nmax - 1) / 2;
    for (const GaussArgs &a : kGaussArgs) {
      // On the offset axis: the x arguments, with the centre moved near 0.
      const Resolved r = Resolve(a, Bounds{-top, top + 1, 0, 1, 0, 1});
      for (int32_t h : {0, 1, top / 2, top}) {
        if (h > top) continue;
        const double amp = r.amplitude, c = r.centre[0], s = r.sigma[0];
        if (!cmp.Run(
                t, seed++,
                std::string("gauss1Dnorm ") + a.name + " h " +
                    std::to_string(h),
                [&](TOLQtools &g) { g.gauss1Dnorm(amp, c, s, h); },
                [&](ReferenceGrid &g) { g.gauss1Dnorm(amp, c, s, h); },
                Scaled::kBuf1D)) {
          return;
        }
      }
    }
  }
}

TEST(SequenceIdentity, Gauss1Dnorm) { KernelOps(AwkwardGrids(), 2); }

TEST(SequenceIdentity, Gauss1DnormLongKernels) { KernelOps(kLargePlanes, 9); }

void PlaneOps(const std::vector<Bounds> &grids, uint64_t seed) {
  Comparer cmp;
  ForEachGaussCase(grids, [&](Twins &t, const GaussArgs &a, const Resolved &r) {
    const double A = r.amplitude, cx = r.centre[0], sx = r.sigma[0],
                 cy = r.centre[1], sy = r.sigma[1];
    return cmp.Run(
               t, seed++, std::string("gauss2D ") + a.name,
               [&](TOLQtools &g) { g.gauss2D(A, cx, sx, cy, sy); },
               [&](ReferenceGrid &g) { g.gauss2D(A, cx, sx, cy, sy); }) &&
           cmp.Run(
               t, seed++, std::string("gauss2Dnorm ") + a.name,
               [&](TOLQtools &g) { g.gauss2Dnorm(A, cx, sx, cy, sy); },
               [&](ReferenceGrid &g) { g.gauss2Dnorm(A, cx, sx, cy, sy); },
               Scaled::kBuf2D);
  });
}

TEST(SequenceIdentity, Gauss2D) { PlaneOps(AwkwardGrids(), 3); }

TEST(SequenceIdentity, Gauss2DLargePlanes) { PlaneOps(kLargePlanes, 4); }

void RidgeOps(const std::vector<Bounds> &grids, uint64_t seed) {
  Comparer cmp;
  ForEachGaussCase(grids, [&](Twins &t, const GaussArgs &a, const Resolved &r) {
    for (int32_t axis : {1, 0, 2, -1}) {
      // The centre and width of the axis the profile runs along.
      const int along = axis == 1 ? 0 : 1;
      const double A = r.amplitude, c = r.centre[along], s = r.sigma[along];
      if (!cmp.Run(
              t, seed++,
              std::string("gauss2Dridge ") + a.name + " axis " +
                  std::to_string(axis),
              [&](TOLQtools &g) { g.gauss2Dridge(A, c, s, axis); },
              [&](ReferenceGrid &g) { g.gauss2Dridge(A, c, s, axis); })) {
        return false;
      }
    }
    return true;
  });
}

TEST(SequenceIdentity, Gauss2Dridge) { RidgeOps(AwkwardGrids(), 5); }

TEST(SequenceIdentity, Gauss2DridgeLargePlanes) { RidgeOps(kLargePlanes, 10); }

void VolumeOps(const std::vector<Bounds> &grids, uint64_t seed) {
  Comparer cmp;
  ForEachGaussCase(grids, [&](Twins &t, const GaussArgs &a, const Resolved &r) {
    const double A = r.amplitude, cx = r.centre[0], sx = r.sigma[0],
                 cy = r.centre[1], sy = r.sigma[1], cz = r.centre[2],
                 sz = r.sigma[2];
    return cmp.Run(
               t, seed++, std::string("gauss3D ") + a.name,
               [&](TOLQtools &g) { g.gauss3D(A, cx, sx, cy, sy, cz, sz); },
               [&](ReferenceGrid &g) {
                 g.gauss3D(A, cx, sx, cy, sy, cz, sz);
               }) &&
           cmp.Run(
               t, seed++, std::string("gauss3Dnorm ") + a.name,
               [&](TOLQtools &g) { g.gauss3Dnorm(A, cx, sx, cy, sy, cz, sz); },
               [&](ReferenceGrid &g) {
                 g.gauss3Dnorm(A, cx, sx, cy, sy, cz, sz);
               },
               Scaled::kBuf3D);
  });
}

TEST(SequenceIdentity, Gauss3D) { VolumeOps(AwkwardGrids(), 6); }

TEST(SequenceIdentity, Gauss3DLargeVolumes) { VolumeOps(kLargeVolumes, 7); }

struct SigmoidArgs {
  double slope, centre;
};

const SigmoidArgs kSigmoidArgs[] = {
    {1.3, 0.2}, {-0.7, 5},   {0, 1},   {kNaN, 0},  {kInf, 0},
    {2, kNaN},  {1e-300, 0}, {40, -3}, {-kInf, 1}, {1e300, -1e-300},
};

TEST(SequenceIdentity, Sigmoid) {
  Comparer cmp;
  uint64_t seed = 8;
  const size_t nArgs = sizeof kSigmoidArgs / sizeof kSigmoidArgs[0];
  size_t next = 0;
  for (const Bounds &b : AwkwardGrids()) {
    Twins t(b);
    const int32_t volume = int32_t(Volume(t.lib));
    Values v(seed++);
    std::vector<double> src(static_cast<size_t>(volume));
    for (double &x : src) x = v.Next();
    // The values already hold every kind of number; four argument sets per
    // grid, in turn, cover every set on every size of tail many times over.
    for (int turn = 0; turn < 4; ++turn) {
      const SigmoidArgs &a = kSigmoidArgs[next++ % nArgs];
      for (int32_t length : {1, volume / 2 + 1, volume}) {
        if (!cmp.Run(
                t, seed++,
                "sigmoid of a separate array, length " + std::to_string(length),
                [&](TOLQtools &g) {
                  g.sigmoid(src.data(), a.slope, a.centre, length);
                },
                [&](ReferenceGrid &g) {
                  g.sigmoid(src.data(), a.slope, a.centre, length);
                })) {
          return;
        }
      }
      // In place, and reading from further on in buf3D.
      for (int32_t d : {0, 1, 5, 8, 9}) {
        if (d >= volume) continue;
        const int32_t length = volume - d;
        if (!cmp.Run(
                t, seed++, "sigmoid of buf3D + " + std::to_string(d),
                [&](TOLQtools &g) {
                  g.sigmoid(g.buf3D + d, a.slope, a.centre, length);
                },
                [&](ReferenceGrid &g) {
                  g.sigmoid(g.buf3D.data() + d, a.slope, a.centre, length);
                })) {
          return;
        }
      }
    }
  }
}

TEST(SequenceIdentity, Shiftdim) {
  int failures = 0;
  TOLQtools g(0, 2, 0, 2, 0, 2);
  for (int32_t d1 : kSizes) {
    for (int32_t d2 : kSizes) {
      for (int32_t d3 : kSizes) {
        const size_t n = size_t(d1) * d2 * d3;
        const std::string shape = std::to_string(d1) + " x " +
                                  std::to_string(d2) + " x " +
                                  std::to_string(d3);
        Values v(n);
        std::vector<double> src(n);
        for (double &x : src) x = v.Next();
        // Separate arrays, with guard entries after the destination.
        std::vector<double> got(n + 16), want(n + 16);
        for (size_t i = 0; i < n + 16; ++i) got[i] = want[i] = v.Next();
        g.shiftdim(src.data(), d1, d2, d3, got.data());
        ReferenceShiftdim(src.data(), d1, d2, d3, want.data());
        auto same = SameBits("dst", got.data(), want);
        // In place: the result of the separate call.
        std::vector<double> inPlace = src;
        g.shiftdim(inPlace.data(), d1, d2, d3, inPlace.data());
        if (same) same = SameBits("in place", inPlace.data(), want.data(), n);
        if (!same) {
          ADD_FAILURE() << shape << ": " << same.message();
          if (++failures >= 8) return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tolq_test
