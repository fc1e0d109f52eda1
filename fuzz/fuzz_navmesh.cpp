// libFuzzer entry point for baked navigation meshes. Each input is tried twice: as a whole
// baked file, and as the tile data of a file whose header, key and checksum are made to
// match, so that the checks of the tile itself and Detour behind them are reached. A mesh
// that loads is queried. Any crash or sanitizer report is a fault.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/nav/NavMesh.h"

namespace {

constexpr std::uint64_t kKey = 1;

void put(std::vector<std::uint8_t>& out, size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void tryLoad(std::span<const std::uint8_t> bytes) {
  sf::NavMesh mesh;
  if (!mesh.loadBaked(bytes, kKey, {})) return;
  mesh.nearestPoint({0, 0, 0});
  mesh.findPath({-5, 0, -5}, {5, 0, 5});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  tryLoad({data, size});
  std::vector<std::uint8_t> file(40 + size, 0);
  const char magic[8] = {'S', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
  for (int i = 0; i < 8; ++i) file[static_cast<size_t>(i)] = static_cast<std::uint8_t>(magic[i]);
  file[8] = 1;  // format version
  put(file, 16, kKey);
  put(file, 24, size);
  std::uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  put(file, 32, h);
  for (size_t i = 0; i < size; ++i) file[40 + i] = data[i];
  tryLoad(file);
  return 0;
}
