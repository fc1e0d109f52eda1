#include "platform/core/SequenceScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace sf {

// ---- coroutine frame slab ----------------------------------------------------------

namespace {
// The exception that ended the sequence being resumed, handed from the coroutine to the
// scheduler that resumed it (a resume is a plain call, so nested ones hand theirs over first).
thread_local std::exception_ptr escaped;

std::size_t frameClass(std::size_t size) {
  return (size + FrameSlab::kGrain - 1) / FrameSlab::kGrain;
}
}  // namespace

FrameSlab& FrameSlab::shared() {
  static FrameSlab* slab = new FrameSlab;  // never destroyed: frames may be freed at exit
  return *slab;
}

FrameSlab::~FrameSlab() {
  if (live_ > 0 && this != &shared()) {
    // Frames still out (made for this scene, never started, still held): the shared slab
    // takes the chunks over, so they stay valid wherever those frames are freed.
    FrameSlab& heir = shared();
    for (ChunkHeader* c = chunks_; c;) {
      ChunkHeader* next = c->next;
      c->slab = &heir;
      c->next = heir.chunks_;
      heir.chunks_ = c;
      c = next;
    }
    heir.live_ += live_;
    return;  // the free frames in these chunks are left unused
  }
  for (ChunkHeader* c = chunks_; c;) {
    ChunkHeader* next = c->next;
    ::operator delete (static_cast<void*>(c), std::align_val_t{kChunkBytes});
    c = next;
  }
}

void* FrameSlab::allocate(std::size_t size) {
  const std::size_t cls = frameClass(size);
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  ++live_;
  if (FreeNode* n = free_[cls - 1]) {
    free_[cls - 1] = n->next;
    return n;
  }
  const std::size_t bytes = cls * kGrain;
  if (static_cast<std::size_t>(end_ - bump_) < bytes) {
    auto* chunk =
        static_cast<ChunkHeader*>(::operator new (kChunkBytes, std::align_val_t{kChunkBytes}));
    chunk->slab = this;
    chunk->next = chunks_;
    chunks_ = chunk;
    static_assert(sizeof(ChunkHeader) <= kGrain);
    bump_ = reinterpret_cast<char*>(chunk) + kGrain;
    end_ = reinterpret_cast<char*>(chunk) + kChunkBytes;
  }
  void* frame = bump_;
  bump_ += bytes;
  return frame;
}

