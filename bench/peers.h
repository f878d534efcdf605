// What a user would write instead of the library's operations: the plain
// scalar loop with one std::exp per sample, and the same formula as Eigen
// array expressions (Eigen's vectorised exponential, one per sample).
// Every Gaussian here is amplitude * exp(-0.5 * (dx^2 / sx^2 + ...)), with
// the divisions taken out of the loop as k = -0.5 / sx^2.
#ifndef TOLQ_BENCH_PEERS_H_
#define TOLQ_BENCH_PEERS_H_

namespace tolq_bench {

// out[i] = amplitude * exp(k * (x[i] - centre)^2), i < n.
void Gauss1DScalar(const double *x, int n, double amplitude, double centre,
                   double sigma, double *out);
void Gauss1DEigen(const double *x, int n, double amplitude, double centre,
                  double sigma, double *out);

// The 2h + 1 samples at the offsets -h .. h, scaled to sum to amplitude.
void Gauss1DnormScalar(int h, double amplitude, double centre, double sigma,
                       double *out);
void Gauss1DnormEigen(int h, double amplitude, double centre, double sigma,
                      double *out);

// out[j * nx + i], one exponential per sample; scaled to sum to amplitude
// when normalise is set.
void Gauss2DScalar(const double *x, int nx, const double *y, int ny,
                   double amplitude, double cx, double sx, double cy, double sy,
                   bool normalise, double *out);
void Gauss2DEigen(const double *x, int nx, const double *y, int ny,
                  double amplitude, double cx, double sx, double cy, double sy,
                  bool normalise, double *out);

// Every row of the nx x ny plane holds the profile along x, narrowed to a
// 32-bit float and widened back.
void RidgeScalar(const double *x, int nx, int ny, double amplitude,
                 double centre, double sigma, double *out);
void RidgeEigen(const double *x, int nx, int ny, double amplitude,
                double centre, double sigma, double *out);

// out[(k * ny + j) * nx + i], one exponential per sample.
void Gauss3DScalar(const double *x, int nx, const double *y, int ny,
                   const double *z, int nz, double amplitude, double cx,
                   double sx, double cy, double sy, double cz, double sz,
                   bool normalise, double *out);
void Gauss3DEigen(const double *x, int nx, const double *y, int ny,
                  const double *z, int nz, double amplitude, double cx,
                  double sx, double cy, double sy, double cz, double sz,
                  bool normalise, double *out);

// out[i] = 1 / (1 + exp(-(src[i] - centre) * slope)).
void SigmoidScalar(const double *src, int n, double slope, double centre,
                   double *out);
void SigmoidEigen(const double *src, int n, double slope, double centre,
                  double *out);

// dst (d1 fastest, then d3, then d2) from src (d1, d2, d3), value by value.
void ShiftdimNaive(const double *src, int d1, int d2, int d3, double *dst);
// The d1 = 1 case as a matrix transpose through Eigen maps.
void TransposeEigen(const double *src, int d2, int d3, double *dst);

// out[i] = exp(src[i]).
void ExpScalar(const double *src, int n, double *out);
void ExpEigen(const double *src, int n, double *out);

}  // namespace tolq_bench

#endif  // TOLQ_BENCH_PEERS_H_
