// RepeatRow and FillRows against their definitions, dst[r * w + c] = row[c]
// and dst[r * w + c] = col[r], on every SIMD target: rows shorter than a
// vector, whole vectors and a partial last vector, values moved bit for bit;
// and outputs large enough for the streaming stores.
#include <gtest/gtest.h>

#include <vector>

#include "kit/fused.h"
#include "kit_test_util.h"

namespace {

using kittest::Bits;
using kittest::Guarded;

const size_t kWidths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 64, 67};
const size_t kRows[] = {1, 2, 3, 10};

class KitRows : public kittest::EachTarget {};

TEST_P(KitRows, RepeatRowCopiesTheRowIntoEveryRow) {
  kittest::Values vals(0x5EED0013);
  for (size_t w : kWidths) {
    for (size_t rows : kRows) {
      std::vector<double> row(w);
      for (double &v : row) v = vals.AnyBits();
      Guarded<double> dst(w * rows, (w + rows) % 8);
      TOLQ::kit::RepeatRow(row.data(), w, rows, dst.data());
      for (size_t i = 0; i < w * rows; ++i) {
        ASSERT_EQ(Bits(dst[i]), Bits(row[i % w]))
            << w << " x " << rows << " at " << i;
      }
      ASSERT_TRUE(dst.GuardsIntact()) << w << " x " << rows;
    }
  }
}

TEST_P(KitRows, FillRowsFillsEachRowWithItsValue) {
  kittest::Values vals(0x5EED0014);
  for (size_t w : kWidths) {
    for (size_t rows : kRows) {
      std::vector<double> col(rows);
      for (double &v : col) v = vals.AnyBits();
      Guarded<double> dst(w * rows, (w * 3 + rows) % 8);
      TOLQ::kit::FillRows(col.data(), w, rows, dst.data());
      for (size_t i = 0; i < w * rows; ++i) {
        ASSERT_EQ(Bits(dst[i]), Bits(col[i / w]))
            << w << " x " << rows << " at " << i;
      }
      ASSERT_TRUE(dst.GuardsIntact()) << w << " x " << rows;
    }
  }
}

KIT_INSTANTIATE_EACH_TARGET(KitRows);

// Outputs past 64 MiB with rows of whole vectors, written with streaming
// stores into the aligned destination.
class KitRowsLarge : public kittest::EachTarget {};

TEST_P(KitRowsLarge, StreamedRepeatRowCopiesTheRowIntoEveryRow) {
  kittest::Values vals(0x5EED001A);
  const size_t w = 1024, rows = 8200;
  ASSERT_GE(w * rows * sizeof(double), size_t(64) << 20);
  std::vector<double> row(w);
  for (double &v : row) v = vals.AnyBits();
  Guarded<double> dst(w * rows, 0);
  TOLQ::kit::RepeatRow(row.data(), w, rows, dst.data());
  for (size_t i = 0; i < w * rows; ++i) {
    ASSERT_EQ(Bits(dst[i]), Bits(row[i % w])) << "at " << i;
  }
  ASSERT_TRUE(dst.GuardsIntact());
}

TEST_P(KitRowsLarge, StreamedFillRowsFillsEachRowWithItsValue) {
  kittest::Values vals(0x5EED001B);
  const size_t w = 4096, rows = 2049;
  ASSERT_GE(w * rows * sizeof(double), size_t(64) << 20);
  std::vector<double> col(rows);
  for (double &v : col) v = vals.AnyBits();
  Guarded<double> dst(w * rows, 0);
  TOLQ::kit::FillRows(col.data(), w, rows, dst.data());
  for (size_t i = 0; i < w * rows; ++i) {
    ASSERT_EQ(Bits(dst[i]), Bits(col[i / w])) << "at " << i;
  }
  ASSERT_TRUE(dst.GuardsIntact());
}

KIT_INSTANTIATE_LARGE_CASE_TARGETS(KitRowsLarge);

}  // namespace
