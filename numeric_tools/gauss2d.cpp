// Separable Gaussians over the x-y plane.
#include "TOLQtools.h"
#include "detail.h"
#include "kit/fused.h"

namespace TOLQ {
namespace {

// buf2D[j * nx + i] = (gx_i * gy_j) * F with F = amplitude, or, when
// normalising, F = amplitude / (sum of all gx_i * gy_j). Each profile runs
// over its own axis; buf1D is left holding the unit y profile.
void Plane(TOLQtools &g, double amplitude, double centreX, double sigmaX,
           double centreY, double sigmaY, bool normalise) {
  detail::WorkArray<double> gx(g.nx);
  kit::GaussProfile(g.xcoord, size_t(g.nx), centreX,
                    detail::GaussFactor(sigmaX), 1.0, gx.get());
  detail::ProfileIntoBuf1D(g, g.ycoord, g.ny, 1.0, centreY, sigmaY);
  const double *gy = g.buf1D;

  double factor = amplitude;
  if (normalise) {
    const double sum =
        detail::ProductSum(gx.get(), size_t(g.nx), gy, size_t(g.ny));
    factor = amplitude / sum;  // one division; no guard on the sum
  }
  kit::OuterScale(gx.get(), size_t(g.nx), gy, size_t(g.ny), factor, g.buf2D);
}

}  // namespace

void TOLQtools::gauss2D(double amplitude, double centreX, double sigmaX,
                        double centreY, double sigmaY) {
  Plane(*this, amplitude, centreX, sigmaX, centreY, sigmaY, false);
}

void TOLQtools::gauss2Dnorm(double amplitude, double centreX, double sigmaX,
                            double centreY, double sigmaY) {
  Plane(*this, amplitude, centreX, sigmaX, centreY, sigmaY, true);
}

}  // namespace TOLQ
