#pragma once

#include "core/styles/decoration.h"

#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class AppLocalizations;
class QWidget;
struct PartyStatement;

// Right to left when most of the text's words are written right to left (at least two in five of
// the words that carry a strong direction), else left to right. Qt's own guess reads only the first
// strong character, which makes "50 دفع نقدي" left to right.
Qt::LayoutDirection statementTextDirection(const QString &text);

// The text styles of the statement tables.
class StatementTextStyles {
public:
    StatementTextStyles() = delete;
    static TextStyle header();
    static TextStyle itemHeader();
    static TextStyle item();
    static TextStyle body(bool highlight = false);
    static TextStyle debit();
    static TextStyle credit();
};

// One width per column kind of the statement table (the three money columns share one).
struct StatementWidths {
    double entry = 0;
    double date = 0;
    double description = 0;
    double note = 0;
    double money = 0;
    double itemDescription = 0;
    double itemUnit = 0;
    double itemQuantity = 0;
    double itemPrice = 0;
    double itemAmount = 0;

    bool operator==(const StatementWidths &) const = default;
};

// The natural width of every column kind of a statement, measured from the very texts it shows
// (note 0 when no row has a note).
struct StatementMetrics : StatementWidths {
    // Lays out one text per column kind: the longest by UTF-16 units, against its label.
    static StatementMetrics measure(const PartyStatement &statement, const AppLocalizations &l10n, const QFont &base,
                                    double textScale);
    bool operator==(const StatementMetrics &) const = default;

    // The number of texts laid out so far (tests count them).
    static int &layoutCount();
};
size_t qHash(const StatementMetrics &metrics, size_t seed = 0);

// The text scale of a widget's place: the "kaveloTextScale" property of the nearest ancestor that
// sets one, else 1 (Qt Widgets has no system text scaler).
double statementTextScale(const QWidget *context);

// The metrics of one table: measured again only when the statement object, the text scale or the
// default font changes. The language is not part of the key: a new statement object comes with
// every change of data, and that renews the measurement.
class StatementMetricsCache {
public:
    const StatementMetrics &of(const QWidget *context, const std::shared_ptr<const PartyStatement> &statement);

private:
    std::shared_ptr<const PartyStatement> statement_;
    double scale_ = 0;
    std::optional<QFont> font_;
    StatementMetrics metrics_;
};
