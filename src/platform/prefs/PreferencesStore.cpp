#include "platform/prefs/PreferencesStore.h"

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

// Whether an SQLite result code says the file is unusable as a store, as opposed to a
// passing condition (locked by another process, out of memory, transient I/O) in which
// moving the file aside would throw away a good store.
bool fileIsBad(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:  // e.g. a missing table or column: not our schema
      return true;
    default:
      return false;
  }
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
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The file system does not support the flag: check, then rename (a small race, but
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
// (an empty file is an empty database).
std::string headerProblem(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string("cannot read it: ") + std::strerror(errno);
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating NUL
  char head[sizeof kMagic] = {};
  const ssize_t got = ::read(fd, head, sizeof head);
  const int err = errno;
  ::close(fd);
  if (got < 0) return std::string("cannot read it: ") + std::strerror(err);
  if (got == 0) return {};
  if (static_cast<std::size_t>(got) < sizeof head || std::memcmp(head, kMagic, sizeof head) != 0) {
    return "not a database: no SQLite header";
  }
  return {};
}

}  // namespace

void PreferencesStore::DbClose::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void PreferencesStore::StmtFinalize::operator()(sqlite3_stmt* s) const noexcept {
  sqlite3_finalize(s);
}

PreferencesStore::PreferencesStore(const fs::path& path, Report report)
    : report_(std::move(report)) {
  if (path.empty()) {
    openMemory();
  } else {
    open(path);
  }
}

PreferencesStore PreferencesStore::inMemory(Report report) {
  PreferencesStore store;
  store.report_ = std::move(report);
  store.openMemory();
  return store;
}

PreferencesStore::PreferencesStore(PreferencesStore&&) noexcept = default;
PreferencesStore& PreferencesStore::operator=(PreferencesStore&&) noexcept = default;
PreferencesStore::~PreferencesStore() = default;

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

void PreferencesStore::say(std::string_view line) const {
  if (report_) report_(line);
}

void PreferencesStore::open(const fs::path& path) {
  const OpenResult first = tryOpen(path);
  if (first.reason.empty()) {
    path_ = path;
    return;
  }
  std::error_code ec;
  const bool exists = fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
  if (!exists || !first.fileIsBad) {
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
  if (const OpenResult again = tryOpen(path); !again.reason.empty()) {
    say("preferences store " + quoted(path) + " cannot be created (" + again.reason +
        "); keeping preferences in memory");
    openMemory();
    return;
  }
  path_ = path;
}

PreferencesStore::OpenResult PreferencesStore::closeWith(bool bad, std::string reason) {
  upsert_.reset();
  erase_.reset();
  eraseAll_.reset();
  db_.reset();
  values_.clear();
  return {std::move(reason), bad};
}

PreferencesStore::OpenResult PreferencesStore::tryOpen(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::is_directory(st)) return {"a directory is in its place", true};
  if (fs::exists(st) && !fs::is_regular_file(st)) return {"not a regular file", true};
  if (fs::exists(st)) {
    // Checked before SQLite sees the file: SQLite would empty a -wal beside a file that
    // is not a database, and that -wal is kept aside with the file.
    if (std::string why = headerProblem(path); !why.empty()) return {std::move(why), true};
  }

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  auto sqliteFail = [&](int code, const char* what) {
    return closeWith(fileIsBad(code), std::string(what) + ": " +
                                          (db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code)));
  };
  if (rc != SQLITE_OK) return sqliteFail(rc, "open failed");
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_timeout(db_.get(), 2000);
  if (sqlite3_db_readonly(db_.get(), "main") == 1) return closeWith(true, "the file is read-only");

  std::string check;
  rc = queryOne(db_.get(), "PRAGMA quick_check(1)", &check, nullptr);
  if (rc != SQLITE_OK) return sqliteFail(rc, "not a readable database");
  if (check != "ok") return closeWith(true, "damaged database: " + check);

  std::int64_t tables = 0;
  rc = queryOne(db_.get(), "SELECT count(*) FROM sqlite_schema", nullptr, &tables);
  if (rc != SQLITE_OK) return sqliteFail(rc, "cannot read the schema");
  if (tables == 0) {
    rc = sqlite3_exec(db_.get(), kCreateSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return sqliteFail(rc, "cannot create the table");
    }
  } else {
    std::int64_t appId = 0, version = 0;
    rc = queryOne(db_.get(), "PRAGMA application_id", nullptr, &appId);
    if (rc == SQLITE_OK) rc = queryOne(db_.get(), "PRAGMA user_version", nullptr, &version);
    if (rc != SQLITE_OK) return sqliteFail(rc, "cannot read the header");
    if (appId != kApplicationId) return closeWith(true, "a database of another program");
    if (version != kSchemaVersion) {
      return closeWith(true, "unknown schema version " + std::to_string(version));
    }
  }

  std::string mode;
  rc = queryOne(db_.get(), "PRAGMA journal_mode=WAL", &mode, nullptr);
  if (rc != SQLITE_OK) return sqliteFail(rc, "cannot switch to WAL");
  if (mode != "wal") return closeWith(false, "journal mode stays '" + mode + "'");
  rc = sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteFail(rc, "cannot set synchronous=FULL");

  return prepareAndLoad();
}

