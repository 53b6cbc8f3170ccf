#pragma once

#include "core/error/result.h"

#include <QCoroTask>
#include <QVariantList>

#include <algorithm>

// A page of a list already held in memory, for InfinitePaginatedListView: the positions from offset
// up to offset + limit, cut at size; empty at or past the end.
inline QCoro::Task<Result<QVariantList>> inMemoryPage(int offset, int limit, int size)
{
    QVariantList page;
    for (int i = std::max(offset, 0); i < std::min(offset + limit, size); ++i)
        page << i;
    co_return page;
}
