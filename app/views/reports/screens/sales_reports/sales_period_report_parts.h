#pragma once

#include "controllers/reports/sales_period_report_controller.h"
#include "core/localization/app_language.h"
#include "core/widgets/desktop_table_metrics.h"
#include "services/report_export_service.h"
#include "views/reports/screens/sales_reports/sales_report_screen_frame.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/report_list_head.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class MyTextField;
class QHBoxLayout;
class QVBoxLayout;

#include <optional>

// The pieces the period reports of the sales (sales by hour, top selling items) share: the texts in
// a given language, the preset chips with the range line, the period dialog, the error row, the page
// frame and the export pattern.
class SalesPeriodReportParts {
public:
    SalesPeriodReportParts() = delete;
    using Dates = std::optional<QDate>;

    static QString text(AppLanguage language, QStringView ar, QStringView en, QStringView tr);
    // "All time", "Today", "This Week", "This Month", "Custom".
    static QString presetLabel(AppLanguage language, const QString &key);
    static QString salesReportsLabel(AppLanguage language);
    // "dd/MM/yyyy", empty when absent.
    static QString dateText(const Dates &date);
    // The day of a "dd/MM/yyyy" text, spaces around it aside; none when blank or not a day.
    static Dates parseDate(const QString &text);
    // The from date, " - ", the to date.
    static QString rangeText(const Dates &from, const Dates &to);
    // The title of an export: "title - All time" without dates, "title - preset (range)" for the
    // presets, "title (range)" for a custom range.
    static QString exportTitle(AppLanguage language, const QString &title, const Dates &from, const QString &presetKey,
                               const Dates &to);
    // Whether the acting user or terminal operator may export reports ("item_reports_export"), read
    // when asked.
    static bool canExportReports();

