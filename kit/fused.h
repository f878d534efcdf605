// One-pass kernels behind the library's operations. Each computes, value for
// value and bit for bit, what a sequence of the kit's whole-array primitives
// computes, but reads and writes each array once. (Where two NaNs meet in one
// operation, which of them comes out is left open, as IEEE 754 leaves it.)
#ifndef TOLQ_KIT_FUSED_H_
#define TOLQ_KIT_FUSED_H_

#include <cstddef>

namespace TOLQ {
namespace kit {

// dst[i] = exp(((c_i - centre) * (c_i - centre)) * k) * amplitude with
// c_i = coords[i]: SubC, Sqr, MulC(k), Exp and MulC(amplitude) in one pass.
void GaussProfile(const double *coords, size_t n, double centre, double k,
                  double amplitude, double *dst);
// The same with c_i = first + i (integers, held exactly). Returns what
// ippsSum_64f gives over the n values written.
double GaussProfileRange(double first, size_t n, double centre, double k,
                         double amplitude, double *dst);

// ippsSum_64f over the outer product a[c] * b[r] (flat index r * w + c, for
// r < rows and c < w), computed without storing the products.
double OuterSum(const double *a, size_t w, const double *b, size_t rows);
// dst[r * w + c] = (a[c] * b[r]) * f. Large outputs bypass the cache.
void OuterScale(const double *a, size_t w, const double *b, size_t rows,
                double f, double *dst);

// dst[(k * ny + j) * nx + i] = ((x[i] * y[j]) * z[k]) * f, where
// plane[j * nx + i] holds x[i] * y[j]: OuterScale(plane, nx * ny, z, nz, f,
// dst), which it equals bit for bit, but faster for rows of whole vectors.
void OuterScale3(const double *x, size_t nx, const double *y, size_t ny,
                 const double *z, size_t nz, const double *plane, double f,
                 double *dst);

// dst[r * w + c] = row[c]: the row repeated.
void RepeatRow(const double *row, size_t w, size_t rows, double *dst);
// dst[r * w + c] = col[r]: each row filled with one value.
void FillRows(const double *col, size_t w, size_t rows, double *dst);

// dst[i] = 1 / (1 + exp((src[i] - centre) * negSlope)): SubC, MulC, Exp,
// AddC(1) and Inv in one pass. src may equal dst or start after it.
void Sigmoid(const double *src, size_t n, double centre, double negSlope,
             double *dst);

// Copies src (d1 fastest, then d2, then d3) to dst (d1 fastest, then d3,
// then d2). The arrays must not overlap; all sizes positive.
void ExchangeOuter(const double *src, size_t d1, size_t d2, size_t d3,
                   double *dst);

}  // namespace kit
}  // namespace TOLQ

#endif  // TOLQ_KIT_FUSED_H_
