// Helpers shared by the operations: see detail.h.
#include "detail.h"

#include "kit/fused.h"
#include "kit/kit.h"

namespace TOLQ {
namespace detail {

void ProfileIntoBuf1D(TOLQtools &grid, const double *coords, int32_t n,
                      double amplitude, double centre, double sigma) {
  // Per sample: difference, square, times k, exponential, times amplitude,
  // each rounded to a 64-bit float.
  kit::GaussProfile(coords, size_t(n), centre, GaussFactor(sigma), amplitude,
                    grid.buf1D);
  if (n < grid.nmax) kit::ippsZero_64f(grid.buf1D + n, grid.nmax - n);
}

double ProductSum(const double *a, size_t na, const double *b, size_t nb) {
  double sumA = 0, sumB = 0;
  kit::ippsSum_64f(a, int(na), &sumA);
  kit::ippsSum_64f(b, int(nb), &sumB);
  const double product = sumA * sumB;
  if (product >= 0x1p-960) return product;
  return kit::OuterSum(a, na, b, nb);
}

}  // namespace detail
}  // namespace TOLQ
