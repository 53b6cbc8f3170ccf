/*
 * Converts days between the Gregorian and Hijri calendars with a new ICU calendar for each call,
 * so calls share no mutable state. Everything runs in UTC to keep a day from shifting with the
 * local time zone. Ranges are checked before ICU is asked, and toGregorian uses daysInMonth to
 * refuse days that the month doesn't have.
 */
#include "core/utils/umm_al_qura.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QDateTime>
#include <QTimeZone>

#include <memory>
#include <stdexcept>

namespace {
// The first and last day of the table, as the Gregorian days ICU gives for 1/1/1300 and 29/12/1600.
const QDate kTableStart(1882, 11, 12);
const QDate kTableEnd(2174, 11, 25);

std::unique_ptr<icu::Calendar> makeCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the cloned time zone.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("en@calendar=islamic-umalqura"), status));
    if (U_FAILURE(status) || !calendar)
        throw std::runtime_error("the Umm al-Qura calendar is not available");
    // A lenient calendar would roll day 30 of a 29-day month into the next month; a strict one
    // reports an error.
    calendar->setLenient(false);
    return calendar;
}

bool yearInTable(int year)
{
    return year >= UmmAlQura::kFirstYear && year <= UmmAlQura::kLastYear;
}

// Sets the calendar to the first moment of the Hijri day; false when ICU refuses the fields.
bool setHijri(icu::Calendar &calendar, int year, int month, int day)
{
    // Drops the current time that a new calendar holds, so the fields set below mean midnight.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, year);
    // ICU counts months from 0, so month 1 is passed as 0.
    calendar.set(UCAL_MONTH, month - 1);
    calendar.set(UCAL_DATE, day);
    UErrorCode status = U_ZERO_ERROR;
    // set only stores the fields; asking for the time makes ICU resolve them, and a refusal shows
    // up in status only then.
    calendar.getTime(status);
    return U_SUCCESS(status);
}
} // namespace

std::optional<UmmAlQura::HijriDate> UmmAlQura::fromGregorian(const QDate &date)
{
    if (!date.isValid() || date < kTableStart || date > kTableEnd)
        return std::nullopt;
    auto calendar = makeCalendar();
    UErrorCode status = U_ZERO_ERROR;
    const QDateTime midnight(date, QTime(0, 0), QTimeZone::utc());
    calendar->setTime(static_cast<UDate>(midnight.toMSecsSinceEpoch()), status);
    HijriDate hijri;
    hijri.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    hijri.month = calendar->get(UCAL_MONTH, status) + 1;
    hijri.day = calendar->get(UCAL_DATE, status);
    // One check is enough: ICU calls do nothing once status holds a failure, so an earlier error
    // is still there.
    if (U_FAILURE(status) || !yearInTable(hijri.year))
        return std::nullopt;
    return hijri;
}

int UmmAlQura::daysInMonth(int year, int month)
{
    if (!yearInTable(year) || month < 1 || month > 12)
        throw std::out_of_range("Hijri month outside the Umm al-Qura table");
    auto calendar = makeCalendar();
    // Day 1 exists in every month, so the length can be asked for before it is known.
    if (!setHijri(*calendar, year, month, 1))
        throw std::out_of_range("Hijri month outside the Umm al-Qura table");
    UErrorCode status = U_ZERO_ERROR;
    const int days = calendar->getActualMaximum(UCAL_DATE, status);
    if (U_FAILURE(status))
        throw std::out_of_range("Hijri month outside the Umm al-Qura table");
    return days;
}

std::optional<QDate> UmmAlQura::toGregorian(const HijriDate &date)
{
    if (!yearInTable(date.year) || date.month < 1 || date.month > 12 || date.day < 1)
        return std::nullopt;
    // Must follow the year and month check, because daysInMonth throws for values that should give
    // nullopt here.
    if (date.day > daysInMonth(date.year, date.month))
        return std::nullopt;
    auto calendar = makeCalendar();
    if (!setHijri(*calendar, date.year, date.month, date.day))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Read back in UTC, since a local zone west of Greenwich would give the previous day.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc()).date();
}
