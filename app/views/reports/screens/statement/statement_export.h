#pragma once

#include "core/utils/observable.h"
#include "models/reports/party_date_range.h"
#include "models/reports/party_statement.h"
#include "models/reports/statement_pdf_payload.h"
#include "services/report_export_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AppLocalizations;
class QWidget;
struct StatementTexts;

// The export of the shown statement as a PDF document, a spreadsheet or a printed table; the base of
// the statement bindings. One export runs at a time per party kind: the exporting flag lives in the
// report controller and is cleared on every path.
class _ExportPlumbing {
public:
    virtual ~_ExportPlumbing() = default;

    // "pdf", "excel" or "print"; any other format sets and clears the flag and exports nothing.
    // Completes when the export has finished; never throws. `export` is a keyword in C++.
    QCoro::Task<void> exportStatement(QString format, const AppLocalizations &l10n, QWidget *context = nullptr);

    // The export engine's entries; replaced in tests.
    struct Engine {
        std::function<QCoro::Task<ExportResult>(StatementPdfPayload)> pdf;
        std::function<QCoro::Task<ExportResult>(QString fileBase, QStringList headers, QList<QStringList> rows,
                                                QStringList numberFormats)>
            excel;
        std::function<QCoro::Task<ExportResult>(QStringList headers, QList<QStringList> rows, QString title)> print;
    };
    static Engine &engine();

    static QStringList exportHeaders(const StatementTexts &t, bool detailed, bool hasNotes);
    // The spreadsheet number format of each column of exportHeaders: amounts and quantities are
    // figures, the entry number, date and texts stay text.
    static QStringList exportNumberFormats(bool detailed, bool hasNotes);
    static QList<QStringList> exportRows(const PartyStatement &statement, bool detailed, const QString &openingLabel,
                                         const StatementTexts &t);
    static StatementPdfLabels pdfLabels(const StatementTexts &t, const QString &openingLabel, const QString &accountNameLabel);
    static StatementPdfPayload pdfPayload(const StatementTexts &t, const PartyStatement &statement, bool detailed,
                                          const QString &fileBase, const QString &openingLabel, const QString &periodText,
                                          const QString &title, const QString &accountNameLabel);
    static StatementPdfRow _pdfRow(const PartyStatementRow &row, int number, bool detailed);

    // What an export needs, read once when it starts.
    struct Prepared {
        QString format;
        QString fileBase;
        QString title;
        QString periodText;
        QStringList headers;
        QStringList numberFormats;
        QList<QStringList> rows;
        StatementPdfPayload payload;
        QString failedTemplate;
    };
    static QCoro::Task<void> runExport(Prepared prepared, std::function<void()> done, QPointer<QWidget> context);

protected:
    virtual Observable<bool> &exportingFlag() = 0;
    virtual std::shared_ptr<const PartyStatement> currentStatement(const AppLocalizations &l10n) = 0;
    virtual bool detailedNow() const = 0;
    virtual PartyDateRange rangeNow() const = 0;
    virtual QString openingLabel(const AppLocalizations &l10n) const = 0;
    virtual QString accountNameLabel(const AppLocalizations &l10n) const = 0;
    virtual QString fileBase() const = 0;
};
