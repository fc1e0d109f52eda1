#pragma once
// Owns the running sequences of one scene and resumes them when their waits are over.
//
// A waiting sequence costs nothing per frame until it is due. Waits in seconds sit in one
// binary heap per clock (scaled, unscaled), keyed by due time; next-frame and end-of-frame
// waits sit in lists of their own. Each frame the sequence phase takes from the heaps only
// what is due and resumes that, together with the next-frame waits, in the order the
// sequences were started. Stopping one sequence (by its handle) and ending those of a
// component (hidden, destroyed, removed) cost the sequences stopped, not all that wait:
// each component links its own sequences.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Sequence.h"

namespace sf {

class Component;
class Scene;

class SequenceScheduler {
 public:
  explicit SequenceScheduler(Scene& scene) : scene_(scene) {}
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  /// Starts `seq` for `owner` (may be null for the scene's own timers) and runs it up to
  /// its first wait. `name` must outlive the sequence (a literal or a reflection name).
  SequenceHandle start(Sequence seq, Component* owner, std::string_view name);
  void stop(SequenceHandle handle);
  void stopAllOf(const Component* owner);
  bool running(SequenceHandle handle) const;
  /// Counts another start of the running sequence `waiting`, which its caller knows would
  /// run the same steps to the same instant, so that no frame is kept for it: the observer
  /// hears of the start, and `waiting` stands for one more sequence. Its end is told once
  /// for each sequence it stands for: endJoined() tells one early, the rest when it ends.
  void join(SequenceHandle waiting);
  /// Tells the end of one start that joined `handle`; false when none is left.
  bool endJoined(SequenceHandle handle);
  /// Number of sequences running for `owner` (all when null).
  int count(const Component* owner = nullptr) const;

  /// Resumes second and next-frame waits that are over (the frame's sequence phase).
  void resumeDue();
  /// Resumes end-of-frame waits begun before this phase.
  void resumeEndOfFrame();
  void stopAll();

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  enum class Filed : std::uint8_t { Nowhere, Heap, NextFrame, EndOfFrame };

  /// One running sequence; slots are reused, and a slot's generation counts its uses.
  struct Entry {
    Sequence::Handle handle;
    Component* owner = nullptr;
    std::string_view name;
    std::uint64_t order = 0;  ///< start order: the resume order of sequences due together
    std::uint32_t generation = 1;
    std::uint32_t prev = kNone, next = kNone;  ///< the owner's other sequences, in start order
    std::uint32_t heapPos = kNone;             ///< index in its clock's heap while filed there
    std::uint8_t clock = 0;                    ///< heap of a seconds wait: 0 scaled, 1 unscaled
    std::uint32_t joined = 0;                  ///< starts it stands for besides its own
    Filed filed = Filed::Nowhere;
    bool live = false;
    bool running = false;  ///< on the call stack now
    bool cancelled = false;
  };
  /// A list item that names a slot at one generation; stale once the slot is freed.
  struct SlotRef {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
  };
  /// A seconds wait in a heap: due at `at` (the tolerance already taken off).
  struct HeapItem {
    double at = 0.0;
    std::uint64_t order = 0;
    std::uint32_t slot = 0;
  };
  /// Binary min-heap of seconds waits, keeping each entry's position for removal.
  class WaitHeap {
   public:
    void push(std::vector<Entry>& entries, HeapItem item);
    void remove(std::vector<Entry>& entries, std::uint32_t pos);
    bool empty() const { return items_.empty(); }
    const HeapItem& top() const { return items_.front(); }
    void clear() { items_.clear(); }

   private:
    static bool before(const HeapItem& a, const HeapItem& b) {
      return a.at < b.at || (a.at == b.at && a.order < b.order);
    }
    void place(std::vector<Entry>& entries, std::uint32_t pos, const HeapItem& item);
    void siftUp(std::vector<Entry>& entries, std::uint32_t pos);
    void siftDown(std::vector<Entry>& entries, std::uint32_t pos);
    std::vector<HeapItem> items_;
  };

  std::uint32_t allocate();
  void release(std::uint32_t slot);
  void link(std::uint32_t slot);
  void unlink(std::uint32_t slot);
  /// Runs the sequence in `slot` to its next wait and files it there, or finishes it.
  void resumeSlot(std::uint32_t slot);
  void file(std::uint32_t slot);
  void unfile(std::uint32_t slot);
  void finish(std::uint32_t slot, bool stopped);
  bool valid(SlotRef ref) const {
    return ref.slot < entries_.size() && entries_[ref.slot].live &&
           entries_[ref.slot].generation == ref.generation;
  }
  /// Whether the seconds wait in `slot` is over now, by the documented rule.
  bool secondsDone(const Entry& e) const;
  /// Moves the due waits of `heap` into `due_`.
  void takeDue(WaitHeap& heap, double now);
  void resumeBatch(std::vector<SlotRef>& batch);

  Scene& scene_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> freeSlots_;
  WaitHeap heaps_[2];  // by clock: scaled, unscaled
  std::vector<SlotRef> nextFrame_;
  std::vector<SlotRef> endOfFrame_;
  // Scratch lists of a pass, kept for their capacity.
  std::vector<SlotRef> due_;
  std::vector<SlotRef> endScratch_;
  std::vector<HeapItem> notYet_;
  std::uint64_t nextOrder_ = 1;
  int live_ = 0;
  int cancelled_ = 0;
};

}  // namespace sf
