#pragma once
// Owns the running sequences of one scene and resumes them when their waits are over.
// Sequences resume in the order they were started.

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
  /// Number of sequences running for `owner` (all when null).
  int count(const Component* owner = nullptr) const;

  /// Resumes second and next-frame waits that are over (the frame's sequence phase).
  void resumeDue();
  /// Resumes end-of-frame waits begun before this phase.
  void resumeEndOfFrame();
  void stopAll();

 private:
  struct Entry {
    Sequence::Handle handle;
    Component* owner = nullptr;
    std::string_view name;
    std::uint64_t id = 0;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
  };
  void resumeAt(size_t index);
  void finish(Entry& e, bool stopped);
  void compact();
  bool due(const Entry& e, WaitKind phase) const;

  Scene& scene_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  int passDepth_ = 0;
  bool needsCompact_ = false;
};

}  // namespace sf
