#pragma once

#include "models/stocktaking/invalid_expiry_lines_failure.h"
#include "services/stocktaking/stocktaking_unapproval_api.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

// The blocking loader of the stocktaking server calls: a card with a loading indicator of size 36
// that neither a click outside nor Escape closes. Opened at most once and closed at most once per
// showing; closed at destruction.
class StocktakingLoader {
public:
    explicit StocktakingLoader(QWidget *screen) : screen_(screen) {}
    ~StocktakingLoader() { hide(); }
    StocktakingLoader(const StocktakingLoader &) = delete;
    StocktakingLoader &operator=(const StocktakingLoader &) = delete;
    void show();
    void hide();
    bool shown() const { return !panel_.isNull(); }

private:
    QPointer<QWidget> screen_;
    QPointer<QWidget> panel_;
};

// The lines the server refused to approve for their expiry dates: the first eight, then how many more.
class InvalidExpiryLinesDialog {
public:
    InvalidExpiryLinesDialog() = delete;
    static constexpr int kShownLines = 8;
    static QCoro::Task<void> show(QWidget *context, InvalidExpiryLinesFailure failure);
    // The date as dd/MM/yyyy when it parses, else the text as sent.
    static QString _readableDate(const QString &text);
};

// A refusal of the server with its reason: a red block icon, the title, the reason in a tinted box
// when not blank, and "Close".
QCoro::Task<void> showStocktakingBlockedDialog(QWidget *context, QString title, QString reason);

// The confirmation of a withdrawal with the consequences the server's preview tells.
class UnapproveStocktakingDialog {
public:
    UnapproveStocktakingDialog() = delete;
    // True only when the user confirmed; a blocked preview shows the blocked dialog and gives false.
    static QCoro::Task<bool> show(QWidget *context, StocktakingUnapprovalPreview preview);
    static QStringList warningsFor(const StocktakingUnapprovalPreview &preview);
    static QCoro::Task<void> _showBlocked(QWidget *context, QString reason);
};
