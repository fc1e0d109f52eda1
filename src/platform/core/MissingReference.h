#pragma once
// The error thrown when code uses a reference whose target is unset or destroyed.
// The frame loop catches it around every engine-driven step, sequence resume, by-name
// operation and event, logs one error line and, in a sequence, ends that sequence.

#include <stdexcept>
#include <string>

namespace sf {

class MissingReference : public std::runtime_error {
 public:
  /// `owner` is the class that holds the reference, `field` its name (either may be empty
  /// for a reference held in a local variable); `destroyed` tells unset from destroyed.
  MissingReference(std::string owner, std::string field, bool destroyed)
      : std::runtime_error(format(owner, field, destroyed)),
        owner_(std::move(owner)),
        field_(std::move(field)),
        destroyed_(destroyed) {}

  const std::string& owner() const { return owner_; }
  const std::string& field() const { return field_; }
  bool destroyed() const { return destroyed_; }

 private:
  static std::string format(const std::string& owner, const std::string& field, bool destroyed) {
    std::string who = owner.empty() ? std::string("a reference")
                                    : "the reference " + owner + (field.empty() ? "" : "." + field);
    return "missing reference: " + who +
           (destroyed ? " points at an object that has been destroyed" : " is not set");
  }
  std::string owner_, field_;
  bool destroyed_;
};

}  // namespace sf
