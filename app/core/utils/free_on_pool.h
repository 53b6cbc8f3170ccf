#pragma once

#include <QThreadPool>

#include <utility>

// Freeing thousands of rows takes about as long as reading them: a large list whose last copy is
// dropped is handed to a pool thread to be freed there, so that the UI thread does not stall. A
// list still shared elsewhere only loses one reference there.
template <typename List>
void freeOnPool(List list)
{
    if (list.size() < 256)
        return;
    QThreadPool::globalInstance()->start([list = std::move(list)]() mutable { list = List(); });
}
