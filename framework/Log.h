// The log file: one line per call, appended by opening and closing the file.
#pragma once

// Appends the formatted message (at most 511 characters) and a line end.
void Out_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log's path; empty until the application has started the log.
const char* GetLogPath();
void SetLogPath(const char* path);
