#pragma once

#include "controllers/reports/account_statement_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/coalesced_call.h"
#include "core/widgets/desktop_table_metrics.h"
#include "models/reports/report_entity.h"
#include "services/report_export_service.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QVBoxLayout;

// The account statement of one employee: the customer and supplier ledger rows the employee recorded,
// with the opening balance before the chosen period, the totals, four summary cards, the period filter
// and the export. The controller is registered under the employee's tag while the screen is open.
class AccountStatementScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    AccountStatementScreen(AccountStatementEntityType entityType, QString employeeId, QString displayName, QString userId,
                           QWidget *parent = nullptr);
    ~AccountStatementScreen() override;

    AccountStatementController *controller() const { return _controller; }
    const QString &tag() const { return _tag; }
    bool canExport() const { return _canExport; }
    const QStringList &selectedColumns() const { return _selectedColumns; }
    void setSelectedColumns(const QStringList &columns);
    void readRoleGates() override;

    QCoro::Task<void> _handleExport(QString kind);
    void _openFilterDialog();

    // The texts and rows the screen and its exports show, in a language.
    static QString _title(AppLanguage language);
    // What the statement lists, where the employees list shows the employee's own balance.
    static QString _scopeText(AppLanguage language);
    static QString _entityLabel(AppLanguage language);
    static QStringList _columns(AppLanguage language);
    // "yyyy/MM/dd" with Latin digits; "-" without a date.
    static QString _formatDate(const std::optional<QDate> &date);
    static QString _openingDescription(AppLanguage language, const std::optional<QDate> &start);
    // The opening row, one row per statement line and the totals row, each six cells.
    static TableRows _tableData(AppLanguage language, const AccountStatementData &data, const std::optional<QDate> &start);
    // The same rows, each made when asked for (the screen's table draws from it).
    static TableRowSource _tableSource(AppLanguage language, const AccountStatementData &data, const std::optional<QDate> &start);
    // The same rows as texts, as the spreadsheet and the print take them.
    static QList<QStringList> _exportRows(AppLanguage language, const AccountStatementData &data, const std::optional<QDate> &start);
    static QStringList _rowMaps(const TableRow &row);
    static QList<Report> _summaryCards(AppLanguage language, const AccountStatementData &data);
    static QList<ReportCardData> _mobileCards(AppLanguage language, const AccountStatementData &data);
    // "Total (Owed by you)" for a closing balance of 0 or more, else "Total (Owed to you)".
    static QString _totalLabel(AppLanguage language, double closingBalance);
    // What the PDF of the statement carries, at the given moment.
    static AccountStatementInputs _pdfInputs(AppLanguage language, const AccountStatementData &data, const QString &displayName,
                                             const std::optional<QDate> &start, const std::optional<QDate> &end,
                                             const QDateTime &now);

    // Takes the PDF engine's place in tests.
    using PdfExporter = std::function<QCoro::Task<ExportResult>(AccountStatementInputs)>;
    static PdfExporter &pdfExporterForTests();

    DateTextController fromDateController;
    DateTextController toDateController;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What a built page shows: a page built for the same needs only its progress and error lines set.
    struct PageInputs {
        int dataStamp = 0;
        std::optional<QDate> start;
        AppLanguage language = AppLanguage::Arabic;
        bool desktop = true;
        QStringList columns;
        bool canExport = false;
        bool operator==(const PageInputs &) const = default;
    };

    void scheduleRebuild() { rebuildLater_.schedule(); }
    void rebuild();
    void updateStatus();
    QWidget *_statementSection(bool desktop, QWidget *parent);

    const QString _employeeId;
    const QString _displayName;
    const QString _userId;
    QString _tag;
    QPointer<AccountStatementController> _controller;
    QStringList _selectedColumns;
    bool _canExport = false;
    std::optional<bool> builtDesktop_;
    QVBoxLayout *root_ = nullptr;
    QWidget *page_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QLabel *error_ = nullptr;
    // Counts the statements the controller delivered, so that a page is built once per statement.
    int dataStamp_ = 0;
    std::optional<PageInputs> builtFor_;
    CoalescedCall rebuildLater_{this, [this] { rebuild(); }};
};