void FrameSlab::release(void* frame, std::size_t size) noexcept {
  const std::size_t cls = frameClass(size);
  if (cls == 0 || cls > kClasses) {
    ::operator delete(frame);
    return;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(frame);
  FrameSlab& slab =
      *reinterpret_cast<ChunkHeader*>(address & ~std::uintptr_t{kChunkBytes - 1})->slab;
  auto* n = static_cast<FreeNode*>(frame);
  n->next = slab.free_[cls - 1];
  slab.free_[cls - 1] = n;
  --slab.live_;
}

void* Sequence::promise_type::operator new(std::size_t size) {
  FrameSlab* slab = detail::frameSlab;
  return (slab ? *slab : FrameSlab::shared()).allocate(size);
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) noexcept {
  FrameSlab::release(p, size);
}

void Sequence::promise_type::unhandled_exception() noexcept { escaped = std::current_exception(); }

// ---- wait heap --------------------------------------------------------------------

void SequenceScheduler::WaitHeap::place(Entries& entries, std::uint32_t pos, const HeapItem& item) {
  items_[pos] = item;
  entries[item.slot].heapPos = pos;
}

void SequenceScheduler::WaitHeap::siftUp(Entries& entries, std::uint32_t pos) {
  const HeapItem item = items_[pos];
  while (pos > 0) {
    const std::uint32_t parent = (pos - 1) / 2;
    if (!before(entries, item, items_[parent])) break;
    place(entries, pos, items_[parent]);
    pos = parent;
  }
  place(entries, pos, item);
}

void SequenceScheduler::WaitHeap::siftDown(Entries& entries, std::uint32_t pos) {
  const HeapItem item = items_[pos];
  const std::uint32_t n = items_.size();
  while (true) {
    std::uint32_t child = 2 * pos + 1;
    if (child >= n) break;
    if (child + 1 < n && before(entries, items_[child + 1], items_[child])) ++child;
    if (!before(entries, items_[child], item)) break;
    place(entries, pos, items_[child]);
    pos = child;
  }
  place(entries, pos, item);
}

void SequenceScheduler::WaitHeap::push(Entries& entries, HeapItem item) {
  items_.push_back(item);
  siftUp(entries, items_.size() - 1);
}

void SequenceScheduler::WaitHeap::remove(Entries& entries, std::uint32_t pos) {
  entries[items_[pos].slot].heapPos = kNone;
  const HeapItem last = items_.back();
  items_.pop_back();
  if (pos >= items_.size()) return;
  place(entries, pos, last);
  if (pos > 0 && before(entries, items_[pos], items_[(pos - 1) / 2]))
    siftUp(entries, pos);
  else
    siftDown(entries, pos);
}

// ---- slots and owners -------------------------------------------------------------

std::uint32_t SequenceScheduler::allocate() {
  if (freeSlot_ != kNone) {
    const std::uint32_t slot = freeSlot_;
    freeSlot_ = entries_[slot].next;
    return slot;
  }
  entries_.push_back(Entry{});
  return entries_.size() - 1;
}

void SequenceScheduler::release(std::uint32_t slot) {
  Entry& e = entries_[slot];
  e.live = false;
  e.handle = {};
  e.owner = nullptr;
  e.filed = Filed::Nowhere;
  e.heapPos = kNone;
  e.prev = kNone;
  // Stale handles and list items name the old generation.
  if (++e.generation == 0) e.generation = 1;
  e.next = freeSlot_;
  freeSlot_ = slot;
  --live_;
}

std::uint32_t SequenceScheduler::nameIndex(std::string_view name) {
  // Names are literals and reflection names: a handful, each seen again and again.
  for (std::uint32_t i = 0; i < names_.size(); ++i)
    if (names_[i].data() == name.data() && names_[i].size() == name.size()) return i;
  names_.push_back(name);
  return static_cast<std::uint32_t>(names_.size() - 1);
}

void SequenceScheduler::link(std::uint32_t slot) {
  Entry& e = entries_[slot];
  Component* owner = e.owner;
  if (!owner) return;
  scene_.takeRecord(*owner);  // a component not yet listed in the scene gets its record now
  ComponentRecord& r = scene_.record(*owner);
  e.prev = r.lastSequence;
  e.next = kNone;
  if (r.lastSequence != kNone)
    entries_[r.lastSequence].next = slot;
  else
    r.firstSequence = slot;
  r.lastSequence = slot;
}

void SequenceScheduler::unlink(std::uint32_t slot) {
  Entry& e = entries_[slot];
  Component* owner = e.owner;
  if (!owner) return;
  // A component that has left the scene has no record left; its neighbours still link.
  ComponentRecord* r = owner->record_ != Component::kNoRecord ? &scene_.record(*owner) : nullptr;
  if (e.prev != kNone)
    entries_[e.prev].next = e.next;
  else if (r)
    r->firstSequence = e.next;
  if (e.next != kNone)
    entries_[e.next].prev = e.prev;
  else if (r)
    r->lastSequence = e.prev;
  e.prev = e.next = kNone;
}

// ---- filing waits -----------------------------------------------------------------

namespace {
constexpr double kTolerance = 1e-6;  // s: an exact multiple of the frame time does not slip
}

void SequenceScheduler::file(std::uint32_t slot) {
  Entry& e = entries_[slot];
  Sequence::promise_type& p = e.handle.promise();
  // The wait began now: the clocks do not move while a sequence runs.
  const Runtime& rt = scene_.runtime();
  p.waitStart = p.wait == WaitKind::UnscaledSeconds ? rt.unscaledTime() : rt.time();
  p.waitFrame = static_cast<std::uint32_t>(rt.frameCount());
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
      heaps_[e.clock].push(entries_, HeapItem{at, slot});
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

bool SequenceScheduler::laterFrame(const Sequence::promise_type& p) const {
  // Frames only advance, so a later frame is any other frame than the wait's own.
  return static_cast<std::uint32_t>(scene_.runtime().frameCount()) != p.waitFrame;
}

bool SequenceScheduler::secondsDone(const Entry& e) const {
  const auto& p = e.handle.promise();
  const Runtime& rt = scene_.runtime();
  const double now = e.clock == 0 ? rt.time() : rt.unscaledTime();
  return laterFrame(p) && now - p.waitStart >= p.waitDuration - kTolerance;
}

// ---- scheduler --------------------------------------------------------------------

SequenceScheduler::~SequenceScheduler() { stopAll(); }

SequenceHandle SequenceScheduler::start(Sequence seq, Component* owner, std::string_view name) {
  Sequence::Handle h = seq.release();
  if (!h) return {};
  const std::uint32_t nameSlot = nameIndex(name);
  const std::uint32_t slot = allocate();
  Entry& e = entries_[slot];
  e.handle = h;
  e.owner = owner;
  e.name = nameSlot;
  e.order = nextOrder_++;
  e.live = true;
  e.running = false;
  e.cancelled = false;
  e.filed = Filed::Nowhere;
  e.heapPos = kNone;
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
  std::exception_ptr error = std::exchange(escaped, nullptr);
  Entry& e = entries_[slot];
  e.running = false;
  if (h.done() || e.cancelled)
    finish(slot, e.cancelled, std::move(error));
  else
    file(slot);
}

void SequenceScheduler::finish(std::uint32_t slot, bool stopped, std::exception_ptr error) {
  Entry& e = entries_[slot];
  if (!e.live) return;
  unfile(slot);
  unlink(slot);
  if (e.cancelled) --cancelled_;
  Sequence::Handle h = e.handle;
  Component* owner = e.owner;
  const std::string_view name = names_[e.name];
  const std::uint32_t joined = takeJoined(slot);
  // Released before the frame is destroyed: the destructors of its locals may start or
  // stop other sequences.
  release(slot);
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
    finish(ref.slot, true, nullptr);
  }
}

void SequenceScheduler::stopAllOf(const Component* owner) {
  if (!owner) return;
  // Only the sequences that run now; the list is in start order, so newer ones (started
  // by a destructor on the way) come last and are left alone.
  const std::uint64_t bound = nextOrder_;
  if (owner->record_ == Component::kNoRecord) return;
  std::uint32_t slot = scene_.record(*owner).firstSequence;
  while (slot != kNone) {
    Entry& e = entries_[slot];
    if (e.order >= bound) break;
    if (e.running) {
      if (!e.cancelled) ++cancelled_;
      e.cancelled = true;
      slot = e.next;
      continue;
    }
    finish(slot, true, nullptr);
    slot = scene_.record(*owner).firstSequence;  // finishing may have changed the list
  }
}

bool SequenceScheduler::running(SequenceHandle handle) const {
  const SlotRef ref{static_cast<std::uint32_t>(handle.id & 0xffffffffu),
                    static_cast<std::uint32_t>(handle.id >> 32)};
  return handle && valid(ref) && !entries_[ref.slot].cancelled;
}

void SequenceScheduler::join(SequenceHandle waiting) {
  if (!running(waiting)) return;
  const auto slot = static_cast<std::uint32_t>(waiting.id & 0xffffffffu);
  auto it = std::find_if(joined_.begin(), joined_.end(),
                         [slot](const auto& j) { return j.first == slot; });
  if (it == joined_.end())
    joined_.emplace_back(slot, 1);
  else
    ++it->second;
  const Entry& e = entries_[slot];
  if (RuntimeObserver* obs = scene_.runtime().observer())
    obs->sequenceChanged(e.owner, names_[e.name], true);
}

bool SequenceScheduler::endJoined(SequenceHandle handle) {
  if (!running(handle)) return false;
  const auto slot = static_cast<std::uint32_t>(handle.id & 0xffffffffu);
  auto it = std::find_if(joined_.begin(), joined_.end(),
                         [slot](const auto& j) { return j.first == slot; });
  if (it == joined_.end()) return false;
  if (--it->second == 0) joined_.erase(it);
  const Entry& e = entries_[slot];
  if (RuntimeObserver* obs = scene_.runtime().observer())
    obs->sequenceChanged(e.owner, names_[e.name], false);
  return true;
}

std::uint32_t SequenceScheduler::takeJoined(std::uint32_t slot) {
  auto it = std::find_if(joined_.begin(), joined_.end(),
                         [slot](const auto& j) { return j.first == slot; });
  if (it == joined_.end()) return 0;
  const std::uint32_t count = it->second;
  joined_.erase(it);
  return count;
}

int SequenceScheduler::count(const Component* owner) const {
  if (!owner) return live_ - cancelled_;
  int n = 0;
  if (owner->record_ == Component::kNoRecord) return 0;
  for (std::uint32_t s = scene_.record(*owner).firstSequence; s != kNone; s = entries_[s].next)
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
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < nextFrame_.size(); ++i) {
    const SlotRef ref = nextFrame_[i];
    if (!valid(ref) || entries_[ref.slot].filed != Filed::NextFrame) continue;
    Entry& e = entries_[ref.slot];
    if (laterFrame(e.handle.promise())) {
      e.filed = Filed::Nowhere;
      due_.push_back(ref);
    } else {
      nextFrame_[kept++] = ref;
    }
  }
  nextFrame_.shrink(kept);
  takeDue(heaps_[0], rt.time());
  takeDue(heaps_[1], rt.unscaledTime());
  resumeBatch(due_);
}

