#pragma once
#include "core/utils/display_number.h"

#include "controllers/reports/sales_report_controller_base.h"
#include "core/localization/app_language.h"
#include "core/utils/observable.h"
#include "core/widgets/desktop_table_metrics.h"
#include "models/reports/report_entity.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/sales_reports/sales_report_screen_frame.h"
#include "views/reports/widgets/report_card_data.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// One column of a sales invoice list: its header in the three languages and the three forms of a
// row's value (the desktop table's cell, the card's detail row, the export cell).
template <typename Row>
struct SalesListColumn {
    using Cell = QString (*)(const Row &row, AppLanguage language);
    QStringView ar, en, tr;
    Cell table;
    Cell card = nullptr;              // none: the table's form
    Cell exported = nullptr;          // none: the card's form
    QString (*placeholder)(AppLanguage) = nullptr; // the cell of the row shown without rows; none: "-"

    QString header(AppLanguage l) const { return SalesPeriodReportParts::text(l, ar, en, tr); }
    QString cardText(const Row &row, AppLanguage l) const { return card ? card(row, l) : table(row, l); }
    QString exportText(const Row &row, AppLanguage l) const { return exported ? exported(row, l) : cardText(row, l); }
};

// The list of a sales invoice report as data: its columns in their order and the key figures of a card.
template <typename Row>
struct SalesListDesign {
    QList<SalesListColumn<Row>> columns;
    QList<ReportTextMap> (*cardFields)(const Row &row, AppLanguage language) = nullptr;

    QStringList headers(AppLanguage l) const
    {
        QStringList out;
        for (const SalesListColumn<Row> &c : columns)
            out << c.header(l);
        return out;
    }
    // The table cells of a row as label and value pairs; without a row, the placeholder cells.
    TableRow tableRow(AppLanguage l, const std::optional<Row> &row) const { return tableRow(l, row, headers(l)); }
    TableRow tableRow(AppLanguage l, const std::optional<Row> &row, const QStringList &headerTexts) const
    {
        static const QString label = QStringLiteral("label");
        static const QString value = QStringLiteral("value");
        TableRow cells;
        cells.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const SalesListColumn<Row> &c = columns.at(i);
            QString text;
            if (row)
                text = c.table(*row, l);
            else
                text = c.placeholder ? c.placeholder(l) : QStringLiteral("-");
            QVariantMap cell;
            cell.insert(label, headerTexts.at(i));
            cell.insert(value, text);
            cells.append(std::move(cell));
        }
        return cells;
    }
    // The desktop table of the rows in their order, each row's cells made when the table draws it;
    // the placeholder row when there are none.
    TableRowSource tableSource(AppLanguage l, QList<Row> rows) const
    {
        const QStringList headerTexts = headers(l);
        if (rows.isEmpty())
            return {1, [this, l, headerTexts](int) { return tableRow(l, std::nullopt, headerTexts); }};
        return {int(rows.size()), [this, l, headerTexts, rows = std::move(rows)](int i) { return tableRow(l, rows.at(i), headerTexts); }};
    }
    QStringList exportCells(AppLanguage l, const Row &row) const
    {
        QStringList out;
        for (const SalesListColumn<Row> &c : columns)
            out << c.exportText(row, l);
        return out;
    }
    // The card of a row: titled by its invoice number (its items without one), the items below, the
    // key figures, and every column in the card's form for the detail sheet.
    ReportCardData card(AppLanguage l, const Row &row) const
    {
        ReportCardData card;
        card.title = row.invoiceNumber.isEmpty() ? row.itemName : DisplayNumber::ofRecord(row.invoiceNo, row.invoiceNumber);
        card.subtitle = row.itemName;
        if (cardFields)
            card.fields = cardFields(row, l);
        for (const SalesListColumn<Row> &c : columns)
            card.details.append(ReportTextMap{{QStringLiteral("label"), c.header(l)}, {QStringLiteral("value"), c.cardText(row, l)}});
        return card;
    }
};

// A sales report that lists invoices in ten columns (the sales return and sales discount reports):
// the key figures, the charts, the list as a table on desktop or cards otherwise under a header with
// the filter, the column chooser and the export menu (offered while the acting user may export), the
// filter dialog of dates and payment methods, and the export of the list cut to the chosen columns.
class SalesInvoiceListReportScreen : public SalesReportScreenFrame {
    Q_OBJECT
public:
    using Dates = std::optional<QDate>;

