// Scopes that keep a stack of the "Class::Method" names of the traced
// operations running on the main thread. The stack is the chain of open
// scopes themselves, so it needs no storage that the end of the process
// could take away before the last scope is opened.
#pragma once

#include <cstddef>
#include <string>

class CallTrace {
 public:
  explicit CallTrace(const char* name);
  ~CallTrace();
  CallTrace(const CallTrace&) = delete;
  CallTrace& operator=(const CallTrace&) = delete;

  const char* GetName() const { return name_; }

  // Every open scope's name, bottom first, each followed by '|'.
  static void GetStackText(std::string& out);
  static std::size_t Depth();

 private:
  const char* name_;
  CallTrace* outer_;  // the scope this one was opened in, null at the bottom
};
