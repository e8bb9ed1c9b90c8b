// Process-wide managers created on first use and destroyed, newest first,
// through one destroy list.
#pragma once

#include <vector>

class SingletonDestroyList {
 public:
  using DestroyFunc = void (*)();

  static SingletonDestroyList* Get();  // null when not created
  static SingletonDestroyList* GetOrCreate();

  void Register(DestroyFunc fn);
  // Destroys every registered singleton, newest first. A singleton created
  // while the list is being torn down is registered and destroyed as well.
  void DestroyAll();
  std::size_t Count() const { return funcs_.size(); }

  ~SingletonDestroyList();

 private:
  SingletonDestroyList() = default;
  std::vector<DestroyFunc> funcs_;
};

// The class the getter creates; specialised where it differs from T
// (Gfx makes a Gfx_DX8, Mouse a WinMouse).
template <class T>
struct SingletonFactory {
  static T* Make() { return new T(); }
};

template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (!instance_) Create();
    return instance_;
  }
  static bool Exists() { return instance_ != nullptr; }
  static void Create() {
    SingletonDestroyList* list = SingletonDestroyList::GetOrCreate();
    T* made = SingletonFactory<T>::Make();
    // A constructor may have made the instance through the getter already.
    if (instance_ && instance_ != made) {
      delete made;
      return;
    }
    instance_ = made;
    list->Register(&Singleton<T>::Destroy);
  }
  static void Destroy() {
    if (!instance_) return;
    T* doomed = instance_;
    instance_ = nullptr;
    delete doomed;
  }
  // Tests put an instance of their own (often a recording subclass) in place.
  // It is destroyed like any other instance.
  static void Replace(T* instance) {
    if (instance_ == instance) return;
    Destroy();
    instance_ = instance;
    if (instance_) SingletonDestroyList::GetOrCreate()->Register(&Singleton<T>::Destroy);
  }

 protected:
  Singleton() = default;
  virtual ~Singleton() = default;

 private:
  static inline T* instance_ = nullptr;
};
