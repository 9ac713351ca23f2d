/*
 * Finds the eigenvalues and eigenvectors of a symmetric 3x3 matrix in fixed point. A working copy
 * is first reduced to a diagonal d and off-diagonal e, with the reflections gathered in V;
 * rotations then shrink e while turning V's columns along. The two steps must run in that order,
 * since the second continues from the d, e and V the first leaves. Finally, eigenvalues and
 * columns are sorted together.
 */
#include "faceengine/kit/symmetriceigen.h"

#include "faceengine/kit/fixedpoint.h"

namespace {

constexpr int N = 3;

// Qn arithmetic on wrapping 64-bit integers: products and quotients keep n fractional bits.
struct Fixed {
  unsigned n;

  // Only the low 64 bits of the product survive, so the result is meaningful only while the
  // unshifted product fits in a signed 64-bit integer.
  std::int64_t mul(std::int64_t x, std::int64_t y) const {
    return static_cast<std::int64_t>(std::uint64_t(x) * std::uint64_t(y)) >> n;
  }
  // A zero divisor gives 0 rather than a trap.
  std::int64_t div(std::int64_t x, std::int64_t y) const {
    if (y == 0)
      return 0;
    auto shifted = static_cast<std::int64_t>(std::uint64_t(x) << n);
    // Dividing the smallest 64-bit value by -1 would overflow, so the negation is done unsigned.
    if (y == -1)
      return static_cast<std::int64_t>(0 - std::uint64_t(shifted));
    return shifted / y;
  }
  std::int64_t sqrt(std::int64_t h) const {
    // Shifting before the root keeps the scale: with n = 16, 4.0 is 262144, shifted 2^34, and its
    // root 131072 is 2.0.
    auto shifted = static_cast<std::int64_t>(std::uint64_t(h) << n);
    return shifted > 0 ? static_cast<std::int64_t>(Beauty_IntSqrt64(std::uint64_t(shifted))) : 0;
  }
  std::int64_t one() const { return std::int64_t(1) << n; }
};

std::int64_t absolute(std::int64_t v) {
  return v < 0 ? -v : v;
}

// Householder reduction to tridiagonal form (tred2).
void tridiagonalise(const Fixed &q, std::int64_t V[N][N], std::int64_t d[N], std::int64_t e[N]) {
  for (int j = 0; j < N; ++j)
    d[j] = V[N - 1][j];

  for (int i = N - 1; i > 0; --i) {
    std::int64_t scale = 0;
    std::int64_t h = 0;
    for (int k = 0; k < i; ++k)
      scale += absolute(d[k]);
    // The row is already zero left of the diagonal, so no reflection is needed; h stays 0, which
    // makes the accumulation below skip this step.
    if (scale == 0) {
      e[i] = d[i - 1];
      for (int j = 0; j < i; ++j) {
        d[j] = V[i - 1][j];
        V[i][j] = 0;
        V[j][i] = 0;
      }
    } else {
      // Dividing by the sum of magnitudes keeps every element within 1.0, and so the squares
      // small.
      for (int k = 0; k < i; ++k) {
        d[k] = q.div(d[k], scale);
        h += q.mul(d[k], d[k]);
      }
      std::int64_t f = d[i - 1];
      std::int64_t g = q.sqrt(h);
      // g takes the sign opposite to f so that f - g adds magnitudes instead of cancelling.
      if (f >= 1)
        g = -g;
      e[i] = q.mul(scale, g);
      h = h - q.mul(f, g);
      d[i - 1] = f - g;
      for (int j = 0; j < i; ++j)
        e[j] = 0;

      for (int j = 0; j < i; ++j) {
        f = d[j];
        // Column i keeps the reflection vector for the accumulation; the products below read just
        // the lower triangle.
        V[j][i] = f;
        g = e[j] + q.mul(V[j][j], f);
        for (int k = j + 1; k <= i - 1; ++k) {
          g += q.mul(V[k][j], d[k]);
          e[k] += q.mul(V[k][j], f);
        }
        e[j] = g;
      }
      f = 0;
      for (int j = 0; j < i; ++j) {
        e[j] = q.div(e[j], h);
        f += q.mul(e[j], d[j]);
      }
      std::int64_t hh = q.div(f, h + h);
      for (int j = 0; j < i; ++j)
        e[j] -= q.mul(hh, d[j]);
      // Subtracts the symmetric rank-two update from the lower triangle. d[j] can be reloaded with
      // the next row at once, because later passes read only higher indices.
      for (int j = 0; j < i; ++j) {
        f = d[j];
        g = e[j];
        for (int k = j; k <= i - 1; ++k)
          V[k][j] -= q.mul(f, e[k]) + q.mul(g, d[k]);
        d[j] = V[i - 1][j];
        V[i][j] = 0;
      }
    }
    d[i] = h;
  }

  // Accumulate the transformations.
  for (int i = 0; i < N - 1; ++i) {
    // The diagonal is parked in the last row, since V[i][i] is about to become 1.0; the loop after
    // this one collects it into d.
    V[N - 1][i] = V[i][i];
    V[i][i] = q.one();
    std::int64_t h = d[i + 1];
    if (h != 0) {
      for (int k = 0; k <= i; ++k)
        d[k] = q.div(V[k][i + 1], h);
      for (int j = 0; j <= i; ++j) {
        std::int64_t g = 0;
        for (int k = 0; k <= i; ++k)
          g += q.mul(V[k][i + 1], V[k][j]);
        for (int k = 0; k <= i; ++k)
          V[k][j] -= q.mul(g, d[k]);
      }
    }
    for (int k = 0; k <= i; ++k)
      V[k][i + 1] = 0;
  }
  for (int j = 0; j < N; ++j) {
    d[j] = V[N - 1][j];
    V[N - 1][j] = 0;
  }
  V[N - 1][N - 1] = q.one();
  e[0] = 0;
}

// Implicit QL iterations on the tridiagonal form (tql2), without the final sort.
void diagonalise(const Fixed &q, std::int64_t V[N][N], std::int64_t d[N], std::int64_t e[N]) {
  // Moves e down one place so that e[i] couples d[i] and d[i + 1].
  for (int i = 1; i < N; ++i)
    e[i - 1] = e[i];
  e[N - 1] = 0;

  std::int64_t f = 0;
  std::int64_t tst1 = 0;
  for (int l = 0; l < N; ++l) {
    std::int64_t size = absolute(d[l]) + absolute(e[l]);
    if (size > tst1)
      tst1 = size;
    int m = l;
    // The bound is the largest |d| + |e| so far, shifted by n: at n = 16 a size of 5.0 is 327680
    // and allows 5 raw units.
    while (m < N - 1 && absolute(e[m]) > (tst1 >> q.n))
      ++m;

    if (m > l) {
      for (int iteration = 0; iteration < Beauty_EigenMaxIterations; ++iteration) {
        std::int64_t g = d[l];
        // e[l] is above the bound here, hence not zero. For d = 2, 2 and e = 1, p is 0 and r is 1,
        // so both entries become 1 and the shift h is 1.
        std::int64_t p = q.div(d[l + 1] - g, 2 * e[l]);
        std::int64_t r = Beauty_FixedHypot(p, q.one(), q.n);
        if (p < 0)
          r = -r;
        d[l] = q.div(e[l], p + r);
        d[l + 1] = q.mul(e[l], p + r);
        std::int64_t dl1 = d[l + 1];
        std::int64_t h = g - d[l];
        for (int i = l + 2; i < N; ++i)
          d[i] -= h;
        f += h;

        p = d[m];
        std::int64_t c = q.one();
        std::int64_t c2 = c;
        std::int64_t c3 = c;
        // Saved because the rotations overwrite e[l + 1], while the closing formula needs the old
        // value.
        std::int64_t el1 = e[l + 1];
        std::int64_t s = 0;
        std::int64_t s2 = 0;
        for (int i = m - 1; i >= l; --i) {
          c3 = c2;
          c2 = c;
          s2 = s;
          g = q.mul(c, e[i]);
          h = q.mul(c, p);
          r = Beauty_FixedHypot(p, e[i], q.n);
          e[i + 1] = q.mul(s, r);
          s = q.div(e[i], r);
          c = q.div(p, r);
          p = q.mul(c, d[i]) - q.mul(s, g);
          d[i + 1] = h + q.mul(s, q.mul(c, g) + q.mul(s, d[i]));
          // Applies the same rotation to two columns of V, so they end as eigenvectors.
          for (int k = 0; k < N; ++k) {
            h = V[k][i + 1];
            V[k][i + 1] = q.mul(s, V[k][i]) + q.mul(c, h);
            V[k][i] = q.mul(c, V[k][i]) - q.mul(s, h);
          }
        }
        p = q.div(q.mul(q.mul(q.mul(q.mul(-s, s2), c3), el1), e[l]), dl1);
        e[l] = q.mul(s, p);
        d[l] = q.mul(c, p);
        if (absolute(e[l]) <= (tst1 >> q.n))
          break;
      }
    }
    // f holds all shifts so far; it carries over to the next l because the later diagonal entries
    // were lowered by the same amounts.
    d[l] = d[l] + f;
    e[l] = 0;
  }
}

void swapColumns(std::int64_t V[N][N], std::int64_t d[N], int a, int b) {
  std::int64_t t = d[a];
  d[a] = d[b];
  d[b] = t;
  for (int k = 0; k < N; ++k) {
    t = V[k][a];
    V[k][a] = V[k][b];
    V[k][b] = t;
  }
}

} // namespace

void Beauty_SymmetricEigen3x3(const std::int64_t A[9], std::int64_t V[9], std::int64_t d[3], unsigned n) {
  if (!A || !V || !d || n == 0 || n > 61)
    return;
  const Fixed q{n};
  std::int64_t v[N][N];
  // Working on a copy leaves A unchanged until V is written.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j)
      v[i][j] = A[i * N + j];
  std::int64_t e[N] = {};
  tridiagonalise(q, v, d, e);
  diagonalise(q, v, d, e);

  // Three values need at most two swaps: 5, 1, 3 becomes 1, 5, 3 and then 1, 3, 5.
  int smallest = 0;
  for (int i = 1; i < N; ++i)
    if (d[i] < d[smallest])
      smallest = i;
  if (smallest != 0)
    swapColumns(v, d, 0, smallest);
  if (d[2] < d[1])
    swapColumns(v, d, 1, 2);

  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j)
      V[i * N + j] = v[i][j];
}
