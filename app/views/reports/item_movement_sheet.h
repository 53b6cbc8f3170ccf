#pragma once

#include "models/reports/current_item_report_model.h"
#include "models/reports/item_movement_report_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class InfinitePaginatedListController;
class InfinitePaginatedListView;
class QVBoxLayout;

// The stock movements of one product in one pharmacy: the product's card with its stock on hand, a
// filter by kind, and the movements newest first, grouped by day, page by page as the user scrolls;
// each row expands to its details. Read-only.
class ItemMovementSheet : public QWidget {
    Q_OBJECT
public:
    ItemMovementSheet(QString organizationId, QString productId, QString productName, bool inSheet, QWidget *parent = nullptr);
    ~ItemMovementSheet() override;

    // Opens it over the context's window: a dialog of at most 700 × 700 on desktop, a bottom sheet of
    // 90 % of the height otherwise. Completes when it is closed.
    static QCoro::Task<void> show(QWidget *context, QString organizationId, QString productId, QString productName);

    // What the sheet reads; tests replace them.
    struct Reads {
        std::function<QCoro::Task<std::optional<CurrentItemReportModel>>(QString productId, QString organizationId)> detail;
        std::function<QCoro::Task<QList<ItemMovementTransactionDetailModel>>(QString productId, QString organizationId,
                                                                             QString kind, int limit, int offset)>
            page;
    };
    static Reads &reads();

    static constexpr int kPageSize = 30;

    // The label of a kind in the active language; an unknown kind reads as a purchase.
    static QString _localizedTransactionType(const QString &kind);
    // Every kind with its label, in the filter's order, the empty "all" kind first.
    static QList<std::pair<QString, QString>> _kindLabels();
    static bool _isIncoming(const QString &kind);
    static bool _isSameDay(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b);
    // "Today", "Yesterday", else "dd/MM/yyyy"; "-" without a date.
    static QString _dayLabel(const std::optional<QDateTime> &date, const QDate &today = QDate::currentDate());
    static QString _cleanValue(const QString &text);
    // The number a line's document is quoted by: a sale's or a return's running number, else the
    // document's own number (an id in its short form); empty without a document.
    static QString _documentNumber(const QString &invoiceNumber, const QString &runningNumber);
    // "#" and that number; empty without a document.
    static QString _shortDocument(const QString &invoiceNumber, const QString &runningNumber = {});
    // Sales and their returns always show their amounts; other kinds only with the cost-price view.
    static bool _showsMoney(const QString &kind);
    // "+5" for an incoming kind, "−2.5" (U+2212) otherwise.
    static QString _signedQuantity(const ItemMovementTransactionDetailModel &row);

    struct _DayGroupTotals {
        double incoming = 0;
        double outgoing = 0;
        bool complete = false;
    };
    // The totals of the day that starts at loaded row i.
    _DayGroupTotals _dayGroup(int i) const;

    void _onKindSelected(const QString &kind);
    // Picks the first kind with this label, the "all" kind when none has it.
    void _onKindLabelSelected(const QString &label);
    void _toggleExpanded(const QString &transactionId);

    QString selectedKind() const { return kind_; }
    const QSet<QString> &expandedIds() const { return expanded_; }
    bool detailLoading() const { return detailLoading_; }
    InfinitePaginatedListView *list() const { return list_; }

private:
    QCoro::Task<void> _loadDetail();
    void buildList();
    QWidget *buildHeader();
    QWidget *buildItemDetailSection(const CurrentItemReportModel &detail);
    QWidget *buildRow(const QVariant &item, int index);
    QWidget *buildDayHeader(int index, const std::optional<QDateTime> &date);
    void refreshDayHeaders();

    QString organizationId_;
    QString productId_;
    QString productName_;
    std::optional<CurrentItemReportModel> detail_;
    bool detailLoading_ = true;
    QString kind_;
    QSet<QString> expanded_;

    QVBoxLayout *column_ = nullptr;
    QWidget *loading_ = nullptr;
    InfinitePaginatedListController *controller_ = nullptr;
    InfinitePaginatedListView *list_ = nullptr;
    // The day headers whose day runs past the loaded rows, by the index of their first row.
    QHash<int, QPointer<QWidget>> openDays_;
    // The dates of the rows built so far, by index.
    QList<std::optional<QDateTime>> builtDates_;
};
