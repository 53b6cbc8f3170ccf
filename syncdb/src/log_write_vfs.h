#pragma once

// A file system layer over SQLite's default one that gathers the writes to a write-ahead log.
//
// SQLite writes each log frame as two small writes (its 24-byte header, then the page), so a
// transaction of a few thousand pages costs twice as many system calls. Through this layer the
// log's writes that follow on from each other are kept in a buffer and written together, in the
// order SQLite gave them: before any other operation on the log (read, sync, size, truncate, lock,
// close), when the buffer is full, and right after the page of every commit frame. The log in the file therefore reads as
// it would without the layer whenever SQLite (or another connection) can look at it: a commit is
// in the file before SQLite publishes it, and its sync still comes after all of its frames.
// Every other file (the database, the shared-memory index) goes straight to the default layer.

namespace syncdb {

// The name to open connections with (registered on first use, never as the default).
const char *logWriteVfsName();

} // namespace syncdb
