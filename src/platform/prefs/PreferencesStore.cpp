/*
 * Keeps integers and texts in an in-memory map that answers reads, and passes each real change on
 * to SQLite. Setters alter the map first and then call write(), which hands the key to
 * writeTransaction() and writeOne(); these look the value up in the map again, so the map must be
 * current before write() runs. Failed changes stay as keys in pending_, or as clearPending_ for a
 * clear, and go out with the next write or in close(). An empty key passed to write() means that
 * only the waiting changes are sent.
 */
#include "platform/prefs/PreferencesStore.h"

// The store itself: the values cached in memory, and the transactions that write each
// change (with the changes whose write failed) to the file PreferencesFile.cpp opened.

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace sf {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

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

// close() runs first, while report_ and path_ are still this store's own, so its waiting changes
// are written or reported before being replaced. The moved-from flags and pending_ are reset so
// that the other store's destructor does not try to write changes it gave away.
PreferencesStore& PreferencesStore::operator=(PreferencesStore&& other) noexcept {
  if (this == &other) return *this;
  close();
  report_ = std::move(other.report_);
  path_ = std::move(other.path_);
  values_ = std::move(other.values_);
  db_ = std::move(other.db_);
  upsert_ = std::move(other.upsert_);
  erase_ = std::move(other.erase_);
  eraseAll_ = std::move(other.eraseAll_);
  begin_ = std::move(other.begin_);
  commit_ = std::move(other.commit_);
  rollback_ = std::move(other.rollback_);
  pending_ = std::move(other.pending_);
  clearPending_ = std::exchange(other.clearPending_, false);
  writes_ = other.writes_;
  failing_ = other.failing_;
  readOnly_ = other.readOnly_;
  waiting_ = std::exchange(other.waiting_, false);
  other.pending_.clear();
  return *this;
}

PreferencesStore::~PreferencesStore() { close(); }

void PreferencesStore::say(std::string_view line) const {
  if (report_) report_(line);
}

int PreferencesStore::writeOne(std::string_view key) {
  // The value is looked up at write time, and an absent key means a delete. If setting "x" to 1
  // and then to 2 both fail, one retry stores 2.
  const auto it = values_.find(key);
  sqlite3_stmt* stmt = nullptr;
  if (it == values_.end()) {
    stmt = erase_.get();
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  } else {
    stmt = upsert_.get();
    // SQLITE_STATIC makes no copy, so key and text must stay alive until the step is done; the
    // bindings are cleared before returning.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) {
      sqlite3_bind_int64(stmt, 2, *i);
    } else {
      const std::string& t = std::get<std::string>(it->second);
      sqlite3_bind_text(stmt, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
  }
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

int PreferencesStore::writeTransaction(std::string_view key) {
  // With nothing waiting, the single statement is its own transaction under SQLite's autocommit,
  // so no BEGIN or COMMIT is needed.
  if (pending_.empty() && !clearPending_) return key.empty() ? SQLITE_DONE : writeOne(key);
  auto step = [](sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
  };
  int rc = step(begin_.get());
  if (rc != SQLITE_DONE) return rc;
  // The delete of all rows must come before the keys, or it would wipe values set after the clear.
  if (clearPending_) rc = step(eraseAll_.get());
  // A waiting key equal to `key` is skipped here and written once below: with "a" and "b" waiting
  // and key "b", the loop writes "a" and the next line "b".
  for (auto it = pending_.begin(); rc == SQLITE_DONE && it != pending_.end(); ++it)
    if (*it != key) rc = writeOne(*it);
  if (rc == SQLITE_DONE && !key.empty()) rc = writeOne(key);
  if (rc == SQLITE_DONE) rc = step(commit_.get());
  // SQLite rolls back by itself on some errors, so autocommit is checked before a ROLLBACK is
  // issued.
  if (rc != SQLITE_DONE) {
    // Still inside the transaction (a failed COMMIT may have left it open): undo it.
    if (!sqlite3_get_autocommit(db_.get())) step(rollback_.get());
  }
  return rc;
}

void PreferencesStore::write(std::string_view key) {
  if (!upsert_) {
    // In memory only, or read-only: the mirror holds the value. A store waiting to write
    // keeps the change and tries the file again.
    if (!waiting_) return;
    // Recorded before the file is tried, so the change is kept if reopening fails.
    if (!key.empty()) pending_.emplace(key);
    if (!reopenForWrites(kBusyTimeoutMs)) return;
    key = {};  // it is among the pending changes now
  }
  const int rc = writeTransaction(key);
  if (rc == SQLITE_DONE) {
    ++writes_;
    failing_ = false;
    // The committed transaction covered every waiting change, so none is left to retry.
    pending_.clear();
    clearPending_ = false;
    return;
  }
  if (!failing_) {
    say("preferences store " + quoted(path_) + ": write failed (" + sqlite3_errstr(rc) + ": " +
        sqlite3_errmsg(db_.get()) + "); keeping the value in memory and writing it later");
  }
  failing_ = true;
  if (!key.empty()) pending_.emplace(key);
}

std::vector<std::string> PreferencesStore::pendingKeys() const {
  std::vector<std::string> keys(pending_.begin(), pending_.end());
  std::sort(keys.begin(), keys.end());
  if (clearPending_) keys.insert(keys.begin(), "(the clearing of every key)");
  return keys;
}

void PreferencesStore::closeConnection() {
  // A null upsert_ is also how write() and clear() tell that there is no writable connection.
  upsert_.reset();
  erase_.reset();
  eraseAll_.reset();
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  db_.reset();
}

std::vector<std::string> PreferencesStore::close() {
  std::vector<std::string> unwritten;
  if (pendingWrites() > 0 && (upsert_ || waiting_)) {
    // The last chance to write them: wait for a lock as long as opening would.
    if (upsert_ || reopenForWrites(kOpenBusyTimeoutMs)) {
      // A connection that was already writable skipped the reopening, so the longer wait is set
      // here.
      sqlite3_busy_timeout(db_.get(), kOpenBusyTimeoutMs);
      write({});
    }
    unwritten = pendingKeys();
    if (!unwritten.empty()) {
      std::string names;
      for (const std::string& key : unwritten) names += (names.empty() ? "'" : ", '") + key + "'";
      say("preferences store " + quoted(path_) + ": not written when the store closed: " + names);
    }
  }
  // Reporting above needs report_ and path_, so they are cleared only now. The values stay
  // readable, and a second close() finds nothing waiting.
  closeConnection();
  report_ = {};
  path_.clear();
  pending_.clear();
  clearPending_ = false;
  waiting_ = false;
  readOnly_ = false;
  return unwritten;
}

bool PreferencesStore::holdsText(std::string_view key) const {
  const auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second);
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
  // The view points into the map's own string. Adding other keys may rehash the map but does not
  // move its elements.
  return v ? std::string_view(*v) : std::string_view();
}

bool PreferencesStore::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferencesStore::setInt(std::string_view key, std::int64_t value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // The type must match too: a text "5" set to the integer 5 is a change and gets written.
    if (const auto* v = std::get_if<std::int64_t>(&it->second); v && *v == value) return;
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  write(key);
}

void PreferencesStore::setString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else if (auto* s = std::get_if<std::string>(&it->second)) {
    if (*s == value) return;
    s->assign(value);
  } else {
    it->second.emplace<std::string>(value);
  }
  write(key);
}

void PreferencesStore::remove(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  // The key must outlive the erase for the write that follows.
  const std::string name = it->first;
  values_.erase(it);
  write(name);
}

void PreferencesStore::clear() {
  if (values_.empty()) return;
  values_.clear();
  // Without a file to write to, a clear must not be marked as waiting.
  if (!upsert_ && !waiting_) return;
  // The clear supersedes earlier failed changes, so their keys need no separate write.
  pending_.clear();
  clearPending_ = true;
  write({});
}

std::vector<std::string> PreferencesStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& entry : values_) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sf
