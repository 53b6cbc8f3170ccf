#pragma once

#include <QDate>
#include <QString>

#include <optional>

// What a GS1 scan carries for the pharmacy: the GTIN (always the valid 14-digit form), the expiry date
// and the batch number (never empty).
struct Gs1ScanResult {
    std::optional<QString> gtin;
    std::optional<QDate> expiry;
    std::optional<QString> batch;

    bool isEmpty() const { return !gtin && !expiry && !batch; }
    bool isNotEmpty() const { return !isEmpty(); }
    static const Gs1ScanResult &empty();
};

// Reads GS1 element strings from DataMatrix and GS1-128 symbols: the FNC1 form with group separators
// (0x1D), or the human-readable form with application identifiers in parentheses.
class Gs1Parser {
public:
    static Gs1ScanResult parse(const QString &text);
    // The GTIN inside a GS1 string that is not itself a GTIN, else none.
    static std::optional<QString> embeddedGtin(const QString &text);

private:
    struct Fields {
        std::optional<QString> ai01, ai17, ai10;
        void store(QStringView ai, QStringView data);
    };
    static Fields _parseFnc1(QStringView text);
    static Fields _parseParenthesised(QStringView text);
    static std::optional<QDate> _parseYyMmDd(const QString &text);
};
