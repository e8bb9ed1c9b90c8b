// Scopes that keep a stack of the "Class::Method" names of the traced
// operations running on the main thread.
#pragma once

#include <string>
#include <vector>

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
};
