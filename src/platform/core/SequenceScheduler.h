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

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Sequence.h"

namespace sf {

class Component;
class Scene;

/// The memory of a scheduler's coroutine frames: chunks of 16 KiB, each aligned to its size
/// and headed by its slab, carved in size classes 16 bytes apart up to 1 KiB (larger frames
/// go to the global heap). Freed frames wait in a list per class for reuse. A frame finds
/// its slab from its address alone, so a frame costs its own size rounded up to 16 bytes.
class FrameSlab {
 public:
  FrameSlab() = default;
  ~FrameSlab();
  FrameSlab(const FrameSlab&) = delete;
  FrameSlab& operator=(const FrameSlab&) = delete;

  void* allocate(std::size_t size);
  /// Returns a frame to the slab it came from.
  static void release(void* frame, std::size_t size) noexcept;
  /// The slab of frames that belong to no scene; it lives as long as the program.
  static FrameSlab& shared();

  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 1024;
  static constexpr std::size_t kChunkBytes = 16 * 1024;

 private:
  struct FreeNode {
    FreeNode* next;
  };
  struct ChunkHeader {
    FrameSlab* slab;
    ChunkHeader* next;
  };
  static constexpr std::size_t kClasses = kLargest / kGrain;
  FreeNode* free_[kClasses] = {};
  char* bump_ = nullptr;
  char* end_ = nullptr;
  ChunkHeader* chunks_ = nullptr;
  std::size_t live_ = 0;  // frames handed out and not yet returned
};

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
  /// The slab this scheduler's frames come from.
  FrameSlab& frameSlab() { return frames_; }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  enum class Filed : std::uint8_t { Nowhere, Heap, NextFrame, EndOfFrame };

  /// An array that grows in fixed chunks: no element ever moves, growing never copies, and
  /// the memory held is the elements plus at most one chunk's slack (a doubling vector holds
  /// up to twice its elements, and copies them all at each step).
  template <class T, unsigned ChunkBits = 8>
  class ChunkList {
   public:
    ChunkList() = default;
    ChunkList(const ChunkList&) = delete;
    ChunkList& operator=(const ChunkList&) = delete;
    T& operator[](std::uint32_t i) { return chunks_[i >> ChunkBits][i & kMask]; }
    const T& operator[](std::uint32_t i) const { return chunks_[i >> ChunkBits][i & kMask]; }
    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void push_back(const T& value) {
      if ((size_ >> ChunkBits) == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
      (*this)[size_++] = value;
    }
    T& back() { return (*this)[size_ - 1]; }
    void pop_back() { --size_; }
    /// Keeps the first `n` elements (n <= size); the chunks stay for reuse.
    void shrink(std::uint32_t n) { size_ = n; }
    void clear() { size_ = 0; }

   private:
    static constexpr std::uint32_t kChunk = 1u << ChunkBits;
    static constexpr std::uint32_t kMask = kChunk - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::uint32_t size_ = 0;
  };

  /// One running sequence; slots are reused, and a slot's generation counts its uses. Kept
  /// small: every waiting sequence holds one.
  struct Entry {
    Sequence::Handle handle;
    Component* owner = nullptr;
    std::uint64_t order = 0;  ///< start order: the resume order of sequences due together
    std::uint32_t name = 0;   ///< index in `names_`
    std::uint32_t generation = 1;
    std::uint32_t prev = kNone, next = kNone;  ///< the owner's other sequences, in start order;
                                               ///< `next` links free slots too
    std::uint32_t heapPos = kNone;             ///< index in its clock's heap while filed there
    std::uint8_t clock = 0;                    ///< heap of a seconds wait: 0 scaled, 1 unscaled
    Filed filed = Filed::Nowhere;
    bool live : 1 = false;
    bool running : 1 = false;  ///< on the call stack now
    bool cancelled : 1 = false;
  };
  using Entries = ChunkList<Entry, 8>;
  /// A list item that names a slot at one generation; stale once the slot is freed.
  struct SlotRef {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
  };
  /// A seconds wait in a heap: due at `at` (the tolerance already taken off). Waits due at
  /// the same instant come out in start order, read from their entries.
  struct HeapItem {
    double at = 0.0;
    std::uint32_t slot = 0;
  };
  /// Binary min-heap of seconds waits, keeping each entry's position for removal.
  class WaitHeap {
   public:
    void push(Entries& entries, HeapItem item);
    void remove(Entries& entries, std::uint32_t pos);
    bool empty() const { return items_.empty(); }
    const HeapItem& top() const { return items_[0]; }
    void clear() { items_.clear(); }

   private:
    static bool before(const Entries& entries, const HeapItem& a, const HeapItem& b) {
      return a.at < b.at || (a.at == b.at && entries[a.slot].order < entries[b.slot].order);
    }
    void place(Entries& entries, std::uint32_t pos, const HeapItem& item);
    void siftUp(Entries& entries, std::uint32_t pos);
    void siftDown(Entries& entries, std::uint32_t pos);
    ChunkList<HeapItem, 10> items_;
  };

  std::uint32_t allocate();
  void release(std::uint32_t slot);
  void link(std::uint32_t slot);
  void unlink(std::uint32_t slot);
  std::uint32_t nameIndex(std::string_view name);
  /// Runs the sequence in `slot` to its next wait and files it there, or finishes it.
  void resumeSlot(std::uint32_t slot);
  void file(std::uint32_t slot);
  void unfile(std::uint32_t slot);
  void finish(std::uint32_t slot, bool stopped, std::exception_ptr error);
  bool valid(SlotRef ref) const {
    return ref.slot < entries_.size() && entries_[ref.slot].live &&
           entries_[ref.slot].generation == ref.generation;
  }
  /// Whether this frame comes after the one in which the wait began.
  bool laterFrame(const Sequence::promise_type& p) const;
  /// Whether the seconds wait in `slot` is over now, by the documented rule.
  bool secondsDone(const Entry& e) const;
  /// Moves the due waits of `heap` into `due_`.
  void takeDue(WaitHeap& heap, double now);
  void resumeBatch(std::vector<SlotRef>& batch);

  Scene& scene_;
  FrameSlab frames_;  // first: the last to go, after every frame
  Entries entries_;
  std::uint32_t freeSlot_ = kNone;  // first free slot; the rest follow through `next`
  WaitHeap heaps_[2];               // by clock: scaled, unscaled
  ChunkList<SlotRef> nextFrame_;
  ChunkList<SlotRef> endOfFrame_;
  std::vector<std::string_view> names_;  // the names sequences run under, each once
  // Scratch lists of a pass (what is due in one frame), kept for their capacity.
  std::vector<SlotRef> due_;
  std::vector<SlotRef> endScratch_;
  std::vector<HeapItem> notYet_;
  /// The sequences that stand for starts besides their own (join), by slot: rarely any.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> joined_;
  /// The starts `slot` stands for besides its own, taken out (0 when none).
  std::uint32_t takeJoined(std::uint32_t slot);
  std::uint64_t nextOrder_ = 1;
  int live_ = 0;
  int cancelled_ = 0;
};

}  // namespace sf
