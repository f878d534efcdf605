// Gaussian profile along an axis, and the normalised kernel over offsets.
#include <stdexcept>

#include "TOLQtools.h"
#include "detail.h"
#include "kit/fused.h"
#include "kit/kit.h"

namespace TOLQ {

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
