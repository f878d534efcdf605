// A Gaussian ridge: one profile repeated across the x-y plane.
#include "TOLQtools.h"
#include "detail.h"
#include "kit/fused.h"
#include "kit/kit.h"

namespace TOLQ {

void TOLQtools::gauss2Dridge(double amplitude, double centre, double sigma,
                             int32_t axis) {
  // axis 1: the profile runs along x and every row holds it; any other
  // value: along y, and every column holds it. Over the axis's own
  // coordinates, amplitude applied, in 64-bit floats.
  const bool alongX = axis == 1;
  const int32_t length = alongX ? nx : ny;
  detail::WorkArray<float> narrow(length);
  detail::WorkArray<double> widened(length);
  detail::ProfileIntoBuf1D(*this, alongX ? xcoord : ycoord, length, amplitude,
                           centre, sigma);

  // Every value of the plane is the nearest 32-bit float to one value of the
  // profile, widened exactly.
  kit::ippsConvert_64f32f(buf1D, narrow.get(), length);
  kit::ippsConvert_32f64f(narrow.get(), widened.get(), length);
  if (alongX) {
    kit::RepeatRow(widened.get(), size_t(nx), size_t(ny), buf2D);
  } else {
    kit::FillRows(widened.get(), size_t(nx), size_t(ny), buf2D);
  }
}

}  // namespace TOLQ
