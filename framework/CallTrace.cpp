#include "framework/CallTrace.h"

namespace {
// One stack per thread: scopes are opened on the main thread, and a worker
// that opened one would otherwise corrupt it.
std::vector<CallTrace*>& Stack() {
  thread_local std::vector<CallTrace*> stack;
  return stack;
}
}  // namespace

CallTrace::CallTrace(const char* name) : name_(name) { Stack().push_back(this); }

CallTrace::~CallTrace() {
  auto& s = Stack();
  if (!s.empty()) s.pop_back();
}

void CallTrace::GetStackText(std::string& out) {
  for (CallTrace* t : Stack()) {
    out += t->name_ ? t->name_ : "";
    out += '|';
  }
}

std::size_t CallTrace::Depth() { return Stack().size(); }
