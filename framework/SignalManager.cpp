/*
 * Keeps a growable table of heap-allocated signals looked up by index: the constructor makes ids 0
 * to 18, AddSignals appends more behind them, and an id at or past the count yields null.
 */
#include "framework/SignalManager.h"

#include <new>

SignalManager::SignalManager() { AddSignals(19); }

SignalManager::~SignalManager() {
  for (auto& s : signals_) s->DisconnectAll();
}

Signal* SignalManager::GetSignal(unsigned id) {
  return id < count_ ? signals_[id].get() : nullptr;
}

bool SignalManager::AddSignals(unsigned n) {
  try {
    signals_.reserve(signals_.size() + n);
    for (unsigned i = 0; i < n; ++i) signals_.push_back(std::make_unique<Signal>());
  } catch (const std::bad_alloc&) {
    signals_.resize(count_);
    return false;
  }
  count_ += n;
  return true;
}

Signal* GetSignal(unsigned id) { return SignalManager::Instance()->GetSignal(id); }
