#pragma once
// The baked navigation mesh file: its format, written from a tile of Detour data, and read
// back only when every field and every count and index of the tile check out, so that no
// file can make Detour or a query read outside the data. Private to platform/nav and its
// fuzz target.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Diagnostics.h"

namespace sf {

/// The format of baked files; a new one keys every mesh anew.
constexpr std::uint32_t kBakedVersion = 1;

/// FNV-1a over bytes, integers and floats (-0 as 0): the baked file's checksum, and the
/// key of the inputs a mesh is built from.
struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void u64(std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    bytes(b, 8);
  }
  void f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    if (v == 0.0f) u = 0;  // -0 and 0 build the same mesh
    u64(u);
  }
};

/// A baked file of `key` holding `tile` (Detour's data of the mesh's single tile).
std::vector<std::uint8_t> writeBakedFile(std::uint64_t key, std::span<const std::uint8_t> tile);
/// The tile data inside `bytes` when they are a sound baked file of `key`. Otherwise nothing,
/// and one diagnostic in `diags` naming `file`, the byte offset of the first fault and, when
/// it lies in the file's own header, the field there.
std::optional<std::span<const std::uint8_t>> readBakedFile(std::span<const std::uint8_t> bytes,
                                                           std::uint64_t key, std::string_view file,
                                                           Diagnostics& diags);

}  // namespace sf
