// tolqTools: sampled Gaussians, sigmoid and dimension exchange on a fixed
// integer grid. The host reads results straight from the public data members,
// so their order, widths and signedness are part of the interface.
#ifndef TOLQTOOLS_H_
#define TOLQTOOLS_H_

#include <cstdint>
// The exceptions the members throw. Included ahead of the class: MinGW-w64's
// GCC would otherwise export std::bad_alloc's type information from the DLL
// together with the class's.
#include <new>
#include <stdexcept>

#if defined(_WIN32)
#if defined(TOLQTOOLS_BUILDING)
#define TOLQ_API __declspec(dllexport)
#else
#define TOLQ_API __declspec(dllimport)
#endif
#else
#define TOLQ_API __attribute__((visibility("default")))
#endif

namespace TOLQ {

// A grid of integer points x in [x0, x1), y in [y0, y1), z in [z0, z1) with
// its coordinate vectors and three result buffers of 64-bit floats.
// Index rules, x fastest: buf2D[j * nx + i], buf3D[(k * ny + j) * nx + i].
// An object is used by one thread at a time; the library starts no thread.
class TOLQ_API TOLQtools {
 public:
  int32_t nx, ny, nz;  // samples along x, y, z
  bool owns;           // the destructor frees the six arrays only when set
  int32_t nmax;        // largest of nx, ny, nz: the length of buf1D
  double *xcoord, *ycoord, *zcoord;  // x0, x0 + 1, ..., x1 - 1 (and y, z)
  double *buf1D;                     // nmax entries: one profile at a time
  double *buf2D;                     // nx * ny entries: the x-y plane
  double *buf3D;  // nx * ny * nz entries: the volume, zero after construction

  // Throws std::invalid_argument for an empty or reversed range, or a size or
  // sample count above 2^31 - 1, and std::bad_alloc when an array cannot be
  // had; in both cases nothing is leaked.
  TOLQtools(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0,
            int32_t z1);
  virtual ~TOLQtools();

  // No two objects ever own the same arrays.
  TOLQtools(const TOLQtools &) = delete;
  TOLQtools &operator=(const TOLQtools &) = delete;

  // Every operation that throws has changed nothing.

  // buf1D[i] = exp(((c_i - centre)^2) * k) * amplitude, k = -0.5 / sigma^2,
  // over the coordinates of the last of x, y, z whose size equals length;
  // entries length .. nmax - 1 become zero. Throws std::invalid_argument when
  // length matches no axis.
  void gauss1D(double amplitude, double centre, double sigma, int32_t length);

  // 2h + 1 samples at the offsets -h .. h, scaled to sum to amplitude, in
  // buf1D[0 .. 2h]; later entries are untouched. Throws
  // std::invalid_argument when h < 0 or 2h + 1 > nmax.
  void gauss1Dnorm(double amplitude, double centre, double sigma,
                   int32_t halfWidth);

  // buf2D[j * nx + i] = (gx_i * gy_j) * amplitude, each profile over its own
  // axis; buf1D is left holding the unit y profile followed by zeros.
  void gauss2D(double amplitude, double centreX, double sigmaX, double centreY,
               double sigmaY);
  // As gauss2D, scaled by q = amplitude / (sum of all gx_i * gy_j).
  void gauss2Dnorm(double amplitude, double centreX, double sigmaX,
                   double centreY, double sigmaY);

  // A profile along x (axis == 1) or y (any other axis), amplitude applied,
  // narrowed to 32-bit floats and repeated across buf2D; buf1D is left
  // holding the 64-bit profile followed by zeros.
  void gauss2Dridge(double amplitude, double centre, double sigma,
                    int32_t axis);

  // buf3D = ((X_i * Y_j) * Z_k) * amplitude; buf2D is left holding the unit
  // x-y product and buf1D the unit z profile followed by zeros.
  void gauss3D(double amplitude, double centreX, double sigmaX, double centreY,
               double sigmaY, double centreZ, double sigmaZ);
  // As gauss3D, scaled by q = amplitude / (sum of all (X_i * Y_j) * Z_k).
  void gauss3Dnorm(double amplitude, double centreX, double sigmaX,
                   double centreY, double sigmaY, double centreZ,
                   double sigmaZ);

  // buf3D[i] = 1 / (1 + exp((src[i] - centre) * -slope)) for i < length;
  // src may overlap buf3D. length <= 0 does nothing. Throws
  // std::invalid_argument when length > nx * ny * nz or src is null.
  void sigmoid(double *src, double slope, double centre, int32_t length);

  // Copies src (d1 fastest, then d2, then d3) into dst laid out d1 fastest,
  // then d3, then d2. Any size <= 0 copies nothing. src and dst may overlap
  // (then src is first copied aside: std::bad_alloc if that cannot be had).
  // Throws std::invalid_argument for a null array with all sizes positive,
  // or d1 * d2 * d3 values beyond the address space.
  void shiftdim(double *src, int32_t d1, int32_t d2, int32_t d3, double *dst);
};

}  // namespace TOLQ

#endif  // TOLQTOOLS_H_
