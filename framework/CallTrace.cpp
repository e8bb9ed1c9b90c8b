#include "framework/CallTrace.h"

#include <vector>

namespace {
// The innermost open scope, one chain per thread: scopes are opened on the
// main thread, and a worker that opened one would otherwise corrupt it. A
// plain pointer has no destructor, so scopes opened by the destructors that
// run at exit (after thread-local objects are gone) still find it.
thread_local CallTrace* t_innermost = nullptr;
}  // namespace

CallTrace::CallTrace(const char* name) : name_(name), outer_(t_innermost) { t_innermost = this; }

CallTrace::~CallTrace() { t_innermost = outer_; }

void CallTrace::GetStackText(std::string& out) {
  std::vector<const CallTrace*> open;
  for (const CallTrace* t = t_innermost; t; t = t->outer_) open.push_back(t);
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    out += (*it)->name_ ? (*it)->name_ : "";
    out += '|';
  }
}

std::size_t CallTrace::Depth() {
  std::size_t depth = 0;
  for (const CallTrace* t = t_innermost; t; t = t->outer_) ++depth;
  return depth;
}
