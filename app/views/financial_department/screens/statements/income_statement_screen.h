#pragma once

#include "services/financial_statements/income_statement_service.h"

#include "views/financial_department/screens/statements/statement_parts.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <vector>
#include <optional>

class AuthController;
class QVBoxLayout;

// The income statement of the selected pharmacy over a preset or picked period (this month when
// opened). Arabic in every language.
class IncomeStatementScreen : public QWidget {
    Q_OBJECT
public:
    // One line of a section; a subtotal or total is bold.
    struct _Row {
        _Row(QString label, double amount, bool bold = false, std::optional<QString> note = std::nullopt)
            : label(std::move(label)), amount(amount), bold(bold), note(std::move(note))
        {
        }
        const QString label;
        const double amount;
        const bool bold;
        const std::optional<QString> note; // the tooltip that says how the figure is reached
    };
    // How the cost of goods sold and the stock at the period's end are reached, beside their lines.
    static QString _costOfGoodsNote();
    static QString _closingStockNote();
    using _Rows = std::vector<_Row>;

    // One line: the label and the signed amount.
    class _RowTile : public StatementParts::AmountTile {
    public:
        _RowTile(const _Row &row, QWidget *parent);
    };

    // A card: the title in bold over its rows.
    class _Section : public StatementParts::SectionCard {
    public:
        _Section(const QString &title, const _Rows &rows, const QString &currency, QWidget *parent);
    };

    // The period's net profit on a green (profit) or red-to-orange (loss) gradient, always in "₪".
    class _SummaryCard : public QFrame {
    public:
        _SummaryCard(double netProfit, bool profit, const QString &currency, const QDateTime &periodFrom, const QDateTime &periodTo,
                     QWidget *parent);
    };

    // The closing line: "صافي الربح" or "صافي الخسارة" and the amount in the state's colour.
    class _NetProfitFooter : public QFrame {
    public:
        _NetProfitFooter(double netProfit, bool profit, QWidget *parent);
    };

    // The statement: the summary card, the four sections, the footer.
    class _Body : public QScrollArea {
    public:
        _Body(const IncomeStatementModel &model, const QString &currency, QWidget *parent = nullptr);
    };

    // The four preset chips; a tap on one, selected or not, calls its callback and nothing else.
    class _PeriodChips : public QScrollArea {
    public:
        _PeriodChips(const QString &selected, std::function<void()> thisMonth, std::function<void()> lastMonth,
                     std::function<void()> thisYear, std::function<void()> custom, QWidget *parent);
    };

    // What the screen holds: the pharmacy, its time zone (UTC until its own is read), the period, the
    // active preset and the loads' outcome.
    struct _IncomeStatementScreenState : StatementParts::LoadState<IncomeStatementModel> {
        AuthController *authController = nullptr; // the registry's, when one runs
        IncomeStatementService service;
        std::optional<QString> organizationId;
        QString timeZone = QStringLiteral("UTC");
        QDateTime _periodFrom;
        QDateTime _periodTo;
        QString presetLabel = QStringLiteral("هذا الشهر");
    };

    explicit IncomeStatementScreen(QWidget *parent = nullptr);

    // The presets' periods for the day given (local time; the last instant is 23:59:59).
    static std::pair<QDateTime, QDateTime> thisMonth(QDate today);
    static std::pair<QDateTime, QDateTime> lastMonth(QDate today);
    static std::pair<QDateTime, QDateTime> thisYear(QDate today);
    static std::pair<QDateTime, QDateTime> days(QDate first, QDate last);

    QCoro::Task<void> _load();
    void applyPreset(const QString &label, std::pair<QDateTime, QDateTime> period);
    QCoro::Task<void> pickCustom();
    QDateTime periodFrom() const { return state_._periodFrom; }
    QDateTime periodTo() const { return state_._periodTo; }
    QString presetLabel() const { return state_.presetLabel; }
    QString timeZone() const { return state_.timeZone; }
    const std::optional<IncomeStatementModel> &model() const { return state_.model; }
    bool loading() const { return state_.loading; }

protected:
    // Its texts are Arabic in every language; the notes that say how its figures are reached follow
    // the language: the screen is drawn again.
    void changeEvent(QEvent *event) override;

private:
    void render();
    QCoro::Task<void> _readTimeZone();

    _IncomeStatementScreenState state_;
    QVBoxLayout *outer_ = nullptr;
};
