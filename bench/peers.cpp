// The code a user would write, as plainly as they would write it.
#include "peers.h"

#include <Eigen/Core>
#include <cmath>
#include <cstddef>

namespace tolq_bench {
namespace {

using Eigen::ArrayXd;
using Eigen::ArrayXXd;
using Eigen::Map;

// Taking k = -0.5 / sigma^2 out of the loops leaves one multiply per sample; sigma = 2 gives k =
// -0.125, so a sample 2 from the centre gets exp(-0.5).
double Factor(double sigma) { return -0.5 / (sigma * sigma); }

}  // namespace

// x and out must each hold n values; n of 0 or less writes nothing.
void Gauss1DScalar(const double *x, int n, double amplitude, double centre,
                   double sigma, double *out) {
  const double k = Factor(sigma);
  for (int i = 0; i < n; ++i) {
    const double d = x[i] - centre;
    // With amplitude 2, centre 10 and sigma 2, x = 12 gives d = 2 and out = 2 * exp(-0.5), about
    // 1.213.
    out[i] = amplitude * std::exp(k * d * d);
  }
}

void Gauss1DEigen(const double *x, int n, double amplitude, double centre,
                  double sigma, double *out) {
  const double k = Factor(sigma);
  // The maps view x and out in place, so the whole expression is evaluated in one pass straight
  // into out.
  Map<ArrayXd>(out, n) =
      amplitude * (k * (Map<const ArrayXd>(x, n) - centre).square()).exp();
}

void Gauss1DnormScalar(int h, double amplitude, double centre, double sigma,
                       double *out) {
  const double k = Factor(sigma);
  // The 2h + 1 offsets run from -h to h; h = 2 gives five samples at -2 .. 2.
  const int m = 2 * h + 1;
  double sum = 0;
  for (int j = 0; j < m; ++j) {
    // centre moves the peak off the middle sample: with h = 2 and centre 0.3, j = 0 gives d =
    // -2.3.
    const double d = double(j - h) - centre;
    out[j] = std::exp(k * d * d);
    sum += out[j];
  }
  // The scale needs the sum of every raw sample, hence two passes; afterwards the samples sum to
  // amplitude.
  const double q = amplitude / sum;
  for (int j = 0; j < m; ++j) out[j] *= q;
}

void Gauss1DnormEigen(int h, double amplitude, double centre, double sigma,
                      double *out) {
  const double k = Factor(sigma);
  const int m = 2 * h + 1;
  // The offsets are made first: Eigen evaluates LinSpaced inside the
  // exponential's expression about three times slower.
  const ArrayXd offsets = ArrayXd::LinSpaced(m, -h, h);
  Map<ArrayXd> g(out, m);
  g = (k * (offsets - centre).square()).exp();
  // amplitude / g.sum() is worked out once over all m samples before the multiply runs.
  g *= amplitude / g.sum();
}

void Gauss2DScalar(const double *x, int nx, const double *y, int ny,
                   double amplitude, double cx, double sx, double cy, double sy,
                   bool normalise, double *out) {
  const double kx = Factor(sx), ky = Factor(sy);
  // With normalise set, samples use 1 and the amplitude comes only from the final scaling, where
  // it would cancel anyway.
  const double a = normalise ? 1.0 : amplitude;
  double sum = 0;
  for (int j = 0; j < ny; ++j) {
    const double dy = y[j] - cy;
    for (int i = 0; i < nx; ++i) {
      const double dx = x[i] - cx;
      // The exponent sums the x and y terms, so each sample costs one exponential.
      const double v = a * std::exp(kx * dx * dx + ky * dy * dy);
      // Row-major with x fastest; the index is formed in size_t so j * nx is not limited to int
      // range.
      out[size_t(j) * nx + i] = v;
      sum += v;
    }
  }
  if (normalise) {
    const double q = amplitude / sum;
    for (size_t i = 0; i < size_t(nx) * ny; ++i) out[i] *= q;
  }
}

void Gauss2DEigen(const double *x, int nx, const double *y, int ny,
                  double amplitude, double cx, double sx, double cy, double sy,
                  bool normalise, double *out) {
  // One column of the map per row of the plane (x fastest).
  const double kx = Factor(sx), ky = Factor(sy);
  const double a = normalise ? 1.0 : amplitude;
  const Map<const ArrayXd> X(x, nx);
  // A column-major nx by ny map: column j is row j of the plane, the same memory as out[j * nx +
  // i].
  Map<ArrayXXd> plane(out, nx, ny);
  for (int j = 0; j < ny; ++j) {
    const double dy = y[j] - cy;
    // The y term is a scalar for the row, added to every x in the column.
    plane.col(j) = a * (kx * (X - cx).square() + ky * dy * dy).exp();
  }
  if (normalise) plane *= amplitude / plane.sum();
}

void RidgeScalar(const double *x, int nx, int ny, double amplitude,
                 double centre, double sigma, double *out) {
  const double k = Factor(sigma);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const double d = x[i] - centre;
      // Narrowing to float and back rounds each value to float precision; every row repeats the
      // same x profile.
      out[size_t(j) * nx + i] = float(amplitude * std::exp(k * d * d));
    }
  }
}

