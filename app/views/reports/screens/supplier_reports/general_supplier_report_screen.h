#pragma once

#include "controllers/reports/general_supplier_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/coalesced_call.h"
#include "models/reports/general_supplier_report_models.h"
#include "core/widgets/painted_card_grid.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class MyTextField;
class QPainter;
class QVBoxLayout;

// The export table of the general supplier report: column titles, rows of texts, the total lines and
// the document title. Amounts have two decimals, no grouping and no currency symbol.
class GeneralSupplierReportExport {
public:
    GeneralSupplierReportExport() = delete;
    struct Table {
        QStringList headers;
        QList<QStringList> rows;
        QString title;
    };

    static QString _money(double value);
    static QStringList headers(AppLanguage language);
    static QList<QStringList> rows(const QList<SupplierListItemModel> &suppliers);
    static QList<QStringList> withTotals(const QStringList &headers, QList<QStringList> rows,
                                         const GeneralSupplierSummaryModel &summary, AppLanguage language);
    static QString documentTitle(AppLanguage language, const SupplierDateRange &range);
    // The shown suppliers cut to the chosen columns (all when none), with the totals of range A.
    static Table compose(const GeneralSupplierReportController &controller, const std::optional<QStringList> &chosen,
                         AppLanguage language);
};

// A bar's label: the name itself up to 8 characters, else its first 8 and "…"; the hover text is
// the whole name when it was cut, else empty.
QString supplierBarTitle(const QString &name);
QString supplierBarTooltip(const QString &name);
// A chart of a party report: the first ten (name, value) pairs as blue bars 14 wide, a negative value
// drawn as 0, the axis top 1.2 times the largest value (10 when none is above 0), scrolling sideways
// from seven bars, the labels cut after 8 characters.
CustomBarChart::Args partyBarChartArgs(const QList<std::pair<QString, double>> &bars);
// The purchases chart of one range (at most ten bars) or of the comparison records.
CustomBarChart::Args supplierChartArgs(const QList<SupplierPurchasePointModel> &points);
CustomBarChart::Args supplierCompareChartArgs(const QList<SupplierComparePoint> &records);

// The suppliers of the report as cards painted from the list (no widget per card): avatar letter,
// name, period purchases and the balance pill, two cards a row on desktop. A tap on a card opens the
// supplier's page.
class SupplierCardGrid : public PaintedCardGrid {
    Q_OBJECT
public:
    explicit SupplierCardGrid(QWidget *parent = nullptr);

    void setSuppliers(QList<SupplierListItemModel> suppliers, int perRow);
    int count() const override { return int(suppliers_.size()); }
    const SupplierListItemModel &supplierAt(int index) const { return suppliers_.at(index); }
    int cardHeight() const override { return kCardHeight; }

    static constexpr int kCardHeight = 64;
    static constexpr int kGap = 12;

protected:
    void paintCard(QPainter &p, const QRect &r, int index) const override;
    void tapCard(int index) override;

private:
    QList<SupplierListItemModel> suppliers_;
};

// The report of the pharmacy's purchases per supplier: the four totals (or the two periods compared),
// the chart of the largest suppliers, the searchable list of suppliers with their balance, and the
// export. A tap on a supplier opens its page.
class GeneralSupplierReportScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit GeneralSupplierReportScreen(QWidget *parent = nullptr);
    ~GeneralSupplierReportScreen() override;

    void readRoleGates() override;
    bool canExport() const { return canExport_; }
    bool canView() const { return canView_; }
    GeneralSupplierReportController *controller() const { return controller_; }
    MyTextField *searchField() const { return searchField_; }
    // The cards shown now; none while the list is loading, failed or empty.
    SupplierCardGrid *cardGrid() const { return grid_; }
    // What "Period Purchases" counts, beside the other purchase figures of a supplier.
    static QString _purchasesNote(AppLanguage language);

    QCoro::Task<void> _handleExport(QString kind);
    QCoro::Task<void> _openFilterDialog();

protected:
    // A language switch makes the page again; the search keeps what was typed, the controller the
    // chosen period.
    void changeEvent(QEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *body(bool desktop);
    QWidget *supplierList(QWidget *parent, bool desktop);
    // A keystroke: the cards narrowed in place, or the page built again when the list turns empty
    // or shows again.
    void _onSearchChanged();

    QPointer<GeneralSupplierReportController> controller_;
    MyTextField *searchField_ = nullptr;
    QWidget *page_ = nullptr;
    QPointer<SupplierCardGrid> grid_;
    QVBoxLayout *root_ = nullptr;
    std::optional<QStringList> exportColumns_;
    bool canExport_ = false;
    bool canView_ = false;
    CoalescedCall rebuildLater_{this, [this] { rebuild(); }};
};
