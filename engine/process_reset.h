// The resets of process-wide state, each registered next to the state it puts back to its first use.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// A list of the resets that give tests a fresh process. Whoever keeps state for the whole process (a
/// class-wide field, a singleton, a function's static) registers its reset where that state is
/// defined, from a namespace-scope initializer:
///
///     const bool kResetRegistered = engine::ProcessReset::add("GameData", &GameData::resetForTests);
///
/// so that a new static comes with its reset and no list kept by hand elsewhere can miss it. Only state
/// linked into a program registers; runAll resets exactly what the program holds.
class ProcessReset {
 public:
  /// Adds reset under a name that says whose state it is. Returns true, to initialise a constant.
  static bool add(std::string name, std::function<void()> reset);
  /// Runs every registered reset once, in the order they were added. Main thread only.
  static void runAll();
  /// The names of the registered resets, in order.
  static std::vector<std::string> names();
};

}  // namespace engine
