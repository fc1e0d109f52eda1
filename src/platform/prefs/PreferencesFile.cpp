#include "platform/prefs/PreferencesStore.h"

// The preferences file: finding, opening and checking the store on disk, and the fallbacks
// when it cannot be used as it is (read-only, waiting to write, moved aside, in memory).

#include <algorithm>

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sf {
namespace {

namespace fs = std::filesystem;

// Marks a database as ours ("SFPF"), so that another program's database at our path is
// recognised as not ours rather than written into.
constexpr int kApplicationId = 0x53465046;
constexpr int kSchemaVersion = 1;

// One transaction: a process killed while creating the store must not leave a table
// without the mark, which the next open would take for another program's database.
constexpr const char* kCreateSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value ANY) STRICT, WITHOUT ROWID;"
    "PRAGMA application_id = 1397116998;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1397116998);

// Whether an SQLite result code says the file's contents are unusable as a store, as
// opposed to a passing condition (locked by another process, out of memory, transient I/O)
// or a lack of access, in which moving the file aside would throw away a good store.
bool fileIsBad(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:  // e.g. a missing table or column: not our schema
      return true;
    default:
      return false;
  }
}

// Whether an SQLite result code is an I/O failure that may pass (a full disk): the file
// may be fine, and writing is worth trying again later.
bool passingIoError(int rc) {
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
      return true;
    default:
      return false;
  }
}

// Whether an SQLite result code says the file may be read but not written.
bool noWriteAccess(int rc) {
  switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:  // e.g. the -shm file cannot be made in a read-only folder
    case SQLITE_AUTH:
      return true;
    default:
      return false;
  }
}

// A file name as an SQLite URI ("file:" followed by the path, with the characters that
// mean something in a URI escaped).
std::string fileUri(const fs::path& p, const char* query) {
  std::string uri = "file:";
  for (const char c : p.string()) {
    if (c == '?' || c == '#' || c == '%') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += kHex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

// Why what is at `path` (the store or one of its companions) is not ours to open, rename or
// create, or "" when it is a regular file or nothing. `exists` tells which.
std::string notOurs(const fs::path& path, bool& exists) {
  struct stat st {};
  exists = false;
  if (::stat(path.c_str(), &st) == 0) {
    exists = true;
    if (S_ISDIR(st.st_mode)) return "a directory is in its place";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return {};
  }
  if (errno != ENOENT) return std::strerror(errno);
  if (::lstat(path.c_str(), &st) == 0) return "a link to nothing";
  return {};
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// One-row, one-column query; returns the SQLite result code.
int queryOne(sqlite3* db, const char* sql, std::string* text, std::int64_t* integer) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) {
    if (text) {
      const auto* t = sqlite3_column_text(raw, 0);
      *text = t ? reinterpret_cast<const char*>(t) : "";
    }
    if (integer) *integer = sqlite3_column_int64(raw, 0);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    if (text) text->clear();
    if (integer) *integer = 0;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(raw);
  return rc;
}

// Renames `from` to `to` unless `to` exists. Returns 0 or an errno value.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // No renameat2 (the wasm build's C library), or the file system does not support the
  // flag: check, then rename (a small race, but
  // this runs only for a store that is already broken).
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves `path` and its -wal and -shm companions to "<path>.corrupt-<n>" for the lowest free
// n. The -wal must move too: left behind, it would be replayed into the fresh store.
// Returns the new main path, or empty with `error` set.
fs::path moveAside(const fs::path& path, std::string& error) {
  for (int n = 1; n < 10000; ++n) {
    fs::path aside = path;
    aside += ".corrupt-" + std::to_string(n);
    int err = 0;
    for (const char* suffix : {"-wal", "-shm"}) {
      fs::path companion = aside;
      companion += suffix;
      struct stat st {};
      if (::lstat(companion.c_str(), &st) == 0) err = EEXIST;
    }
    if (err == 0) err = renameNoReplace(path, aside);
    if (err == EEXIST) continue;
    if (err != 0) {
      error = std::strerror(err);
      return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      fs::path from = path, to = aside;
      from += suffix;
      to += suffix;
      struct stat st {};
      if (::lstat(from.c_str(), &st) != 0) continue;
      if (int e = renameNoReplace(from, to); e != 0) {
        error = "moved the file to " + quoted(aside) + " but not its " + suffix +
                " file: " + std::strerror(e);
        return {};
      }
    }
    return aside;
  }
  error = "no free name to move it to";
  return {};
}

// Why the file at `path` cannot be an SQLite database, or "" when its header looks right
// (an empty file is an empty database). `readable` is false when it could not be read.
std::string headerProblem(const fs::path& path, bool& readable) {
  readable = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::string("cannot read it: ") + std::strerror(errno);
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating NUL
  char head[sizeof kMagic] = {};
  const ssize_t got = ::read(fd, head, sizeof head);
  const int err = errno;
  ::close(fd);
  if (got < 0) return std::string("cannot read it: ") + std::strerror(err);
  readable = true;
  if (got == 0) return {};
  if (static_cast<std::size_t>(got) < sizeof head || std::memcmp(head, kMagic, sizeof head) != 0) {
    return "not a database: no SQLite header";
  }
  return {};
}

}  // namespace

fs::path PreferencesStore::defaultPath(const Report& report) {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') {
      if (report)
        report("preferences store: no home directory is known; keeping preferences in memory");
      return {};
    }
    base = fs::path(home) / ".local" / "share";
  }
  fs::path dir = base / "streetfall";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    if (report) {
      report("preferences store: cannot create directory " + quoted(dir) + " (" +
             (ec ? ec.message() : std::string("not a directory")) +
             "); keeping preferences in memory");
    }
    return {};
  }
  return dir / "prefs.sqlite3";
}

