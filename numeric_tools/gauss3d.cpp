// Separable Gaussians over the whole grid.
#include "TOLQtools.h"
#include "detail.h"
#include "kit/fused.h"

namespace TOLQ {
namespace {

// buf3D[(k * ny + j) * nx + i] = ((X_i * Y_j) * Z_k) * F with F = amplitude,
// or, when normalising, F = amplitude / (sum of all (X_i * Y_j) * Z_k).
// Each profile runs over its own axis. buf2D is left holding the unit x-y
// product X_i * Y_j and buf1D the unit z profile.
void Volume(TOLQtools &g, double amplitude, double centreX, double sigmaX,
            double centreY, double sigmaY, double centreZ, double sigmaZ,
            bool normalise) {
  detail::WorkArray<double> gx(g.nx), gy(g.ny);
  kit::GaussProfile(g.xcoord, size_t(g.nx), centreX,
                    detail::GaussFactor(sigmaX), 1.0, gx.get());
  kit::GaussProfile(g.ycoord, size_t(g.ny), centreY,
                    detail::GaussFactor(sigmaY), 1.0, gy.get());
  detail::ProfileIntoBuf1D(g, g.zcoord, g.nz, 1.0, centreZ, sigmaZ);
  const double *gz = g.buf1D;

  // The plane, X_i * Y_j (times 1, which changes no value).
  kit::OuterScale(gx.get(), size_t(g.nx), gy.get(), size_t(g.ny), 1.0, g.buf2D);

  const size_t plane = detail::PlaneCount(g);
  double factor = amplitude;
  if (normalise) {
    // From the plane and the z profile, not from a pass over the volume.
    const double sum = detail::ProductSum(g.buf2D, plane, gz, size_t(g.nz));
    factor = amplitude / sum;  // one division; no guard on the sum
  }
  kit::OuterScale3(gx.get(), size_t(g.nx), gy.get(), size_t(g.ny), gz,
                   size_t(g.nz), g.buf2D, factor, g.buf3D);
}

}  // namespace

void TOLQtools::gauss3D(double amplitude, double centreX, double sigmaX,
                        double centreY, double sigmaY, double centreZ,
                        double sigmaZ) {
  Volume(*this, amplitude, centreX, sigmaX, centreY, sigmaY, centreZ, sigmaZ,
         false);
}

void TOLQtools::gauss3Dnorm(double amplitude, double centreX, double sigmaX,
                            double centreY, double sigmaY, double centreZ,
                            double sigmaZ) {
  Volume(*this, amplitude, centreX, sigmaX, centreY, sigmaY, centreZ, sigmaZ,
         true);
}

}  // namespace TOLQ
