#pragma once

#include <QDate>

#include <optional>

// The Umm al-Qura Hijri calendar on calendar dates (a Gregorian day read as midnight UTC), over ICU's
// "islamic-umalqura" calendar. ICU follows the official table only for 1300–1600 AH (1882-11-12 to
// 2174-11-25) and silently answers with the arithmetic civil calendar outside it, so every operation
// checks that range itself and reports dates outside it as the table's gaps.
class UmmAlQura {
public:
    UmmAlQura() = delete;

    static constexpr int kFirstYear = 1300;
    static constexpr int kLastYear = 1600;

    struct HijriDate {
        int year = 0;
        int month = 0; // 1 to 12
        int day = 0;
        bool operator==(const HijriDate &) const = default;
    };

    // None outside the table (or for an invalid date).
    static std::optional<HijriDate> fromGregorian(const QDate &date);
    // 29 or 30; throws std::out_of_range for a year outside the table or a month outside 1 to 12.
    static int daysInMonth(int year, int month);
    // None when the Hijri date is not a day of the table.
    static std::optional<QDate> toGregorian(const HijriDate &date);
};
