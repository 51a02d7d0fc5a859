// The procedures that run at every end of a program: its last line, Halt, a run-time error or
// Ctrl-Break. The one added last runs first. A procedure may end the program anew with Halt; the chain
// then goes on with the procedures before it, and the new exit code stands.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace sonvexa {

class ExitChain {
 public:
  using Procedure = std::function<void()>;

  void Add(Procedure procedure) { procedures_.push_back(std::move(procedure)); }

  // How many procedures are in the chain; with `DropAfter`, a unit forgets the ones added after it.
  size_t Depth() const { return procedures_.size(); }
  void DropAfter(size_t depth) {
    if (depth < procedures_.size()) procedures_.resize(depth);
  }
  // No procedure runs at the end.
  void Clear() { procedures_.clear(); }

  // Takes the last procedure out of the chain, for the caller to run; empty when none is left.
  Procedure TakeLast() {
    if (procedures_.empty()) return {};
    Procedure last = std::move(procedures_.back());
    procedures_.pop_back();
    return last;
  }

 private:
  std::vector<Procedure> procedures_;
};

}  // namespace sonvexa
