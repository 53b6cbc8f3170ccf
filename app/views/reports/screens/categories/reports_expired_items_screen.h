#pragma once

#include "views/reports/screens/categories/item_report_screen.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/report_card_list.h"

#include "controllers/reports/expired_items_report_controller.h"
#include "core/utils/item_report_sorts.h"
#include "models/reports/expired_items_report_models.h"

#include <QPointer>

#include <functional>

// Products whose latest expiry has passed or falls within 30 days: a donut of expired against
// near-expiry stock, a month-by-month line chart, one card per product, the expiry filter dialog
// with its status chips, the order and export. "expiry:all" (from a notification) resets the filter.
class ReportsExpiredItemsScreen : public ItemReportScreen {
    Q_OBJECT
public:
    explicit ReportsExpiredItemsScreen(QVariantMap arguments = {}, QWidget *parent = nullptr);

    static QStringList columns();
    ExpiredItemsSort sort() const { return sort_; }
    void setSort(ExpiredItemsSort sort);
    ExpiredItemsReportController *controller() const { return controller_; }
    void openFilterDialog();
    // The dialog's "Apply Filter": trimmed texts parsed as dates (others count as no bound), reversed
    // bounds swapped, then a forced load of the range and the status.
    void applyFilter(const QString &fromText, const QString &toText, ExpiryStatusFilter status);
    void resetFilter();
    ReportExportJob exportJob() const override;

    DateTextController fromDateController;
    DateTextController toDateController;

protected:
    QString pageTitle() const override;
    void attach() override;
    void renderBody(QVBoxLayout *body) override;
    void frameRebuilt() override { charts_ = nullptr; error_ = nullptr; }

private:
    QPointer<ExpiredItemsReportController> controller_;
    QPointer<QWidget> charts_;
    QPointer<QWidget> error_;
    ExpiredItemsSort sort_;
};

// The status choice of the filter dialog: "all", "Expired", "Near to expire"; the selected chip is
// highlighted and every tap (the selected one too) is reported.
class ExpiryStatusFilterChips : public QWidget {
    Q_OBJECT
public:
    ExpiryStatusFilterChips(ExpiryStatusFilter selected, std::function<void(ExpiryStatusFilter)> onSelected, QWidget *parent = nullptr);
    ExpiryStatusFilter selected() const { return selected_; }

private:
    ExpiryStatusFilter selected_;
};

// The donut of the two totals (expired red, near-expiry orange), 160 px square.
class ExpiryDonut : public QWidget {
    Q_OBJECT
public:
    ExpiryDonut(double expired, double nearToExpire, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double expired_;
    double near_;
};

// The month-by-month lines of the near-expiry and expired quantities, 260 px high.
class ExpiryTrendChart : public QWidget {
    Q_OBJECT
public:
    ExpiryTrendChart(QList<ExpiredItemsChartPointModel> points, double maxY, QWidget *parent = nullptr);
    // The chart's width for a number of points and a window width.
    static int widthFor(int points, int windowWidth);
    const QList<ExpiredItemsChartPointModel> &points() const { return points_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<ExpiredItemsChartPointModel> points_;
    double maxY_;
};

QString _formatDate(const std::optional<QDateTime> &date);
QString _statusLabel(ExpiryStatus status);
// The abbreviated month name in the active language (Latin digits elsewhere, never a locale's).
QString expiryMonthName(int month);
// A point's axis label: the month name and, on a second line, the year.
QString expiryMonthLabel(const QDate &month);
ItemSortKeys<ExpiredItemReportModel> expiredItemSortKeys();
QList<QStringList> expiredItemsExportRows(const QList<ExpiredItemReportModel> &rows, ExpiredItemsSort sort);