void RidgeEigen(const double *x, int nx, int ny, double amplitude,
                double centre, double sigma, double *out) {
  const double k = Factor(sigma);
  const Map<const ArrayXd> X(x, nx);
  Map<ArrayXXd> plane(out, nx, ny);
  for (int j = 0; j < ny; ++j) {
    // The casts give the same float rounding as the scalar version.
    plane.col(j) = (amplitude * (k * (X - centre).square()).exp())
                       .cast<float>()
                       .cast<double>();
  }
}

void Gauss3DScalar(const double *x, int nx, const double *y, int ny,
                   const double *z, int nz, double amplitude, double cx,
                   double sx, double cy, double sy, double cz, double sz,
                   bool normalise, double *out) {
  const double kx = Factor(sx), ky = Factor(sy), kz = Factor(sz);
  const double a = normalise ? 1.0 : amplitude;
  double sum = 0;
  for (int k = 0; k < nz; ++k) {
    const double dz = z[k] - cz;
    for (int j = 0; j < ny; ++j) {
      const double dy = y[j] - cy;
      // Points at the start of row (k, j), which begins (k * ny + j) * nx values into out.
      double *row = out + (size_t(k) * ny + j) * nx;
      for (int i = 0; i < nx; ++i) {
        const double dx = x[i] - cx;
        row[i] = a * std::exp(kx * dx * dx + ky * dy * dy + kz * dz * dz);
        sum += row[i];
      }
    }
  }
  if (normalise) {
    const double q = amplitude / sum;
    for (size_t i = 0; i < size_t(nx) * ny * nz; ++i) out[i] *= q;
  }
}

void Gauss3DEigen(const double *x, int nx, const double *y, int ny,
                  const double *z, int nz, double amplitude, double cx,
                  double sx, double cy, double sy, double cz, double sz,
                  bool normalise, double *out) {
  // One column of the map per row of the volume (x fastest).
  const double kx = Factor(sx), ky = Factor(sy), kz = Factor(sz);
  const double a = normalise ? 1.0 : amplitude;
  const Map<const ArrayXd> X(x, nx);
  // nx rows by ny * nz columns, so column k * ny + j is row (k, j) of the volume.
  Map<ArrayXXd> volume(out, nx, Eigen::Index(ny) * nz);
  for (int k = 0; k < nz; ++k) {
    const double dz = z[k] - cz;
    for (int j = 0; j < ny; ++j) {
      const double dy = y[j] - cy;
      volume.col(Eigen::Index(k) * ny + j) =
          a * (kx * (X - cx).square() + (ky * dy * dy + kz * dz * dz)).exp();
    }
  }
  if (normalise) volume *= amplitude / volume.sum();
}

void SigmoidScalar(const double *src, int n, double slope, double centre,
                   double *out) {
  for (int i = 0; i < n; ++i) {
    // With slope 1.5 and centre 0.25, src = 0.25 gives 0.5; far above the centre the result nears
    // 1, far below it nears 0.
    out[i] = 1.0 / (1.0 + std::exp(-(src[i] - centre) * slope));
  }
}

void SigmoidEigen(const double *src, int n, double slope, double centre,
                  double *out) {
  // inverse() takes each element's reciprocal.
  Map<ArrayXd>(out, n) =
      (1.0 + ((Map<const ArrayXd>(src, n) - centre) * -slope).exp()).inverse();
}

// src has d1 fastest, then d2, then d3; the loops follow dst's order, so writes are sequential
// while reads jump by d1 * d2.
void ShiftdimNaive(const double *src, int d1, int d2, int d3, double *dst) {
  for (int i2 = 0; i2 < d2; ++i2) {
    for (int i3 = 0; i3 < d3; ++i3) {
      for (int i1 = 0; i1 < d1; ++i1) {
        // With d1 = 2, d2 = 3, d3 = 4, src element (i1, i2, i3) = (1, 2, 0) sits at 5 and goes to
        // 17.
        dst[(size_t(i2) * d3 + i3) * d1 + i1] =
            src[(size_t(i3) * d2 + i2) * d1 + i1];
      }
    }
  }
}

// The d1 = 1 case of ShiftdimNaive: src index i3 * d2 + i2 is element (i2, i3) of the d2 by d3
// map, and dst index i2 * d3 + i3 is element (i3, i2) of the transpose.
void TransposeEigen(const double *src, int d2, int d3, double *dst) {
  // Column-major maps: src holds d3 columns of d2 values, dst d2 of d3.
  Map<Eigen::MatrixXd>(dst, d3, d2) =
      Map<const Eigen::MatrixXd>(src, d2, d3).transpose();
}

void ExpScalar(const double *src, int n, double *out) {
  for (int i = 0; i < n; ++i) out[i] = std::exp(src[i]);
}

void ExpEigen(const double *src, int n, double *out) {
  // One vectorised exponential over the mapped array, written straight into out.
  Map<ArrayXd>(out, n) = Map<const ArrayXd>(src, n).exp();
}

}  // namespace tolq_bench
