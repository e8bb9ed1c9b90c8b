#include "framework/CallTrace.h"

namespace {
// One stack per thread: scopes are opened on the main thread, and a worker
// that opened one would otherwise corrupt it. Singletons still alive at exit
// are destroyed after the thread's storage, and their traced destructors
// then find the stack gone and leave it alone.
struct TraceStack {
  std::vector<CallTrace*> scopes;
  bool gone = false;
  ~TraceStack() { gone = true; }
};
TraceStack& Stack() {
  thread_local TraceStack stack;
  return stack;
}
}  // namespace

CallTrace::CallTrace(const char* name) : name_(name) {
  TraceStack& s = Stack();
  if (!s.gone) s.scopes.push_back(this);
}

CallTrace::~CallTrace() {
  TraceStack& s = Stack();
  if (!s.gone && !s.scopes.empty()) s.scopes.pop_back();
}

void CallTrace::GetStackText(std::string& out) {
  if (Stack().gone) return;
  for (CallTrace* t : Stack().scopes) {
    out += t->name_ ? t->name_ : "";
    out += '|';
  }
}

std::size_t CallTrace::Depth() { return Stack().gone ? 0 : Stack().scopes.size(); }
