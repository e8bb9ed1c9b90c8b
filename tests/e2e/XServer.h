// A virtual X display of the test's own (Debian's Xvfb), started on a free
// display number and stopped when the object goes, and the real input tool
// (xdotool) that moves the pointer and presses keys on it as a person would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class XServer {
 public:
  // Starts Xvfb with one screen of the size; Running() tells whether it
  // came up, Why() why not.
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& Why() const { return why_; }
  // ":N"
  const std::string& Display() const { return display_; }

  // xdotool with these arguments on this display; its standard output, and
  // false when it could not run or failed.
  bool Tool(const std::vector<std::string>& args, std::string* out = nullptr) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string why_;
};

// Whether a program of that name is on the PATH.
bool OnPath(const std::string& program);

}  // namespace e2e
