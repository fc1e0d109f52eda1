#include "platform/core/SequenceScheduler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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
  p.waitStart = kind == WaitKind::UnscaledSeconds ? rt.unscaledTime() : rt.time();
  p.waitDuration = seconds;
  p.waitFrame = rt.frameCount();
}

// ---- wait heap --------------------------------------------------------------------

void SequenceScheduler::WaitHeap::place(std::vector<Entry>& entries, std::uint32_t pos,
                                        const HeapItem& item) {
  items_[pos] = item;
  entries[item.slot].heapPos = pos;
}

void SequenceScheduler::WaitHeap::siftUp(std::vector<Entry>& entries, std::uint32_t pos) {
  const HeapItem item = items_[pos];
  while (pos > 0) {
    const std::uint32_t parent = (pos - 1) / 2;
    if (!before(item, items_[parent])) break;
    place(entries, pos, items_[parent]);
    pos = parent;
  }
  place(entries, pos, item);
}

void SequenceScheduler::WaitHeap::siftDown(std::vector<Entry>& entries, std::uint32_t pos) {
  const HeapItem item = items_[pos];
  const auto n = static_cast<std::uint32_t>(items_.size());
  while (true) {
    std::uint32_t child = 2 * pos + 1;
    if (child >= n) break;
    if (child + 1 < n && before(items_[child + 1], items_[child])) ++child;
    if (!before(items_[child], item)) break;
    place(entries, pos, items_[child]);
    pos = child;
  }
  place(entries, pos, item);
}

void SequenceScheduler::WaitHeap::push(std::vector<Entry>& entries, HeapItem item) {
  items_.push_back(item);
  siftUp(entries, static_cast<std::uint32_t>(items_.size() - 1));
}

void SequenceScheduler::WaitHeap::remove(std::vector<Entry>& entries, std::uint32_t pos) {
  entries[items_[pos].slot].heapPos = kNone;
  const HeapItem last = items_.back();
  items_.pop_back();
  if (pos >= items_.size()) return;
  place(entries, pos, last);
  if (pos > 0 && before(items_[pos], items_[(pos - 1) / 2]))
    siftUp(entries, pos);
  else
    siftDown(entries, pos);
}

// ---- slots and owners -------------------------------------------------------------

