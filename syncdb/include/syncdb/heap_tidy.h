#pragma once

namespace syncdb {

// Once a large grid read (of a quarter of a million cells or more) is freed: each reader that read
// one since its last tidy merges the small blocks it left in that reader's heap, on the reader's
// thread while no read waits, rather than within the reader's next read (see database.cpp).
void tidyReadersAfterLargeGrids();

} // namespace syncdb