void PreferencesStore::open(const fs::path& path) {
  const OpenResult first = tryOpen(path);
  switch (first.outcome) {
    case Outcome::Opened:
      path_ = path;
      return;
    case Outcome::ReadOnly:
      path_ = path;
      if (first.retry) {
        waiting_ = true;
        say("preferences store " + quoted(path) + " cannot be written now (" + first.reason +
            "); its values are read and changes will be written once it can be");
        return;
      }
      readOnly_ = true;
      say("preferences store " + quoted(path) + " cannot be written (" + first.reason +
          "); its values are read and changes are kept in memory");
      return;
    case Outcome::Newer:  // tryOpen answers ReadOnly for these; never moved aside
    case Outcome::Refused:
      say("preferences store " + quoted(path) + " cannot be opened (" + first.reason +
          "); keeping preferences in memory");
      openMemory();
      return;
    case Outcome::Bad:
      break;
  }
  bool exists = false;
  if (!notOurs(path, exists).empty() || !exists) {
    say("preferences store " + quoted(path) + " cannot be opened (" + first.reason +
        "); keeping preferences in memory");
    openMemory();
    return;
  }
  std::string error;
  const fs::path aside = moveAside(path, error);
  if (aside.empty()) {
    say("preferences store " + quoted(path) + " is unusable (" + first.reason +
        ") and could not be moved aside (" + error + "); keeping preferences in memory");
    openMemory();
    return;
  }
  say("preferences store " + quoted(path) + " is unusable (" + first.reason + "); moved it to " +
      quoted(aside) + " and started an empty store");
  if (const OpenResult again = tryOpen(path); again.outcome != Outcome::Opened) {
    say("preferences store " + quoted(path) + " cannot be created (" + again.reason +
        "); keeping preferences in memory");
    closeWith(Outcome::Refused, {});
    readOnly_ = false;
    openMemory();
    return;
  }
  path_ = path;
}

PreferencesStore::OpenResult PreferencesStore::closeWith(Outcome outcome, std::string reason) {
  closeConnection();
  values_.clear();
  return {outcome, std::move(reason)};
}

