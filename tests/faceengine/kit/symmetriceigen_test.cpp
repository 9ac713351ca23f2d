/*
 * Checks Beauty_SymmetricEigen3x3, which takes a symmetric 3x3 matrix in fixed point with n
 * fractional bits and fills V with eigenvectors, one per column, and d with the eigenvalues in
 * ascending order. Matrices that are already diagonal must come out exact. Full matrices go
 * through expectDecomposition, which compares the two sides of the eigen equation in doubles,
 * while random matrices at coarse precision are checked for the order of their values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "faceengine/kit/symmetriceigen.h"

namespace {

// The value 1 with 16 fractional bits, so it fits only the calls that pass 16.
constexpr std::int64_t kOne = 65536;

TEST(SymmetricEigenTest, DiagonalMatrixIsSortedWithItsAxes) {
  const std::int64_t A[9] = {3 * kOne, 0, 0, 0, 1 * kOne, 0, 0, 0, 2 * kOne};
  std::int64_t V[9] = {};
  std::int64_t d[3] = {};
  Beauty_SymmetricEigen3x3(A, V, d, 16);
  EXPECT_EQ(d[0], 1 * kOne);
  EXPECT_EQ(d[1], 2 * kOne);
  EXPECT_EQ(d[2], 3 * kOne);
  // Columns: the second, third and first axis.
  const std::int64_t expected[9] = {0, 0, kOne, kOne, 0, 0, 0, kOne, 0};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(V[i], expected[i]) << "element " << i;
  EXPECT_EQ(A[0], 3 * kOne) << "the input is left as it was";
}

TEST(SymmetricEigenTest, IdentityStaysTheIdentity) {
  const std::int64_t A[9] = {kOne, 0, 0, 0, kOne, 0, 0, 0, kOne};
  std::int64_t V[9] = {};
  std::int64_t d[3] = {};
  Beauty_SymmetricEigen3x3(A, V, d, 16);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(d[i], kOne);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(V[i], i % 4 == 0 ? kOne : 0) << "element " << i;
}

// A v = lambda v for each column, and ascending order, against double arithmetic.
void expectDecomposition(const double a[9], unsigned n, double tolerance) {
  // For n = 16 the scale is 65536, and an element of 0.5 is stored as 32768.
  double scale = double(std::int64_t(1) << n);
  std::int64_t A[9];
  for (int i = 0; i < 9; ++i)
    A[i] = std::llround(a[i] * scale);
  std::int64_t V[9] = {};
  std::int64_t d[3] = {};
  Beauty_SymmetricEigen3x3(A, V, d, n);
  EXPECT_LE(d[0], d[1]);
  EXPECT_LE(d[1], d[2]);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      double av = 0;
      // Vector c is read down its column, at V[c], V[3 + c] and V[6 + c]. The unrounded a is used
      // here, so the tolerance also has to cover the rounding of the input.
      for (int k = 0; k < 3; ++k)
        av += a[r * 3 + k] * double(V[k * 3 + c]) / scale;
      double lv = double(d[c]) / scale * double(V[r * 3 + c]) / scale;
      EXPECT_NEAR(av, lv, tolerance) << "column " << c << " row " << r;
    }
  }
}

TEST(SymmetricEigenTest, FullMatrixSatisfiesItsEigenEquations) {
  const double tridiagonal[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2};
  expectDecomposition(tridiagonal, 16, 1e-3);
  const double dense[9] = {2.5, -0.75, 0.5, -0.75, 1.25, 0.3, 0.5, 0.3, 0.9};
  expectDecomposition(dense, 16, 1e-3);
}

TEST(SymmetricEigenTest, CoarseRoundingEndsWithinTheIterationBound) {
  // With few fractional bits the off-diagonal elements need not fall below the convergence bound;
  // the decomposition still returns, with values near the true ones.
  std::mt19937 random(7);
  // The fixed seed gives each run the same matrices.
  std::uniform_real_distribution<double> element(-8.0, 8.0);
  for (unsigned n : {2u, 3u, 4u, 6u, 16u}) {
    for (int trial = 0; trial < 200; ++trial) {
      double a[9];
      // Drawing the upper triangle and mirroring it keeps the matrix exactly symmetric, also after
      // rounding.
      for (int r = 0; r < 3; ++r)
        for (int c = r; c < 3; ++c)
          a[r * 3 + c] = a[c * 3 + r] = element(random);
      std::int64_t A[9];
      for (int i = 0; i < 9; ++i)
        A[i] = std::llround(a[i] * double(1 << n));
      std::int64_t V[9] = {};
      std::int64_t d[3] = {};
      Beauty_SymmetricEigen3x3(A, V, d, n);
      EXPECT_LE(d[0], d[1]);
      EXPECT_LE(d[1], d[2]);
    }
  }
  const double sample[9] = {1.5, 2.25, -3.0, 2.25, 0.5, 1.75, -3.0, 1.75, -2.5};
  expectDecomposition(sample, 16, 2e-3);
}

} // namespace
