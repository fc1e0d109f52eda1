// Preferences store: the cost of a set per frame when nothing changed, and of a real change.

#include "platform/prefs/PreferencesStore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A store file in a fresh directory, removed afterwards.
struct BenchStore {
  BenchStore() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sf-bench-prefs-XXXXXX";
    if (::mkdtemp(pattern.data())) dir = pattern;
  }
  ~BenchStore() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

void BM_SetIntUnchanged(benchmark::State& state) {
  BenchStore tmp;
  sf::PreferencesStore store(tmp.dir / "prefs.sqlite3");
  store.setInt("savedlevel", 4);
  for (auto _ : state) store.setInt("savedlevel", 4);
}
BENCHMARK(BM_SetIntUnchanged);

void BM_SetStringUnchanged(benchmark::State& state) {
  BenchStore tmp;
  sf::PreferencesStore store(tmp.dir / "prefs.sqlite3");
  store.setString("savelevel", "level3");
  for (auto _ : state) store.setString("savelevel", "level3");
}
BENCHMARK(BM_SetStringUnchanged);

// One durable transaction per set (WAL, synchronous=FULL).
void BM_SetIntChanged(benchmark::State& state) {
  BenchStore tmp;
  sf::PreferencesStore store(tmp.dir / "prefs.sqlite3");
  std::int64_t v = 0;
  for (auto _ : state) store.setInt("score", ++v);
}
BENCHMARK(BM_SetIntChanged)->Unit(benchmark::kMicrosecond);

void BM_SetIntChangedInMemory(benchmark::State& state) {
  sf::PreferencesStore store = sf::PreferencesStore::inMemory();
  std::int64_t v = 0;
  for (auto _ : state) store.setInt("score", ++v);
}
BENCHMARK(BM_SetIntChangedInMemory)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  sf::PreferencesStore store = sf::PreferencesStore::inMemory();
  store.setInt("savedlevel", 4);
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt("savedlevel"));
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
