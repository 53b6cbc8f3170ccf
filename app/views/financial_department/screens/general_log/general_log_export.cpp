/*
 * Turns the loaded movements and their sums into the plain strings of the exported documents,
 * holding no state of its own. The seven cells built by rows() follow the order of headers(), so a
 * column added or moved in one must change in the other. withTotals() then appends its lines to
 * whatever table it is given, sized by the header count.
 */
#include "views/financial_department/screens/general_log/general_log_export.h"

#include "core/localization/app_language.h"

#include <cmath>

namespace {
QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

QStringList GeneralLogExport::headers()
{
    return {tx(u"التاريخ", u"Date", u"Tarih"),           tx(u"المحفظة", u"Wallet", u"Cüzdan"),
            tx(u"النوع", u"Type", u"Tür"),               tx(u"الوصف", u"Description", u"Açıklama"),
            tx(u"المبلغ", u"Amount", u"Tutar"),          tx(u"الرصيد قبل", u"Balance before", u"Önceki bakiye"),
            tx(u"الرصيد بعد", u"Balance after", u"Sonraki bakiye")};
}

QString GeneralLogExport::_date(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-') + two(date.month()) + QLatin1Char('-') + two(date.day());
}

QString GeneralLogExport::_dateTime(const QDateTime &at)
{
    return _date(at.date()) + QLatin1Char(' ') + two(at.time().hour()) + QLatin1Char(':') + two(at.time().minute());
}

QString GeneralLogExport::_balance(const std::optional<double> &balance)
{
    return balance ? QString::number(*balance, 'f', 2) : QStringLiteral("-");
}

QString GeneralLogExport::_signed(double value)
{
    // Anything that rounds to nothing loses its sign: 0.004 gives "0.00", not "+0.00", while -12.5
    // gives "-12.50".
    if (std::fabs(value) < 0.005)
        return QStringLiteral("0.00");
    return (value > 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(std::fabs(value), 'f', 2);
}

QList<QStringList> GeneralLogExport::rows(const QList<GeneralLogExportRow> &records)
{
    QList<QStringList> out;
    out.reserve(records.size());
    // The sign comes from isIn and not from the stored amount, so an outgoing 30 and an outgoing
    // -30 both print "-30.00".
    for (const GeneralLogExportRow &r : records)
        out << QStringList{_dateTime(r.occurredAt), r.wallet, r.kindLabel, r.description,
                           _signed(r.isIn ? std::fabs(r.amount) : -std::fabs(r.amount)), _balance(r.balanceBefore), _balance(r.balanceAfter)};
    return out;
}

QList<QStringList> GeneralLogExport::withTotals(const QStringList &headers, const QList<QStringList> &rows, double inSum, double outSum)
{
    if (headers.isEmpty())
        return rows;
    QList<QStringList> out = rows;
    const int n = int(headers.size());
    auto line = [n](const QString &label, const QString &value) {
        QStringList cells(n, QString());
        // With a single column, label and value share the cell, as the value would otherwise
        // overwrite the label; with more, the value sits in the last column.
        if (n == 1) {
            cells[0] = label + QStringLiteral(": ") + value;
        } else {
            cells[0] = label;
            cells[n - 1] = value;
        }
        return cells;
    };
    out << QStringList(n, QString());
    out << line(QStringLiteral("الداخل"), _signed(std::fabs(inSum)));
    out << line(QStringLiteral("الخارج"), _signed(-std::fabs(outSum)));
    out << line(QStringLiteral("الصافي"), _signed(inSum - outSum));
    return out;
}

QString GeneralLogExport::documentTitle(const std::optional<QDateTime> &from, const std::optional<QDateTime> &toExclusive,
                                        const std::optional<QString> &walletTitle)
{
    QStringList parts{QStringLiteral("حركة الصندوق")};
    if (walletTitle && !walletTitle->isEmpty())
        parts << *walletTitle;
    // The upper bound is exclusive, so 1 April is printed as 31 March. With either end absent, the
    // title carries no dates.
    if (from && toExclusive)
        parts << _date(from->date()) + QStringLiteral(" → ") + _date(toExclusive->date().addDays(-1));
    return parts.join(QStringLiteral(" — "));
}
