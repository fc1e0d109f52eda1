#pragma once
// A set of layers 0 to 31; bit n stands for layer n. Casts and queries take one.

#include <cstdint>

namespace sf {

struct LayerMask {
  std::uint32_t bits = 0xFFFFFFFFu;

  static LayerMask all() { return {0xFFFFFFFFu}; }
  static LayerMask none() { return {0u}; }
  static LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? (1u << layer) : 0u}; }
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

}  // namespace sf
