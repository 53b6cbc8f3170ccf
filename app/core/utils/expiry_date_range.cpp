/*
 * Checks a typed expiry date against a fixed floor and a ceiling that moves with the clock, and
 * words the resulting error. The check returns a problem code and the message function turns that
 * code into text; both read the same two bounds, so the years shown match the years enforced.
 */
#include "core/utils/expiry_date_range.h"

#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"

const QDateTime &kExpiryFloor()
{
    static const QDateTime floor(QDate(2000, 1, 1), QTime(0, 0));
    return floor;
}

QDateTime expiryCeiling()
{
    const QDate today = Clock::now().date();
    // Twenty years after a leap year is a leap year too, except across a century such as 2100: 29
    // February 2080 gives an invalid date here and becomes 1 March 2100.
    QDate ceiling(today.year() + 20, today.month(), today.day());
    if (!ceiling.isValid()) // 29 February of a year that is not a leap year
        ceiling = QDate(today.year() + 20, 3, 1);
    return QDateTime(ceiling, QTime(0, 0));
}

std::optional<ExpiryDateProblem> expiryDateProblem(const QString &text)
{
    // Blank is no problem here; a caller that requires a date must test for that itself.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = tryParseAnyDate(text);
    if (!parsed)
        return ExpiryDateProblem::unparsable;
    // An instant given with a zone is judged by its local day.
    const QDate day = parsed->timeSpec() == Qt::UTC ? parsed->toLocalTime().date() : parsed->date();
    // Whole days are compared, so a time of day on the ceiling date does not push it out of range.
    if (day < kExpiryFloor().date() || day > expiryCeiling().date())
        return ExpiryDateProblem::outOfRange;
    return std::nullopt;
}

QString expiryDateProblemMessage(ExpiryDateProblem problem)
{
    if (problem == ExpiryDateProblem::unparsable) {
        return tx(u"أدخل تاريخاً كاملاً — DD/MM/YYYY", u"Enter a full date — DD/MM/YYYY",
                  u"Tam bir tarih girin — GG/AA/YYYY");
    }
    const QString floor = QString::number(kExpiryFloor().date().year());
    const QString ceiling = QString::number(expiryCeiling().date().year());
    const QString ar = QStringLiteral(u"تأكّد من السنة: تاريخ الانتهاء لازم يكون بين ") + floor + QStringLiteral(u" و") + ceiling;
    const QString en = QStringLiteral("Check the year: expiry must be between ") + floor + QStringLiteral(" and ") + ceiling;
    const QString tr = QStringLiteral(u"Yılı kontrol edin: son kullanma tarihi ") + floor + QStringLiteral(" ile ") + ceiling
                       + QStringLiteral(u" arasında olmalı");
    return tx(ar, en, tr);
}
