#pragma once

#include <QString>
#include <QVariantMap>

// How a record is numbered for a reader where it has no number of its own but its id (a sale, an
// expense, a stocktaking): the id's first eight characters, short enough to read, say and compare
// ("8f98c424"). A text that is not an id (a number the record was given) is shown as it is.
namespace DisplayNumber {
QString of(const QString &idOrNumber);

// The number a sale, a return or an expense is quoted by, the same on every screen, print and
// export: the record's "number" when its row carries one (the pharmacy's running number), else
// the short form of its "id".
QString ofRow(const QVariantMap &row);
QString ofRecord(const QString &number, const QString &id);
} // namespace DisplayNumber
