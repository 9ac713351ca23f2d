#pragma once

#include <cstdint>

// Eigen-decomposition of a symmetric 3x3 matrix of signed Qn values (row-major): Householder
// tridiagonalisation and the implicit QL method carried out in 64-bit integers. d receives the
// eigenvalues in ascending order, V (row-major) the eigenvector of d[i] in its column i. A is not
// changed.
void Beauty_SymmetricEigen3x3(const std::int64_t A[9], std::int64_t V[9], std::int64_t d[3], unsigned n);

// Rounding cannot always bring an off-diagonal element below the convergence bound; after this
// many QL iterations for one eigenvalue the current values are kept.
constexpr int Beauty_EigenMaxIterations = 30;