    // The texts of the filter dialog's two date fields.
    Observable<QString> fromDateController;
    Observable<QString> toDateController;

    SalesReportControllerBase *reportController() const { return _controller; }
    QDateTime pickedFromDate() const { return _pickedFromDate; }
    QDateTime pickedToDate() const { return _pickedToDate; }

    QCoro::Task<void> _openFilterDialog();
    QCoro::Task<void> _handleExport(QString kind);
    // A date field's text: trimmed, "dd/MM/yyyy"; empty or anything else is no bound.
    static std::optional<QDate> _parseDate(const QString &text);

protected:
    struct Texts {
        QString objectName;  // the screen's
        QString listName;    // the table's on desktop; the card list's is this with "Cards"
        QString fileBase;
        QStringView titleAr, titleEn, titleTr;
        QStringView listAr, listEn, listTr;
    };
    SalesInvoiceListReportScreen(Texts texts, QWidget *parent);
    void attachReport(SalesReportControllerBase *controller);

    QString title(AppLanguage language) const;
    QString pageTitle() const override;
    QWidget *body(bool desktop) override;

    virtual QStringList headers(AppLanguage language) const = 0;
    // The desktop table's rows, each made when the table draws it.
    virtual TableRowSource _buildDesktopTableData(AppLanguage language) const = 0;
    virtual QList<ReportCardData> cards(AppLanguage language) const = 0;
    // The export cells of every row in the list's order, made from a copy of the rows taken now: the
    // maker reads nothing of the screen, so that thousands of rows are made off the UI thread.
    virtual std::function<QList<QStringList>()> exportRowsMaker(AppLanguage language) const = 0;
    virtual QList<Report> _buildReports(AppLanguage language) const = 0;
    virtual QList<QWidget *> charts(AppLanguage language, QWidget *parent) const = 0;
    virtual QCoro::Task<void> applyDateFilter(Dates from, Dates to, QStringList methods) = 0;
    virtual QCoro::Task<void> resetFilters() = 0;

    QPointer<SalesReportControllerBase> _controller;
    // Where the dialog's two calendars open: the last date picked in each, at first the moment the
    // screen was made.
    QDateTime _pickedFromDate = QDateTime::currentDateTime();
    QDateTime _pickedToDate = QDateTime::currentDateTime();

private:
    QWidget *list(bool desktop, QWidget *parent);

    Texts texts_;
};

// The screen of one report controller and one row design: the list's table, cards and export rows
// are the controller's rows through the design, in the controller's order.
template <typename Controller, typename Row>
class SalesInvoiceListScreenOf : public SalesInvoiceListReportScreen {
public:
    Controller *controller() const { return static_cast<Controller *>(_controller.data()); }

protected:
    SalesInvoiceListScreenOf(Texts texts, const SalesListDesign<Row> &design, QWidget *parent)
        : SalesInvoiceListReportScreen(std::move(texts), parent), design_(design)
    {
        attachReport(&attachController<Controller>());
    }

    QStringList headers(AppLanguage l) const override { return design_.headers(l); }
    TableRowSource _buildDesktopTableData(AppLanguage l) const override { return design_.tableSource(l, controller()->rows.get()); }
    QList<ReportCardData> cards(AppLanguage l) const override
    {
        QList<ReportCardData> out;
        const QList<Row> rows = controller()->rows.get();
        out.reserve(rows.size());
        for (const Row &r : rows)
            out.append(design_.card(l, r));
        return out;
    }
    std::function<QList<QStringList>()> exportRowsMaker(AppLanguage l) const override
    {
        return [design = &design_, l, rows = controller()->rows.get()] {
            QList<QStringList> out;
            out.reserve(rows.size());
            for (const Row &r : rows)
                out.append(design->exportCells(l, r));
            return out;
        };
    }
    QCoro::Task<void> applyDateFilter(Dates from, Dates to, QStringList methods) override
    {
        return controller()->applyDateFilter(from, to, std::move(methods));
    }
    QCoro::Task<void> resetFilters() override { return controller()->resetFilters(); }

    const SalesListDesign<Row> &design_;
};
