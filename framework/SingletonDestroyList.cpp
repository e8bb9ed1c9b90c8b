#include <cstdlib>

#include "framework/Singleton.h"

namespace {
SingletonDestroyList* g_list = nullptr;

void DeleteListAtExit() {
  delete g_list;
  g_list = nullptr;
}

// The list exists before the entry function runs.
struct CreateAtStart {
  CreateAtStart() { SingletonDestroyList::GetOrCreate(); }
} g_createAtStart;
}  // namespace

SingletonDestroyList* SingletonDestroyList::Get() { return g_list; }

SingletonDestroyList* SingletonDestroyList::GetOrCreate() {
  if (!g_list) {
    g_list = new SingletonDestroyList();
    std::atexit(DeleteListAtExit);
  }
  return g_list;
}

void SingletonDestroyList::Register(DestroyFunc fn) { funcs_.push_back(fn); }

void SingletonDestroyList::DestroyAll() {
  // Take the entry off before calling it: a destroy function that brings a
  // singleton back to life registers it again, and that one is then
  // destroyed too instead of being left behind.
  while (!funcs_.empty()) {
    DestroyFunc fn = funcs_.back();
    funcs_.pop_back();
    fn();
  }
}

SingletonDestroyList::~SingletonDestroyList() { DestroyAll(); }
