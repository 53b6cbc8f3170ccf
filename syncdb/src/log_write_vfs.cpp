/*
 * Wraps SQLite's default file layer so that an open log carries its own write buffer, while other
 * files are handed over at open. vfsOpen decides by the WAL flag: a log gets logMethods, whose
 * functions recover the LogFile from SQLite's pointer and pass the call on to the inner file
 * behind it. logWrite gathers bytes that continue the buffered run, and flush is the one way they
 * leave it. The buffer state belongs to one open file and has no lock of its own. logWriteVfsName
 * has to run before a connection can name the layer.
 */
#include "log_write_vfs.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace syncdb {

namespace {

// About 60 frames of 1 KB pages per write. SQLite's default layer writes at most 128 KB at once
// (it masks a longer length), so the buffer stays well below that.
constexpr int kBufferBytes = 64 * 1024;
// The log's own header, and the header before each frame's page (SQLite's file format).
constexpr sqlite3_int64 kLogHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;

sqlite3_vfs *base()
{
    // Looked up once and kept. Registration never makes this layer the default, so the lookup
    // cannot return the layer itself and send calls round in a circle.
    static sqlite3_vfs *const defaultVfs = sqlite3_vfs_find(nullptr);
    return defaultVfs;
}

// A log file: the default layer's file follows this struct in the memory SQLite gives.
struct LogFile {
    // Must stay the first member: SQLite holds a pointer to this part alone, and logOf casts it
    // back to the whole struct.
    sqlite3_file file;
    // Points into the same block of memory, at innerOffset, so it is closed but never freed here.
    sqlite3_file *inner;
    char *buffer;
    int used;
    sqlite3_int64 start; // the offset of buffer[0] in the log
    bool commitPageNext; // the last write was a commit frame's header
};

// Rounded up to a multiple of 8 so that the inner file's struct is aligned: a size of 44 would
// give 48, and 48 stays 48.
constexpr size_t innerOffset = (sizeof(LogFile) + 7) & ~size_t(7);

LogFile *logOf(sqlite3_file *f) { return reinterpret_cast<LogFile *>(f); }
const sqlite3_io_methods *innerMethods(LogFile *f) { return f->inner->pMethods; }

int flush(LogFile *f)
{
    if (f->used == 0)
        return SQLITE_OK;
    const int used = f->used;
    // Cleared before the write, so a failed write is reported to the caller once and its bytes are
    // not tried again.
    f->used = 0;
    return innerMethods(f)->xWrite(f->inner, f->buffer, used, f->start);
}

// Writes the buffer out, then runs the default layer's `method` on the log.
template <typename... Args, typename... Given>
int afterFlush(sqlite3_file *file, int (*sqlite3_io_methods::*method)(sqlite3_file *, Args...), Given... args)
{
    LogFile *f = logOf(file);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return (innerMethods(f)->*method)(f->inner, args...);
}

// The inner file is closed and the buffer freed even when the flush fails; the flush's error then
// wins over the result of the close.
int logClose(sqlite3_file *file)
{
    LogFile *f = logOf(file);
    const int flushed = flush(f);
    const int closed = innerMethods(f)->xClose(f->inner);
    delete[] f->buffer;
    f->buffer = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int logRead(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    return afterFlush(file, &sqlite3_io_methods::xRead, out, amount, offset);
}

// A commit frame's header carries the database size after the commit (bytes 4 to 7, big-endian);
// every other frame's holds zero there.
bool isCommitFrameHeader(const void *data, int amount, sqlite3_int64 offset)
{
    // A page is at least 512 bytes, so the length of 24 tells a frame header from a page, and the
    // offset rules out the log's own header. Bytes 4 to 7 of 00 00 01 2C, a database of 300 pages,
    // mark a commit.
    if (amount != kFrameHeaderBytes || offset < kLogHeaderBytes)
        return false;
    const auto *bytes = static_cast<const unsigned char *>(data);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int logWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    LogFile *f = logOf(file);
    // Read before the next line replaces it: the flag set by the header's write applies to the
    // write after it, the page.
    const bool commitPage = f->commitPageNext;
    f->commitPageNext = isCommitFrameHeader(data, amount, offset);
    // With 1024-byte pages a frame takes 1048 bytes. From offset 32, 62 frames fill 64976 bytes
    // and the next header makes 65000; its page would reach 66024, over 65536, so the buffer is
    // flushed and starts again at offset 65032 with that page.
    const bool follows = f->used > 0 && offset == f->start + f->used && f->used + amount <= kBufferBytes;
    if (!follows) {
        if (const int rc = flush(f); rc != SQLITE_OK)
            return rc;
        // Too large to gather: written directly, but after the flush, so the order of writes
        // holds.
        if (amount >= kBufferBytes)
            return innerMethods(f)->xWrite(f->inner, data, amount, offset);
        if (!f->buffer)
            f->buffer = new char[kBufferBytes];
        f->start = offset;
    }
    // Either the bytes continue the run and fit, or the flush has left used at 0 and amount is
    // below the buffer's size.
    std::memcpy(f->buffer + f->used, data, size_t(amount));
    f->used += amount;
    // The commit is in the file before SQLite makes it visible to other connections.
    return commitPage ? flush(f) : SQLITE_OK;
}

int logTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return afterFlush(file, &sqlite3_io_methods::xTruncate, size);
}

int logSync(sqlite3_file *file, int flags) { return afterFlush(file, &sqlite3_io_methods::xSync, flags); }

int logFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return afterFlush(file, &sqlite3_io_methods::xFileSize, size);
}

