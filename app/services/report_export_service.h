#pragma once

#include "core/error/result.h"
#include "core/localization/app_language.h"
#include "models/reports/statement_pdf_payload.h"
#include "services/report_pdf_theme.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// What every export operation answers instead of failing.
struct ExportResult {
    ExportResult(bool ok = false, bool shared = false, std::optional<QString> error = std::nullopt,
                 std::optional<QString> savedPath = std::nullopt, std::optional<QString> openError = std::nullopt)
        : ok(ok), shared(shared), error(std::move(error)), savedPath(std::move(savedPath)), openError(std::move(openError))
    {
    }

    bool ok = false;
    bool shared = false;
    std::optional<QString> error;
    // The file written, when the export wrote one: a written file is a success, whether or not it
    // could be opened afterwards.
    std::optional<QString> savedPath;
    // Why the written file could not be opened or its folder shown (the file itself is there).
    std::optional<QString> openError;

    static ExportResult failed(std::optional<QString> error) { return ExportResult{false, false, std::move(error)}; }
};

// The three texts framing every page of an export, in the export language.
struct _PdfChrome {
    QString issuedLine;
    QString printDateLabel;
    QString pageTemplate;
    QString pageText(int current, int total) const;
};

// Everything the worker needs for a table document; copied to it whole.
struct _GenericPdfJob {
    PdfAssets assets;
    QStringList headers;
    QList<QStringList> rows;
    QString title;
    std::optional<QString> pharmacyName;
    std::optional<QString> pharmacyAddress;
    std::optional<QString> pharmacyPhone;
    _PdfChrome chrome;
    std::optional<QList<bool>> emphasizedRows;
    std::optional<QList<bool>> tintedRows;

    _GenericPdfJob withoutImages() const
    {
        _GenericPdfJob copy = *this;
        copy.assets = assets.withoutImages();
        return copy;
    }
};

// A built table document: the PDF bytes and, when asked for printing, its pages as PNG images.
struct _BuiltPdf {
    QByteArray pdf;
    QList<QByteArray> pngPages;
    int pageCount = 0;
};

struct ExcelPlainJob {
    QStringList headers;
    QList<QStringList> rows;
    bool rtl = true;
    // Per column: the spreadsheet number format its figures are written with, or empty for a text
    // column. Missing entries are text.
    QStringList numberFormats;
};

struct ExcelMarkedJob {
    QList<bool> emphasized;
    QStringList headers;
    QList<QStringList> rows;
    bool rtl = true;
    QList<bool> tinted;
};

// The employee account statement as its screen prepares it.
struct AccountStatementInputs {
    QString entityLine;
    QString totalLabel;
    QString totalValue;
    QString printDate;
    QString dateLabel;
    QString printTime;
    QString timeLabel;
    QStringList headers;
    QStringList openingRow;
    QList<QStringList> rows;
    QString periodLine;
    QString title;
    QStringList totalsRow;
};

struct _AccountStatementPdfJob {
    PdfAssets assets;
    std::optional<QString> pharmacyName;
    std::optional<QString> pharmacyAddress;
    std::optional<QString> pharmacyPhone;
    AccountStatementInputs inputs;
    _PdfChrome chrome;
};

// The input of the background build of a party statement, copied to the worker whole.
struct StatementPdfJob {
    PdfAssets assets;
    std::optional<QString> pharmacyName;
    std::optional<QString> pharmacyAddress;
    std::optional<QString> pharmacyPhone;
    bool rtl = true;
    QString generatedLine;
    QString printDateText;
    StatementPdfPayload payload;
};

// The pharmacy of the current role, as the documents print it.
struct _ExportPharmacy {
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> logoUrl;
};

// Turns report tables and statements into PDF documents, spreadsheets and print jobs, and hands the
// files to the user. No public operation fails: every outcome comes back as an ExportResult.
class ReportExportService {
public:
    static const QString pdfMime;
    static const QString xlsxMime;
    // Number formats of spreadsheet columns that hold figures: amounts with two decimals and
    // thousands separators, quantities as they are.
    static const QString amountCellFormat;
    static const QString quantityCellFormat;

