// Every operation of TOLQ::TOLQtools computed through the plain sequence of
// whole-array kit calls, one pass per step, into plain arrays: the reference
// that the library's one-pass kernels must reproduce bit for bit.
//
// Two steps follow the library's contract rather than the literal call
// order: every profile of the 2-D and 3-D Gaussians and of the ridge runs
// over its own axis's coordinates, and the sigmoid reads its values before
// it writes buf3D.
#ifndef TOLQ_TESTS_OPS_REFERENCE_SEQUENCE_H_
#define TOLQ_TESTS_OPS_REFERENCE_SEQUENCE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolq_test {

class ReferenceGrid {
 public:
  // Sizes, nmax, coordinates and a zeroed buf3D as the constructor makes
  // them; buf1D and buf2D start at zero (the caller fills them as needed).
  ReferenceGrid(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0,
                int32_t z1);

  int32_t nx, ny, nz, nmax;
  std::vector<double> xcoord, ycoord, zcoord, buf1D, buf2D, buf3D;

  // Of the last normalising operation: the values before the scaling, the
  // scale factor amplitude / S, and the number of terms the two profiles'
  // sums would hold (m for the kernel).
  std::vector<double> unscaled;
  double scale = 0;
  size_t profileTerms = 0;

  void gauss1D(double amplitude, double centre, double sigma, int32_t length);
  void gauss1Dnorm(double amplitude, double centre, double sigma,
                   int32_t halfWidth);
  void gauss2D(double amplitude, double centreX, double sigmaX, double centreY,
               double sigmaY);
  void gauss2Dnorm(double amplitude, double centreX, double sigmaX,
                   double centreY, double sigmaY);
  void gauss2Dridge(double amplitude, double centre, double sigma,
                    int32_t axis);
  void gauss3D(double amplitude, double centreX, double sigmaX, double centreY,
               double sigmaY, double centreZ, double sigmaZ);
  void gauss3Dnorm(double amplitude, double centreX, double sigmaX,
                   double centreY, double sigmaY, double centreZ,
                   double sigmaZ);
  void sigmoid(const double *src, double slope, double centre, int32_t length);

 private:
  // The profile over n given coordinates into buf1D[0, n), zeros after.
  void Profile(const double *coords, int32_t n, double amplitude, double centre,
               double sigma);
  // The last step: buf[0, count) times amplitude, or, when normalising,
  // times amplitude / (its sum), keeping unscaled, scale and profileTerms.
  void Scale(std::vector<double> &buf, int32_t count, double amplitude,
             bool normalise, size_t terms);
  void Plane(double amplitude, double centreX, double sigmaX, double centreY,
             double sigmaY, bool normalise);
  void Volume(double amplitude, double centreX, double sigmaX, double centreY,
              double sigmaY, double centreZ, double sigmaZ, bool normalise);
};

// The exchange of the outer dimensions, one kit copy per run of d1 values,
// runs in the order (i2, i3) = (0, 0), (0, 1), ...; src and dst separate.
void ReferenceShiftdim(const double *src, int32_t d1, int32_t d2, int32_t d3,
                       double *dst);

}  // namespace tolq_test

#endif  // TOLQ_TESTS_OPS_REFERENCE_SEQUENCE_H_
