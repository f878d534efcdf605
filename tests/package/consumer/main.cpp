// Makes a grid through the installed package, samples a Gaussian along x
// and checks it; returns non-zero on any mismatch.
#include <TOLQtools.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

int main() {
  // x in [-5, 6): 11 samples, x = 0 at index 5; y and z differ in size.
  auto grid = std::make_unique<TOLQ::TOLQtools>(-5, 6, 0, 4, 0, 2);
  if (grid->nx != 11 || grid->ny != 4 || grid->nz != 2 || grid->nmax != 11) {
    std::fprintf(stderr, "unexpected grid sizes\n");
    return 1;
  }

  grid->gauss1D(2.0, 0.0, 1.0, 11);
  const double peak = grid->buf1D[5];
  const double side = grid->buf1D[6];
  if (peak != 2.0 || std::fabs(side - 2.0 * std::exp(-0.5)) > 1e-15) {
    std::fprintf(stderr, "gauss1D: got %.17g and %.17g\n", peak, side);
    return 1;
  }

  // An exception thrown inside the library reaches the host as its own type.
  try {
    grid->gauss1D(1.0, 0.0, 1.0, 7);
    std::fprintf(stderr, "gauss1D accepted a length that matches no axis\n");
    return 1;
  } catch (const std::invalid_argument &) {
  }

  std::printf("installed tolqTools: gauss1D peak %g at x = %g\n", peak,
              grid->xcoord[5]);
  return 0;
}