PreferencesStore::OpenResult PreferencesStore::tryOpen(const fs::path& path, int busyMs) {
  bool exists = false;
  if (std::string why = notOurs(path, exists); !why.empty()) return {Outcome::Refused, why};
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path companion = path;
    companion += suffix;
    bool companionExists = false;
    if (std::string why = notOurs(companion, companionExists); !why.empty())
      return {Outcome::Refused, std::string("its ") + suffix + " file: " + why};
  }
  if (exists) {
    // Checked before SQLite sees the file: SQLite would empty a -wal beside a file that
    // is not a database, and that -wal is kept aside with the file.
    bool readable = false;
    if (std::string why = headerProblem(path, readable); !why.empty())
      return {readable ? Outcome::Bad : Outcome::Refused, std::move(why)};
  }

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  auto message = [&](int code, const char* what) {
    return std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code));
  };
  // A failure for lack of write access on an existing store opens it read-only instead;
  // one for a passing reason (a full disk) too, and writing is tried again later.
  auto sqliteFailWith = [&](int code, std::string why) {
    if (exists && (noWriteAccess(code) || passingIoError(code))) {
      closeWith(Outcome::Refused, {});
      OpenResult read = tryOpenReadOnly(path, std::move(why));
      read.retry = read.outcome == Outcome::ReadOnly && passingIoError(code);
      return read;
    }
    return closeWith(fileIsBad(code) ? Outcome::Bad : Outcome::Refused, std::move(why));
  };
  auto sqliteFail = [&](int code, const char* what) {
    return sqliteFailWith(code, message(code, what));
  };
  if (rc != SQLITE_OK) return sqliteFail(rc, "open failed");
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_timeout(db_.get(), busyMs);
  if (sqlite3_db_readonly(db_.get(), "main") == 1) {
    closeWith(Outcome::Refused, {});
    return tryOpenReadOnly(path, "the file is read-only");
  }

  bool empty = false;
  if (OpenResult checked = checkDatabase(&empty); checked.outcome != Outcome::Opened) {
    if (checked.outcome == Outcome::Newer) {
      closeWith(Outcome::Refused, {});
      return tryOpenReadOnly(path, std::move(checked.reason), true);
    }
    if (checked.outcome == Outcome::ReadOnly && exists) {
      closeWith(Outcome::Refused, {});
      OpenResult read = tryOpenReadOnly(path, std::move(checked.reason));
      read.retry = read.outcome == Outcome::ReadOnly && checked.retry;
      return read;
    }
    if (checked.outcome == Outcome::ReadOnly) checked.outcome = Outcome::Refused;
    return closeWith(checked.outcome, std::move(checked.reason));
  }
  if (empty) {
    rc = sqlite3_exec(db_.get(), kCreateSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      // The reason is read first: the ROLLBACK's own message would take its place.
      std::string why = message(rc, "cannot create the table");
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      // Another program holds the new file's lock: as with a store locked later, the changes
      // wait in memory and are written once it can be.
      if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        closeWith(Outcome::Refused, {});
        return {Outcome::ReadOnly, std::move(why), true};
      }
      return sqliteFailWith(rc, std::move(why));
    }
  }

  std::string mode;
  rc = queryOne(db_.get(), "PRAGMA journal_mode=WAL", &mode, nullptr);
  if (rc != SQLITE_OK) return sqliteFail(rc, "cannot switch to WAL");
  if (mode != "wal") {
    if (exists) {
      closeWith(Outcome::Refused, {});
      return tryOpenReadOnly(path, "journal mode stays '" + mode + "'");
    }
    return closeWith(Outcome::Refused, "journal mode stays '" + mode + "'");
  }
  rc = sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteFail(rc, "cannot set synchronous=FULL");

  OpenResult loaded = prepareAndLoad(true);
  if (loaded.outcome == Outcome::ReadOnly) {
    closeWith(Outcome::Refused, {});
    OpenResult read = tryOpenReadOnly(path, std::move(loaded.reason));
    read.retry = read.outcome == Outcome::ReadOnly && loaded.retry;
    return read;
  }
  if (loaded.outcome == Outcome::Opened) sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
  return loaded;
}

PreferencesStore::OpenResult PreferencesStore::tryOpenReadOnly(const fs::path& path,
                                                               std::string why, bool newer) {
  // A newer store is never ours to move aside: what cannot be read of it leaves it alone.
  auto notMoved = [newer, &why](OpenResult r) {
    if (!newer) return r;
    if (r.outcome == Outcome::Bad) r.outcome = Outcome::Refused;
    r.reason = why + "; " + r.reason;
    return r;
  };
  // Normally first; with `immutable` when even reading needs what a read-only folder
  // cannot give (the -shm file of a store in WAL mode).
  for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
    sqlite3* raw = nullptr;
    const std::string uri = fileUri(path, query);
    int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) {
      const std::string reason = "cannot read it either: " +
                                 std::string(db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc));
      closeWith(Outcome::Refused, {});
      if (noWriteAccess(rc)) continue;
      return {Outcome::Refused, why + "; " + reason};
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kOpenBusyTimeoutMs);
    bool empty = false;
    OpenResult checked = checkDatabase(&empty, newer);
    if (checked.outcome == Outcome::ReadOnly) {
      closeWith(Outcome::Refused, {});
      continue;
    }
    if (checked.outcome != Outcome::Opened)
      return notMoved(closeWith(checked.outcome, checked.reason));
    OpenResult loaded = empty ? OpenResult{} : prepareAndLoad(false);
    if (loaded.outcome == Outcome::ReadOnly) {
      closeWith(Outcome::Refused, {});
      continue;
    }
    if (loaded.outcome != Outcome::Opened) return notMoved(loaded);
    return {Outcome::ReadOnly, std::move(why)};
  }
  return {Outcome::Refused, why + "; cannot read it either"};
}

