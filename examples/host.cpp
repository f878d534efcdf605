// A small host of tolqTools: makes a grid, calls every operation and prints
// where each result peaks, what the normalised results sum to, a few sigmoid
// values and a check of the dimension exchange.
#include <TOLQtools.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Index of the largest of the first n values.
int64_t PeakIndex(const double *v, int64_t n) {
  int64_t best = 0;
  for (int64_t i = 1; i < n; ++i) {
    if (v[i] > v[best]) best = i;
  }
  return best;
}

double Sum(const double *v, int64_t n) {
  double s = 0.0;
  for (int64_t i = 0; i < n; ++i) s += v[i];
  return s;
}

// Prints the peak of the x-y plane buf2D[j * nx + i].
void PrintPeak2D(const char *name, const TOLQ::TOLQtools &g) {
  const int64_t n = int64_t{g.nx} * g.ny;
  const int64_t p = PeakIndex(g.buf2D, n);
  const int64_t i = p % g.nx, j = p / g.nx;
  std::printf("%-13s peak buf2D[%lld] = %.6g at (x, y) = (%g, %g)\n", name,
              static_cast<long long>(p), g.buf2D[p], g.xcoord[i], g.ycoord[j]);
}

// Prints the peak of the volume buf3D[(k * ny + j) * nx + i].
void PrintPeak3D(const char *name, const TOLQ::TOLQtools &g) {
  const int64_t n = int64_t{g.nx} * g.ny * g.nz;
  const int64_t p = PeakIndex(g.buf3D, n);
  const int64_t i = p % g.nx, j = p / g.nx % g.ny, k = p / g.nx / g.ny;
  std::printf("%-13s peak buf3D[%lld] = %.6g at (x, y, z) = (%g, %g, %g)\n",
              name, static_cast<long long>(p), g.buf3D[p], g.xcoord[i],
              g.ycoord[j], g.zcoord[k]);
}

}  // namespace

int main() {
  // x in [-12, 12), y in [-8, 9), z in [0, 10): three different sizes, so
  // each 1-D length names one axis.
  TOLQ::TOLQtools g(-12, 12, -8, 9, 0, 10);
  std::printf(
      "grid: nx = %d (x = %g .. %g), ny = %d (y = %g .. %g), "
      "nz = %d (z = %g .. %g), nmax = %d\n",
      g.nx, g.xcoord[0], g.xcoord[g.nx - 1], g.ny, g.ycoord[0],
      g.ycoord[g.ny - 1], g.nz, g.zcoord[0], g.zcoord[g.nz - 1], g.nmax);
  const int64_t plane = int64_t{g.nx} * g.ny;
  const int64_t volume = plane * g.nz;

  // A profile along x: the length nx selects the x axis.
  g.gauss1D(3.0, 2.0, 1.5, g.nx);
  int64_t p = PeakIndex(g.buf1D, g.nx);
  std::printf("%-13s peak buf1D[%lld] = %.6g at x = %g\n", "gauss1D",
              static_cast<long long>(p), g.buf1D[p], g.xcoord[p]);

  // 2h + 1 samples at the offsets -h .. h, summing to the amplitude.
  const int32_t h = 5;
  g.gauss1Dnorm(1.0, 0.0, 2.0, h);
  p = PeakIndex(g.buf1D, 2 * h + 1);
  std::printf("%-13s peak buf1D[%lld] = %.6g at offset %lld, sum = %.17g\n",
              "gauss1Dnorm", static_cast<long long>(p), g.buf1D[p],
              static_cast<long long>(p - h), Sum(g.buf1D, 2 * h + 1));

  g.gauss2D(2.0, -3.0, 2.0, 4.0, 1.5);
  PrintPeak2D("gauss2D", g);

  g.gauss2Dnorm(1.0, -3.0, 2.0, 4.0, 1.5);
  PrintPeak2D("gauss2Dnorm", g);
  std::printf("%-13s sum of buf2D = %.17g\n", "", Sum(g.buf2D, plane));

  // axis 1: a profile along x repeated on every row, so the crest is a column.
  g.gauss2Dridge(5.0, 6.0, 2.0, 1);
  PrintPeak2D("gauss2Dridge", g);
  bool rows_equal = true;
  for (int64_t q = g.nx; q < plane; ++q) {
    rows_equal = rows_equal && g.buf2D[q] == g.buf2D[q % g.nx];
  }
  std::printf("%-13s every row equal: %s\n", "", rows_equal ? "yes" : "NO");

  g.gauss3D(4.0, 1.0, 3.0, -2.0, 2.0, 5.0, 1.0);
  PrintPeak3D("gauss3D", g);

  g.gauss3Dnorm(1.0, 1.0, 3.0, -2.0, 2.0, 5.0, 1.0);
  PrintPeak3D("gauss3Dnorm", g);
  std::printf("%-13s sum of buf3D = %.17g\n", "", Sum(g.buf3D, volume));

  // The sigmoid of a caller's vector lands in the first entries of buf3D.
  std::vector<double> v = {-4.0, -1.0, 0.0, 1.0, 4.0};
  g.sigmoid(v.data(), 1.0, 0.0, static_cast<int32_t>(v.size()));
  std::printf("%-13s slope 1, centre 0:", "sigmoid");
  for (size_t i = 0; i < v.size(); ++i) {
    std::printf(" f(%g) = %.6g%s", v[i], g.buf3D[i],
                i + 1 < v.size() ? "," : "\n");
  }

  // shiftdim: d1 fastest, then d2, then d3 in; d1, then d3, then d2 out.
  const int32_t d1 = 4, d2 = 3, d3 = 5;
  std::vector<double> src(d1 * d2 * d3), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<double>(i);
  g.shiftdim(src.data(), d1, d2, d3, dst.data());
  int wrong = 0;
  for (int32_t i3 = 0; i3 < d3; ++i3) {
    for (int32_t i2 = 0; i2 < d2; ++i2) {
      for (int32_t i1 = 0; i1 < d1; ++i1) {
        wrong += dst[i1 + d1 * (i3 + d3 * i2)] != src[i1 + d1 * (i2 + d2 * i3)];
      }
    }
  }
  std::printf(
      "%-13s %d x %d x %d -> %d x %d x %d: %d of %zu values misplaced\n",
      "shiftdim", d1, d2, d3, d1, d3, d2, wrong, src.size());
  return wrong == 0 && rows_equal ? 0 : 1;
}
