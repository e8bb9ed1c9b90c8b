// Numbered events: a signal calls its listeners, newest first, with one
// pointer-sized value (an object pointer, an integer or a boolean).
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

using SignalValue = std::uintptr_t;

template <class V>
SignalValue ToSignalValue(V v) {
  if constexpr (std::is_pointer_v<V>)
    return reinterpret_cast<SignalValue>(v);
  else if constexpr (std::is_same_v<V, bool>)
    return v ? 1u : 0u;
  else
    return static_cast<SignalValue>(v);
}

template <class A>
A FromSignalValue(SignalValue v) {
  if constexpr (std::is_pointer_v<A>)
    return reinterpret_cast<A>(v);
  else if constexpr (std::is_same_v<A, bool>)
    return v != 0;
  else
    return static_cast<A>(v);
}

// The links shared by a signal's head and its listeners.
struct SignalLink {
  SignalLink* prev = nullptr;
  SignalLink* next = nullptr;
};

class Signal;

class SignalConnection : public SignalLink {
 public:
  SignalConnection() = default;
  ~SignalConnection();
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;

  // Binds object and member function and puts the node at the front of the
  // signal; a node connected elsewhere moves. The value reaches the method
  // converted to its parameter type.
  template <class T, class A>
  void Connect(Signal* signal, void (T::*method)(A), T* object) {
    Disconnect();
    object_ = object;
    call_ = [object, method](SignalValue v) { (object->*method)(FromSignalValue<A>(v)); };
    Attach(signal);
  }
  // A plain function of the value, for listeners that are not objects.
  void Connect(Signal* signal, std::function<void(SignalValue)> fn);

  void Disconnect();
  bool IsConnected() const { return prev != nullptr; }
  void Invoke(SignalValue value) {
    if (call_) call_(value);
  }
  void* GetObject() const { return object_; }

 private:
  void Attach(Signal* signal);
  void* object_ = nullptr;
  std::function<void(SignalValue)> call_;
};

class Signal {
 public:
  Signal() = default;
  ~Signal();
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  void Attach(SignalConnection* node);
  void Emit(SignalValue value);
  template <class V>
  void operator()(V value) {
    Emit(ToSignalValue(value));
  }
  void DisconnectAll();
  // Listeners in calling order.
  std::size_t CountListeners() const;

 private:
  SignalLink head_;
};
