#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

// The red line under a number that the stocktaking ledger cannot record. Redrawn whenever one of
// the listened fields changes.
class LedgerRangeError : public QLabel {
    Q_OBJECT
public:
    using Message = std::function<std::optional<QString>()>;

    // |actual − system| ≥ 10,000,000.
    static LedgerRangeError *difference(QLineEdit *actual, QString message, QLineEdit *system, QWidget *parent = nullptr);
    // |cost| ≥ 100,000,000 while enabled.
    static LedgerRangeError *cost(QLineEdit *field, std::function<bool()> enabled, QString message, QWidget *parent = nullptr);
    // The caller decides.
    static LedgerRangeError *judged(std::optional<QString> message, QWidget *parent = nullptr);

    LedgerRangeError(Message message, QList<QLineEdit *> listened, QWidget *parent = nullptr);
    // Asks the message function again (also after something besides the fields changed).
    void refresh();
    std::optional<QString> shownMessage() const { return shown_; }

private:
    void _line(const std::optional<QString> &message);

    Message message_;
    std::optional<QString> shown_;
};
