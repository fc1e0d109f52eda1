#include "platform/core/SequenceScheduler.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace sf {

// ---- coroutine frame pool -----------------------------------------------------------
// Size classes of 64 bytes up to 2 KiB; larger frames go to the global heap. Freed frames
// are kept for reuse, so a warm game starts sequences without heap traffic.

namespace {
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 32;

struct FreeNode {
  FreeNode* next;
};

std::array<FreeNode*, kClasses>& freeLists() {
  static std::array<FreeNode*, kClasses> lists{};
  return lists;
}
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  std::size_t cls = (size + kClassSize - 1) / kClassSize;
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  FreeNode*& head = freeLists()[cls - 1];
  if (head) {
    FreeNode* n = head;
    head = n->next;
    return n;
  }
  return ::operator new(cls* kClassSize);
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) noexcept {
  std::size_t cls = (size + kClassSize - 1) / kClassSize;
  if (cls == 0 || cls > kClasses) {
    ::operator delete(p);
    return;
  }
  auto* n = static_cast<FreeNode*>(p);
  n->next = freeLists()[cls - 1];
  freeLists()[cls - 1] = n;
}

void beginWait(Sequence::promise_type& p, WaitKind kind, double seconds) {
  Runtime& rt = p.scene->runtime();
  p.wait = kind;
  p.waitStart = rt.time();
  p.waitDuration = seconds;
  p.waitFrame = rt.frameCount();
}

// ---- scheduler --------------------------------------------------------------------

SequenceScheduler::~SequenceScheduler() { stopAll(); }

SequenceHandle SequenceScheduler::start(Sequence seq, Component* owner, std::string_view name) {
  Sequence::Handle h = seq.release();
  if (!h) return {};
  h.promise().scene = &scene_;
  Entry e;
  e.handle = h;
  e.owner = owner;
  e.name = name;
  e.id = nextId_++;
  entries_.push_back(e);
  SequenceHandle handle{e.id};
  if (RuntimeObserver* obs = scene_.runtime().observer()) obs->sequenceChanged(owner, name, true);
  resumeAt(entries_.size() - 1);
  return handle;
}

void SequenceScheduler::resumeAt(size_t index) {
  entries_[index].running = true;
  Sequence::Handle h = entries_[index].handle;
  h.promise().wait = WaitKind::None;
  ++passDepth_;
  h.resume();
  --passDepth_;
  // The vector may have grown while the sequence ran; find the entry again by index.
  Entry& e = entries_[index];
  e.running = false;
  if (h.done() || e.cancelled) finish(e, e.cancelled);
}

void SequenceScheduler::finish(Entry& e, bool stopped) {
  if (e.finished) return;
  e.finished = true;
  needsCompact_ = true;
  Sequence::Handle h = e.handle;
  std::exception_ptr error = h.promise().error;
  if (error && !stopped) scene_.runtime().reportException(error, e.owner);
  if (RuntimeObserver* obs = scene_.runtime().observer())
    obs->sequenceChanged(e.owner, e.name, false);
  h.destroy();
  e.handle = {};
}

void SequenceScheduler::stop(SequenceHandle handle) {
  for (auto& e : entries_) {
    if (e.id != handle.id || e.finished) continue;
    if (e.running)
      e.cancelled = true;  // ends when it next suspends
    else
      finish(e, true);
    return;
  }
}

void SequenceScheduler::stopAllOf(const Component* owner) {
  if (!owner) return;
  for (auto& e : entries_) {
    if (e.owner != owner || e.finished) continue;
    if (e.running)
      e.cancelled = true;
    else
      finish(e, true);
  }
  if (passDepth_ == 0) compact();
}

bool SequenceScheduler::running(SequenceHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.id == handle.id && !e.finished && !e.cancelled;
  });
}

int SequenceScheduler::count(const Component* owner) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !e.finished && !e.cancelled && (!owner || e.owner == owner);
  }));
}

bool SequenceScheduler::due(const Entry& e, WaitKind phase) const {
  if (e.finished || e.running || e.cancelled) return false;
  const auto& p = e.handle.promise();
  const Runtime& rt = scene_.runtime();
  switch (p.wait) {
    case WaitKind::Seconds:
      return phase == WaitKind::Seconds && rt.frameCount() > p.waitFrame &&
             rt.time() - p.waitStart >= p.waitDuration - 1e-6;
    case WaitKind::NextFrame:
      return phase == WaitKind::Seconds && rt.frameCount() > p.waitFrame;
    case WaitKind::EndOfFrame:
      return phase == WaitKind::EndOfFrame;
    case WaitKind::None:
      return false;
  }
  return false;
}

void SequenceScheduler::resumeDue() {
  // Only sequences that existed when the pass began; ones started now wait their turn.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i)
    if (due(entries_[i], WaitKind::Seconds)) resumeAt(i);
  compact();
}

void SequenceScheduler::resumeEndOfFrame() {
  // A sequence resumed here that waits for the end of the frame again, or one started
  // during this phase, is not resumed twice: the pass covers only the entries it began with.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i)
    if (due(entries_[i], WaitKind::EndOfFrame)) resumeAt(i);
  compact();
}

void SequenceScheduler::stopAll() {
  for (auto& e : entries_)
    if (!e.finished) {
      e.finished = true;
      if (e.handle) e.handle.destroy();
      e.handle = {};
    }
  entries_.clear();
  needsCompact_ = false;
}

void SequenceScheduler::compact() {
  if (!needsCompact_ || passDepth_ > 0) return;
  std::erase_if(entries_, [](const Entry& e) { return e.finished; });
  needsCompact_ = false;
}

}  // namespace sf
