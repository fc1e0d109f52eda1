/*
 * Registers a pass-through file system as SQLite's default and lets a test switch refusals on and
 * off while databases are open. For each file, SQLite hands over one block of memory that holds a
 * small header followed by the real file system's own file object. The I/O methods step over the
 * header and forward to that object. The header points back to the FullDisk, so one flag governs
 * the files opened through it, whenever they were opened. Databases opened through it must be
 * closed before it is destroyed, because SQLite keeps pointers into it.
 */
#pragma once
// A full disk for SQLite, made in the process: while a FullDisk is alive, SQLite's default
// file system is a shim over the real one in which, while `full()` is set, every write
// answers SQLITE_FULL and the shared-memory file of a store in WAL mode cannot be mapped
// (SQLite grows it by writing, which a full disk refuses with an I/O error). Reads work.

#include <sqlite3.h>

#include <cstring>

namespace sf::test {

class FullDisk {
 public:
  FullDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    // Copying the whole struct leaves the entries not replaced below, such as deleting a file or
    // resolving a path, on the real code.
    vfs_ = *real_;
    vfs_.zName = "sf-full-disk";
    // SQLite allocates szOsFile bytes per open file, so the size must cover the header and the
    // real file object placed right after it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FullDisk::open;
    // The 1 makes the shim the default, so a plain sqlite3_open that names no file system goes
    // through it.
    sqlite3_vfs_register(&vfs_, 1);
  }
  // The real file system becomes the default again before the shim, whose struct lives in this
  // object, is unregistered.
  ~FullDisk() {
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
  }
  // SQLite and the open files hold this object's address, so a copy could not stand in for it.
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  void setFull(bool full) { full_ = full; }
  bool full() const { return full_; }

 private:
  struct File {
    // Must stay the first member: SQLite sees the block as a sqlite3_file, and self() casts that
    // same address back.
    sqlite3_file base;  // methods_ below
    FullDisk* disk;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* real(sqlite3_file* f) { return self(f)->real(); }
  static bool isFull(sqlite3_file* f) { return self(f)->disk->full_; }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* disk = static_cast<FullDisk*>(vfs->pAppData);
    File* f = self(file);
    std::memset(f, 0, sizeof(File));
    f->disk = disk;
    // The real open gets its own struct, not the copy, whose pAppData now points to this object.
    const int rc = disk->real_->xOpen(disk->real_, name, f->real(), flags, outFlags);
    // SQLite calls xClose only when the open set the methods.
    f->base.pMethods = f->real()->pMethods ? &methods() : nullptr;
    return rc;
  }

  static const sqlite3_io_methods& methods() {
    static const sqlite3_io_methods m = [] {
      sqlite3_io_methods io{};
      // Version 3 tells SQLite that the table reaches as far as xFetch and xUnfetch, so the real
      // file's methods must include these too.
      io.iVersion = 3;
      io.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
      io.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        return real(f)->pMethods->xRead(real(f), buf, n, at);
      };
      io.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        // Checked on each call and before forwarding, so a refused write leaves the file's bytes
        // unchanged.
        if (isFull(f)) return SQLITE_FULL;
        return real(f)->pMethods->xWrite(real(f), buf, n, at);
      };
      io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return real(f)->pMethods->xTruncate(real(f), size);
      };
      io.xSync = [](sqlite3_file* f, int flags) {
        return real(f)->pMethods->xSync(real(f), flags);
      };
      io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
      };
      io.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
      io.xUnlock = [](sqlite3_file* f, int lock) {
        return real(f)->pMethods->xUnlock(real(f), lock);
      };
      io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
      };
      io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
      };
      io.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
      io.xDeviceCharacteristics = [](sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
      };
      io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        if (isFull(f)) return SQLITE_IOERR_SHMSIZE;
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
      };
      io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
      };
      io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
      io.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
        return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
      };
      io.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return real(f)->pMethods->xFetch(real(f), at, n, out);
      };
      io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
        return real(f)->pMethods->xUnfetch(real(f), at, p);
      };
      return io;
    }();
    return m;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  bool full_ = false;
};

}  // namespace sf::test
