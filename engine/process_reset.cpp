// The list of process-state resets: filled by static initializers, run by tests between cases.
#include "engine/process_reset.h"

#include <utility>

namespace engine {

namespace {

struct Entry {
  std::string name;
  std::function<void()> reset;
};

// A function's static, so that registrations from other files' initializers find it built whatever
// the order in which the files are initialised.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

bool ProcessReset::add(std::string name, std::function<void()> reset) {
  entries().push_back({std::move(name), std::move(reset)});
  return true;
}

void ProcessReset::runAll() {
  for (const Entry& e : entries()) e.reset();
}

std::vector<std::string> ProcessReset::names() {
  std::vector<std::string> out;
  for (const Entry& e : entries()) out.push_back(e.name);
  return out;
}

}  // namespace engine