std::uint32_t SequenceScheduler::allocate() {
  if (!freeSlots_.empty()) {
    const std::uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
  }
  entries_.emplace_back();
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

void SequenceScheduler::release(std::uint32_t slot) {
  Entry& e = entries_[slot];
  e.live = false;
  e.handle = {};
  e.owner = nullptr;
  e.filed = Filed::Nowhere;
  e.heapPos = kNone;
  // Stale handles and list items name the old generation.
  if (++e.generation == 0) e.generation = 1;
  freeSlots_.push_back(slot);
  --live_;
}

void SequenceScheduler::link(std::uint32_t slot) {
  Entry& e = entries_[slot];
  Component* owner = e.owner;
  if (!owner) return;
  e.prev = owner->lastSequence_;
  e.next = kNone;
  if (owner->lastSequence_ != kNone)
    entries_[owner->lastSequence_].next = slot;
  else
    owner->firstSequence_ = slot;
  owner->lastSequence_ = slot;
}

void SequenceScheduler::unlink(std::uint32_t slot) {
  Entry& e = entries_[slot];
  Component* owner = e.owner;
  if (!owner) return;
  if (e.prev != kNone)
    entries_[e.prev].next = e.next;
  else
    owner->firstSequence_ = e.next;
  if (e.next != kNone)
    entries_[e.next].prev = e.prev;
  else
    owner->lastSequence_ = e.prev;
  e.prev = e.next = kNone;
}

// ---- filing waits -----------------------------------------------------------------

namespace {
constexpr double kTolerance = 1e-6;  // s: an exact multiple of the frame time does not slip
}

void SequenceScheduler::file(std::uint32_t slot) {
  Entry& e = entries_[slot];
  const Sequence::promise_type& p = e.handle.promise();
  switch (p.wait) {
    case WaitKind::Seconds:
    case WaitKind::UnscaledSeconds: {
      // The heap only has to hand out every wait by the time it is due: its key is a
      // little early (rounding), and the exact rule is checked when an item comes out.
      double at = p.waitStart + p.waitDuration - kTolerance;
      at -= 1e-9 * (1.0 + std::abs(at));
      if (std::isnan(at)) at = std::numeric_limits<double>::infinity();  // never done
      e.clock = p.wait == WaitKind::Seconds ? 0 : 1;
      e.filed = Filed::Heap;
      heaps_[e.clock].push(entries_, HeapItem{at, e.order, slot});
      return;
    }
    case WaitKind::NextFrame:
      e.filed = Filed::NextFrame;
      nextFrame_.push_back({slot, e.generation});
      return;
    case WaitKind::EndOfFrame:
      e.filed = Filed::EndOfFrame;
      endOfFrame_.push_back({slot, e.generation});
      return;
    case WaitKind::None:
      return;  // suspended without one of our waits: nothing will resume it
  }
}

void SequenceScheduler::unfile(std::uint32_t slot) {
  Entry& e = entries_[slot];
  // List items go stale by generation when the slot is released.
  if (e.filed == Filed::Heap && e.heapPos != kNone) heaps_[e.clock].remove(entries_, e.heapPos);
  e.filed = Filed::Nowhere;
}

bool SequenceScheduler::secondsDone(const Entry& e) const {
  const auto& p = e.handle.promise();
  const Runtime& rt = scene_.runtime();
  const double now = e.clock == 0 ? rt.time() : rt.unscaledTime();
  return rt.frameCount() > p.waitFrame && now - p.waitStart >= p.waitDuration - kTolerance;
}

// ---- scheduler --------------------------------------------------------------------

SequenceScheduler::~SequenceScheduler() { stopAll(); }

SequenceHandle SequenceScheduler::start(Sequence seq, Component* owner, std::string_view name) {
  Sequence::Handle h = seq.release();
  if (!h) return {};
  h.promise().scene = &scene_;
  const std::uint32_t slot = allocate();
  Entry& e = entries_[slot];
  e.handle = h;
  e.owner = owner;
  e.name = name;
  e.order = nextOrder_++;
  e.live = true;
  e.running = false;
  e.cancelled = false;
  e.filed = Filed::Nowhere;
  e.heapPos = kNone;
  e.joined = 0;
  ++live_;
  link(slot);
  const SequenceHandle handle{(static_cast<std::uint64_t>(e.generation) << 32) | slot};
  if (RuntimeObserver* obs = scene_.runtime().observer()) obs->sequenceChanged(owner, name, true);
  resumeSlot(slot);
  return handle;
}

void SequenceScheduler::resumeSlot(std::uint32_t slot) {
  Sequence::Handle h = entries_[slot].handle;
  entries_[slot].running = true;
  h.promise().wait = WaitKind::None;
  h.resume();
  // The slot list may have grown while the sequence ran: index it again.
  Entry& e = entries_[slot];
  e.running = false;
  if (h.done() || e.cancelled)
    finish(slot, e.cancelled);
  else
    file(slot);
}

void SequenceScheduler::finish(std::uint32_t slot, bool stopped) {
  Entry& e = entries_[slot];
  if (!e.live) return;
  unfile(slot);
  unlink(slot);
  if (e.cancelled) --cancelled_;
  Sequence::Handle h = e.handle;
  Component* owner = e.owner;
  const std::string_view name = e.name;
  const std::uint32_t joined = e.joined;
  // Released before the frame is destroyed: the destructors of its locals may start or
  // stop other sequences.
  release(slot);
  std::exception_ptr error = h.promise().error;
  if (error && !stopped) scene_.runtime().reportException(error, owner);
  if (RuntimeObserver* obs = scene_.runtime().observer())
    for (std::uint32_t i = 0; i <= joined; ++i) obs->sequenceChanged(owner, name, false);
  h.destroy();
}

void SequenceScheduler::stop(SequenceHandle handle) {
  const SlotRef ref{static_cast<std::uint32_t>(handle.id & 0xffffffffu),
                    static_cast<std::uint32_t>(handle.id >> 32)};
  if (!handle || !valid(ref)) return;
  Entry& e = entries_[ref.slot];
  if (e.running) {
    if (!e.cancelled) ++cancelled_;
    e.cancelled = true;  // ends when it next suspends
  } else {
    finish(ref.slot, true);
  }
}

void SequenceScheduler::stopAllOf(const Component* owner) {
  if (!owner) return;
  // Only the sequences that run now; the list is in start order, so newer ones (started
  // by a destructor on the way) come last and are left alone.
  const std::uint64_t bound = nextOrder_;
  std::uint32_t slot = owner->firstSequence_;
  while (slot != kNone) {
    Entry& e = entries_[slot];
    if (e.order >= bound) break;
    if (e.running) {
      if (!e.cancelled) ++cancelled_;
      e.cancelled = true;
      slot = e.next;
      continue;
    }
    finish(slot, true);
    slot = owner->firstSequence_;  // finishing may have changed the list
  }
}

bool SequenceScheduler::running(SequenceHandle handle) const {
  const SlotRef ref{static_cast<std::uint32_t>(handle.id & 0xffffffffu),
                    static_cast<std::uint32_t>(handle.id >> 32)};
  return handle && valid(ref) && !entries_[ref.slot].cancelled;
}

void SequenceScheduler::join(SequenceHandle waiting) {
  if (!running(waiting)) return;
  Entry& e = entries_[static_cast<std::uint32_t>(waiting.id & 0xffffffffu)];
  ++e.joined;
  if (RuntimeObserver* obs = scene_.runtime().observer()) obs->sequenceChanged(e.owner, e.name, true);
}

bool SequenceScheduler::endJoined(SequenceHandle handle) {
  if (!running(handle)) return false;
  Entry& e = entries_[static_cast<std::uint32_t>(handle.id & 0xffffffffu)];
  if (e.joined == 0) return false;
  --e.joined;
  if (RuntimeObserver* obs = scene_.runtime().observer()) obs->sequenceChanged(e.owner, e.name, false);
  return true;
}

int SequenceScheduler::count(const Component* owner) const {
  if (!owner) return live_ - cancelled_;
  int n = 0;
  for (std::uint32_t s = owner->firstSequence_; s != kNone; s = entries_[s].next)
    if (!entries_[s].cancelled) ++n;
  return n;
}

void SequenceScheduler::takeDue(WaitHeap& heap, double now) {
  notYet_.clear();
  while (!heap.empty() && heap.top().at <= now) {
    const HeapItem item = heap.top();
    heap.remove(entries_, 0);
    Entry& e = entries_[item.slot];
    e.filed = Filed::Nowhere;
    if (secondsDone(e))
      due_.push_back({item.slot, e.generation});
    else
      notYet_.push_back(item);  // begun this frame, or a hair early
  }
  for (const HeapItem& item : notYet_) {
    entries_[item.slot].filed = Filed::Heap;
    heap.push(entries_, item);
  }
}

void SequenceScheduler::resumeBatch(std::vector<SlotRef>& batch) {
  std::sort(batch.begin(), batch.end(), [this](const SlotRef& a, const SlotRef& b) {
    return entries_[a.slot].order < entries_[b.slot].order;
  });
  // One resumed earlier may stop or replace a later one: each is checked again in turn.
  for (const SlotRef ref : batch) {
    if (!valid(ref) || entries_[ref.slot].running || entries_[ref.slot].cancelled) continue;
    resumeSlot(ref.slot);
  }
}

void SequenceScheduler::resumeDue() {
  // Only the waits filed before the pass; sequences started or waiting anew during it wait
  // their turn.
  const Runtime& rt = scene_.runtime();
  due_.clear();
  size_t kept = 0;
  for (const SlotRef ref : nextFrame_) {
    if (!valid(ref) || entries_[ref.slot].filed != Filed::NextFrame) continue;
    Entry& e = entries_[ref.slot];
    if (rt.frameCount() > e.handle.promise().waitFrame) {
      e.filed = Filed::Nowhere;
      due_.push_back(ref);
    } else {
      nextFrame_[kept++] = ref;
    }
  }
  nextFrame_.resize(kept);
  takeDue(heaps_[0], rt.time());
  takeDue(heaps_[1], rt.unscaledTime());
  resumeBatch(due_);
}

void SequenceScheduler::resumeEndOfFrame() {
  // Waits begun during this phase (a resumed sequence waiting for the end of the frame
  // again, or one started here) go to the fresh list, for the next frame's end.
  endScratch_.clear();
  std::swap(endScratch_, endOfFrame_);
  std::erase_if(endScratch_, [this](const SlotRef& ref) {
    return !valid(ref) || entries_[ref.slot].filed != Filed::EndOfFrame;
  });
  for (const SlotRef ref : endScratch_) entries_[ref.slot].filed = Filed::Nowhere;
  resumeBatch(endScratch_);
}

void SequenceScheduler::stopAll() {
  // Teardown: no events, no reports. Slots keep their generations, so handles of these
  // sequences stay stale for good.
  std::vector<Sequence::Handle> frames;
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    Entry& e = entries_[slot];
    if (!e.live) continue;
    if (e.owner) e.owner->firstSequence_ = e.owner->lastSequence_ = kNone;
    e.prev = e.next = kNone;
    frames.push_back(e.handle);
    release(slot);
  }
  heaps_[0].clear();
  heaps_[1].clear();
  nextFrame_.clear();
  endOfFrame_.clear();
  cancelled_ = 0;
  for (Sequence::Handle h : frames) h.destroy();
}

}  // namespace sf
