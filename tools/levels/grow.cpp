// Region growing over half-cell triangles: k seeds take turns, smallest first, to claim a neighbour.
#include <algorithm>

#include "tools/levels/partition.h"

namespace Quorvel_tangram::levels {

bool growRegions(Partition& part, Rng& rng) {
  const int n = part.n(), k = part.k();
  if (k > 2 * n * n) return false;
  // Each cell gets one diagonal for the growth; annealing may change it later.
  std::vector<int> diag(n * n);
  for (int& d : diag) d = rng.below(2);
  auto halfOf = [&](Atom a) {                     // the first quarter of the half containing a
    const bool slash = diag[a.y * n + a.x] == 0;  // '/' halves are {0,1} and {2,3}; '\' halves {3,0} and {1,2}
    if (slash) return (a.t / 2) * 2;
    return a.t == 0 ? 3 : (a.t == 3 ? 3 : 1);
  };
  auto claim = [&](Atom a, int p) {
    const int f = halfOf(a);
    part.set({a.x, a.y, f}, p);
    part.set({a.x, a.y, (f + 1) % 4}, p);
  };
  std::vector<double> area(k, 0.0);
  for (int p = 0; p < k; ++p) {
    Atom a;
    do {
      a = {rng.below(n), rng.below(n), rng.below(4)};
    } while (part.label(a) != -1);
    claim(a, p);
    area[p] = 0.5;
  }
  int free = 4 * n * n - 2 * k;
  std::vector<Atom> frontier;
  while (free > 0) {
    std::vector<int> order(k);
    for (int p = 0; p < k; ++p) order[p] = p;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return area[a] < area[b]; });
    bool grew = false;
    for (int p : order) {
      frontier.clear();
      for (const Atom& a : part.atomsOf(p)) {
        for (const Atom& q : {outerNeighbour(a), Atom{a.x, a.y, (a.t + 1) % 4}, Atom{a.x, a.y, (a.t + 3) % 4}})
          if (part.inside(q) && part.label(q) == -1) frontier.push_back(q);
      }
      if (frontier.empty()) continue;
      claim(frontier[rng.below(static_cast<int>(frontier.size()))], p);
      area[p] += 0.5;
      free -= 2;
      grew = true;
      break;
    }
    if (!grew) return false;
  }
  return part.allValid();
}

}  // namespace Quorvel_tangram::levels
