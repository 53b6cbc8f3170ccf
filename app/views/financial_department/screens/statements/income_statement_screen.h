#pragma once

#include "services/financial_statements/income_statement_service.h"

#include "views/financial_department/screens/statements/statement_parts.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The statement's body: summary card, the four sections, the footer.
QWidget *incomeStatementBody(const IncomeStatementModel &m);

// The income statement of the selected pharmacy over a preset or picked period (this month when
// opened). Arabic in every language.
class IncomeStatementScreen : public QWidget {
    Q_OBJECT
public:
    explicit IncomeStatementScreen(QWidget *parent = nullptr);

    // The presets' periods for the day given (local time; the last instant is 23:59:59).
    static std::pair<QDateTime, QDateTime> thisMonth(QDate today);
    static std::pair<QDateTime, QDateTime> lastMonth(QDate today);
    static std::pair<QDateTime, QDateTime> thisYear(QDate today);
    static std::pair<QDateTime, QDateTime> days(QDate first, QDate last);

    QCoro::Task<void> _load();
    void applyPreset(const QString &label, std::pair<QDateTime, QDateTime> period);
    QCoro::Task<void> pickCustom();
    QDateTime periodFrom() const { return _periodFrom; }
    QDateTime periodTo() const { return _periodTo; }
    QString presetLabel() const { return preset_; }
    const std::optional<IncomeStatementModel> &model() const { return state_.model; }
    bool loading() const { return state_.loading; }

private:
    void render();

    std::optional<QString> orgId_;
    QString timeZone_ = QStringLiteral("UTC"); // until the pharmacy's own is read
    QDateTime _periodFrom;
    QDateTime _periodTo;
    QString preset_;
    StatementParts::LoadState<IncomeStatementModel> state_;
    QVBoxLayout *outer_ = nullptr;
};
