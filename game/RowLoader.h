// A loader whose element takes "Row" children: each Row hands its text up.
#pragma once

class RowLoader {
 public:
  virtual void OnRow(const char* row) = 0;

 protected:
  ~RowLoader() = default;
};