int logLock(sqlite3_file *file, int level) { return afterFlush(file, &sqlite3_io_methods::xLock, level); }

int logUnlock(sqlite3_file *file, int level) { return afterFlush(file, &sqlite3_io_methods::xUnlock, level); }

// Asks only about a lock and depends on no bytes of the log, so the buffer is left as it is.
int logCheckReservedLock(sqlite3_file *file, int *out)
{
    LogFile *f = logOf(file);
    return innerMethods(f)->xCheckReservedLock(f->inner, out);
}

int logFileControl(sqlite3_file *file, int op, void *arg)
{
    return afterFlush(file, &sqlite3_io_methods::xFileControl, op, arg);
}

int logSectorSize(sqlite3_file *file) { return innerMethods(logOf(file))->xSectorSize(logOf(file)->inner); }

int logDeviceCharacteristics(sqlite3_file *file)
{
    return innerMethods(logOf(file))->xDeviceCharacteristics(logOf(file)->inner);
}

int logShmMap(sqlite3_file *file, int page, int size, int extend, void volatile **out)
{
    LogFile *f = logOf(file);
    // logMethods announces version 3 whatever the inner file offers, so the version is checked
    // before a method that an older table does not have is reached.
    if (innerMethods(f)->iVersion < 2)
        return SQLITE_IOERR_SHMMAP;
    return innerMethods(f)->xShmMap(f->inner, page, size, extend, out);
}

int logShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    LogFile *f = logOf(file);
    if (innerMethods(f)->iVersion < 2)
        return SQLITE_IOERR_SHMLOCK;
    return innerMethods(f)->xShmLock(f->inner, offset, n, flags);
}

void logShmBarrier(sqlite3_file *file)
{
    LogFile *f = logOf(file);
    if (innerMethods(f)->iVersion >= 2)
        innerMethods(f)->xShmBarrier(f->inner);
}

int logShmUnmap(sqlite3_file *file, int deleteFlag)
{
    LogFile *f = logOf(file);
    if (innerMethods(f)->iVersion < 2)
        return SQLITE_OK;
    return innerMethods(f)->xShmUnmap(f->inner, deleteFlag);
}

int logFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    LogFile *f = logOf(file);
    *out = nullptr;
    // A null page with SQLITE_OK tells SQLite to read through xRead instead.
    if (innerMethods(f)->iVersion < 3)
        return SQLITE_OK;
    return afterFlush(file, &sqlite3_io_methods::xFetch, offset, amount, out);
}

int logUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    LogFile *f = logOf(file);
    if (innerMethods(f)->iVersion < 3)
        return SQLITE_OK;
    return innerMethods(f)->xUnfetch(f->inner, offset, page);
}

const sqlite3_io_methods logMethods = {
    3,
    logClose,
    logRead,
    logWrite,
    logTruncate,
    logSync,
    logFileSize,
    logLock,
    logUnlock,
    logCheckReservedLock,
    logFileControl,
    logSectorSize,
    logDeviceCharacteristics,
    logShmMap,
    logShmLock,
    logShmBarrier,
    logShmUnmap,
    logFetch,
    logUnfetch,
};

int vfsOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *inner = base();
    // Anything but a log is the default layer's file, in the same memory.
    if (!(flags & SQLITE_OPEN_WAL))
        return inner->xOpen(inner, name, file, flags, outFlags);
    LogFile *f = logOf(file);
    // Stays null until the inner open has set its own methods, so that SQLite does not call
    // logClose on an inner file that was never opened.
    f->file.pMethods = nullptr;
    f->inner = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + innerOffset);
    f->buffer = nullptr;
    f->used = 0;
    f->start = 0;
    f->commitPageNext = false;
    const int rc = inner->xOpen(inner, name, f->inner, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    if (f->inner->pMethods)
        f->file.pMethods = &logMethods;
    return rc;
}

// These calls pass base() rather than the layer SQLite gave, since the default layer's methods
// expect their own struct.
int vfsDelete(sqlite3_vfs *, const char *name, int syncDir) { return base()->xDelete(base(), name, syncDir); }
int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return base()->xAccess(base(), name, flags, out); }
int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return base()->xFullPathname(base(), name, size, out);
}
void *vfsDlOpen(sqlite3_vfs *, const char *name) { return base()->xDlOpen(base(), name); }
void vfsDlError(sqlite3_vfs *, int size, char *out) { base()->xDlError(base(), size, out); }
void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void) { return base()->xDlSym(base(), handle, symbol); }
void vfsDlClose(sqlite3_vfs *, void *handle) { base()->xDlClose(base(), handle); }
int vfsRandomness(sqlite3_vfs *, int size, char *out) { return base()->xRandomness(base(), size, out); }
int vfsSleep(sqlite3_vfs *, int micros) { return base()->xSleep(base(), micros); }
int vfsCurrentTime(sqlite3_vfs *, double *out) { return base()->xCurrentTime(base(), out); }
int vfsGetLastError(sqlite3_vfs *, int size, char *out)
{
    return base()->xGetLastError ? base()->xGetLastError(base(), size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    if (base()->iVersion >= 2 && base()->xCurrentTimeInt64)
        return base()->xCurrentTimeInt64(base(), out);
    // Falls back to the Julian day as a fraction, turned into milliseconds: 2440587.5 days gives
    // 210866760000000.
    double days = 0;
    const int rc = base()->xCurrentTime(base(), &days);
    *out = sqlite3_int64(days * 86400000.0);
    return rc;
}

} // namespace

const char *logWriteVfsName()
{
    static const char *const name = "kavelo-log-writes";
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Static because SQLite keeps the pointer after registration, as it does the name's.
        static sqlite3_vfs vfs{};
        sqlite3_vfs *inner = base();
        vfs.iVersion = 2;
        // SQLite allocates this much for every file opened through the layer: room for the LogFile
        // and the default layer's file behind it.
        vfs.szOsFile = int(innerOffset) + inner->szOsFile;
        vfs.mxPathname = inner->mxPathname;
        vfs.zName = name;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return name;
}

} // namespace syncdb
