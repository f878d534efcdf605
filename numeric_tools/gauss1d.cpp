// Gaussian profile along an axis, and the normalised kernel over offsets.
#include <stdexcept>

#include "TOLQtools.h"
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

void TOLQtools::gauss1D(double amplitude, double centre, double sigma,
                        int32_t length) {
  // The last of x, y, z whose size equals length supplies the coordinates.
  const double *coords = nullptr;
  if (length == nx) coords = xcoord;
  if (length == ny) coords = ycoord;
  if (length == nz) coords = zcoord;
  if (coords == nullptr) {
    throw std::invalid_argument(
        detail::Message("gauss1D: length %d matches no axis size (%d, %d, %d)",
                        length, nx, ny, nz));
  }
  detail::ProfileIntoBuf1D(*this, coords, length, amplitude, centre, sigma);
}

void TOLQtools::gauss1Dnorm(double amplitude, double centre, double sigma,
                            int32_t halfWidth) {
  if (halfWidth < 0 || halfWidth > (nmax - 1) / 2) {
    throw std::invalid_argument(detail::Message(
        "gauss1Dnorm: halfWidth %d needs 0 <= 2 * halfWidth + 1 <= nmax (%d)",
        halfWidth, nmax));
  }
  const int32_t m = 2 * halfWidth + 1;
  // g_j = exp((((j - h) - centre)^2) * k) at the offsets -h .. h, and their
  // sum.
  const double sum =
      kit::GaussProfileRange(-double(halfWidth), size_t(m), centre,
                             detail::GaussFactor(sigma), 1.0, buf1D);
  const double q = amplitude / sum;  // one division; no guard on the sum
  kit::ippsMulC_64f_I(q, buf1D, m);
}

}  // namespace TOLQ
