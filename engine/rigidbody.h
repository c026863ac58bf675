// Rigid body flags. Nothing is simulated; the flags exist because game code reads and switches them.
#pragma once

#include "engine/component.h"

namespace engine {

/// A rigid body's two switches, with the usual defaults (dynamic, falling). No simulation runs.
class Rigidbody : public Cloneable<Rigidbody> {
 public:
  /// Moved only by code, never by forces.
  bool isKinematic = false;
  /// Would be pulled by gravity if anything simulated.
  bool useGravity = true;
};

}  // namespace engine
