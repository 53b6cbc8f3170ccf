#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class BtnWidget;
namespace syncdb { class Watch; }

// One entry of the point of sale's quick-actions menu.
struct _PosMenuAction {
    QString icon;
    QColor accent;
    QString label;
    std::function<void()> action;
    bool closesMenuItself = false;
    QString name; // object name of its row
};

// The header of the point-of-sale screen: title, the ways to the sales return and the invoice
// history, today's financial record (bank, cash and receivables, kept current while shown), the
// over/short button and the quick-actions menu of the invoice tabs.
class PosHeaderSection : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::optional<QColor> primary;
        std::optional<QColor> secondary;
        bool refund = false;
        std::function<void()> onClearAllTabs;
        std::function<void()> onClearCurrentTab;
        std::function<void()> onCopyCurrentTab;
        bool anyTabHasData = false;
        bool currentTabHasData = false;
    };

    explicit PosHeaderSection(Args args, QWidget *parent = nullptr);
    ~PosHeaderSection() override;

    void setTabFlags(bool anyTabHasData, bool currentTabHasData);

    // Reloads today's three figures; the latest request wins.
    QCoro::Task<void> _loadFinancialSummary();
    static QString _formatNumber(double value);

    QString bankText() const { return bank_; }
    QString cashText() const { return cash_; }
    QString receivablesText() const { return receivables_; }
    QString financeTooltip() const;
    bool _hasAnyMenuAction() const { return args_.anyTabHasData || args_.currentTabHasData; }
    QList<_PosMenuAction> menuActions() const;
    void _showPosActionsMenu();
    QCoro::Task<void> _openVarianceFlow();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void retranslate();
    void arrange();
    void _subscribeFinanceWatch();
    QColor primary() const;
    QColor secondary() const;
    QWidget *toolButton(const QString &name, const QString &icon, QColor iconColor, QColor background, QColor outline,
                        std::function<void()> onTap);

    Args args_;
    QString bank_ = QStringLiteral("0");
    QString cash_ = QStringLiteral("0");
    QString receivables_ = QStringLiteral("0");
    int generation_ = 0;
    bool desktop_ = true;
    bool built_ = false;
    QBoxLayout *outer_ = nullptr;
    QLabel *title_ = nullptr;
    QWidget *row_ = nullptr;
    QHBoxLayout *navGroup_ = nullptr;
    QHBoxLayout *toolGroup_ = nullptr;
    QWidget *finance_ = nullptr;
    QWidget *variance_ = nullptr;
    QWidget *actions_ = nullptr;
    QPointer<syncdb::Watch> watch_;
};
