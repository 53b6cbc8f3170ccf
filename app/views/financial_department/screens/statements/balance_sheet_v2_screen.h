#pragma once

#include "services/financial_statements/balance_sheet_service.h"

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

class QVBoxLayout;

// The balance sheet of the selected pharmacy as of a day (now when opened). Arabic in every language.
class BalanceSheetV2Screen : public QWidget {
    Q_OBJECT
public:
    // The sheet's reload, handed down to every row that opens another screen.
    using Reload = std::function<QCoro::Task<void>()>;

    // One line of a section: a total is drawn bold, a sub-item (a component of the line above) indented,
    // smaller and dimmer; a row with a route opens it when tapped.
    struct _Row {
        _Row(QString label, double amount, bool total = false, std::optional<QString> route = std::nullopt, bool subItem = false,
             std::optional<QString> note = std::nullopt)
            : label(std::move(label)), amount(amount), total(total), route(std::move(route)), subItem(subItem), note(std::move(note))
        {
        }
        const QString label;
        const double amount;
        const bool total;
        const std::optional<QString> route;
        const bool subItem;
        // What the line counts where another screen shows a figure of the same name; the tile's tooltip.
        const std::optional<QString> note;
        // Opens what makes up the figure over the tile, for a line without a route.
        std::function<void(QWidget *)> opens;
    };
    // The notes of the lines whose figure another screen counts otherwise.
    static QString _receivablesNote();
    static QString _payablesNote();
    static QString _inventoryNote();
    // What the openings dated after the books' first day are, beside the opening capital.
    static QString _laterOpeningsNote();
    // Why the two sides may not meet though every movement has both sides: the rules of the sheet
    // that leave a difference, shown under the totals of a sheet that does not balance.
    static QString _differenceNote();
    // The capital recorded without a cash movement, for comparison only, under the totals.
    static QString _declaredNote(double declared);
    using _Rows = std::vector<_Row>;

    enum class _SectionTone { positive, negative, neutral };

    // One line: label and signed amount; with a route it ends with a forward chevron and a tap opens the
    // route, waits until that screen is closed and runs the reload.
    class _RowTile : public StatementParts::AmountTile {
    public:
        _RowTile(const _Row &row, Reload reload, QWidget *parent);
        static QCoro::Task<void> _open(QString route, Reload reload);

    protected:
        void mouseReleaseEvent(QMouseEvent *event) override;

    private:
        std::optional<QString> route_;
        Reload reload_;
        std::function<void(QWidget *)> opens_;
    };

    // A titled card of rows, its head tinted with the tone's colour.
    class _Section : public StatementParts::SectionCard {
    public:
        _Section(const QString &title, _SectionTone tone, const _Rows &rows, const QString &currency, Reload reload,
                 QWidget *parent);
        static QColor _accent(_SectionTone tone);
    };

    // A highlighted total between sections; the amount keeps the formatting's own sign.
    class _GrandTotal : public QFrame {
    public:
        _GrandTotal(const QString &label, double amount, QColor color, QWidget *parent);
    };

    // The whole sheet: the status, the sections in order, the grand totals and the note on declared
    // capital. `openPrepaid` opens the entries behind the prepaid expenses over a tile.
    class _Body : public QScrollArea {
    public:
        _Body(const BalanceSheetModel &model, const QString &currency, Reload reload, QWidget *parent = nullptr,
              std::function<void(QWidget *)> openPrepaid = {});
    };

    explicit BalanceSheetV2Screen(QWidget *parent = nullptr);

    QCoro::Task<void> _load();
    // A picked day: the sheet as of its 23:59:59, loaded again.
    void setAsOfDay(QDate day);
    void pickDate();
    QDateTime asOf() const { return asOf_; }
    const std::optional<BalanceSheetModel> &model() const { return state_.model; }
    bool loading() const { return state_.loading; }

protected:
    // Its texts are Arabic in every language; the notes that say how its figures are reached follow
    // the language: the screen is drawn again.
    void changeEvent(QEvent *event) override;

private:
    void render();
    static QCoro::Task<void> _reloadIfShown(QPointer<BalanceSheetV2Screen> self);

    std::optional<QString> orgId_;
    QDateTime asOf_;
    StatementParts::LoadState<BalanceSheetModel> state_;
    QVBoxLayout *outer_ = nullptr;
};
