#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Readers of catalogue rows that refuse a value of the wrong kind: a row holding one is unreadable
// and the reader throws std::invalid_argument naming the record and the column.
class StrictRowReader {
public:
    StrictRowReader(const QVariantMap &row, const char *record) : row_(row), record_(record) {}

    // The value of the first column that is present and not null, else a null value.
    QVariant firstOf(const char *column, const char *fallback = nullptr) const;
    // Any number, taken as a real; absent for null.
    std::optional<double> real(const char *column, const char *fallback = nullptr) const;
    // An integer (a real or a text is refused); absent for null.
    std::optional<qint64> integer(const char *column, const char *fallback = nullptr) const;
    // A text; absent for null.
    std::optional<QString> text(const char *column, const char *fallback = nullptr) const;
    // ISO-8601 text; absent for null, refused when it does not parse.
    std::optional<QDateTime> isoTime(const char *column) const;

    [[noreturn]] void refuse(const char *column, const char *expected) const;

private:
    const QVariantMap &row_;
    const char *record_;
};
