#pragma once

#include "core/utils/coalesced_call.h"
#include "core/widgets/desktop_table_metrics.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

class ReportDataController;
class QVBoxLayout;

// The frame of a report screen over a date range whose data a registered report controller holds:
// the report right and the export right read at the start and again at every change of the
// terminal's operator (without the report right the no-permission state stands in place of the
// report), one redraw per event-loop turn whatever asked for it (the controller, the width class,
// the language, a choice on the screen), the column choice, the texts and picked days of the date
// filter, and the export of the shown table.
class DateFilteredReportScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    ~DateFilteredReportScreen() override;

    void readRoleGates() override;
    bool canExport() const { return _canExport; }
    bool canView() const { return canView_; }
    const QStringList &selectedColumns() const { return _selectedColumns; }
    void setSelectedColumns(const QStringList &columns);

    // The filter dialog's state: the texts of its two fields and the days its calendars open on.
    DateTextController fromDateController;
    DateTextController toDateController;
    QDate _pickedFromDate;
    QDate _pickedToDate;

    virtual QCoro::Task<void> _openFilterDialog() = 0;
    // Called by the export menu with "pdf", "excel" or "print".
    virtual QCoro::Task<void> _handleExport(QString kind) = 0;

protected:
    struct Frame {
        QString title;         // the app bar and the large title
        std::optional<QString> page;  // the breadcrumb's page, after the section
        QString section;       // the breadcrumb's section
    };
    explicit DateFilteredReportScreen(QWidget *parent = nullptr);
    // Binds the screen to its controller and its right; the first redraw follows.
    void attach(ReportDataController *controller, std::function<bool()> viewRight);
    virtual Frame frame() const = 0;
    virtual QWidget *body(bool desktop) = 0;

    void scheduleRebuild();
    void rebuild();
    bool desktopNow() const;

    // The report body's column: the thin progress bar while loading and the error text in red.
    QVBoxLayout *beginBody(QWidget *content);
    // Stores the reported columns and redraws.
    std::function<void(const QStringList &)> columnsAction();
    // The rows cut to the chosen columns, then the export engine (the report export of the sales
    // screens: the right read again, a failure in the danger snack bar).
    QCoro::Task<void> runExport(QString kind, QString base, QString title, QStringList headers, QList<QStringList> rows);
    // The list of the report: on desktop the lower section (every row on one page, sortable, no
    // selection column), otherwise the cards under the report header; both with the column choice,
    // the filter button and the export menu while the export right holds.
    struct ListParts {
        QString desktopTitle;
        QString cardsTitle;
        QStringList columns;
        TableRows rows;                      // one placeholder row when there is no data
        // In place of rows: rows made as the table draws them (a report of thousands of rows).
        std::optional<TableRowSource> rowSource;
        QList<QPointer<QWidget>> cellWidgets;
        QList<ReportCardData> cards;
    };
    QWidget *reportList(ListParts parts, bool desktop, QWidget *content);
    // Fills the two date texts from the controller's bounds ("dd/MM/yyyy", empty without one).
    void fillDateTexts(std::optional<QDate> from, std::optional<QDate> to);

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    QStringList _selectedColumns;
    bool _canExport = false;

private:
    QPointer<ReportDataController> report_;
    std::function<bool()> viewRight_;
    bool canView_ = false;
    std::optional<bool> builtDesktop_;
    QWidget *page_ = nullptr;
    CoalescedCall rebuildLater_{this, [this] { rebuild(); }};
};

// The cells of one table row (the column title as "label", the text as "value"), and the same as
// the card list's label and value texts.
TableRow reportTableRow(const QStringList &columns, const QStringList &values);
QList<ReportTextMap> reportCardTexts(const QStringList &columns, const QStringList &values);

// The table rows of a list of records, made as the table draws them: each row from the record's cell
// texts (cells), one placeholder row (cells of none) when the list is empty; a sort reads one cell of
// a record (cell, by the column's place) instead of making its row.
template <typename T>
TableRowSource reportTableSource(QStringList columns, QList<T> records,
                                 std::function<QStringList(const std::optional<T> &)> cells,
                                 std::function<QString(const T &, int)> cell)
{
    TableRowSource source;
    source.count = int(std::max<qsizetype>(1, records.size()));
    source.row = [columns, records, cells](int i) {
        return reportTableRow(columns, cells(records.isEmpty() ? std::optional<T>() : std::optional<T>(records.at(i))));
    };
    source.value = [columns, records, cells, cell](int i, const QString &label) {
        const int column = int(columns.indexOf(label));
        if (column < 0)
            return QString();
        return records.isEmpty() ? cells(std::nullopt).value(column) : cell(records.at(i), column);
    };
    return source;
}
