// The plain sequences of kit calls behind each operation; see the header.
#include "reference_sequence.h"

#include <cstddef>

#include "kit/kit.h"

namespace tolq_test {

namespace k = TOLQ::kit;

// Each size is the upper bound minus the lower. For bounds (0, 4, 0, 3, 0, 2) that gives nx 4, ny
// 3, nz 2, nmax 4, a plane of 12 and a volume of 24.
ReferenceGrid::ReferenceGrid(int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                             int32_t z0, int32_t z1)
    : nx(x1 - x0), ny(y1 - y0), nz(z1 - z0) {
  // The largest size, a later one replacing it only when strictly greater.
  nmax = nx;
  // On a tie, nmax keeps the earlier axis's size; it holds the same value either way.
  if (ny > nmax) nmax = ny;
  if (nz > nmax) nmax = nz;
  xcoord.resize(size_t(nx));
  ycoord.resize(size_t(ny));
  zcoord.resize(size_t(nz));
  buf1D.resize(size_t(nmax));
  buf2D.resize(size_t(nx) * size_t(ny));
  // The volume is filled with -1 first, so the +0 that follows comes from ippsZero_64f and not
  // from the vector's own initialisation.
  buf3D.resize(size_t(nx) * size_t(ny) * size_t(nz), -1.0);
  k::ippsZero_64f(buf3D.data(), nx * ny * nz);
  // Each coordinate is its lower bound plus its index, up to the upper bound less one.
  for (int32_t v = x0; v < x1; ++v) xcoord[size_t(v - x0)] = double(v);
  for (int32_t v = y0; v < y1; ++v) ycoord[size_t(v - y0)] = double(v);
  for (int32_t v = z0; v < z1; ++v) zcoord[size_t(v - z0)] = double(v);
}

// All nmax entries of buf1D are zeroed, then the first n receive amplitude * exp(-0.5 * (coord -
// centre)^2 / sigma^2). Entries from n on stay +0. With coordinates 0 to 4, centre 2 and sigma 1,
// entry 0 is exp(-0.5 * 4) = exp(-2).
void ReferenceGrid::Profile(const double *coords, int32_t n, double amplitude,
                            double centre, double sigma) {
  // sigma enters only squared, so its sign drops out.
  const double square = sigma * sigma;
  const double factor = -0.5 / square;
  double *work = k::ippsMalloc_64f(n);
  k::ippsZero_64f(buf1D.data(), nmax);
  k::ippsCopy_64f(coords, work, n);
  k::ippsSubC_64f_I(centre, work, n);
  k::ippsSqr_64f_I(work, n);
  k::ippsMulC_64f_I(factor, work, n);
  k::ippsExp_64f(work, buf1D.data(), n);
  k::ippsMulC_64f_I(amplitude, buf1D.data(), n);
  k::ippsFree(work);
}

// Without normalising, buf is only multiplied by amplitude. With it, buf is scaled by amplitude /
// sum. Before that scaling, the unscaled values, the factor and the caller's term count are kept
// in members; a count of zero or less keeps no values.
void ReferenceGrid::Scale(std::vector<double> &buf, int32_t count,
                          double amplitude, bool normalise, size_t terms) {
  if (!normalise) {
    k::ippsMulC_64f_I(amplitude, buf.data(), count);
    return;
  }
  double sum = 0;
  k::ippsSum_64f(buf.data(), count, &sum);
  const double q = amplitude / sum;
  unscaled.assign(buf.begin(), buf.begin() + (count > 0 ? count : 0));
  scale = q;
  profileTerms = terms;
  k::ippsMulC_64f_I(q, buf.data(), count);
}

void ReferenceGrid::gauss1D(double amplitude, double centre, double sigma,
                            int32_t length) {
  // Three separate tests: the last matching axis supplies the coordinates.
  const double *coords = nullptr;
  // The tests run in sequence, so a later equal size wins. With nx = nz, the z coordinates are
  // used.
  if (length == nx) coords = xcoord.data();
  if (length == ny) coords = ycoord.data();
  if (length == nz) coords = zcoord.data();
  Profile(coords, length, amplitude, centre, sigma);
}

// The m = 2 * halfWidth + 1 samples sit at offsets -halfWidth to halfWidth (for halfWidth 2, at -2
// to 2), not at grid coordinates. Only those m entries of buf1D are zeroed.
void ReferenceGrid::gauss1Dnorm(double amplitude, double centre, double sigma,
                                int32_t halfWidth) {
  const int32_t m = 2 * halfWidth + 1;
  k::ippsZero_64f(buf1D.data(), m);
  const double square = sigma * sigma;
  const double factor = -0.5 / square;
  double *work = k::ippsMalloc_64f(m);
  for (int32_t j = 0; j < m; ++j) work[j] = double(j - halfWidth);
  k::ippsSubC_64f_I(centre, work, m);
  k::ippsSqr_64f_I(work, m);
  k::ippsMulC_64f_I(factor, work, m);
  k::ippsExp_64f(work, buf1D.data(), m);
  Scale(buf1D, m, amplitude, true, size_t(m));
  k::ippsFree(work);
}

void ReferenceGrid::Plane(double amplitude, double centreX, double sigmaX,
                          double centreY, double sigmaY, bool normalise) {
  const int32_t plane = nx * ny;
  k::ippsZero_64f(buf2D.data(), plane);
  double *gx = k::ippsMalloc_64f(nx);
  double *gy = k::ippsMalloc_64f(ny);
  // Each Profile call overwrites buf1D, so each profile is copied out before the next. buf1D is
  // left holding the y profile.
  Profile(xcoord.data(), nx, 1, centreX, sigmaX);
  k::ippsCopy_64f(buf1D.data(), gx, nx);
  Profile(ycoord.data(), ny, 1, centreY, sigmaY);
  k::ippsCopy_64f(buf1D.data(), gy, ny);
  for (int32_t j = 0; j < ny; ++j) {
    // Row j is the x profile times gy[j]; x runs fastest in buf2D.
    k::ippsMulC_64f(gx, gy[j], buf2D.data() + size_t(j) * size_t(nx), nx);
  }
  Scale(buf2D, plane, amplitude, normalise, size_t(nx) + size_t(ny));
  k::ippsFree(gx);
  k::ippsFree(gy);
}

void ReferenceGrid::gauss2D(double amplitude, double centreX, double sigmaX,
                            double centreY, double sigmaY) {
  Plane(amplitude, centreX, sigmaX, centreY, sigmaY, false);
}

void ReferenceGrid::gauss2Dnorm(double amplitude, double centreX, double sigmaX,
                                double centreY, double sigmaY) {
  Plane(amplitude, centreX, sigmaX, centreY, sigmaY, true);
}

// Axis 1 builds a ridge along x; any other value builds one along y. The profile is converted to
// float, wrapped over the whole plane, and converted back, so buf2D carries float precision.
void ReferenceGrid::gauss2Dridge(double amplitude, double centre, double sigma,
                                 int32_t axis) {
  const int32_t plane = nx * ny;
  const bool alongX = axis == 1;
  const int32_t length = alongX ? nx : ny;
  k::ippsZero_64f(buf2D.data(), plane);
  float *profile = k::ippsMalloc_32f(length);
  float *image = k::ippsMalloc_32f(plane);
  // The step is in bytes, one float row of nx samples.
  const int rowStep = nx * int(sizeof(float));
  if (alongX) {
    Profile(xcoord.data(), nx, amplitude, centre, sigma);
    k::ippsConvert_64f32f(buf1D.data(), profile, nx);
    k::ippiCopyWrapBorder_32f_C1R(profile, rowStep, k::Size{nx, 1}, image,
                                  rowStep, k::Size{nx, ny}, ny / 2, 0);
  } else {
    Profile(ycoord.data(), ny, amplitude, centre, sigma);
    k::ippsConvert_64f32f(buf1D.data(), profile, ny);
    k::ippiCopyWrapBorder_32f_C1R(profile, int(sizeof(float)), k::Size{1, ny},
                                  image, rowStep, k::Size{nx, ny}, 0, nx / 2);
  }
  k::ippsConvert_32f64f(image, buf2D.data(), plane);
  k::ippsFree(profile);
  k::ippsFree(image);
}

// buf2D is left as the unit x-y product and buf1D as the unit z profile, whatever the amplitude or
// normalising; only buf3D is scaled. For nx 5, ny 3, nz 2, slice 1 starts at entry 15.
void ReferenceGrid::Volume(double amplitude, double centreX, double sigmaX,
                           double centreY, double sigmaY, double centreZ,
                           double sigmaZ, bool normalise) {
  const int32_t plane = nx * ny;
  const int32_t volume = nx * ny * nz;
  k::ippsZero_64f(buf2D.data(), plane);
  k::ippsZero_64f(buf3D.data(), volume);
  double *gx = k::ippsMalloc_64f(nx);
  double *gy = k::ippsMalloc_64f(ny);
  double *gz = k::ippsMalloc_64f(nz);
  Profile(xcoord.data(), nx, 1, centreX, sigmaX);
  k::ippsCopy_64f(buf1D.data(), gx, nx);
  Profile(ycoord.data(), ny, 1, centreY, sigmaY);
  k::ippsCopy_64f(buf1D.data(), gy, ny);
  Profile(zcoord.data(), nz, 1, centreZ, sigmaZ);
  k::ippsCopy_64f(buf1D.data(), gz, nz);
  for (int32_t j = 0; j < ny; ++j) {
    k::ippsMulC_64f(gx, gy[j], buf2D.data() + size_t(j) * size_t(nx), nx);
  }
  // Slice s is the unit plane times the z profile's value at s.
  for (int32_t s = 0; s < nz; ++s) {
    k::ippsMulC_64f(buf2D.data(), gz[s],
                    buf3D.data() + size_t(s) * size_t(plane), plane);
  }
  Scale(buf3D, volume, amplitude, normalise, size_t(plane) + size_t(nz));
  k::ippsFree(gx);
  k::ippsFree(gy);
  k::ippsFree(gz);
}

void ReferenceGrid::gauss3D(double amplitude, double centreX, double sigmaX,
                            double centreY, double sigmaY, double centreZ,
                            double sigmaZ) {
  Volume(amplitude, centreX, sigmaX, centreY, sigmaY, centreZ, sigmaZ, false);
}

void ReferenceGrid::gauss3Dnorm(double amplitude, double centreX, double sigmaX,
                                double centreY, double sigmaY, double centreZ,
                                double sigmaZ) {
  Volume(amplitude, centreX, sigmaX, centreY, sigmaY, centreZ, sigmaZ, true);
}

// For each entry, buf3D receives 1 / (1 + exp(-slope * (x - centre))), built step by step. With x
// = centre, exp(0) = 1 and the result is 1 / 2.
void ReferenceGrid::sigmoid(const double *src, double slope, double centre,
                            int32_t length) {
  double *work = k::ippsMalloc_64f(length);
  k::ippsCopy_64f(src, work, length);  // read before buf3D is written
  k::ippsZero_64f(buf3D.data(), length);
  k::ippsSubC_64f_I(centre, work, length);
  k::ippsMulC_64f_I(-slope, work, length);
  k::ippsExp_64f_I(work, length);
  k::ippsAddC_64f_I(1.0, work, length);
  k::ippsInv_64f_A26(work, buf3D.data(), length);
  k::ippsFree(work);
}

// The input is read as d1 x d2 x d3 with d1 fastest. The output keeps d1 fastest but puts d3
// before d2: dst[(i2 * d3 + i3) * d1 + i1] = src[(i3 * d2 + i2) * d1 + i1]. With d1 2, d2 3, d3 4,
// src entry 11 (i1 1, i2 2, i3 1) goes to entry 19. A d2 of zero or less writes nothing.
void ReferenceShiftdim(const double *src, int32_t d1, int32_t d2, int32_t d3,
                       double *dst) {
  if (d2 <= 0) return;
  const ptrdiff_t readStep = ptrdiff_t(d1) * d2, writeStep = d1;
  for (int32_t i2 = 0; i2 < d2; ++i2) {
    const double *s = src + ptrdiff_t(d1) * i2;
    double *o = dst + ptrdiff_t(d1) * d3 * i2;
    // Each copy moves one contiguous run of d1 values. Moving to the next i3 steps the read by d1
    // * d2 and the write by d1.
    for (int32_t i3 = 0; i3 < d3; ++i3, s += readStep, o += writeStep) {
      k::ippsCopy_64f(s, o, d1);
    }
  }
}

}  // namespace tolq_test
