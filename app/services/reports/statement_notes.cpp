#include "services/reports/statement_notes.h"

#include "core/utils/row_values.h"

namespace {

const QString kKeyFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kIsoMs = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
constexpr qint64 kDay = 86400;

} // namespace

QString statementCreatedKey(const QString &createdAt)
{
    QString key = createdAt.left(19);
    const qsizetype t = key.indexOf(QLatin1Char('T'));
    if (t >= 0)
        key[t] = QLatin1Char(' ');
    return key;
}

StatementNotes StatementNotes::fromRows(const syncdb::Rows &rows)
{
    StatementNotes notes;
    for (const syncdb::Row &row : rows) {
        const QString note = RowValues::toText(row.value(QStringLiteral("notes"))).trimmed();
        if (note.isEmpty())
            continue;
        const QString orderId = RowValues::toText(row.value(QStringLiteral("order_id")));
        if (!orderId.isEmpty()) {
            notes.byOrder.insert(orderId, note);
            continue;
        }
        const QString key = RowValues::toText(row.value(QStringLiteral("created_key")));
        if (!key.isEmpty())
            notes.byKey.insert(key, note);
    }
    return notes;
}

namespace {

// The key a second before (-1) or after (+1) a key written "yyyy-MM-dd HH:mm:ss" whose second is
// neither 00 nor 59: the same text with its second counted on; none for any other key.
std::optional<QString> plainNeighbour(const QString &key, int shift)
{
    if (key.size() != 19 || key[4] != QLatin1Char('-') || key[7] != QLatin1Char('-') || key[10] != QLatin1Char(' ')
        || key[13] != QLatin1Char(':') || key[16] != QLatin1Char(':'))
        return std::nullopt;
    for (const int at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!key[at].isDigit() || key[at].unicode() > '9')
            return std::nullopt;
    const int second = (key[17].unicode() - '0') * 10 + (key[18].unicode() - '0');
    if (second < 1 || second > 58)
        return std::nullopt;
    QString next = key;
    const int shifted = second + shift;
    next[17] = QLatin1Char(char('0' + shifted / 10));
    next[18] = QLatin1Char(char('0' + shifted % 10));
    return next;
}

} // namespace

QString StatementNotes::noteFor(const QString &createdKey, const std::optional<QString> &orderId) const
{
    if (orderId && !orderId->isEmpty())
        return byOrder.value(*orderId);
    if (createdKey.isEmpty() || byKey.isEmpty())
        return QString();
    if (const auto it = byKey.constFind(createdKey); it != byKey.constEnd())
        return *it;
    // The neighbours are those of the stored text, so the shift is taken on the wall clock (as UTC),
    // where no second is skipped or repeated.
    const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(QStringView(createdKey));
    if (!parts || parts->hasZone)
        return QString();
    const QDateTime wall(QDate(parts->year, parts->month, parts->day), QTime(parts->hour, parts->minute, parts->second),
                         Qt::UTC);
    if (!wall.isValid())
        return QString();
    for (const qint64 shift : {qint64(-1), qint64(1)}) {
        // Within a minute the neighbour is the key with its second counted on, as the clock writes it.
        const std::optional<QString> plain = plainNeighbour(createdKey, int(shift));
        const auto it = byKey.constFind(plain ? *plain : wall.addSecs(shift).toString(kKeyFormat));
        if (it != byKey.constEnd())
            return *it;
    }
    return QString();
}

QString StatementNotes::fromBound(const std::optional<QDateTime> &start)
{
    return start ? start->addSecs(-kDay).toString(kIsoMs) : QString();
}

QString StatementNotes::toBound(const std::optional<QDateTime> &exclusiveEnd)
{
    return exclusiveEnd ? exclusiveEnd->addSecs(kDay).toString(kIsoMs) : QStringLiteral("9999");
}
