#pragma once
// Preferences store: integers and texts by key, kept in one SQLite file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/StringHash.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sf {

/// Integers and texts by key, stored in a SQLite file and mirrored in memory.
///
/// Reads are served from the in-memory mirror, which is loaded once when the store opens:
/// one store per file per process (another process's later writes are not seen).
///
/// Types: a key holds either an integer or a text. An absent key reads 0 as an integer and
/// "" as a text; reading a key with the other type reads the same defaults (an integer key
/// read as text reads "", a text key read as an integer reads 0). Setting a key with the
/// other type replaces its value and type.
///
/// Durability: a set that changes the value commits one transaction before it returns, in
/// WAL mode with synchronous=FULL, so the value survives the process being killed and also
/// a power loss or system crash right after the call (NORMAL would survive a killed process,
/// since the committed WAL frames are in the OS cache, but not a power loss; sets that change
/// something are rare, about 150 microseconds each, so we pay for the stronger guarantee).
/// A set that changes nothing performs no I/O and allocates nothing, so a game may set a key
/// every frame.
///
/// Bad files: when the file cannot be used (not a database, another program's database,
/// garbage, a directory in its place, unreadable or read-only), the store reports it once
/// through `report` with the path and the reason, renames the file aside as
/// "<path>.corrupt-<n>" (the lowest n not taken; never deleted, never overwritten; its -wal
/// and -shm companions move along as "<path>.corrupt-<n>-wal"/"-shm") and goes on with an
/// empty store at the original path. If even that fails it goes on in memory and reports
/// that too. The constructor never throws for a bad file.
///
/// A write that fails later (disk full, file removed underneath) is reported (the first
/// failure of a run of failures) and the value is kept in memory so the game goes on.
///
/// Not thread-safe: use a store from one thread.
class PreferencesStore {
 public:
  /// Receives one line per error or notice, for the runtime's log.
  using Report = std::function<void(std::string_view)>;

  /// Opens (creating if absent) the store at `path`. An empty path opens an in-memory
  /// store. The directory of `path` must exist (see defaultPath()).
  explicit PreferencesStore(const std::filesystem::path& path, Report report = {});
  /// An in-memory store that nothing else sees and that is gone when it is destroyed.
  static PreferencesStore inMemory(Report report = {});

  PreferencesStore(PreferencesStore&&) noexcept;
  PreferencesStore& operator=(PreferencesStore&&) noexcept;
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;
  ~PreferencesStore();

  /// The per-user store file: $XDG_DATA_HOME/streetfall/prefs.sqlite3 when XDG_DATA_HOME
  /// is an absolute path, else ~/.local/share/streetfall/prefs.sqlite3. Creates the
  /// directory. Returns an empty path (an in-memory store) and reports when no home
  /// directory is known or the directory cannot be made.
  static std::filesystem::path defaultPath(const Report& report = {});

  /// The integer under `key`; 0 when absent or a text.
  [[nodiscard]] std::int64_t getInt(std::string_view key) const;
  /// The text under `key`; "" when absent or an integer. The view lives until the key is
  /// next set or removed.
  [[nodiscard]] std::string_view getString(std::string_view key) const;
  /// Whether `key` holds a value of either type.
  [[nodiscard]] bool has(std::string_view key) const;

  void setInt(std::string_view key, std::int64_t value);
  void setString(std::string_view key, std::string_view value);
  /// Removes `key` (durably, like a set); nothing is written when it is absent.
  void remove(std::string_view key);
  /// Removes every key in one transaction.
  void clear();

  /// Every key, in key order (for a record of the store's contents).
  [[nodiscard]] std::vector<std::string> keys() const;
  /// Number of keys held.
  [[nodiscard]] std::size_t size() const { return values_.size(); }
  /// The file in use; empty when the store lives in memory.
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  /// Whether values reach a file (false for in-memory stores and after a fallback).
  [[nodiscard]] bool persistent() const { return !path_.empty(); }
  /// Transactions committed by this store since it opened (each changing set is one).
  [[nodiscard]] std::uint64_t writeCount() const { return writes_; }

 private:
  using Value = std::variant<std::int64_t, std::string>;
  struct DbClose {
    void operator()(sqlite3* db) const noexcept;
  };
  struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const noexcept;
  };
  using Db = std::unique_ptr<sqlite3, DbClose>;
  using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

  PreferencesStore() = default;
  void open(const std::filesystem::path& path);
  struct OpenResult {
    std::string reason;      // empty on success
    bool fileIsBad = false;  // the file itself is unusable (rather than, say, locked)
  };
  /// Opens and checks the file; on failure returns the reason and leaves db_ closed.
  OpenResult tryOpen(const std::filesystem::path& path);
  OpenResult prepareAndLoad();
  /// Closes the connection after a failed open step.
  OpenResult closeWith(bool fileIsBad, std::string reason);
  void openMemory();
  /// Runs a statement with bound parameters as one transaction; reports failure.
  void commit(sqlite3_stmt* stmt);
  void say(std::string_view line) const;

  Report report_;
  std::filesystem::path path_;
  std::unordered_map<std::string, Value, StringHash, std::equal_to<>> values_;
  // Declared after db_ so that the statements are finalized before the connection closes.
  Db db_;
  Stmt upsert_;
  Stmt erase_;
  Stmt eraseAll_;
  std::uint64_t writes_ = 0;
  bool failing_ = false;
};

}  // namespace sf