    static QCoro::Task<ExportResult> exportPdf(QString fileBase, QStringList headers, QList<QStringList> rows,
                                               QString title, std::optional<QList<bool>> emphasizedRows = {},
                                               std::optional<QList<bool>> tintedRows = {});
    static QCoro::Task<ExportResult> printTable(QStringList headers, QList<QStringList> rows, QString title,
                                                std::optional<QList<bool>> emphasizedRows = {},
                                                std::optional<QList<bool>> tintedRows = {});
    static QCoro::Task<ExportResult> exportExcel(QString fileBase, QStringList headers, QList<QStringList> rows,
                                                 std::optional<QList<bool>> emphasizedRows = {},
                                                 std::optional<QList<bool>> tintedRows = {});
    // A plain spreadsheet whose columns with a number format hold numbers (Excel can sum them).
    static QCoro::Task<ExportResult> exportNumericExcel(QString fileBase, QStringList headers, QList<QStringList> rows,
                                                        QStringList numberFormats);
    static QCoro::Task<ExportResult> exportAccountStatementPdf(AccountStatementInputs inputs);
    // The customer or supplier statement: built in the worker by StatementPdfBuilder, delivered as
    // the payload's file base + ".pdf". Failures come back as unsuccessful results.
    static QCoro::Task<ExportResult> exportStatementPdf(StatementPdfPayload payload);
    // The job of a statement export: the current pharmacy, the export language's direction and frame texts.
    static StatementPdfJob _statementJob(PdfAssets assets, const _ExportPharmacy &pharmacy, StatementPdfPayload payload);
    static QCoro::Task<ExportResult> deliverPdfBytes(QByteArray bytes, QString name);
    // Prints ready PDF bytes; the printing plugin prints page images, so callers pass the pages they
    // rendered with the document. Without pages the share sheet is offered at once.
    static QCoro::Task<ExportResult> printPdfBytes(QByteArray bytes, QString name, QList<QByteArray> pngPages = {});
    static QCoro::Task<PdfBranding> currentBranding();

    // Shared helpers.
    static bool exportIsRtl();
    static QPair<QStringList, QList<QStringList>> applyRtlColumnOrder(QStringList headers, QList<QStringList> rows,
                                                                       bool rtl);
    static QString normalizePdfText(const QString &text, int maxLength);
    // In the given language, else the active one.
    static QString pageLabel(int current, int total, std::optional<AppLanguage> language = std::nullopt);
    static QString _two(int value);

    // The document pipeline.
    static QList<QList<QStringList>> chunkRowsForPdf(const QList<QStringList> &rows);
    static QPageLayout::Orientation resolvePdfPageFormat(int columns);
    static QVector<double> _buildPdfColumnWidths(const QStringList &headers, const QList<QStringList> &rows);
    static QList<QList<bool>> emphasisChunksForPdf(const QList<bool> &flags, const QList<QList<QStringList>> &groups);
    static PdfTable emphasisTable(QVector<double> widths, const QList<bool> &emphasis, const QStringList &headers,
                                  const QList<QStringList> &rows, const QList<bool> &tints);
    static _PdfChrome _chrome();
    static QString _dateOnly();
    static Result<_BuiltPdf> _buildGenericPdf(const _GenericPdfJob &job, bool withPages = false);
    // Builds in the background worker, with the one retry without logos.
    static QCoro::Task<Result<_BuiltPdf>> _runGenericPdfJob(_GenericPdfJob job, bool withPages = false);
    static Result<_BuiltPdf> _buildAccountStatementPdf(const _AccountStatementPdfJob &job);
    static PdfTableRow _statementRow(const QStringList &cells, bool bold = false,
                                     std::optional<QColor> rowBg = std::nullopt);
    static PdfTableCell _statementCell(const QString &text, std::optional<QColor> bg = std::nullopt, bool bold = false,
                                       double fontSize = 9, std::optional<QColor> textColor = std::nullopt);

    // Spreadsheets (worker side).
    static std::optional<QByteArray> buildExcelBytes(ExcelPlainJob job);
    static std::optional<QByteArray> buildMarkedExcelBytes(ExcelMarkedJob job);

    // Delivery.
    static Result<QString> writeStepped(const QString &folder, const QString &name, const QByteArray &bytes);
    static QString _sanitizeFileName(const QString &text);
    static QCoro::Task<ExportResult> _deliverFile(QByteArray bytes, QString fileName, QString mimeType);
    static QCoro::Task<ExportResult> _handOver(QString path, QString mimeType);
    static QCoro::Task<ExportResult> _exportExcel(QString fileBase, QStringList headers, QList<QStringList> rows,
                                                  std::optional<QList<bool>> emphasizedRows,
                                                  std::optional<QList<bool>> tintedRows, QStringList numberFormats);

    // The current role's pharmacy (name, address, phone, logo address); all absent when none is chosen.
    static _ExportPharmacy _currentPharmacy();

private:
    static QCoro::Task<Result<_BuiltPdf>> _generatePdf(QStringList headers, QList<QStringList> rows, QString title,
                                                       std::optional<QList<bool>> emphasizedRows,
                                                       std::optional<QList<bool>> tintedRows, bool withPages);
    static QCoro::Task<ExportResult> _printWithShareFallback(QString name, QByteArray pdf, QList<QByteArray> pages,
                                                             QString context);
};
