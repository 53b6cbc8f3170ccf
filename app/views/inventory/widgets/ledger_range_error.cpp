/*
 * Shows or hides an error label according to a message function that returns text, or nullopt when
 * the number is acceptable. The factories differ only in that function and in the fields they
 * listen to. Each text change runs refresh(), which asks the function again and hands the answer
 * to _line().
 */
#include "views/inventory/widgets/ledger_range_error.h"

#include "core/utils/business_math.h"
#include "services/stocktaking/stocktaking_service.h"

LedgerRangeError *LedgerRangeError::difference(QLineEdit *actual, QString message, QLineEdit *system, QWidget *parent)
{
    // The lambda lives as long as the label, which may outlast the fields, so it holds QPointers.
    // A missing field counts as 0.
    QPointer<QLineEdit> a(actual), s(system);
    return new LedgerRangeError(
        [a, s, message]() -> std::optional<QString> {
            const double counted = a ? parseFlexibleDouble(a->text()) : 0;
            const double expected = s ? parseFlexibleDouble(s->text()) : 0;
            // By the limit in the header, 12,000,000 counted against 1,000,000 expected differs by
            // 11,000,000, so the message is shown.
            if (StocktakingMath::differenceFitsLedger(counted, expected))
                return std::nullopt;
            return message;
        },
        {actual, system}, parent);
}

LedgerRangeError *LedgerRangeError::cost(QLineEdit *field, std::function<bool()> enabled, QString message, QWidget *parent)
{
    QPointer<QLineEdit> f(field);
    return new LedgerRangeError(
        [f, enabled, message]() -> std::optional<QString> {
            // An empty `enabled` is tested before the call because calling an empty std::function
            // throws; it counts as disabled. A change in what `enabled` returns triggers nothing
            // by itself, so the caller must then call refresh().
            if (!f || !enabled || !enabled())
                return std::nullopt;
            if (StocktakingMath::costFitsLedger(parseFlexibleDouble(f->text())))
                return std::nullopt;
            return message;
        },
        {field}, parent);
}

LedgerRangeError *LedgerRangeError::judged(std::optional<QString> message, QWidget *parent)
{
    // No fields are listened to and the message is captured by value, so refresh() gives the same
    // answer each time.
    return new LedgerRangeError([message] { return message; }, {}, parent);
}

LedgerRangeError::LedgerRangeError(Message message, QList<QLineEdit *> listened, QWidget *parent)
    : QLabel(parent), message_(std::move(message))
{
    setObjectName(QStringLiteral("ledger_range_error"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color:#F75555;font-size:12px;font-weight:500;margin-top:6px;"));
    for (QLineEdit *field : listened)
        if (field)
            connect(field, &QLineEdit::textChanged, this, &LedgerRangeError::refresh);
    // Sets the first state, since the connections only react to later edits.
    refresh();
}

void LedgerRangeError::refresh() { _line(message_ ? message_() : std::nullopt); }

void LedgerRangeError::_line(const std::optional<QString> &message)
{
    // Kept apart from the label text so that shownMessage() can tell no message from an empty one.
    shown_ = message;
    setText(message.value_or(QString()));
    // Without a message the line takes no room.
    setVisible(message.has_value());
}
