#pragma once

#include "controllers/reports/sales_movement_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/observable.h"
#include "core/widgets/desktop_table_metrics.h"
#include "models/reports/sales_journal_entry.h"
#include "services/report_export_service.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/screens/sales_reports/sales_journal_rows.h"
#include "views/reports/screens/sales_reports/sales_report_screen_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// What the user chose in the large-export warning.
enum class SalesMovementExportChoice { pickPeriod, proceed, cancel };
QString salesMovementExportChoiceText(SalesMovementExportChoice choice);
// A PDF or a printout of more than 500 invoices asks first; a spreadsheet never does.
bool salesMovementExportNeedsWarning(const QString &format, int invoiceCount);
// The warning; any close other than its three buttons is a cancel.
QCoro::Task<SalesMovementExportChoice> showSalesMovementLargeExportDialog(QWidget *context, int invoiceCount);

// The sales and returns of a period, optionally beside a second period: the key figures or their
// comparison, the range presets, the daily trend, sales per employee, the payment methods and the
// journal of every invoice with its lines (a table on desktop, cards otherwise), with export.
class SalesMovementReportScreen : public SalesReportScreenFrame {
    Q_OBJECT
public:
    explicit SalesMovementReportScreen(QWidget *parent = nullptr);
    ~SalesMovementReportScreen() override;

    // The texts of the filter dialog's two date fields.
    Observable<QString> fromDateController;
    Observable<QString> toDateController;

    SalesMovementReportController *controller() const { return _controller; }
    bool canViewCost() const { return _canViewCost; }

    void readRoleGates() override;
    QCoro::Task<void> _openPeriodDialog();
    QCoro::Task<void> _openFilterDialog();
    QCoro::Task<bool> _confirmLargeExport(QString format);
    QCoro::Task<void> _handleExport(QString format);
    // Text of a date field: trimmed, "dd/MM/yyyy"; empty or anything else is no date.
    static std::optional<QDate> _parseDate(const QString &text);

    // The daily trend's number helpers.
    static double _niceMaxY(double v);
    // What the journal's payment method "Debit", its invoice count and (when shown) its cost price count.
    static QString _figuresNote(AppLanguage language, bool withCost);
    static QString _dM(const QString &label);
    static QString _compact(double x);

    QString _formatMoney(double value) const;
    QString _formatPaymentMethod(const QString &value) const;
    QList<ReportCardData> _journalCards(AppLanguage language, const QList<SalesJournalEntry> &journal) const;
    // The same cards made as the list shows them, one per invoice.
    ReportCardList::CardSource _journalCardSource(AppLanguage language, QList<SalesJournalEntry> journal) const;

    // Where the filter dialog's two calendars open: the date last picked in each, at first the moment
    // the screen was made.
    QDateTime pickedFromDate() const { return _pickedFromDate; }
    QDateTime pickedToDate() const { return _pickedToDate; }

    // Takes the engine's place in tests.
    using Exporter = std::function<QCoro::Task<ExportResult>(QString format, SalesJournalExportData data, QString title)>;
    static Exporter &exporterForTests();

protected:
    QString pageTitle() const override;
    QWidget *body(bool desktop) override;
    QList<BodyPart> bodyParts(bool desktop) override;
    bool updateInPlace(QWidget *page) override;

private:
    QWidget *_buildReports(QWidget *parent) const;
    QWidget *_buildCompareKpis(QWidget *parent) const;
    QWidget *_dateControls(QWidget *parent);
    QWidget *_buildSalesMovementChart(bool desktop, std::optional<double> width, QWidget *parent) const;
    // The width of a chart of the desktop row (the sales chart three fifths, the methods two); none
    // on a narrower page, where each takes the page's width.
    std::optional<double> _chartWidth(bool desktop, int fifths) const;
    QWidget *_buildPaymentMethodsChart(std::optional<double> width, QWidget *parent) const;
    QWidget *_dailyTrendCard(AppLanguage language, QWidget *parent) const;
    QWidget *_lineChart(const QList<SalesChartPointModel> &a, const QList<SalesChartPointModel> &b, bool compare,
                        QWidget *parent) const;
    QWidget *_compareFooter(QWidget *parent) const;
    // The journal section; on a narrow window its cards from the source given, else made here.
    QWidget *_journal(bool desktop, QWidget *parent, std::optional<ReportCardList::CardSource> cards = std::nullopt);

    QPointer<SalesMovementReportController> _controller;
    QDateTime _pickedFromDate = QDateTime::currentDateTime();
    QDateTime _pickedToDate = QDateTime::currentDateTime();
    bool _canViewCost = true;
};