PreferencesStore::OpenResult PreferencesStore::checkDatabase(bool* empty, bool acceptNewer) {
  auto fail = [&](int rc, const char* what) {
    return OpenResult{noWriteAccess(rc) || passingIoError(rc) ? Outcome::ReadOnly
                      : fileIsBad(rc)                         ? Outcome::Bad
                                                              : Outcome::Refused,
                      std::string(what) + ": " + sqlite3_errmsg(db_.get()), passingIoError(rc)};
  };
  std::string check;
  int rc = queryOne(db_.get(), "PRAGMA quick_check(1)", &check, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "not a readable database");
  if (check != "ok") return {Outcome::Bad, "damaged database: " + check};

  std::int64_t tables = 0;
  rc = queryOne(db_.get(), "SELECT count(*) FROM sqlite_schema", nullptr, &tables);
  if (rc != SQLITE_OK) return fail(rc, "cannot read the schema");
  *empty = tables == 0;
  if (*empty) return {};
  std::int64_t appId = 0, version = 0;
  rc = queryOne(db_.get(), "PRAGMA application_id", nullptr, &appId);
  if (rc == SQLITE_OK) rc = queryOne(db_.get(), "PRAGMA user_version", nullptr, &version);
  if (rc != SQLITE_OK) return fail(rc, "cannot read the header");
  if (appId != kApplicationId) return {Outcome::Bad, "a database of another program"};
  if (version > kSchemaVersion) {
    if (acceptNewer) return {};
    return {Outcome::Newer, "written by a newer version of the game (schema version " +
                                std::to_string(version) + ")"};
  }
  if (version != kSchemaVersion)
    return {Outcome::Bad, "unknown schema version " + std::to_string(version)};
  return {};
}

PreferencesStore::OpenResult PreferencesStore::prepareAndLoad(bool writable) {
  auto prepare = [&](const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
  };
  auto sqliteFail = [&](int rc, const char* what) {
    std::string why = std::string(what) + ": " + sqlite3_errmsg(db_.get());
    if (noWriteAccess(rc) || passingIoError(rc))
      return OpenResult{Outcome::ReadOnly, std::move(why), passingIoError(rc)};
    return closeWith(fileIsBad(rc) ? Outcome::Bad : Outcome::Refused, std::move(why));
  };
  Stmt select;
  int rc = prepare("SELECT key, value FROM prefs", select);
  if (writable) {
    if (rc == SQLITE_OK) {
      rc = prepare(
          "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
          upsert_);
    }
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM prefs WHERE key = ?1", erase_);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM prefs", eraseAll_);
    if (rc == SQLITE_OK) rc = prepare("BEGIN IMMEDIATE", begin_);
    if (rc == SQLITE_OK) rc = prepare("COMMIT", commit_);
    if (rc == SQLITE_OK) rc = prepare("ROLLBACK", rollback_);
  }
  if (rc != SQLITE_OK) {
    select.reset();
    return sqliteFail(rc, "not the preferences table");
  }

  values_.clear();
  int skipped = 0;
  sqlite3_stmt* s = select.get();
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    switch (sqlite3_column_type(s, 1)) {
      case SQLITE_INTEGER:
        values_.emplace(std::move(key), std::int64_t{sqlite3_column_int64(s, 1)});
        break;
      case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        values_.emplace(
            std::move(key),
            std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1))));
        break;
      }
      default:
        ++skipped;  // a real, blob or null written by someone else: read as absent
        break;
    }
  }
  select.reset();
  if (rc != SQLITE_DONE) return sqliteFail(rc, "cannot read the values");
  if (skipped > 0) {
    say("preferences store: ignoring " + std::to_string(skipped) +
        " value(s) that are neither integers nor texts");
  }
  return {};
}

void PreferencesStore::openMemory() {
  // In memory the mirror is the whole store: a database of its own, which nothing else can
  // see, would only copy it (and would cost a run SQLite's start-up). No writes, so no
  // write can fail and writeCount() stays 0.
  closeConnection();
  values_.clear();
  path_.clear();
  readOnly_ = false;
}

bool PreferencesStore::reopenForWrites(int busyMs) {
  // The mirror holds every change since the store opened: keep it over the reload.
  auto kept = std::move(values_);
  closeWith(Outcome::Refused, {});
  const bool opened = tryOpen(path_, busyMs).outcome == Outcome::Opened;
  if (!opened) closeWith(Outcome::Refused, {});
  values_ = std::move(kept);
  if (!opened) return false;
  waiting_ = false;
  say("preferences store " + quoted(path_) +
      " can be written again; writing the changes kept in memory");
  return true;
}

}  // namespace sf