    // A choice chip without a check mark; a tap runs the action whatever its state.
    static QWidget *chip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent,
                         const QString &objectName = {}, bool calendarIcon = false);
    // The five preset chips in a sideways-scrolling row, the current key selected: "custom" runs
    // openDialog, any other onPreset with its key.
    static QWidget *presetChips(const QString &current, std::function<void(QString)> onPreset, std::function<void()> openDialog,
                                QWidget *parent, const QString &namePrefix);
    // The five preset chips in a sideways-scrolling row and, with a day set, the range line.
    static QWidget *periodControls(SalesPeriodReportController *controller, std::function<void()> openDialog, QWidget *parent);
    static QWidget *periodControls(const QString &presetKey, const Dates &from, const Dates &to, std::function<void(QString)> onPreset,
                                   std::function<void()> openDialog, QWidget *parent);
    // The one-period dialog: reset gives all time, any other result the custom range.
    static QCoro::Task<void> openPeriodDialog(QPointer<QWidget> screen, QPointer<SalesPeriodReportController> controller);
    // The one-period dialog prefilled with the days; what it gives back while the screen stands: none
    // when dismissed, else the reset flag or the picked days.
    struct PickedPeriod {
        bool reset = false;
        Dates from;
        Dates to;
    };
    static QCoro::Task<std::optional<PickedPeriod>> pickPeriod(QPointer<QWidget> screen, Dates from, Dates to);
    // A filter dialog's calendars opening at the owner's last picked date of each field (1 from,
    // 2 to), which a picked day replaces; the picked day is written "dd/MM/yyyy".
    static void calendarsAtPickedDates(CustomFilterDatePickerWidget::Args &args, QObject *owner, QDateTime *from, QDateTime *to);
    // A filter dialog's payment method chips over the dialog's working copy of the chosen methods:
    // a tap changes the copy and draws the dialog again once the tap is over.
    static std::function<QWidget *()> paymentMethodChips(std::shared_ptr<QStringList> methods,
                                                         std::shared_ptr<QPointer<CustomFilterDatePickerWidget>> dialog,
                                                         QString objectName);
    // The thin busy bar of a loading report, and a failure's text in red.
    static QWidget *progressBar(QWidget *parent);
    static QWidget *errorText(const QString &message, QWidget *parent);
    // The red error icon and text with "Retry", which loads the current period again.
    static QWidget *errorRow(SalesPeriodReportController *controller, QWidget *parent);
    static QWidget *errorRow(const QString &message, std::function<void()> onRetry, QWidget *parent);
    // The page of a report: on desktop the header with the breadcrumb (through "Sales Reports" for the
    // sales reports, straight from the reports section otherwise) and the large title, else an app bar
    // with the title and back; the body scrolls.
    static QWidget *page(const QString &title, QWidget *content, bool desktop, QWidget *parent, bool underSalesReports = true);

    // The export of one kind: headers and rows cut to the chosen columns, then the engine; a failure
    // shows the danger snack bar while the screen is still there. Any kind other than "pdf",
    // "excel" and "print" does nothing.
    static QCoro::Task<void> runExport(QPointer<QWidget> screen, QString kind, QString fileBase, QStringList headers,
                                       QList<QStringList> rows, QStringList selectedColumns, QString title);
    // Takes the engine's place in tests.
    using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, QString fileBase, QStringList headers,
                                                             QList<QStringList> rows, QString title)>;
    static Exporter &exporterForTests();

    // A table row: each column title with its cell.
    static TableRow tableRow(const QStringList &columns, const QStringList &cells);
    // The rows' cells under the columns, or one row of "-" without any.
    template <typename Row, typename CellsOf>
    static TableRows tableOrDashRow(const QStringList &columns, const QList<Row> &rows, CellsOf cellsOf)
    {
        TableRows out;
        out.reserve(rows.size());
        for (const Row &r : rows)
            out.append(tableRow(columns, cellsOf(r)));
        if (out.isEmpty())
            out.append(tableRow(columns, QStringList(columns.size(), QStringLiteral("-"))));
        return out;
    }
    // The same made as the table draws them: the source keeps the rows and makes a row's cells when
    // it is drawn.
    template <typename Row, typename CellsOf>
    static TableRowSource sourceOrDashRow(const QStringList &columns, QList<Row> rows, CellsOf cellsOf)
    {
        if (rows.isEmpty())
            return {1, [columns](int) { return tableRow(columns, QStringList(columns.size(), QStringLiteral("-"))); }};
        const int count = int(rows.size());
        return {count, [columns, rows = std::move(rows), cellsOf](int i) { return tableRow(columns, cellsOf(rows.at(i))); }};
    }
    // The desktop search row of the item reports, hidden, in the owner: its line and the field
    // "Search by item name or barcode"; it outlives the redraws, so that typing is never interrupted.
    struct ItemSearchRow {
        QWidget *row = nullptr;
        QHBoxLayout *line = nullptr;
        MyTextField *field = nullptr;
    };
    static ItemSearchRow itemSearchRow(QWidget *owner, const QString &rowName, const QString &fieldName);
};

// The frame of a period report of the sales: the sales report frame with the period controller's
// progress bar, error row, preset chips and period dialog.
class SalesPeriodReportScreen : public SalesReportScreenFrame {
    Q_OBJECT
public:
    QCoro::Task<void> _openPeriodDialog();

protected:
    explicit SalesPeriodReportScreen(QWidget *parent = nullptr);

    template <typename C>
    C &attachController()
    {
        C &controller = SalesReportScreenFrame::attachController<C>();
        period_ = &controller;
        return controller;
    }
    // The content's column with the progress bar while loading, the error row and the period chips.
    QVBoxLayout *beginBody(QWidget *content);
    // Opens the period dialog while the screen is there.
    std::function<void()> periodDialogAction();
    // The head of a period report's list: the title and columns given, the column choice, the period
    // dialog behind the filter and the export while the export right holds.
    CustomReportMovementLowerSection::Args listHead(const QString &title, const QStringList &columns, CustomReportHeader::ExportAction onExport);

private:
    QPointer<SalesPeriodReportController> period_;
};
