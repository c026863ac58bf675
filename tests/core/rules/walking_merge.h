// The merge of cell boxes as first written, walking every covered cell: the reference for the faster merges.
#pragma once

#include <set>
#include <vector>

#include "core/rules/collider_boxes.h"

namespace Quorvel_tangram::compound {

// The merge as first written: walk every covered cell of b in order and merge with the first neighbour
// root that has b's face rectangle. The builder looks at one face cell only; results must not differ.
inline bool walkingTryMerge(Box* b, Vector3Int d) {
  if (b->Parent) return false;
  for (Box* cell : b->lastLevelBoxes()) {
    Box* neighbour = b->boxes->at(*cell->lastLevelGridPos() + d);
    if (!neighbour) continue;
    Box* r = neighbour->Root();
    if (r == b) continue;
    bool sameFace = true;
    for (int axis = 0; axis < 3; ++axis) {
      if (d[axis] == 0 &&
          (r->GridSize()[axis] != b->GridSize()[axis] || r->MinGridPos()[axis] != b->MinGridPos()[axis]))
        sameFace = false;
    }
    if (!sameFace) continue;
    b->boxes->merge(b, r);
    return true;
  }
  return false;
}

inline std::vector<Box*> walkingMergeBoxes(std::vector<Box*> boxes) {
  auto roots = [](const std::vector<Box*>& list) {
    std::vector<Box*> out;
    std::set<Box*> seen;
    for (Box* b : list)
      if (seen.insert(b->Root()).second) out.push_back(b->Root());
    return out;
  };
  bool merged = false;
  do {
    for (const auto& d : kMergeDirections) {
      merged = false;
      for (Box* b : boxes)
        if (walkingTryMerge(b, d)) merged = true;
      boxes = roots(boxes);
    }
  } while (merged);
  return roots(boxes);
}

}  // namespace Quorvel_tangram::compound
