#pragma once

#include "models/payment/payment.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class CustomOneSelectDropdown;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The cheque log: every cheque received from customers or issued to suppliers, with its refunds,
// filtered by direction and period and ordered by date.
class CheckHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit CheckHistoryScreen(QWidget *parent = nullptr);

    bool loading() const { return loading_; }
    const QList<Payment> &allChecks() const { return allChecks_; }
    const QList<Payment> &filteredChecks() const { return filteredChecks_; }
    QString sortOrder() const { return sortOrder_; }
    QString directionFilter() const { return directionFilter_; }

    QCoro::Task<void> _loadChecks();
    void _applyFilters();
    void setDirectionFilter(const QString &direction);
    void setSortOrder(const QString &order);
    void setPeriod(std::optional<QDate> start, std::optional<QDate> end);
    void _clearDateFilter();

    // "incoming", "outgoing" or "unknown".
    static QString _getCheckDirection(const Payment &payment);
    static QString _getCheckDirectionArabic(const QString &direction);
    static QString _formatDateShort(const QDate &date);
    static QString _formatDate(const QDateTime &date);
    static bool _isRefund(const Payment &payment);
    // The cheques among payments, filtered and sorted as the screen does.
    // directionOf: the direction of a cheque by its position in checks (default: read from its data).
    static QList<Payment> filterChecks(const QList<Payment> &checks, const QString &direction,
                                       std::optional<QDate> start, std::optional<QDate> end, const QString &sortOrder,
                                       const QStringList *directions = nullptr);
    // How many cards are built in one step: at first, after each scroll to the end, and while the
    // cards built still end within the view.
    static constexpr int kCardsPerStep = 8;
    // A step is built once the cards end within this many pixels below the view.
    static constexpr int kEndMargin = 40;
    int shownCards() const { return shown_; }
    void showMoreCards();

    // The days the period picker offers: from 1 January 2020 to 365 days after now.
    static std::pair<QDate, QDate> _dateRangeBounds(const QDateTime &now);
    QCoro::Task<void> _selectDateRange();

private:
    void renderFilters();
    void renderList();
    // A further step when the cards end within kEndMargin below the view.
    void fillView();
    QWidget *card(const Payment &payment);

    bool loading_ = true;
    QList<Payment> allChecks_;
    QList<Payment> filteredChecks_;
    std::optional<QDate> startDate_;
    std::optional<QDate> endDate_;
    QString sortOrder_ = QStringLiteral("newest");
    QString directionFilter_ = QStringLiteral("all");

    CustomOneSelectDropdown *direction_ = nullptr;
    CustomOneSelectDropdown *sort_ = nullptr;
    QPushButton *period_ = nullptr;
    QToolButton *clear_ = nullptr;
    QLabel *count_ = nullptr;
    QWidget *listHost_ = nullptr;
    QVBoxLayout *list_ = nullptr;
    class QScrollArea *scroll_ = nullptr;
    QStringList directions_; // of allChecks_, read once per load
    int shown_ = 0;
};
