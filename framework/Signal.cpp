#include "framework/Signal.h"

SignalConnection::~SignalConnection() { Disconnect(); }

void SignalConnection::Connect(Signal* signal, std::function<void(SignalValue)> fn) {
  Disconnect();
  object_ = nullptr;
  call_ = std::move(fn);
  Attach(signal);
}

void SignalConnection::Attach(Signal* signal) {
  if (signal) signal->Attach(this);
}

void SignalConnection::Disconnect() {
  if (!prev) return;
  if (next) next->prev = prev;
  prev->next = next;
  prev = nullptr;
  next = nullptr;
}

Signal::~Signal() { DisconnectAll(); }

void Signal::Attach(SignalConnection* node) {
  node->prev = &head_;
  node->next = head_.next;
  if (head_.next) head_.next->prev = node;
  head_.next = node;
}

void Signal::Emit(SignalValue value) {
  // The next node is read after the call: a listener that disconnects
  // itself ends this emission, and listeners added meanwhile went in front.
  SignalLink* node = head_.next;
  while (node) {
    auto* c = static_cast<SignalConnection*>(node);
    c->Invoke(value);
    node = c->next;
  }
}

void Signal::DisconnectAll() {
  while (head_.next) static_cast<SignalConnection*>(head_.next)->Disconnect();
}

std::size_t Signal::CountListeners() const {
  std::size_t n = 0;
  for (SignalLink* l = head_.next; l; l = l->next) ++n;
  return n;
}
