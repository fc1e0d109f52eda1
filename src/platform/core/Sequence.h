#pragma once
// Timed sequences: C++20 coroutines that a component starts and the frame loop resumes.
//
//   Sequence Youwon() {
//     co_await waitSeconds(3);
//     show(youwonpanel);
//   }
//
// A started sequence runs at once up to its first wait. Waits: seconds of scaled time
// (done in the first frame whose scaled time has advanced by at least the duration since
// the wait began, with a 1e-6 s tolerance), the same in unscaled time, the next frame, the
// end of this frame, and the length of a clip asset read when the wait begins. Removing the owning
// component, or destroying or hiding its object, ends the sequence. An exception escaping the body
// (a missing reference, above all) ends the sequence and is logged by the scheduler.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Ref.h"

namespace sf {

class Scene;

enum class WaitKind : std::uint8_t { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame };

class Sequence {
 public:
  struct promise_type {
    Scene* scene = nullptr;
    WaitKind wait = WaitKind::None;
    double waitStart = 0.0;      // the wait's clock when the wait began
    double waitDuration = 0.0;   // seconds
    std::int64_t waitFrame = 0;  // frame in which the wait began
    std::exception_ptr error;

    Sequence get_return_object() {
      return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    // Frames come from a pool of size classes, so starting sequences in steady play
    // does not touch the heap once the pool is warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }

  /// Hands the coroutine to the scheduler.
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  Handle h_{};
};

/// Records the wait in the sequence's promise (defined with the scheduler).
void beginWait(Sequence::promise_type& p, WaitKind kind, double seconds);

struct WaitSeconds {
  double seconds = 0.0;
  WaitKind clock = WaitKind::Seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { beginWait(h.promise(), clock, seconds); }
  void await_resume() const noexcept {}
};

struct WaitFrame {
  WaitKind kind = WaitKind::NextFrame;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { beginWait(h.promise(), kind, 0.0); }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time.
inline WaitSeconds waitSeconds(double seconds) { return WaitSeconds{seconds}; }
/// Waits `seconds` of unscaled time: it runs on while the time scale is 0.
inline WaitSeconds waitUnscaledSeconds(double seconds) {
  return WaitSeconds{seconds, WaitKind::UnscaledSeconds};
}
/// Waits until the next frame's sequence phase.
inline WaitFrame nextFrame() { return WaitFrame{WaitKind::NextFrame}; }
/// Waits until the end of this frame, after every step and the trace.
inline WaitFrame endOfFrame() { return WaitFrame{WaitKind::EndOfFrame}; }
/// Waits the length of a clip asset, read now; a missing clip ends the sequence.
template <class Clip>
WaitSeconds waitLength(const Ref<Clip>& clip) {
  return WaitSeconds{static_cast<double>(clip->length()), WaitKind::Seconds};
}

/// Identifies a running sequence, to stop it: its scheduler slot and that slot's use count,
/// so the handle of an ended sequence never names a later one.
struct SequenceHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace sf