void SequenceScheduler::resumeEndOfFrame() {
  // Waits begun during this phase (a resumed sequence waiting for the end of the frame
  // again, or one started here) go to the fresh list, for the next frame's end.
  endScratch_.clear();
  for (std::uint32_t i = 0; i < endOfFrame_.size(); ++i) {
    const SlotRef ref = endOfFrame_[i];
    if (!valid(ref) || entries_[ref.slot].filed != Filed::EndOfFrame) continue;
    entries_[ref.slot].filed = Filed::Nowhere;
    endScratch_.push_back(ref);
  }
  endOfFrame_.clear();
  resumeBatch(endScratch_);
}

void SequenceScheduler::stopAll() {
  // Teardown: no events, no reports. Slots keep their generations, so handles of these
  // sequences stay stale for good.
  std::vector<Sequence::Handle> frames;
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    Entry& e = entries_[slot];
    if (!e.live) continue;
    if (e.owner && e.owner->record_ != Component::kNoRecord) {
      ComponentRecord& r = scene_.record(*e.owner);
      r.firstSequence = r.lastSequence = kNone;
    }
    e.prev = e.next = kNone;
    frames.push_back(e.handle);
    release(slot);
  }
  heaps_[0].clear();
  heaps_[1].clear();
  nextFrame_.clear();
  endOfFrame_.clear();
  joined_.clear();
  cancelled_ = 0;
  for (Sequence::Handle h : frames) h.destroy();
}

}  // namespace sf
