#pragma once

#include <QString>

// How a record is numbered for a reader where it has no number of its own but its id (a sale, an
// expense, a stocktaking): the id's first eight characters, short enough to read, say and compare
// ("8f98c424"). A text that is not an id (a number the record was given) is shown as it is.
namespace DisplayNumber {
QString of(const QString &idOrNumber);
} // namespace DisplayNumber