PreferencesStore::OpenResult PreferencesStore::prepareAndLoad() {
  auto prepare = [&](const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
  };
  auto sqliteFail = [&](int rc, const char* what) {
    return closeWith(fileIsBad(rc), std::string(what) + ": " + sqlite3_errmsg(db_.get()));
  };
  Stmt select;
  int rc = prepare("SELECT key, value FROM prefs", select);
  if (rc == SQLITE_OK) {
    rc = prepare(
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        upsert_);
  }
  if (rc == SQLITE_OK) rc = prepare("DELETE FROM prefs WHERE key = ?1", erase_);
  if (rc == SQLITE_OK) rc = prepare("DELETE FROM prefs", eraseAll_);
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
  path_.clear();
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
      SQLITE_OK) {
    db_.reset(raw);
    if (sqlite3_exec(db_.get(), kCreateSql, nullptr, nullptr, nullptr) == SQLITE_OK &&
        prepareAndLoad().reason.empty()) {
      return;
    }
  } else {
    sqlite3_close_v2(raw);
  }
  // Without even an in-memory database the mirror alone holds the values.
  upsert_.reset();
  erase_.reset();
  eraseAll_.reset();
  db_.reset();
  say("preferences store: cannot open an in-memory database; values are kept without SQLite");
}

void PreferencesStore::commit(sqlite3_stmt* stmt) {
  if (!stmt) return;
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_DONE) {
    ++writes_;
    failing_ = false;
    return;
  }
  if (!failing_) {
    say("preferences store " + quoted(path_) + ": write failed (" + sqlite3_errstr(rc) + ": " +
        sqlite3_errmsg(db_.get()) + "); keeping the value in memory");
  }
  failing_ = true;
}

std::int64_t PreferencesStore::getInt(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const auto* v = std::get_if<std::int64_t>(&it->second);
  return v ? *v : 0;
}

std::string_view PreferencesStore::getString(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return {};
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? std::string_view(*v) : std::string_view();
}

bool PreferencesStore::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferencesStore::setInt(std::string_view key, std::int64_t value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* v = std::get_if<std::int64_t>(&it->second); v && *v == value) return;
  }
  if (upsert_) {
    sqlite3_bind_text(upsert_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert_.get(), 2, value);
    commit(upsert_.get());
  }
  if (it != values_.end()) {
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
}

void PreferencesStore::setString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second); v && *v == value) return;
  }
  if (upsert_) {
    sqlite3_bind_text(upsert_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_.get(), 2, value.data(), static_cast<int>(value.size()),
                      SQLITE_STATIC);
    commit(upsert_.get());
  }
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else if (auto* s = std::get_if<std::string>(&it->second)) {
    s->assign(value);
  } else {
    it->second.emplace<std::string>(value);
  }
}

void PreferencesStore::remove(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  if (erase_) {
    sqlite3_bind_text(erase_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    commit(erase_.get());
  }
  values_.erase(it);
}

void PreferencesStore::clear() {
  if (values_.empty()) return;
  commit(eraseAll_.get());
  values_.clear();
}

std::vector<std::string> PreferencesStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& entry : values_) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sf
