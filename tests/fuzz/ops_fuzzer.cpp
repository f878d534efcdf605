// libFuzzer target: a grid from fuzzed bounds, then a sequence of fuzzed
// operations, some with an allocation made to fail. After every call:
//  - the members hold their construction values and the coordinates are
//    unchanged;
//  - a call that threw threw what the rules say (std::invalid_argument for
//    bad arguments, std::bad_alloc only when an allocation failed) and
//    changed nothing, caller's arrays included;
//  - a call that returned left alone what it must not touch, and wrote, at
//    sampled entries, what the scalar model says.
// Any disagreement aborts, which the fuzzer reports with the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "TOLQtools.h"
#include "fuzz_input.h"
#include "fuzz_model.h"
#include "kit/alloc_faults.h"

namespace tolq_fuzz {
namespace {

using TOLQ::TOLQtools;
namespace faults = TOLQ::kit::faults;

// Arrays above this fail to allocate, as if memory had run out, so that
// huge valid grids meet std::bad_alloc quickly.
constexpr size_t kByteLimit = size_t(4) << 20;

// Prints the reason and its number to stderr and aborts, which libFuzzer reports as a crash
// together with the input.
[[noreturn]] void Fail(const char *what, long detail = 0) {
  std::fprintf(stderr, "fuzz check failed: %s (%ld)\n", what, detail);
  std::abort();
}

void Check(bool ok, const char *what, long detail = 0) {
  if (!ok) Fail(what, detail);
}

// Compares bit patterns, so +0.0 against -0.0 and NaNs with different payloads count as changes.
// The n == 0 test keeps memcmp away from the data of an empty vector.
bool SameBits(const double *a, const double *b, size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

enum class Thrown { kNothing, kInvalid, kBadAlloc };

// Everything an operation might change, copied.
struct Snapshot {
  // The sizes, owns and the six array pointers as they were before the call.
  int32_t nx, ny, nz, nmax;
  bool owns;
  const double *pointers[6];
  std::vector<double> coords, buf1D, buf2D, buf3D;

  // Copies nmax values of buf1D, nx * ny of buf2D and the whole volume of buf3D. The three
  // coordinate arrays are stored back to back, x first, then y, then z.
  explicit Snapshot(const TOLQtools &g)
      : nx(g.nx),
        ny(g.ny),
        nz(g.nz),
        nmax(g.nmax),
        owns(g.owns),
        pointers{g.xcoord, g.ycoord, g.zcoord, g.buf1D, g.buf2D, g.buf3D},
        buf1D(g.buf1D, g.buf1D + g.nmax),
        buf2D(g.buf2D, g.buf2D + size_t(g.nx) * g.ny),
        buf3D(g.buf3D, g.buf3D + size_t(g.nx) * g.ny * g.nz) {
    coords.insert(coords.end(), g.xcoord, g.xcoord + g.nx);
    coords.insert(coords.end(), g.ycoord, g.ycoord + g.ny);
    coords.insert(coords.end(), g.zcoord, g.zcoord + g.nz);
  }

  // Members and coordinates: no operation ever changes them.
  void CheckMembers(const TOLQtools &g) const {
    const double *now[6] = {g.xcoord, g.ycoord, g.zcoord,
                            g.buf1D,  g.buf2D,  g.buf3D};
    // The six pointers are compared as one array, so a swapped or replaced buffer is caught.
    Check(g.nx == nx && g.ny == ny && g.nz == nz && g.nmax == nmax &&
              g.owns == owns && std::memcmp(now, pointers, sizeof now) == 0,
          "a data member changed");
    Check(SameBits(g.xcoord, coords.data(), size_t(nx)) &&
              SameBits(g.ycoord, coords.data() + nx, size_t(ny)) &&
              SameBits(g.zcoord, coords.data() + nx + ny, size_t(nz)),
          "a coordinate changed");
  }
  // Compares only the entries from `from` on, so an operation may write the part before it.
  bool Same1D(const TOLQtools &g, size_t from = 0) const {
    return SameBits(g.buf1D + from, buf1D.data() + from, buf1D.size() - from);
  }
  bool Same2D(const TOLQtools &g) const {
    return SameBits(g.buf2D, buf2D.data(), buf2D.size());
  }
  bool Same3D(const TOLQtools &g, size_t from = 0) const {
    return SameBits(g.buf3D + from, buf3D.data() + from, buf3D.size() - from);
  }
};

// A few entries of [0, n) chosen by the input, the ends included.
std::vector<size_t> Samples(Input &in, size_t n) {
  // Indices 0 and n - 1 always, plus four picks taken from the input modulo n; repeats are
  // possible, and n = 1 gives six zeros.
  std::vector<size_t> at;
  if (n == 0) return at;
  at.push_back(0);
  at.push_back(n - 1);
  for (int i = 0; i < 4; ++i) at.push_back(in.Raw<uint32_t>() % n);
  return at;
}

struct Gaussian {
  double amplitude, centre, sigma;
};

// Reads amplitude, centre and sigma in that order, so the same bytes always produce the same
// arguments.
Gaussian ReadGaussian(Input &in) {
  Gaussian g;
  g.amplitude = in.Real();
  g.centre = in.Real();
  g.sigma = in.Real();
  return g;
}

// The unit profile over coordinates, and its exact sum.
std::vector<Value> Profile(const double *coords, size_t n, double centre,
                           double sigma) {
  std::vector<Value> p(n);
  // Amplitude 1: this is the unit profile, which the callers scale themselves.
  for (size_t i = 0; i < n; ++i) p[i] = Gauss(1, coords[i], centre, sigma);
  return p;
}

// Sums in long double; a single fragile term marks the whole sum fragile.
Real SumOf(const std::vector<Value> &p, bool &fragile) {
  Real s = 0;
  for (const Value &v : p) {
    s += v.v;
    fragile = fragile || v.fragile;
  }
  return s;
}

// The scale q = amplitude / S of a normalised operation, with the error of
// the 64-bit sums (n values added) folded into its bound; fragile when S is
// so small that the subnormal samples dominate it, or q is near the range's
// edges.
Value Scale(double amplitude, Real sum, bool fragile, size_t n) {
  // The bound allows 2 eps per added value plus 4, so a kernel of m = 5 values gets 14 eps. A sum
  // that is nonzero and below 1e-280, or is not finite, and a quotient outside [1e-280, 1e280],
  // are too close to the range edges to compare.
  Value q;
  q.fragile = fragile || (sum != 0 && sum < 1e-280L) || !std::isfinite(sum);
  q.v = Range(amplitude / sum, q.fragile);
  const Real a = std::fabs(q.v);
  if (a > 1e280L || (a != 0 && a < 1e-280L)) q.fragile = true;
  q.ulps = 2 * Real(n) + 4;
  return q;
}

// Runs one operation per RunOne. Dispatch records in members the arguments it chose, and Verify
// rebuilds the expected values from them.
class Session {
 public:
  Session(Input &in, TOLQtools &g) : in_(in), g_(g) {}

  void RunOne() {
    // The operation is the byte modulo 9. A fault byte below 48, 48 of the 256 values, passes
    // fault % 3 to FailAllocation; any other byte passes -1.
    const uint8_t op = in_.Byte() % 9;
    // Some calls meet a failing allocation.
    const uint8_t fault = in_.Byte();
    const bool armed = fault < 48;
    // Taken before the fault is set, so the later comparisons measure only what the operation did.
    const Snapshot before(g_);
    Thrown thrown = Thrown::kNothing;
    faults::FailAllocation(armed ? fault % 3 : -1);
    try {
      Dispatch(op, before);
    } catch (const std::invalid_argument &) {
      thrown = Thrown::kInvalid;
    } catch (const std::bad_alloc &) {
      thrown = Thrown::kBadAlloc;
    }
    faults::FailAllocation(-1);
    before.CheckMembers(g_);
    // An operation must throw exactly what the arguments call for. A std::bad_alloc is also
    // accepted, but only when a fault was set and the arguments were valid, so invalid arguments
    // must still give std::invalid_argument with a fault set.
    Check(thrown == expected_ || (armed && thrown == Thrown::kBadAlloc &&
                                  expected_ == Thrown::kNothing),
          "unexpected outcome of operation", op);
    // A call that threw must leave all three buffers and the caller's array bit for bit as they
    // were.
    if (thrown != Thrown::kNothing) {
      Check(before.Same1D(g_) && before.Same2D(g_) && before.Same3D(g_),
            "a throwing operation changed a buffer", op);
      Check(SameBits(host_.data(), hostBefore_.data(), host_.size()),
            "a throwing operation changed the caller's array", op);
    } else {
      Verify(op, before);
    }
  }

 private:
  void Dispatch(uint8_t op, const Snapshot &before) {
    // Reset on every call, so that state left by the previous operation is not checked again.
    expected_ = Thrown::kNothing;
    host_.clear();
    hostBefore_.clear();
    switch (op) {
      case 0: {
        gauss_ = ReadGaussian(in_);
        // Usually one of the three axis sizes, otherwise any integer. gauss1D rejects a length
        // that matches no axis.
        length_ = in_.Byte() < 200 ? PickAxisSize() : in_.Int();
        if (length_ != g_.nx && length_ != g_.ny && length_ != g_.nz) {
          expected_ = Thrown::kInvalid;
        }
        g_.gauss1D(gauss_.amplitude, gauss_.centre, gauss_.sigma, length_);
        break;
      }
      case 1: {
        gauss_ = ReadGaussian(in_);
        // Mostly a half-width between -2 and 37. The test 2h + 1 > nmax is done in 64 bits so that
        // h near INT32_MAX cannot overflow it. With nmax = 5, h = 2 is accepted (m = 5) and h = 3
        // is rejected.
        length_ = in_.Byte() < 200 ? int32_t(in_.Byte() % 40) - 2 : in_.Int();
        if (length_ < 0 || 2 * int64_t(length_) + 1 > g_.nmax) {
          expected_ = Thrown::kInvalid;
        }
        g_.gauss1Dnorm(gauss_.amplitude, gauss_.centre, gauss_.sigma, length_);
        break;
      }
      case 2:
      case 3:
      case 5:
      case 6: {
        gauss_ = ReadGaussian(in_);
        // The y and z parameters are read for all four operations, so each of them consumes the
        // same number of bytes; the amplitude field of 1 is not used.
        second_ = {1, in_.Real(), in_.Real()};
        third_ = {1, in_.Real(), in_.Real()};
        const double a = gauss_.amplitude, cx = gauss_.centre,
                     sx = gauss_.sigma, cy = second_.centre, sy = second_.sigma,
                     cz = third_.centre, sz = third_.sigma;
        if (op == 2) g_.gauss2D(a, cx, sx, cy, sy);
        if (op == 3) g_.gauss2Dnorm(a, cx, sx, cy, sy);
        if (op == 5) g_.gauss3D(a, cx, sx, cy, sy, cz, sz);
        if (op == 6) g_.gauss3Dnorm(a, cx, sx, cy, sy, cz, sz);
        break;
      }
      case 4: {
        gauss_ = ReadGaussian(in_);
        // length_ holds the ridge's axis selector here, and VerifyRidge reads it back as that
        // selector (1 means along x).
        length_ = in_.Int();  // the axis selector
        g_.gauss2Dridge(gauss_.amplitude, gauss_.centre, gauss_.sigma, length_);
        break;
      }
      case 7:
        RunSigmoid(before);
        break;
      case 8:
        RunShiftdim();
        break;
    }
  }

  int32_t PickAxisSize() {
    const int32_t sizes[] = {g_.nx, g_.ny, g_.nz};
    return sizes[in_.Byte() % 3];
  }

  // The values come from the caller's own array, from inside buf3D, or from
  // a caller's array that buf3D points into (starting before it).
  void RunSigmoid(const Snapshot &before) {
    // length is usually drawn from 0 to the volume; a how of 250 or more forces volume + 1 to
    // volume + 4, which is always too long.
    slope_ = in_.Real();
    centre_ = in_.Real();
    const size_t volume = before.buf3D.size();
    const uint8_t where = in_.Byte() % 4;
    const uint8_t how = in_.Byte();
    int32_t length =
        how < 200 ? int32_t(in_.Raw<uint32_t>() % (volume + 1)) : in_.Int();
    if (how >= 250) length = int32_t(volume) + 1 + (how & 3);
    length_ = length;
    lead_ = 0;
    double *src = nullptr;
    const bool tooLong = length > 0 && size_t(length) > volume;
    switch (where) {
      case 0:  // a null array
        break;
      case 1:  // the caller's own array
        host_.resize(volume + 1);
        for (size_t i = 0; i < host_.size(); ++i) host_[i] = in_.Real();
        src = host_.data();
        break;
      // Clipped to end at the end of buf3D unless it is already too long. lead_ = -from marks a
      // source inside buf3D.
      case 2: {  // inside buf3D, at or after its start
        const size_t from = in_.Raw<uint32_t>() % volume;
        if (!tooLong && length > 0 && size_t(length) > volume - from) {
          length = length_ = int32_t(volume - from);
        }
        lead_ = -int64_t(from);
        src = g_.buf3D + from;
        break;
      }
      // Further down, buf3D is pointed into host_ for the call, so src starts lead_ values before
      // the output and overlaps it: the case where sigmoid must copy its input aside first.
      case 3: {  // starting `lead` values before buf3D, in the caller's array
        lead_ = 1 + in_.Byte() % 8;
        host_.resize(size_t(lead_) + volume);
        for (size_t i = 0; i < host_.size(); ++i) host_[i] = in_.Real();
        src = host_.data();
        break;
      }
    }
    // A length of 0 or less returns before any check, so only a positive length with a null source
    // or beyond the volume is an error.
    if (length > 0 && (tooLong || src == nullptr)) {
      expected_ = Thrown::kInvalid;
    }
    hostBefore_ = host_;
    // The values the sigmoid must see: src on entry.
    values_.clear();
    // Copied before the call, because the output may overwrite src.
    if (expected_ == Thrown::kNothing && length > 0) {
      values_.assign(src, src + length);
    }
    if (where == 3) {
      double *own = g_.buf3D;
      g_.buf3D = host_.data() + lead_;
      // Puts the grid's own buf3D back even if sigmoid throws, so that CheckMembers sees the
      // original pointer.
      struct Restore {
        TOLQtools &g;
        double *own;
        ~Restore() { g.buf3D = own; }
      } restore{g_, own};
      g_.sigmoid(src, slope_, centre_, length);
    } else {
      g_.sigmoid(src, slope_, centre_, length);
    }
  }

  // Arrays of the caller's, apart or overlapping; sizes of any sign, and
  // sizes whose product is beyond the address space.
  void RunShiftdim() {
    // host_ holds 3 * 512 values i + 0.25, each distinct and nonzero, so a misplaced copy is
    // detected. Sizes are mostly -1 to 8.
    constexpr size_t kRoom = 512;
    const uint8_t how = in_.Byte();
    int32_t d[3];
    for (int32_t &v : d)
      v = how < 220 ? int32_t(in_.Byte() % 10) - 1 : in_.Int();
    host_.resize(3 * kRoom);
    for (size_t i = 0; i < host_.size(); ++i) host_[i] = double(i) + 0.25;
    hostBefore_ = host_;
    d1_ = d[0], d2_ = d[1], d3_ = d[2];
    const bool any = d1_ > 0 && d2_ > 0 && d3_ > 0;
    const uint64_t count = any ? uint64_t(d1_) * uint64_t(d2_) * uint64_t(d3_)
                               : 0;  // at most 2^93: checked below
    // The same test shiftdim makes, in division form, because count itself may have wrapped around
    // in 64 bits.
    const bool huge =
        any && (uint64_t(d1_) * uint64_t(d2_) >
                (uint64_t(PTRDIFF_MAX) / sizeof(double)) / uint64_t(d3_));
    // where 0 gives a null source, 1 places the destination in the second 512 values, 2 chooses
    // the two offsets independently (they may overlap), and 3 makes the destination equal to the
    // source.
    const uint8_t where = in_.Byte() % 4;
    double *src = host_.data() + in_.Byte() % kRoom;
    double *dst = host_.data() + in_.Byte() % kRoom + (where == 1 ? kRoom : 0);
    if (where == 0) src = nullptr;
    if (where == 3) dst = src;
    srcOffset_ = src ? src - host_.data() : -1;
    dstOffset_ = dst ? dst - host_.data() : -1;
    if (!any) {
      expected_ = Thrown::kNothing;
    } else if (src == nullptr || huge) {
      expected_ = Thrown::kInvalid;
    } else if (count > 2 * kRoom - 1 - size_t(srcOffset_) ||
               count > 3 * kRoom - size_t(dstOffset_)) {
      count_ = 0;
      return;  // beyond the caller's arrays: not a call to make
    }
    count_ = count;
    g_.shiftdim(src, d1_, d2_, d3_, dst);
  }

  void Verify(uint8_t op, const Snapshot &before) {
    switch (op) {
      case 0:
        // gauss1D must leave buf2D and buf3D alone.
        Check(before.Same2D(g_) && before.Same3D(g_), "gauss1D wrote beyond");
        VerifyProfile(AxisCoords(length_), size_t(length_), gauss_);
        break;
      case 1:
        Check(before.Same2D(g_) && before.Same3D(g_) &&
                  before.Same1D(g_, 2 * size_t(length_) + 1),
              "gauss1Dnorm wrote beyond");
        VerifyKernel();
        break;
      case 2:
      case 3:
        Check(before.Same3D(g_), "gauss2D wrote into buf3D");
        VerifyPlane(op == 3);
        break;
      case 4:
        Check(before.Same3D(g_), "gauss2Dridge wrote into buf3D");
        VerifyRidge();
        break;
      case 5:
      case 6:
        VerifyVolume(op == 6);
        break;
      case 7:
        Check(before.Same1D(g_) && before.Same2D(g_), "sigmoid wrote beyond");
        VerifySigmoid(before);
        break;
      case 8:
        Check(before.Same1D(g_) && before.Same2D(g_) && before.Same3D(g_),
              "shiftdim wrote into the grid");
        VerifyShiftdim();
        break;
    }
  }

  // Tests z, then y, then x, which chooses the same axis as gauss1D, where the last matching size
  // wins: with nx = ny = 3, both choose y.
  const double *AxisCoords(int32_t length) const {
    if (length == g_.nz) return g_.zcoord;
    if (length == g_.ny) return g_.ycoord;
    return g_.xcoord;
  }

  void VerifyProfile(const double *coords, size_t n, const Gaussian &p) {
    for (size_t i : Samples(in_, n)) {
      Check(
          Agrees(g_.buf1D[i], Gauss(p.amplitude, coords[i], p.centre, p.sigma),
                 p.amplitude),
          "profile value", long(i));
    }
    // The entries past the profile must be +0.0; they held -1.5 - i before the call, so a stale
    // value fails here.
    for (size_t i = n; i < size_t(g_.nmax); ++i) {
      Check(g_.buf1D[i] == 0 && !std::signbit(g_.buf1D[i]),
            "profile tail not zero", long(i));
    }
  }

  void VerifyKernel() {
    const size_t m = 2 * size_t(length_) + 1;
    std::vector<double> offsets(m);
    // The offsets -h to h, exact in double; h = 2 gives -2, -1, 0, 1, 2.
    for (size_t i = 0; i < m; ++i) offsets[i] = double(int64_t(i) - length_);
    const std::vector<Value> unit =
        Profile(offsets.data(), m, gauss_.centre, gauss_.sigma);
    bool fragile = false;
    const Real sum = SumOf(unit, fragile);
    const Value q = Scale(gauss_.amplitude, sum, fragile, m);
    for (size_t i : Samples(in_, m)) {
      // Passing q.v as the scale widens the subnormal allowance by the factor applied after the
      // unit values.
      Check(Agrees(g_.buf1D[i], Times(unit[i], q), q.v), "kernel value",
            long(i));
    }
  }

  // Entry at is row j = at / nx and column i = at % nx; with nx = 4, at = 9 gives i = 1, j = 2.
  // The normalising sum factors into the product of the two axis sums.
  void VerifyPlane(bool norm) {
    const size_t nx = size_t(g_.nx), ny = size_t(g_.ny);
    const std::vector<Value> gx =
        Profile(g_.xcoord, nx, gauss_.centre, gauss_.sigma);
    const std::vector<Value> gy =
        Profile(g_.ycoord, ny, second_.centre, second_.sigma);
    Value f = Exact(gauss_.amplitude);
    if (norm) {
      bool fragile = false;
      const Real sum = SumOf(gx, fragile) * SumOf(gy, fragile);
      f = Scale(gauss_.amplitude, sum, fragile, nx + ny);
    }
    for (size_t at : Samples(in_, nx * ny)) {
      const Value want = Times(Times(gx[at % nx], gy[at / nx]), f);
      Check(Agrees(g_.buf2D[at], want, f.v), "plane value", long(at));
    }
    // buf1D: the unit y profile, then zeros.
    for (size_t j : Samples(in_, ny)) {
      Check(Agrees(g_.buf1D[j], gy[j], 1), "plane's y profile", long(j));
    }
    for (size_t i = ny; i < size_t(g_.nmax); ++i) {
      Check(g_.buf1D[i] == 0, "plane's profile tail not zero", long(i));
    }
  }

  void VerifyRidge() {
    const bool alongX = length_ == 1;
    const size_t nx = size_t(g_.nx), ny = size_t(g_.ny);
    const size_t n = alongX ? nx : ny;
    const double *coords = alongX ? g_.xcoord : g_.ycoord;
    for (size_t at : Samples(in_, nx * ny)) {
      // Along x the profile index is the column, at % nx; otherwise it is the row, at / nx.
      const size_t i = alongX ? at % nx : at / nx;
      const Value p =
          Gauss(gauss_.amplitude, coords[i], gauss_.centre, gauss_.sigma);
      Check(Agrees(g_.buf1D[i], p, gauss_.amplitude), "ridge profile", long(i));
      // The plane holds the profile narrowed to 32 bits: the nearest float
      // to a value within the model's bound, or a neighbour of it.
      const double got = g_.buf2D[at];
      // Every plane value must be exactly representable as a float.
      Check(got == double(float(got)) || std::isnan(got), "ridge not narrowed",
            long(at));
      if (p.fragile) continue;
      const Real fmax = std::numeric_limits<float>::max();
      const Real a = std::fabs(p.v);
      // Within a factor of 2 of the float maximum, the choice between a finite value and infinity
      // is too close to decide.
      if (a > fmax / 2 && a < fmax * 2) continue;  // near float overflow
      Value narrowed = p;
      narrowed.v = a > fmax ? (p.v > 0 ? HUGE_VALL : -HUGE_VALL)
                            : Real(float(double(p.v)));
      // 2^30 eps equals 2^30 * 2^-52 = 2^-22 relative.
      narrowed.ulps = p.ulps + Real(1 << 30);  // 2^-23 relative
      // Subnormal steps: of the exponential, times the amplitude, and of
      // the narrowing.
      const Real scale = std::fabs(gauss_.amplitude);
      const Real allowance = 8 * kTiny * (scale > 1 ? scale : 1) +
                             2 * Real(std::numeric_limits<float>::denorm_min());
      // Finite values are compared with an allowance that includes the float subnormal step;
      // infinite or NaN values go through Agrees.
      if (std::isfinite(narrowed.v) && !std::isnan(got)) {
        Check(std::fabs(got - narrowed.v) <=
                  narrowed.ulps * kEps * std::fabs(narrowed.v) + allowance,
              "ridge value", long(at));
      } else {
        Check(Agrees(got, narrowed, 1), "ridge value", long(at));
      }
    }
    for (size_t i = n; i < size_t(g_.nmax); ++i) {
      Check(g_.buf1D[i] == 0, "ridge profile tail not zero", long(i));
    }
  }

  void VerifyVolume(bool norm) {
    const size_t nx = size_t(g_.nx), ny = size_t(g_.ny), nz = size_t(g_.nz);
    const std::vector<Value> gx =
        Profile(g_.xcoord, nx, gauss_.centre, gauss_.sigma);
    const std::vector<Value> gy =
        Profile(g_.ycoord, ny, second_.centre, second_.sigma);
    const std::vector<Value> gz =
        Profile(g_.zcoord, nz, third_.centre, third_.sigma);
    Value f = Exact(gauss_.amplitude);
    if (norm) {
      bool fragile = false;
      const Real sum =
          SumOf(gx, fragile) * SumOf(gy, fragile) * SumOf(gz, fragile);
      f = Scale(gauss_.amplitude, sum, fragile, nx + ny + nz);
    }
    for (size_t at : Samples(in_, nx * ny * nz)) {
      // With nx = 2, ny = 3, at = 9: i = 1, j = 4 % 3 = 1, k = 1, and the plane entry at % 6 = 3
      // gives the same i and j.
      const size_t i = at % nx, j = at / nx % ny, k = at / (nx * ny);
      const Value want = Times(Times(Times(gx[i], gy[j]), gz[k]), f);
      Check(Agrees(g_.buf3D[at], want, f.v), "volume value", long(at));
      const size_t ij = at % (nx * ny);
      Check(Agrees(g_.buf2D[ij], Times(gx[i], gy[j]), 1), "volume's plane",
            long(ij));
    }
    // buf1D must end up holding the unit z profile.
    for (size_t k : Samples(in_, nz)) {
      Check(Agrees(g_.buf1D[k], gz[k], 1), "volume's z profile", long(k));
    }
  }

  void VerifySigmoid(const Snapshot &before) {
    const size_t n = length_ > 0 ? size_t(length_) : 0;
    // Where buf3D was a caller's array, the results are there.
    const double *out = lead_ > 0 ? host_.data() + lead_ : g_.buf3D;
    if (lead_ > 0) {
      Check(before.Same3D(g_), "sigmoid wrote into the grid's own buf3D");
      Check(SameBits(host_.data(), hostBefore_.data(), size_t(lead_)),
            "sigmoid wrote before buf3D");
      const size_t rest = host_.size() - size_t(lead_);
      Check(SameBits(out + n, hostBefore_.data() + lead_ + n, rest - n),
            "sigmoid wrote beyond length");
    } else {
      // Otherwise buf3D past n and the caller's source array must both be unchanged.
      Check(before.Same3D(g_, n), "sigmoid wrote beyond length");
      Check(SameBits(host_.data(), hostBefore_.data(), host_.size()),
            "sigmoid wrote into its source");
    }
    for (size_t i : Samples(in_, n)) {
      // Compared with values_, the input as it was before the call.
      Check(Agrees(out[i], Sigmoid(values_[i], slope_, centre_), 1),
            "sigmoid value", long(i));
    }
  }

  void VerifyShiftdim() {
    // No call was made, or a size was 0 or less: nothing may have been written.
    if (count_ == 0) {
      Check(SameBits(host_.data(), hostBefore_.data(), host_.size()),
            "shiftdim with nothing to copy wrote");
      return;
    }
    const size_t d1 = size_t(d1_), d2 = size_t(d2_), d3 = size_t(d3_);
    // The source is read from the copy taken before the call, so an overlapping source is checked
    // against its original values.
    const double *src = hostBefore_.data() + srcOffset_;
    const double *dst = host_.data() + dstOffset_;
    for (size_t i3 = 0; i3 < d3; ++i3) {
      for (size_t i2 = 0; i2 < d2; ++i2) {
        for (size_t i1 = 0; i1 < d1; ++i1) {
          // The middle and outer indices swap; with d1 = 1, d2 = 2, d3 = 3, source index 1 (i2 =
          // 1, i3 = 0) lands at destination index 3.
          Check(dst[(i2 * d3 + i3) * d1 + i1] == src[(i3 * d2 + i2) * d1 + i1],
                "shiftdim value", long(i1 + d1 * (i2 + d2 * i3)));
        }
      }
    }
    // Outside the destination, the caller's array is as it was (where the
    // source and destination do not share it).
    for (size_t i = 0; i < host_.size(); ++i) {
      const bool inDst =
          i >= size_t(dstOffset_) && i < size_t(dstOffset_) + count_;
      if (!inDst) {
        Check(host_[i] == hostBefore_[i], "shiftdim wrote outside dst",
              long(i));
      }
    }
  }

  Input &in_;
  TOLQtools &g_;
  // What the current arguments call for; set by Dispatch and its helpers.
  Thrown expected_ = Thrown::kNothing;
  Gaussian gauss_{}, second_{}, third_{};
  int32_t length_ = 0;
  double slope_ = 0, centre_ = 0;
  // Positive: the number of caller values before a redirected buf3D. Negative: minus the offset of
  // a source inside buf3D. Zero: neither.
  int64_t lead_ = 0;
  std::vector<double> host_, hostBefore_, values_;
  int32_t d1_ = 0, d2_ = 0, d3_ = 0;
  int64_t srcOffset_ = 0, dstOffset_ = 0;
  uint64_t count_ = 0;
};

// Bounds: a lower bound, then either a small size (empty and reversed
// ranges included) or a raw upper bound.
void ReadRange(Input &in, int32_t &lo, int32_t &hi) {
  lo = in.Int();
  const uint8_t how = in.Byte();
  if (how < 220) {
    // The size is usually -2 to 21. Clamping at INT32_MAX turns lo = INT32_MAX, how = 5 into hi =
    // lo, which is an empty range.
    const int64_t up = int64_t(lo) + int32_t(how % 24) - 2;
    hi = up > INT32_MAX ? INT32_MAX : int32_t(up);
  } else {
    hi = in.Int();
  }
}

// What the constructor must do with these bounds.
Thrown ConstructorOutcome(const int32_t b[6]) {
  // Repeats the constructor's checks. buf3D is the largest array, so only its size decides the
  // byte limit.
  const int64_t sx = int64_t(b[1]) - b[0], sy = int64_t(b[3]) - b[2],
                sz = int64_t(b[5]) - b[4];
  if (sx <= 0 || sy <= 0 || sz <= 0) return Thrown::kInvalid;
  if (sx > INT32_MAX || sy > INT32_MAX || sz > INT32_MAX ||
      sx * sy > INT32_MAX || sx * sy * sz > INT32_MAX) {
    return Thrown::kInvalid;
  }
  // The limit is 4 << 20 = 4194304 bytes; 100 x 100 x 60 doubles are 4800000 bytes, which gives
  // std::bad_alloc.
  if (uint64_t(sx * sy * sz) * sizeof(double) > kByteLimit) {
    return Thrown::kBadAlloc;
  }
  return Thrown::kNothing;
}

void Run(Input &in) {
  int32_t b[6];
  ReadRange(in, b[0], b[1]);
  ReadRange(in, b[2], b[3]);
  ReadRange(in, b[4], b[5]);
  const uint8_t fault = in.Byte();
  const bool armed = fault < 32;
  Thrown expected = ConstructorOutcome(b);
  // Counted before construction, so a failed constructor and the final delete must both return to
  // this number.
  const long live = faults::LiveAllocations();
  faults::FailAllocationsAbove(kByteLimit);
  // A fault byte below 32 passes fault % 7 to FailAllocation; any other byte passes -1.
  faults::FailAllocation(armed ? fault % 7 : -1);
  TOLQtools *g = nullptr;
  Thrown thrown = Thrown::kNothing;
  try {
    g = new TOLQtools(b[0], b[1], b[2], b[3], b[4], b[5]);
  } catch (const std::invalid_argument &) {
    thrown = Thrown::kInvalid;
  } catch (const std::bad_alloc &) {
    thrown = Thrown::kBadAlloc;
  }
  faults::FailAllocation(-1);
  Check(thrown == expected || (armed && expected == Thrown::kNothing &&
                               thrown == Thrown::kBadAlloc),
        "unexpected outcome of the constructor");
  // The constructor threw; its cleanup must have released every array it obtained.
  if (g == nullptr) {
    Check(faults::LiveAllocations() == live, "a failed constructor leaked");
    return;
  }

  // The constructed grid.
  Check(g->nx == b[1] - b[0] && g->ny == b[3] - b[2] && g->nz == b[5] - b[4],
        "axis sizes");
  Check(g->nmax == std::max(g->nx, std::max(g->ny, g->nz)) && g->owns,
        "nmax or owns");
  for (int32_t i = 0; i < g->nx; ++i) {
    Check(g->xcoord[i] == double(int64_t(b[0]) + i), "x coordinate", i);
  }
  for (int32_t i = 0; i < g->ny; ++i) {
    Check(g->ycoord[i] == double(int64_t(b[2]) + i), "y coordinate", i);
  }
  for (int32_t i = 0; i < g->nz; ++i) {
    Check(g->zcoord[i] == double(int64_t(b[4]) + i), "z coordinate", i);
  }
  const size_t volume = size_t(g->nx) * g->ny * g->nz;
  for (size_t i = 0; i < volume; ++i) {
    Check(g->buf3D[i] == 0, "buf3D not zero", long(i));
  }

  // buf1D and buf2D hold whatever the allocator left until written: give them
  // known ones, so that "unchanged" can be checked from the first operation on.
  for (int32_t i = 0; i < g->nmax; ++i) g->buf1D[i] = -1.5 - i;
  for (size_t i = 0; i < size_t(g->nx) * g->ny; ++i) g->buf2D[i] = 0.75 * i;

  Session session(in, *g);
  // At most 12 operations per input, fewer if the bytes run out.
  for (int n = 0; n < 12 && !in.Empty(); ++n) session.RunOne();
  delete g;
  Check(faults::LiveAllocations() == live, "arrays leaked");
}

}  // namespace
}  // namespace tolq_fuzz

// Always returns 0; any failed check has already aborted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tolq_fuzz::Input in(data, size);
  tolq_fuzz::Run(in);
  return 0;
}
