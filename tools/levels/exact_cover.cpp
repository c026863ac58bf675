// Exact-cover search: fill the lowest empty atom first; the piece covering it must have its own lowest
// atom there, since every lower atom is already full, so each step tries one placement per piece.
#include "tools/levels/exact_cover.h"

#include <array>
#include <cstdint>

namespace Quorvel_tangram::levels {
namespace {

// Counts tilings by a depth-first search over bit masks with one bit for each atom. The
// constructor prepares a mask for every place where a piece fits, and the search then only tests
// and combines masks. The filled board, the used pieces and the current shifts are shared by all
// levels of the recursion, so each step undoes its own changes before returning. A search object
// serves one run, since its counters are not reset.
constexpr int kWords = 16;  // 1024 atoms: boards up to 16 x 16
using Mask = std::array<std::uint64_t, kWords>;

struct Placement {
  Mask mask{};
  IPoint shift;
};

class Search {
 public:
  Search(int n, const std::vector<Shape>& pieces, int limit, long long maxNodes)
      : n_(n), limit_(limit), maxNodes_(maxNodes), words_((4 * n * n + 63) / 64) {
    const int k = static_cast<int>(pieces.size());
    anchorType_.resize(k);
    at_.assign(k, std::vector<int>(n * n, -1));
    for (int p = 0; p < k; ++p) {
      Shape s = pieces[p];
      // The front atom must be the lowest in index order, because the search places a piece by
      // matching that atom to the lowest empty one.
      normalizeOrder(s);
      if (s.empty()) continue;
      const Atom anchor = s.front();
      anchorType_[p] = anchor.t;
      for (int cy = 0; cy < n; ++cy) {
        for (int cx = 0; cx < n; ++cx) {
          const int dx = cx - anchor.x, dy = cy - anchor.y;
          Placement pl;
          pl.shift = {dx, dy};
          bool fits = true;
          for (const Atom& a : s) {
            const Atom b{a.x + dx, a.y + dy, a.t};
            if (b.x < 0 || b.y < 0 || b.x >= n || b.y >= n) {
              fits = false;
              break;
            }
            const int i = atomIndex(n, b);
            pl.mask[i / 64] |= std::uint64_t{1} << (i % 64);
          }
          if (!fits) continue;
          at_[p][cy * n + cx] = static_cast<int>(placements_.size());
          placements_.push_back(pl);
        }
      }
    }
    used_.assign(k, false);
    current_.assign(k, IPoint{});
    total_ = 4 * n * n;
    int area = 0;
    for (const Shape& s : pieces) area += static_cast<int>(s.size());
    // With equal totals and no overlaps, the board is full exactly when every piece is used, so
    // recurse() needs no separate test for leftover pieces.
    possible_ = area == total_;
    for (const Shape& s : pieces) possible_ = possible_ && !s.empty();
  }

  TilingCount run() {
    if (possible_) recurse(0);
    return result_;
  }

 private:
  int firstEmpty(int from) const {
    for (int w = from / 64; w < words_; ++w) {
      std::uint64_t free = ~filled_[w];
      // Hides atoms below the starting point: from = 70 begins in word 1 and clears its lowest 6
      // bits.
      if (w == from / 64) free &= ~std::uint64_t{0} << (from % 64);
      if (free) {
        const int i = w * 64 + __builtin_ctzll(free);
        // Bits past the board in the last word also read as free, so an index beyond the total
        // means that the board is full.
        return i < total_ ? i : -1;
      }
    }
    return -1;
  }

  // All atoms below from are already filled. Reaching the limit or the node budget unwinds every
  // level.
  void recurse(int from) {
    if (result_.count >= limit_ || result_.aborted) return;
    if (maxNodes_ > 0 && ++nodes_ > maxNodes_) {
      result_.aborted = true;
      return;
    }
    const int e = firstEmpty(from);
    if (e < 0) {
      ++result_.count;
      result_.tilings.push_back(current_);
      return;
    }
    const Atom ea = atomAt(n_, e);
    for (std::size_t p = 0; p < used_.size(); ++p) {
      if (used_[p] || anchorType_[p] != ea.t) continue;
      const int idx = at_[p][ea.y * n_ + ea.x];
      if (idx < 0) continue;
      const Placement& pl = placements_[idx];
      bool clash = false;
      for (int w = 0; w < words_ && !clash; ++w) clash = (pl.mask[w] & filled_[w]) != 0;
      if (clash) continue;
      for (int w = 0; w < words_; ++w) filled_[w] |= pl.mask[w];
      used_[p] = true;
      current_[p] = pl.shift;
      recurse(e + 1);
      used_[p] = false;
      // Clearing the mask restores the board exactly, because the clash test proved that none of
      // these bits were set before.
      for (int w = 0; w < words_; ++w) filled_[w] &= ~pl.mask[w];
      if (result_.count >= limit_ || result_.aborted) return;
    }
  }

  int n_;
  int limit_;
  long long maxNodes_;
  int words_;
  int total_ = 0;
  bool possible_ = false;
  long long nodes_ = 0;
  std::vector<int> anchorType_;
  std::vector<std::vector<int>> at_;  // piece -> anchor cell -> placement index
  std::vector<Placement> placements_;
  std::vector<bool> used_;
  Tiling current_;
  Mask filled_{};
  TilingCount result_;
};

}  // namespace

TilingCount countTilings(int n, const std::vector<Shape>& pieces, int limit, long long maxNodes) {
  // Larger boards would overrun the fixed mask. Such arguments yield a count of zero with aborted
  // left false.
  if (n <= 0 || n > 16 || limit <= 0) return {};
  return Search(n, pieces, limit, maxNodes).run();
}

}  // namespace Quorvel_tangram::levels
