// A Gaussian ridge: one profile repeated across the x-y plane.
#include <algorithm>

#include "TOLQtools.h"
#include "detail.h"
#include "kit/kit.h"

namespace TOLQ {

void TOLQtools::gauss2Dridge(double amplitude, double centre, double sigma,
                             int32_t axis) {
  // axis 1: the profile runs along x and every row holds it; any other
  // value: along y, and every column holds it. Over the axis's own
  // coordinates, amplitude applied, in 64-bit floats.
  const bool alongX = axis == 1;
  const int32_t length = alongX ? nx : ny;
  detail::WorkArray<float> narrowed(length);
  detail::ProfileIntoBuf1D(*this, alongX ? xcoord : ycoord, length, amplitude,
                           centre, sigma);

  // Every value of the plane is the nearest 32-bit float to one value of the
  // profile, widened exactly.
  kit::ippsConvert_64f32f(buf1D, narrowed.get(), length);
  if (alongX) {
    kit::ippsConvert_32f64f(narrowed.get(), buf2D, nx);
    for (int32_t j = 1; j < ny; ++j) {
      kit::ippsCopy_64f(buf2D, buf2D + size_t(j) * size_t(nx), nx);
    }
  } else {
    for (int32_t j = 0; j < ny; ++j) {
      double *row = buf2D + size_t(j) * size_t(nx);
      std::fill(row, row + nx, double(narrowed.get()[j]));
    }
  }
}

}  // namespace TOLQ
