#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

// One movement of a movement sheet as shown: the arrow and its colour, the amount, the parts of the
// line below it (kind, day, note) and what its delete button does.
struct FinanceMovementLine {
    QString arrow;
    QColor arrowColor;
    double amount = 0;
    QStringList subtitle;
    std::function<void()> onDelete;
};

// A sheet of one person's money movements, each deletable: a spinner while they load (each load
// numbered, an older answer dropped; a failure shows "تعذر التحميل: …"), the empty text, or a row
// per movement. The changed flag is what every close of the sheet reports. Object names are the
// prefix's: "_loading", "_empty", "_row_N", "_amount", "_subtitle", "_delete".
class FinanceMovementSheet : public QWidget {
public:
    struct Look {
        QString prefix;
        QString emptyText;
        int subtitlePx = 12;
        std::optional<QColor> deleteColor;
    };

protected:
    FinanceMovementSheet(Look look, std::shared_ptr<bool> changed, QWidget *parent = nullptr);
    // Starts the first load; the subclass calls it once it is built.
    void start();
    // The movements as lines; throws on failure.
    virtual QCoro::Task<QList<FinanceMovementLine>> fetchLines() = 0;
    // The text of a failed load.
    virtual QString failureText(const std::exception &e) const;
    QCoro::Task<void> reload();
    // A deletion went through: the flag set, the movements loaded again, then "تم الحذف".
    QCoro::Task<void> deleted();

private:
    void render();

    Look look_;
    std::shared_ptr<bool> changed_;
    QList<FinanceMovementLine> lines_;
    bool loading_ = true;
    quint64 generation_ = 0;
    QVBoxLayout *column_ = nullptr;
};
