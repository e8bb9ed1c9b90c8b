#include "framework/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/CallTrace.h"

namespace {
char g_logPath[512] = "";
}

const char* GetLogPath() { return g_logPath; }

void SetLogPath(const char* path) {
  std::snprintf(g_logPath, sizeof g_logPath, "%s", path ? path : "");
}

void Out_log(const char* format, ...) {
  CallTrace trace("Out_log");
  if (!g_logPath[0] || !format) return;
  FILE* f = std::fopen(g_logPath, "a");
  if (!f) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  line[sizeof line - 1] = 0;
  // The formatted text is written as it is, never used as a format again.
  std::fputs(line, f);
  std::fputs("\n", f);
  std::fclose(f);
}
