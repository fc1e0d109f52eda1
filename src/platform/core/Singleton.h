#pragma once
// A class-wide reference that the first component of its kind started in the running
// scene takes. A destroyed holder no longer counts, so the first one of the next scene
// takes its place. Declare it as a static member:
//
//   static inline SingletonRef<Youloe> _instance{"Youloe", "_instance"};

#include "platform/core/Ref.h"

namespace sf {

template <class T>
class SingletonRef {
 public:
  SingletonRef(const char* owner, const char* field) : label_{owner, field} {
    ref_.setLabel(&label_);
  }

  /// Takes the reference when it holds no live component; returns whether it did.
  bool claim(T* candidate) {
    if (ref_.alive()) return false;
    ref_ = candidate;
    return true;
  }
  T* get() const { return ref_.get(); }
  T* operator->() const { return ref_.operator->(); }
  T& operator*() const { return *ref_; }
  bool alive() const { return ref_.alive(); }
  explicit operator bool() const { return alive(); }
  const Ref<T>& ref() const { return ref_; }
  void reset() { ref_.reset(); }

 private:
  RefLabel label_;
  Ref<T> ref_;
};

}  // namespace sf
