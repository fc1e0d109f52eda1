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
#include <utility>

#include "platform/core/Ref.h"

namespace sf {

class FrameSlab;

namespace detail {
inline thread_local FrameSlab* frameSlab = nullptr;  // where frames are made now
}  // namespace detail

/// Frames of sequences made while it lives come from `slab` (null: the shared slab).
class FrameSlabScope {
 public:
  explicit FrameSlabScope(FrameSlab* slab) : previous_(detail::frameSlab) {
    detail::frameSlab = slab;
  }
  ~FrameSlabScope() { detail::frameSlab = previous_; }
  FrameSlabScope(const FrameSlabScope&) = delete;
  FrameSlabScope& operator=(const FrameSlabScope&) = delete;

 private:
  FrameSlab* previous_;
};

enum class WaitKind : std::uint8_t { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame };

/// What a `co_await` in a sequence waits for. The wait functions below make one and record
/// what it waits for on the side, where the awaiting sequence takes it at once: the awaited
/// value is empty, so no wait adds bytes to a coroutine frame. Await it where it is made
/// (`co_await waitSeconds(3)`); it cannot be copied or awaited from a variable.
struct Wait {
  Wait() = default;
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;
};

namespace detail {
struct PendingWait {
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;
};
inline thread_local PendingWait pendingWait;
inline Wait makeWait(WaitKind kind, double seconds) {
  pendingWait = {kind, seconds};
  return {};
}
}  // namespace detail

class Sequence {
 public:
  struct promise_type {
    // The wait the sequence is suspended in: what it waits for (recorded by `co_await`), and
    // when it began (recorded by the scheduler as it files the wait). Nothing else lives in
    // the frame, so a waiting sequence stays small.
    double waitDuration = 0.0;    // seconds
    double waitStart = 0.0;       // the wait's clock when the wait began
    std::uint32_t waitFrame = 0;  // the frame in which the wait began, modulo 2^32: only
                                  // "this frame or a later one" is ever asked of it
    WaitKind wait = WaitKind::None;

    Sequence get_return_object() {
      return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    /// Hands the exception to the scheduler that resumed the sequence (it ends there).
    void unhandled_exception() noexcept;

    // Every wait suspends through an empty awaiter: the wait itself is kept here.
    struct Suspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(Wait&&) noexcept {
      wait = detail::pendingWait.kind;
      waitDuration = detail::pendingWait.seconds;
      return {};
    }

    // Frames come from a slab of fixed size classes 16 bytes apart (FrameSlab): starting
    // sequences in steady play does not touch the heap once the slab is warm, and a frame
    // costs its own size and nothing more. A sequence made under a FrameSlabScope (as the
    // runtime's ways of starting one by its member or name do) takes its frame from the slab
    // of its scene's scheduler, so the memory goes with the scene; others from a shared slab.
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

/// Waits `seconds` of scaled game time.
inline Wait waitSeconds(double seconds) { return detail::makeWait(WaitKind::Seconds, seconds); }
/// Waits `seconds` of unscaled time: it runs on while the time scale is 0.
inline Wait waitUnscaledSeconds(double seconds) {
  return detail::makeWait(WaitKind::UnscaledSeconds, seconds);
}
/// Waits until the next frame's sequence phase.
inline Wait nextFrame() { return detail::makeWait(WaitKind::NextFrame, 0.0); }
/// Waits until the end of this frame, after every step and the trace.
inline Wait endOfFrame() { return detail::makeWait(WaitKind::EndOfFrame, 0.0); }
/// Waits the length of a clip asset, read now; a missing clip ends the sequence.
template <class Clip>
Wait waitLength(const Ref<Clip>& clip) {
  return waitSeconds(static_cast<double>(clip->length()));
}

/// The sequence `make` returns, its frame taken from `slab` (null: the shared slab).
template <class Make>
Sequence makeSequenceIn(FrameSlab* slab, Make&& make) {
  FrameSlabScope scope(slab);
  return make();
}

/// Identifies a running sequence, to stop it: its scheduler slot and that slot's use count,
/// so the handle of an ended sequence never names a later one.
struct SequenceHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace sf
