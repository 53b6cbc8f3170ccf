#pragma once

// How the process heap is set up for reads of hundreds of thousands of records.
namespace HeapTuning {

// Has every freed small block merged into the heap as it is freed, instead of parked in the C library's
// fast lists. With the fast lists, a worker that frees a year's records (a million small blocks)
// leaves them for one merge pass that holds that heap's lock for tens of milliseconds; the UI thread,
// which reuses and frees blocks of the same heaps, then waits on that lock in the middle of a layout
// or a paint. Called once at start, before the first worker runs; does nothing outside glibc, and
// nothing that matters where the program runs on jemalloc (the C library's heap is then unused).
void mergeFreedBlocksAtOnce();

} // namespace HeapTuning
