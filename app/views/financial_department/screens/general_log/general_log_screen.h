#pragma once

#include "core/widgets/desktop_table_metrics.h"
#include "services/money/general_log_queries.h"
#include "services/report_export_service.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class QStandardItemModel;
class QVBoxLayout;
struct GeneralLogExportRow;

// One listed movement.
struct _LogEntry {
    QString id;
    QDateTime occurredAt;
    QString kind;
    QString walletKind;
    QString bankTitle;
    QString direction;
    double amount = 0;
    QString description;
    bool hasSource = false;
    std::optional<double> balanceAfter;

    std::optional<double> balanceBefore() const;
    static _LogEntry fromRow(const QVariantMap &row);
};

enum class _DatePreset { today, week, month, all, custom };

// A period: from inclusive, to exclusive, both at local midnight.
struct _DateRange {
    _DatePreset preset = _DatePreset::month;
    QDateTime from;
    QDateTime to;
    static _DateRange today(const QDateTime &now);
    static _DateRange week(const QDateTime &now);
    static _DateRange month(const QDateTime &now);
    static _DateRange all();
    static _DateRange custom(const QDate &start, const QDate &end);
};

// The table cells of one movement, and the table of all of them with its header row.
TableRow _ledgerRowCells(const _LogEntry &entry);
TableRows _ledgerTableData(const QList<_LogEntry> &entries);
GeneralLogExportRow _exportRow(const _LogEntry &entry);

// The pharmacy's money movements for a period and a wallet, with the totals, the wallet's running
// balance, the movement detail on a tap and the export for those allowed to export reports.
class GeneralLogScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit GeneralLogScreen(QWidget *parent = nullptr);
    ~GeneralLogScreen() override;

    void readRoleGates() override;

    // State, as tests read it.
    bool loading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const QList<_LogEntry> &entries() const { return entries_; }
    double inSum() const { return inSum_; }
    double outSum() const { return outSum_; }
    bool canExport() const { return canExport_; }
    const _DateRange &range() const { return range_; }
    int loadGeneration() const { return loadGeneration_; }
    std::optional<QString> _walletTitle() const;

    void selectPreset(_DatePreset preset);
    void selectWallet(GeneralLogQueries::Wallet wallet, const QString &bankId = {});
    void applyCustomRange(const QDate &start, const QDate &end);
    QCoro::Task<void> _load(QString organizationId, bool showSpinner = true);

    // What an export of a format would deliver: the headers, the rows with the totals, the title.
    struct ExportPlan {
        QStringList headers;
        QList<QStringList> rows;
        QString title;
    };
    ExportPlan exportPlan() const;
    QCoro::Task<void> _handleExport(QString format);
    void setExportColumns(const QStringList &columns) { exportColumns_ = columns; }
    // Takes the engine's place in tests.
    using Exporter = std::function<QCoro::Task<ExportResult>(QString format, QString fileBase, QStringList headers,
                                                             QList<QStringList> rows, QString title)>;
    static Exporter &exporterForTests();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _pickCustomRange();
    GeneralLogQueries::Filter filter() const;
    void render();
    QWidget *body();
    QWidget *_summaryBar(QWidget *parent);
    QWidget *_dateFilterBar(QWidget *parent);
    QWidget *_filterBar(QWidget *parent);
    QWidget *_list(QWidget *parent);
    QWidget *_exportMenu();

    std::optional<QString> organizationId_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<_LogEntry> entries_;
    double inSum_ = 0;
    double outSum_ = 0;
    int loadGeneration_ = 0;
    GeneralLogQueries::Wallet wallet_ = GeneralLogQueries::Wallet::all;
    QString bankId_;
    QList<GeneralLogQueries::BankOption> bankOptions_;
    _DateRange range_;
    std::optional<QStringList> exportColumns_;
    bool canExport_ = false;
    QVBoxLayout *outer_ = nullptr;
};
