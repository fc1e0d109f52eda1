// Preferences store: the cost of a set per frame when nothing changed, and of a real change.

#include "platform/prefs/PreferencesStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// A changed set while another connection holds the write lock: the store waits its short
// busy timeout, keeps the value for a later write and goes on.
void BM_SetIntChangedWhileLocked(benchmark::State& state) {
  BenchStore tmp;
  const auto file = tmp.dir / "prefs.sqlite3";
  sf::PreferencesStore store(file, [](std::string_view) {});
  store.setInt("score", 0);
  sqlite3* other = nullptr;
  sqlite3_open(file.c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  std::int64_t v = 0;
  for (auto _ : state) store.setInt("score", ++v);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}
BENCHMARK(BM_SetIntChangedWhileLocked)->Unit(benchmark::kMillisecond);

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
