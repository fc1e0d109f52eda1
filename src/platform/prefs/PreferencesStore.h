#pragma once
// Preferences store: integers and texts by key, kept in one SQLite file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
/// Files that are not ours to replace: only a regular file, or a missing one that is then
/// created, is ever opened, renamed or created. Anything else at the path (a directory, a
/// device node, a named pipe, a dangling link) is reported once and the store goes on in
/// memory, renaming nothing; so does a file that cannot be read for lack of permission.
///
/// Read-only stores: a store that can be read but not written (a read-only file, folder or
/// file system) is opened read-only: its values are read, new values are kept in memory,
/// and the problem is reported once. Nothing on disk changes. So is a store written by a
/// newer version of the game (a higher schema version): its keys are read as this version
/// knows them, and it is never moved aside or written.
///
/// Stores that cannot be written for now: when opening for writing fails for a passing
/// condition (a full disk, an I/O error), the store's values are read as for a read-only
/// store, the problem is reported once, and every change waits: each later change tries to
/// open the file for writing again and, once it can, writes every change made so far.
///
/// Bad files: when the file is a regular file but cannot be used as a store (not a
/// database, another program's database, garbage, damaged), the store reports it once
/// through `report` with the path and the reason, renames the file aside as
/// "<path>.corrupt-<n>" (the lowest n not taken; never deleted, never overwritten; its -wal
/// and -shm companions move along as "<path>.corrupt-<n>-wal"/"-shm") and goes on with an
/// empty store at the original path. If even that fails it goes on in memory and reports
/// that too. The constructor never throws for a bad file.
///
/// Failed writes: a write that fails (another process holds the write lock, the disk is
/// full, the file was removed underneath) is reported (the first failure of a run of
/// failures) and the value is kept in memory so the game goes on. A lock is waited for a
/// few milliseconds at most (kBusyTimeoutMs), so a set costs a frame little even then.
/// Every value whose write failed is written again with the next write that succeeds, in
/// the same transaction, or when the store closes. A change that still cannot be written
/// when the store closes is reported by its key.
///
/// Not thread-safe: use a store from one thread.
class PreferencesStore {
 public:
  /// Receives one line per error or notice, for the runtime's log.
  using Report = std::function<void(std::string_view)>;

  /// Opens (creating if absent) the store at `path`. An empty path opens an in-memory
  /// store. The directory of `path` must exist (see defaultPath()).
  explicit PreferencesStore(const std::filesystem::path& path, Report report = {});
  /// An in-memory store that nothing else sees and that is gone when it is destroyed: its
  /// values live in the mirror alone (no database is opened, writeCount() stays 0).
  static PreferencesStore inMemory(Report report = {});

  PreferencesStore(PreferencesStore&&) noexcept;
  PreferencesStore& operator=(PreferencesStore&&) noexcept;
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;
  ~PreferencesStore();

  /// Writes the changes still waiting (waiting for a lock as long as opening does) and
  /// closes the file; from then on the store reports nothing and keeps changes in memory.
  /// Returns the keys whose latest change could not be written, in key order ("*" for a
  /// clear that did not reach the file); empty when everything is in the file. The
  /// destructor closes a store that is still open.
  std::vector<std::string> close();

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
  /// The file in use (also when read-only); empty when the store lives in memory.
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  /// Whether values reach a file (false for in-memory stores, after a fallback, and for a
  /// store opened read-only).
  [[nodiscard]] bool persistent() const { return !path_.empty() && !readOnly_; }
  /// Whether the file could not be opened for writing yet: changes wait until it can.
  [[nodiscard]] bool waitingToWrite() const { return waiting_; }
  /// Whether `key` holds a text (false when absent or an integer).
  [[nodiscard]] bool holdsText(std::string_view key) const;
  /// Whether the store was opened read-only: its file's values are read, changes stay in
  /// memory.
  [[nodiscard]] bool readOnly() const { return readOnly_; }
  /// Keys whose latest change is not in the file yet (its write failed).
  [[nodiscard]] std::size_t pendingWrites() const {
    return pending_.size() + (clearPending_ ? 1 : 0);
  }

  /// How long a write waits for another process's lock before it gives up for now.
  static constexpr int kBusyTimeoutMs = 4;
  /// How long opening and closing wait for a lock: once per run, not per frame.
  static constexpr int kOpenBusyTimeoutMs = 2000;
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
  /// What an attempt to open the file found.
  enum class Outcome {
    Opened,
    ReadOnly,  ///< opened read-only: `reason` says why it cannot be written
    Bad,       ///< a regular file that is not a usable store: moved aside
    Refused,   ///< not ours to replace (not a regular file, no permission, locked...)
    Newer,     ///< a store of a newer schema version: to be read only, never replaced
  };
  struct OpenResult {
    Outcome outcome = Outcome::Opened;
    std::string reason;
    /// With ReadOnly: the file could not be written for a passing reason (a full disk),
    /// so writing is tried again later.
    bool retry = false;
  };
  /// Opens and checks the file; on failure returns the reason and leaves db_ closed.
  /// `busyMs` is how long it waits for another process's lock.
  OpenResult tryOpen(const std::filesystem::path& path, int busyMs = kOpenBusyTimeoutMs);
  /// Opens an existing store without writing to it; `newer` when it is a store of a newer
  /// schema version, which is never moved aside.
  OpenResult tryOpenReadOnly(const std::filesystem::path& path, std::string why,
                             bool newer = false);
  /// Checks that the open database is one of ours (or empty: `*empty` is set then); a
  /// newer schema version passes when `acceptNewer`.
  OpenResult checkDatabase(bool* empty, bool acceptNewer = false);
  /// For a store waiting to write: opens its file for writing again, keeping the values
  /// in memory; true when it now can write.
  bool reopenForWrites(int busyMs);
  OpenResult prepareAndLoad(bool writable);
  /// Finalizes the statements and closes the connection (the cached values stay).
  void closeConnection();
  /// Closes the connection after a failed open step.
  OpenResult closeWith(Outcome outcome, std::string reason);
  void openMemory();
  /// Writes `key`'s value as it is in memory (or its removal), with every earlier change
  /// whose write failed, in one transaction; keeps them for later when it fails.
  void write(std::string_view key);
  /// The keys of the changes that are not in the file, in key order.
  std::vector<std::string> pendingKeys() const;
  /// One transaction of the pending changes plus `key` (when not empty); returns the result
  /// code.
  int writeTransaction(std::string_view key);
  int writeOne(std::string_view key);
  void say(std::string_view line) const;

  Report report_;
  std::filesystem::path path_;
  std::unordered_map<std::string, Value, StringHash, std::equal_to<>> values_;
  // Declared after db_ so that the statements are finalized before the connection closes.
  Db db_;
  Stmt upsert_;
  Stmt erase_;
  Stmt eraseAll_;
  Stmt begin_;
  Stmt commit_;
  Stmt rollback_;
  /// Keys changed in memory whose write failed, and whether a clear() did not reach the file.
  std::unordered_set<std::string, StringHash, std::equal_to<>> pending_;
  bool clearPending_ = false;
  std::uint64_t writes_ = 0;
  bool failing_ = false;
  bool readOnly_ = false;
  bool waiting_ = false;
};

}  // namespace sf
