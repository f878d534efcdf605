// The sampling grid: construction and destruction.
#include <cstdint>
#include <new>
#include <stdexcept>

#include "TOLQtools.h"
#include "detail.h"
#include "kit/kit.h"

namespace TOLQ {
namespace {

// Always throws std::invalid_argument with all six bounds and the reason in its message; being
// [[noreturn]], it lets each check in the constructor stand without an else.
[[noreturn]] void RejectBounds(int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                               int32_t z0, int32_t z1, const char *why) {
  throw std::invalid_argument(
      detail::Message("TOLQtools: bounds (%d, %d, %d, %d, %d, %d): %s", x0, x1,
                      y0, y1, z0, z1, why));
}

}  // namespace

// Each axis covers the half-open range [lo, hi), so x0 = 2, x1 = 5 gives nx = 3 and x coordinates
// 2, 3, 4. The pointers start null so that the cleanup below can pass all six to ippsFree
// whichever allocations succeeded.
TOLQtools::TOLQtools(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0,
                     int32_t z1)
    : nx(0),
      ny(0),
      nz(0),
      owns(true),
      nmax(0),
      xcoord(nullptr),
      ycoord(nullptr),
      zcoord(nullptr),
      buf1D(nullptr),
      buf2D(nullptr),
      buf3D(nullptr) {
  // Sizes in 64 bits, so that no difference or product can overflow.
  const int64_t sx = int64_t(x1) - x0;
  const int64_t sy = int64_t(y1) - y0;
  const int64_t sz = int64_t(z1) - z0;
  // Equal or reversed bounds, such as x0 = x1 = 4, give a size of 0 or less and are rejected.
  if (sx <= 0 || sy <= 0 || sz <= 0) {
    RejectBounds(x0, x1, y0, y1, z0, z1, "every range must be non-empty");
  }
  // The counts passed to the allocations and to ippsZero_64f are products formed in int32_t, so
  // each of them must fit. Short-circuiting keeps sx * sy under 2^31 before the triple product is
  // formed, which bounds that product below 2^62 in int64_t.
  if (sx > INT32_MAX || sy > INT32_MAX || sz > INT32_MAX ||
      sx * sy > INT32_MAX || sx * sy * sz > INT32_MAX) {
    RejectBounds(x0, x1, y0, y1, z0, z1, "the sample count exceeds 2^31 - 1");
  }

  nx = int32_t(sx);
  ny = int32_t(sy);
  nz = int32_t(sz);
  // buf1D is as long as the longest axis, so any one axis profile fits in it.
  nmax = nx;
  if (ny > nmax) nmax = ny;
  if (nz > nmax) nmax = nz;

  xcoord = kit::ippsMalloc_64f(nx);
  ycoord = kit::ippsMalloc_64f(ny);
  zcoord = kit::ippsMalloc_64f(nz);
  buf1D = kit::ippsMalloc_64f(nmax);
  buf2D = kit::ippsMalloc_64f(nx * ny);
  buf3D = kit::ippsMalloc_64f(nx * ny * nz);
  // All six arrays are requested before any is checked; on a failure, whatever was obtained is
  // released before std::bad_alloc propagates.
  if (!xcoord || !ycoord || !zcoord || !buf1D || !buf2D || !buf3D) {
    // The destructor does not run for an object whose constructor throws.
    for (double *p : {xcoord, ycoord, zcoord, buf1D, buf2D, buf3D}) {
      kit::ippsFree(p);
    }
    throw std::bad_alloc();
  }

  // Only buf3D is zeroed; buf1D and buf2D keep whatever the allocator returned until an operation
  // writes them.
  kit::ippsZero_64f(buf3D, nx * ny * nz);
  for (int32_t i = 0; i < nx; ++i) xcoord[i] = double(int64_t(x0) + i);
  for (int32_t i = 0; i < ny; ++i) ycoord[i] = double(int64_t(y0) + i);
  for (int32_t i = 0; i < nz; ++i) zcoord[i] = double(int64_t(z0) + i);
}

// When owns is false, the arrays are left alone.
TOLQtools::~TOLQtools() {
  if (!owns) return;
  kit::ippsFree(xcoord);
  kit::ippsFree(ycoord);
  kit::ippsFree(zcoord);
  kit::ippsFree(buf1D);
  kit::ippsFree(buf2D);
  kit::ippsFree(buf3D);
}

}  // namespace TOLQ
