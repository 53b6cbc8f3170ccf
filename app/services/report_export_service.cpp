/*
 * Turns tables and statements into PDF or xlsx bytes, then saves, opens, shares or prints them.
 * The PDF entry points read the pharmacy, load fonts and logos, and pack everything into a job
 * record; `inWorker` builds the job on another thread and brings a failure back as a value. File
 * exports end in `_deliverFile`, which writes on a worker and passes the path to `_handOver`.
 * Printing goes through `_printWithShareFallback`, which shares a temporary file when nothing was
 * printed. The texts that depend on the language are put into the job before the worker starts.
 */
#include "services/report_export_service.h"

#include "core/error/app_errors.h"
#include "core/helper/file_delivery.h"
#include "core/localization/app_language.h"
#include "core/platform/platform_channels.h"
#include "core/utils/bidi_safe_text.h"
#include "core/utils/clock.h"
#include "core/utils/json_qt.h"
#include "models/auth/organization.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/statement/statement_pdf_builder.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

const QString ReportExportService::pdfMime = QStringLiteral("application/pdf");
const QString ReportExportService::xlsxMime =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
// In this format 1234.5 shows as 1,234.50; General, below, adds neither grouping nor fixed
// decimals.
const QString ReportExportService::amountCellFormat = QStringLiteral("#,##0.00");
const QString ReportExportService::quantityCellFormat = QStringLiteral("General");

namespace {

const QString kPrintingChannel = QStringLiteral("kavelo/printing");
const QString kShareChannel = QStringLiteral("kavelo/share");

constexpr int kRowsPerGroup = 20;
constexpr int kHeaderLimit = 40;
constexpr int kCellLimit = 80;
constexpr int kWidthSampleRows = 25;

// The texts of export documents, in the export language (Arabic unless English or Turkish).
QString exportTr(QStringView ar, QStringView en, QStringView tr)
{
    return tx(ar, en, tr);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// A run of this system's own tasks inside the worker; the worker catches everything so that a
// failure comes back as a value.
template <typename F>
auto inWorker(F f)
{
    // The return type is that of f, and both catch branches convert a Failure into it, so f must
    // return a Result. The closure owns f, and with it the captured job, because it can run after
    // the function that started it has returned.
    return QtConcurrent::run([f = std::move(f)]() mutable -> decltype(f()) {
        try {
            return f();
        } catch (const std::exception &e) {
            return UnexpectedFailure(errorText(e));
        } catch (...) {
            return UnexpectedFailure(QStringLiteral("unknown error"));
        }
    });
}

QString optText(const std::optional<QString> &t)
{
    return t.value_or(QString());
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString temporaryFolder()
{
    return QDir::tempPath();
}

} // namespace

// ---- helpers -------------------------------------------------------------------------------------

QString _PdfChrome::pageText(int current, int total) const
{
    // The template is copied because it is filled again for each page: "Page {current} of {total}"
    // with 2 and 5 gives "Page 2 of 5".
    QString text = pageTemplate;
    text.replace(QStringLiteral("{current}"), QString::number(current));
    text.replace(QStringLiteral("{total}"), QString::number(total));
    return text;
}

bool ReportExportService::exportIsRtl()
{
    return languageCode(activeLanguage()).toLower() == QLatin1String("ar");
}

// Mirrors headers and rows together. Each row is reversed by its own length, so rows are expected
// to be as long as the headers; A, B, C becomes C, B, A. The order of the rows does not change, so
// flags kept per row stay valid.
QPair<QStringList, QList<QStringList>> ReportExportService::applyRtlColumnOrder(QStringList headers,
                                                                                 QList<QStringList> rows, bool rtl)
{
    if (!rtl)
        return {headers, rows};
    std::reverse(headers.begin(), headers.end());
    for (QStringList &row : rows)
        std::reverse(row.begin(), row.end());
    return {headers, rows};
}

QString ReportExportService::normalizePdfText(const QString &text, int maxLength)
{
    // Line breaks must be replaced before blanks, because \s matches them too and would turn them
    // into plain spaces. "a\r\n b" becomes "a |  b" and then "a | b".
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString t = text;
    t.replace(lineBreaks, QStringLiteral(" | "));
    t.replace(spaces, QStringLiteral(" "));
    t = t.trimmed();
    // With a limit of 10, a longer text keeps 7 characters and gets "...", which makes 10 again. A
    // limit of 3 or less leaves no room for the dots, and a negative one gives an empty text.
    if (t.size() > maxLength)
        t = maxLength <= 3 ? t.left(std::max(maxLength, 0)) : t.left(maxLength - 3) + QStringLiteral("...");
    // Done after the cut, so that the cut never falls inside the text bidiSafe returns.
    return bidiSafe(t);
}

QString ReportExportService::pageLabel(int current, int total, std::optional<AppLanguage> language)
{
    const QString c = QString::number(current), n = QString::number(total);
    switch (language.value_or(activeLanguage())) {
    case AppLanguage::English:
        return QStringLiteral("Page ") + c + QStringLiteral(" of ") + n;
    case AppLanguage::Turkish:
        return QStringLiteral("Sayfa ") + c + QStringLiteral(" / ") + n;
    default:
        return QStringLiteral("صفحة ") + c + QStringLiteral(" من ") + n;
    }
}

// Pads 7 to "07"; a wider number stays whole, since rightJustified does not truncate by default.
QString ReportExportService::_two(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString ReportExportService::_dateOnly()
{
    // QString::number ignores the locale, so the date has the same digits and order in each export
    // language.
    const QDate d = Clock::now().date();
    return QString::number(d.year()) + QLatin1Char('-') + _two(d.month()) + QLatin1Char('-') + _two(d.day());
}

_PdfChrome ReportExportService::_chrome()
{
    // Date and time come from one reading of the clock; two readings around midnight could pair
    // the old date with the new time.
    const QDateTime now = Clock::now();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString stamp = QString::number(d.year()) + QLatin1Char('-') + _two(d.month()) + QLatin1Char('-') +
                          _two(d.day()) + QLatin1Char(' ') + _two(t.hour()) + QLatin1Char(':') + _two(t.minute());
    _PdfChrome chrome;
    chrome.issuedLine = exportTr(u"صادر", u"Issued", u"Veriliş") + QStringLiteral(": ") + stamp;
    chrome.printDateLabel = exportTr(u"تاريخ الطباعة", u"Print Date", u"Baskı Tarihi");
    // The placeholders stay in the text because the page count is known only after the layout;
    // pageText fills them in for each page.
    chrome.pageTemplate = exportTr(u"صفحة {current} من {total}", u"Page {current} of {total}",
                                   u"Sayfa {current} / {total}");
    return chrome;
}

_ExportPharmacy ReportExportService::_currentPharmacy()
{
    // The current role's pharmacy, read from the stored role record.
    _ExportPharmacy out;
    try {
        const QVariant stored = selectedRoleFromCache().value(QStringLiteral("organization"));
        // Without a role, or with an organization that is not a map, all fields stay absent and
        // the document is made without them.
        if (stored.typeId() != QMetaType::QVariantMap)
            return out;
        const Organization org = Organization::fromJson(JsonQt::fromVariant(stored));
        // Makes an empty text the same as a missing one, so later code has one case to test.
        auto present = [](const std::optional<QString> &t) {
            return t && !t->isEmpty() ? t : std::optional<QString>();
        };
        out.name = present(org.name);
        out.address = present(org.address);
        out.phone = present(org.phoneNum);
        out.logoUrl = present(org.logo);
    } catch (...) {
        // A fresh value rather than `out`: a failure half way must not leave some of the fields
        // filled.
        return _ExportPharmacy{};
    }
    return out;
}

// ---- the table document --------------------------------------------------------------------------

QList<QList<QStringList>> ReportExportService::chunkRowsForPdf(const QList<QStringList> &rows)
{
    QList<QList<QStringList>> groups;
    // 45 rows give groups of 20, 20 and 5; mid() stops at the end of the list.
    for (int i = 0; i < rows.size(); i += kRowsPerGroup)
        groups << rows.mid(i, kRowsPerGroup);
    // A table without rows still gets one empty group, so the document has a section that shows
    // the headers.
    if (groups.isEmpty())
        groups << QList<QStringList>{};
    return groups;
}

QPageLayout::Orientation ReportExportService::resolvePdfPageFormat(int columns)
{
    return columns >= 7 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QVector<double> ReportExportService::_buildPdfColumnWidths(const QStringList &headers, const QList<QStringList> &rows)
{
    QVector<double> widths;
    for (int c = 0; c < headers.size(); ++c) {
        qsizetype longest = headers[c].size();
        // Only the first 25 rows are measured, so a long text further down does not widen its
        // column. A row too short to reach the column counts as length 0.
        for (int r = 0; r < rows.size() && r < kWidthSampleRows; ++r)
            longest = std::max(longest, c < rows[r].size() ? rows[r][c].size() : qsizetype(0));
        // One unit for nine characters, kept between 0.8 and 4.0: a longest text of 18 gives 2.0,
        // one of 5 is raised to 0.8 and one of 60 is held at 4.0. The limits keep a column from
        // shrinking to nothing or crowding out the others.
        widths << std::clamp(double(longest) / 9.0, 0.8, 4.0);
    }
    return widths;
}

// Cuts the flat list of flags at the same places as the rows. `start` is the table index of the
// group's first row, so with 45 rows flag 20 opens the second group. Missing flags count as false
// and surplus ones are ignored.
QList<QList<bool>> ReportExportService::emphasisChunksForPdf(const QList<bool> &flags,
                                                             const QList<QList<QStringList>> &groups)
{
    QList<QList<bool>> out;
    int start = 0;
    for (const auto &group : groups) {
        QList<bool> chunk;
        for (int j = 0; j < group.size(); ++j)
            chunk << (start + j < flags.size() ? flags[start + j] : false);
        out << chunk;
        start += int(group.size());
    }
    return out;
}

PdfTable ReportExportService::emphasisTable(QVector<double> widths, const QList<bool> &emphasis,
                                            const QStringList &headers, const QList<QStringList> &rows,
                                            const QList<bool> &tints)
{
    PdfTable table = ReportPdfTheme::styledTable(std::move(widths), headers, rows);
    // Flags are matched by index, so table.rows[r] has to stand for the r-th row passed in.
    for (int r = 0; r < table.rows.size(); ++r) {
        const bool emphasised = r < emphasis.size() && emphasis[r];
        const bool tinted = r < tints.size() && tints[r];
        std::optional<QColor> fill;
        // The tint decides the colour when a row has both marks, while the weight follows the
        // emphasis alone: such a row is light red and bold.
        if (tinted)
            fill = QColor(0xFF, 0xEC, 0xEC);
        else if (emphasised)
            fill = QColor(0xE8, 0xEE, 0xF7);
        for (PdfTableCell &cell : table.rows[r].cells) {
            // Replaces the fill and weight from styledTable for unmarked rows as well; their cells
            // end up without a fill and not bold.
            cell.fill = fill;
            cell.bold = emphasised;
        }
        // The fill covers cells the row does not have too.
        if (fill)
            table.rows[r].fill = fill;
    }
    return table;
}

Result<_BuiltPdf> ReportExportService::_buildGenericPdf(const _GenericPdfJob &job, bool withPages)
{
    const PdfFonts fonts = ReportPdfTheme::themeFromAssets(job.assets);
    // Comes first because the header, the tables and the footer are all measured and drawn with
    // these fonts.
    if (fonts.regular.isEmpty())
        return UnexpectedFailure(QStringLiteral("The document font could not be read."));
    // A logo that is there but does not decode breaks the document, as the writer would.
    const auto logo = ReportPdfTheme::logoFromAssets(job.assets);
    const auto appLogo = ReportPdfTheme::appLogoFromAssets(job.assets);
    // Only a logo that was loaded and does not decode is an error; an absent one is simply left
    // out. This failure is what leads _runGenericPdfJob to its second attempt.
    if (job.assets.pharmacyLogo && !logo)
        return UnexpectedFailure(QStringLiteral("The pharmacy logo could not be drawn."));
    if (job.assets.appLogo && !appLogo)
        return UnexpectedFailure(QStringLiteral("The application logo could not be drawn."));

    // Texts are normalised before the widths are worked out, so a column is sized by the shortened
    // text that is printed and not by the raw one.
    QStringList headers;
    for (const QString &h : job.headers)
        headers << normalizePdfText(h, kHeaderLimit);
    QList<QStringList> rows;
    rows.reserve(job.rows.size());
    for (const QStringList &row : job.rows) {
        QStringList cells;
        for (const QString &cell : row)
            cells << normalizePdfText(cell, kCellLimit);
        rows << cells;
    }
    const auto groups = chunkRowsForPdf(rows);
    const auto orientation = resolvePdfPageFormat(int(headers.size()));
    const QVector<double> widths = _buildPdfColumnWidths(headers, rows);
    const QString printDate = job.chrome.printDateLabel + QStringLiteral(": ") + _dateOnly();
    // Cut by the same groups as the rows, so (*emphasis)[g] has one flag for each row of
    // groups[g].
    const std::optional<QList<QList<bool>>> emphasis =
        job.emphasizedRows ? std::optional(emphasisChunksForPdf(*job.emphasizedRows, groups)) : std::nullopt;
    // Tints count only beside an emphasis list. Without that list each flag is false and the plain
    // styled table is used.
    const QList<QList<bool>> tints =
        emphasisChunksForPdf(job.emphasizedRows ? job.tintedRows.value_or(QList<bool>{}) : QList<bool>{}, groups);

    const PdfBox header = ReportPdfTheme::pharmacyHeader(fonts, logo, optText(job.pharmacyAddress),
                                                         optText(job.pharmacyName), optText(job.pharmacyPhone),
                                                         job.title, job.chrome.issuedLine);
    // The footer's function is called later, during layout and painting, so it keeps its own copy
    // instead of a reference into the job.
    const _PdfChrome chrome = job.chrome;
    const PdfFooter footer = ReportPdfTheme::footer(
        fonts, appLogo, [chrome](int c, int n) { return chrome.pageText(c, n); }, printDate);

    // Each group becomes a section with its own header, footer and table. All of them use the same
    // widths, so the columns line up from one section to the next.
    QVector<PdfSection> sections;
    for (int g = 0; g < groups.size(); ++g) {
        PdfSection section;
        section.orientation = orientation;
        section.direction = Qt::RightToLeft;
        section.fonts = fonts;
        section.header = header;
        section.footerHeight = footer.height;
        section.paintFooter = footer.paint;
        section.body << PdfBlock::ofTable(emphasis ? emphasisTable(widths, (*emphasis)[g], headers, groups[g], tints[g])
                                                   : ReportPdfTheme::styledTable(widths, headers, groups[g]));
        sections << section;
    }
    const PdfPageLayout layout(sections);
    QString error;
    auto pdf = layout.toPdf(job.title, &error);
    // No value means that writing failed; `error` then holds the reason.
    if (!pdf)
        return UnexpectedFailure(error);
    _BuiltPdf built{*pdf, {}, layout.pageCount()};
    // Page images are needed only for printing, which sends them to the printing channel. A file
    // export passes false and is spared the rendering.
    if (withPages)
        built.pngPages = layout.toPngPages();
    return built;
}

namespace {
QFuture<Result<_BuiltPdf>> genericInWorker(_GenericPdfJob job, bool withPages)
{
    return inWorker([job, withPages]() -> Result<_BuiltPdf> {
        return ReportExportService::_buildGenericPdf(job, withPages);
    });
}

// Reports the first failure even when the second attempt succeeds; otherwise a document without
// its logos would leave no trace of the cause.
void reportRetry(const _GenericPdfJob &job, const Failure &failure)
{
    QVariantMap info;
    info.insert(QStringLiteral("columns"), int(job.headers.size()));
    info.insert(QStringLiteral("rows"), int(job.rows.size()));
    AppErrors::report(failure.message(), QStringLiteral("ReportExportService._generatePdf (retrying without logos)"),
                      info);
}
} // namespace

// A failed first build gets one more attempt without images, whatever the failure was, provided
// there was an image to leave out. The result of the second attempt is final.
QCoro::Task<Result<_BuiltPdf>> ReportExportService::_runGenericPdfJob(_GenericPdfJob job, bool withPages)
{
    // The job is passed as a copy because the retry and its report need it again.
    Result<_BuiltPdf> first = co_await genericInWorker(job, withPages);
    if (first.isRight() || (!job.assets.pharmacyLogo && !job.assets.appLogo))
        co_return first;
    reportRetry(job, first.failure());
    co_return co_await genericInWorker(job.withoutImages(), withPages);
}

namespace {
_GenericPdfJob makeGenericJob(PdfAssets assets, QStringList headers, QList<QStringList> rows, QString title,
                              const _ExportPharmacy &pharmacy, std::optional<QList<bool>> emphasizedRows,
                              std::optional<QList<bool>> tintedRows)
{
    // Columns are mirrored here, before the widths are worked out in the worker, so the widths
    // already follow the printed order. The emphasis and tint flags belong to rows and need no
    // change.
    auto ordered = ReportExportService::applyRtlColumnOrder(std::move(headers), std::move(rows),
                                                            ReportExportService::exportIsRtl());
    _GenericPdfJob job;
    job.assets = std::move(assets);
    job.headers = std::move(ordered.first);
    job.rows = std::move(ordered.second);
    job.title = std::move(title);
    job.pharmacyName = pharmacy.name;
    job.pharmacyAddress = pharmacy.address;
    job.pharmacyPhone = pharmacy.phone;
    job.chrome = ReportExportService::_chrome();
    job.emphasizedRows = std::move(emphasizedRows);
    job.tintedRows = std::move(tintedRows);
    return job;
}
} // namespace

QCoro::Task<Result<_BuiltPdf>> ReportExportService::_generatePdf(QStringList headers, QList<QStringList> rows,
                                                                 QString title,
                                                                 std::optional<QList<bool>> emphasizedRows,
                                                                 std::optional<QList<bool>> tintedRows, bool withPages)
{
    // Read before the assets, since the logo to load comes from this record.
    const _ExportPharmacy pharmacy = _currentPharmacy();
    auto assets = co_await ReportPdfTheme::loadAssets(pharmacy.logoUrl);
    if (!assets)
        co_return assets.failure();
    _GenericPdfJob job = makeGenericJob(assets.takeValue(), std::move(headers), std::move(rows), std::move(title),
                                        pharmacy, std::move(emphasizedRows), std::move(tintedRows));
    co_return co_await _runGenericPdfJob(std::move(job), withPages);
}

QCoro::Task<ExportResult> ReportExportService::exportPdf(QString fileBase, QStringList headers,
                                                         QList<QStringList> rows, QString title,
                                                         std::optional<QList<bool>> emphasizedRows,
                                                         std::optional<QList<bool>> tintedRows)
{
    try {
        // The last argument leaves out the page images, which a file export does not use.
        auto built = co_await _generatePdf(std::move(headers), std::move(rows), std::move(title),
                                           std::move(emphasizedRows), std::move(tintedRows), false);
        if (!built) {
            // A failure that comes back as a value is reported here and a thrown one in the catch.
            // A failure result from the delivery is returned without a report.
            AppErrors::report(built.failure().message(), QStringLiteral("ReportExportService.exportPdf"));
            co_return ExportResult::failed(built.failure().message());
        }
        // Awaited inside the try block, so that an exception from the delivery still reaches the
        // catch below.
        co_return co_await _deliverFile(built.value().pdf, _sanitizeFileName(fileBase) + QStringLiteral(".pdf"),
                                        pdfMime);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ReportExportService.exportPdf"));
        co_return ExportResult::failed(errorText(e));
    }
}

QCoro::Task<ExportResult> ReportExportService::printTable(QStringList headers, QList<QStringList> rows, QString title,
                                                          std::optional<QList<bool>> emphasizedRows,
                                                          std::optional<QList<bool>> tintedRows)
{
    const QString context = QStringLiteral("ReportExportService.printTable");
    try {
        // The title is copied, not moved, because it also names the print job below.
        auto built = co_await _generatePdf(std::move(headers), std::move(rows), title, std::move(emphasizedRows),
                                           std::move(tintedRows), true);
        if (!built) {
            AppErrors::report(built.failure().message(), context);
            co_return ExportResult::failed(built.failure().message());
        }
        co_return co_await _printWithShareFallback(title, built.value().pdf, built.value().pngPages, context);
    } catch (const std::exception &e) {
        AppErrors::report(e, context);
        co_return ExportResult::failed(errorText(e));
    }
}

// ---- spreadsheets --------------------------------------------------------------------------------

namespace {

// The figure a cell of a number column shows ("1,234.50", "-3", "101.333"), or nothing for a blank,
// a dash or any other text.
std::optional<double> cellFigure(const QString &text)
{
    // Commas are dropped as thousands separators, so the decimal sign has to be a point:
    // "1,234.50" becomes 1234.5.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Writes one workbook into a private temporary folder and returns its bytes (libxlsxwriter writes
// files only). Cells are written as text, except the figures of columns given a number format, which
// are numbers in that format; a text longer than a cell can hold is cut to the limit.
std::optional<QByteArray> writeWorkbook(const QStringList &headers, const QList<QStringList> &rows, bool rtl,
                                        const QList<bool> *emphasized, const QList<bool> *tinted,
                                        const QStringList &numberFormats = {})
{
    // The folder and the file in it are removed when `dir` goes out of scope, so the bytes are
    // read into memory before the function returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    lxw_workbook *workbook = workbook_new(path.constData());
    if (!workbook)
        return std::nullopt;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
    if (!sheet) {
        // workbook_close also frees the workbook, so each way out after workbook_new has to pass
        // through it.
        workbook_close(workbook);
        return std::nullopt;
    }
    // The sheet's own direction mirrors the view. Headers, cells and number formats therefore keep
    // their logical order, unlike the PDF table, whose columns are reversed beforehand.
    if (rtl)
        worksheet_right_to_left(sheet);
    // The workbook owns its formats and frees them on closing. Without an emphasis list all three
    // stay null and the tint list is not looked at.
    lxw_format *bold = nullptr, *fill = nullptr, *boldFill = nullptr;
    if (emphasized) {
        bold = workbook_add_format(workbook);
        format_set_bold(bold);
        fill = workbook_add_format(workbook);
        format_set_pattern(fill, LXW_PATTERN_SOLID);
        format_set_bg_color(fill, 0xFFECEC);
        boldFill = workbook_add_format(workbook);
        format_set_bold(boldFill);
        format_set_pattern(boldFill, LXW_PATTERN_SOLID);
        format_set_bg_color(boldFill, 0xFFECEC);
    }
    QList<lxw_format *> numberCells;
    QList<QByteArray> numberFormatTexts;
    // One entry for each column, null where the column stays text, so that the index in
    // numberCells is the column number.
    for (const QString &f : numberFormats) {
        lxw_format *format = nullptr;
        if (!f.isEmpty()) {
            numberFormatTexts << f.toUtf8();
            format = workbook_add_format(workbook);
            format_set_num_format(format, numberFormatTexts.constLast().constData());
        }
        numberCells << format;
    }
    bool ok = true;
    // After the first failed write `ok` stays false and later calls do nothing, so one test at the
    // end is enough. Columns beyond the sheet's limit are left out without failing the workbook,
    // whereas too many rows do fail it.
    auto put = [&](lxw_row_t r, lxw_col_t c, const QString &text, lxw_format *format) {
        if (!ok || c >= LXW_COL_MAX)
            return;
        // Cut in characters before the conversion; a cut at as many UTF-8 bytes would leave Arabic
        // text, at two bytes a letter, about half as long.
        const QByteArray utf8 = text.left(32767).toUtf8();
        if (worksheet_write_string(sheet, r, c, utf8.constData(), format) != LXW_NO_ERROR)
            ok = false;
    };
    auto putCell = [&](lxw_row_t r, lxw_col_t c, const QString &text, lxw_format *format) {
        // A column past the end of the format list is a text column.
        lxw_format *number = int(c) < numberCells.size() ? numberCells[int(c)] : nullptr;
        if (!number)
            return put(r, c, text, format);
        // A blank in a number column is not written at all, so the cell is empty and does not hold
        // an empty text.
        if (text.trimmed().isEmpty())
            return;
        const std::optional<double> figure = cellFigure(text);
        // A dash or a remark in a number column is kept as text, in the format of its row.
        if (!figure)
            return put(r, c, text, format);
        // A cell takes one format, and here the number format replaces that of the row. The two do
        // not meet in practice: the plain job has no row marks and the marked job has no number
        // formats.
        if (ok && worksheet_write_number(sheet, r, c, *figure, number) != LXW_NO_ERROR)
            ok = false;
    };
    for (int c = 0; c < headers.size(); ++c)
        put(0, lxw_col_t(c), headers[c], nullptr);
    for (int i = 0; i < rows.size() && ok; ++i) {
        // The headers fill sheet row 0, so data row i goes to sheet row i + 1 and one row fewer
        // than LXW_ROW_MAX fits. A longer table fails as a whole instead of losing its end.
        if (lxw_row_t(i) + 1 >= LXW_ROW_MAX) {
            ok = false;
            break;
        }
        lxw_format *format = nullptr;
        if (emphasized) {
            const bool e = i < emphasized->size() && (*emphasized)[i];
            const bool t = tinted && i < tinted->size() && (*tinted)[i];
            // Tint and emphasis give boldFill, tint alone gives fill, emphasis alone gives bold,
            // and an unmarked row has no format.
            format = t && e ? boldFill : t ? fill : e ? bold : nullptr;
        }
        for (int c = 0; c < rows[i].size(); ++c)
            putCell(lxw_row_t(i + 1), lxw_col_t(c), rows[i][c], format);
    }
    // The file is put together and written at this point, so a full disk may show up only here. It
    // is closed after a failed write too, to free the workbook.
    const lxw_error closed = workbook_close(workbook);
    if (!ok || closed != LXW_NO_ERROR)
        return std::nullopt;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QByteArray> ReportExportService::buildExcelBytes(ExcelPlainJob job)
{
    return writeWorkbook(job.headers, job.rows, job.rtl, nullptr, nullptr, job.numberFormats);
}

std::optional<QByteArray> ReportExportService::buildMarkedExcelBytes(ExcelMarkedJob job)
{
    return writeWorkbook(job.headers, job.rows, job.rtl, &job.emphasized, &job.tinted);
}

namespace {
// Starts the workbook build in the worker; kept outside the coroutine so that the job records are
// built in plain code.
QFuture<Result<std::optional<QByteArray>>> excelInWorker(QStringList headers, QList<QStringList> rows,
                                                         std::optional<QList<bool>> emphasizedRows,
                                                         std::optional<QList<bool>> tintedRows, bool rtl,
                                                         QStringList numberFormats = {})
{
    // The emphasis list decides the kind of job: without it the tints are dropped, with it the
    // number formats are. The two callers of _exportExcel do not combine marks with formats, so
    // nothing they pass is lost.
    if (!emphasizedRows) {
        ExcelPlainJob job;
        job.headers = std::move(headers);
        job.rows = std::move(rows);
        job.rtl = rtl;
        job.numberFormats = std::move(numberFormats);
        return inWorker([job]() -> Result<std::optional<QByteArray>> { return ReportExportService::buildExcelBytes(job); });
    }
    ExcelMarkedJob job;
    job.emphasized = *emphasizedRows;
    job.headers = std::move(headers);
    job.rows = std::move(rows);
    job.rtl = rtl;
    job.tinted = tintedRows.value_or(QList<bool>());
    return inWorker(
        [job]() -> Result<std::optional<QByteArray>> { return ReportExportService::buildMarkedExcelBytes(job); });
}
} // namespace

QCoro::Task<ExportResult> ReportExportService::exportExcel(QString fileBase, QStringList headers,
                                                           QList<QStringList> rows,
                                                           std::optional<QList<bool>> emphasizedRows,
                                                           std::optional<QList<bool>> tintedRows)
{
    QStringList textOnly; // no column holds numbers
    co_return co_await _exportExcel(std::move(fileBase), std::move(headers), std::move(rows), std::move(emphasizedRows),
                                    std::move(tintedRows), std::move(textOnly));
}

QCoro::Task<ExportResult> ReportExportService::exportNumericExcel(QString fileBase, QStringList headers,
                                                                  QList<QStringList> rows, QStringList numberFormats)
{
    co_return co_await _exportExcel(std::move(fileBase), std::move(headers), std::move(rows), std::nullopt, std::nullopt,
                                    std::move(numberFormats));
}

QCoro::Task<ExportResult> ReportExportService::_exportExcel(QString fileBase, QStringList headers, QList<QStringList> rows,
                                                            std::optional<QList<bool>> emphasizedRows,
                                                            std::optional<QList<bool>> tintedRows, QStringList numberFormats)
{
    const QString context = QStringLiteral("ReportExportService.exportExcel");
    try {
        // exportIsRtl() is evaluated while the arguments are prepared, so the language is read
        // before the worker starts.
        Result<std::optional<QByteArray>> bytes = co_await excelInWorker(std::move(headers), std::move(rows),
                                                                         std::move(emphasizedRows),
                                                                         std::move(tintedRows), exportIsRtl(),
                                                                         std::move(numberFormats));
        if (!bytes) {
            AppErrors::report(bytes.failure().message(), context);
            co_return ExportResult::failed(bytes.failure().message());
        }
        // A failure above means that the build threw. An empty value means that writeWorkbook gave
        // up without a reason, so a fixed message is returned.
        if (!bytes.value())
            co_return ExportResult::failed(QStringLiteral("Excel.save() returned null"));
        co_return co_await _deliverFile(*bytes.value(), _sanitizeFileName(fileBase) + QStringLiteral(".xlsx"),
                                        xlsxMime);
    } catch (const std::exception &e) {
        AppErrors::report(e, context);
        co_return ExportResult::failed(errorText(e));
    }
}

// ---- the employee account statement --------------------------------------------------------------

PdfTableCell ReportExportService::_statementCell(const QString &text, std::optional<QColor> bg, bool bold,
                                                 double fontSize, std::optional<QColor> textColor)
{
    return PdfTableCell{normalizePdfText(text, kCellLimit), bg, bold, fontSize, textColor.value_or(Qt::black)};
}

PdfTableRow ReportExportService::_statementRow(const QStringList &cells, bool bold, std::optional<QColor> rowBg)
{
    PdfTableRow row;
    row.fill = rowBg;
    for (int i = 0; i < cells.size(); ++i) {
        std::optional<QColor> bg = rowBg;
        // A row colour covers all cells. Without one, the third cell gets a light green background
        // and the fourth a light red one, whatever they contain.
        if (!rowBg && i == 2)
            bg = QColor(0xE8, 0xF5, 0xE9);
        else if (!rowBg && i == 3)
            bg = QColor(0xFF, 0xEB, 0xEE);
        row.cells << _statementCell(cells[i], bg, bold);
    }
    return row;
}

Result<_BuiltPdf> ReportExportService::_buildAccountStatementPdf(const _AccountStatementPdfJob &job)
{
    const PdfFonts fonts = ReportPdfTheme::themeFromAssets(job.assets);
    if (fonts.regular.isEmpty())
        return UnexpectedFailure(QStringLiteral("The document font could not be read."));
    const AccountStatementInputs &in = job.inputs;
    const auto logo = ReportPdfTheme::logoFromAssets(job.assets);
    const auto appLogo = ReportPdfTheme::appLogoFromAssets(job.assets);
    // There is no second attempt without images for this document: a logo that does not decode
    // ends the export with this failure.
    if ((job.assets.pharmacyLogo && !logo) || (job.assets.appLogo && !appLogo))
        return UnexpectedFailure(QStringLiteral("A logo could not be drawn."));
    const QString generated = in.dateLabel + QStringLiteral(": ") + in.printDate + QStringLiteral("  ") + in.timeLabel +
                              QStringLiteral(": ") + in.printTime;
    const _PdfChrome chrome = job.chrome;
    const PdfFooter footer =
        ReportPdfTheme::footer(fonts, appLogo, [chrome](int c, int n) { return chrome.pageText(c, n); },
                               chrome.printDateLabel + QStringLiteral(": ") + in.printDate);

    PdfSection section;
    section.orientation = QPageLayout::Portrait;
    section.direction = Qt::RightToLeft;
    section.fonts = fonts;
    section.header = ReportPdfTheme::pharmacyHeader(fonts, logo, optText(job.pharmacyAddress),
                                                    optText(job.pharmacyName), optText(job.pharmacyPhone), in.title,
                                                    generated, in.periodLine);
    section.footerHeight = footer.height;
    section.paintFooter = footer.paint;
    // A box with a height function and no painter: it takes up h at any width and draws nothing.
    auto gap = [](double h) { return PdfBlock::ofBox(PdfBox{[h](double) { return h; }, {}}); };
    section.body << gap(4);
    const QString entity = bidiSafe(in.entityLine);
    const QFont entityFont = fonts.font(11, true);
    // The first function measures the height for a given width and the second paints into the
    // resulting rectangle. Both have to use the same text and font, or the reserved height would
    // not fit what is drawn.
    section.body << PdfBlock::ofBox(PdfBox{
        [entity, entityFont](double w) { return PdfMeasure::textHeight(entityFont, entity, w); },
        [entity, entityFont](QPainter &p, const QRectF &r) {
            paintPdfText(p, r, entity, entityFont, Qt::black, Qt::AlignCenter, Qt::RightToLeft, true);
        }});
    section.body << gap(12);

    PdfTable table;
    // Six columns, so the rows in the inputs are expected to have six cells; the closing row built
    // below has six too.
    table.widths = {0.5, 1.5, 1.2, 1.2, 1.3, 2.6};
    // The headers are added as an ordinary first row, so there is no separate header for the
    // layout to repeat.
    table.repeatHeader = false;
    table.grid = ReportPdfTheme::grid;
    table.paddingH = 3;
    table.paddingV = 4;
    table.rows << _statementRow(in.headers, true, QColor(0xE0, 0xE0, 0xE0));
    table.rows << _statementRow(in.openingRow);
    for (const QStringList &row : in.rows)
        table.rows << _statementRow(row);
    table.rows << _statementRow(in.totalsRow, true, QColor(0xF5, 0xF5, 0xF5));
    // Four blank cells move the total's value and its label into the fifth and sixth columns.
    PdfTableRow closing;
    for (int i = 0; i < 4; ++i)
        closing.cells << _statementCell(QString());
    const QColor red(0xF4, 0x43, 0x36);
    closing.cells << _statementCell(in.totalValue, std::nullopt, true, 12, red);
    closing.cells << _statementCell(in.totalLabel, std::nullopt, true, 11, red);
    table.rows << closing;
    section.body << PdfBlock::ofTable(table);

    const PdfPageLayout layout({section});
    QString error;
    auto pdf = layout.toPdf(in.title, &error);
    if (!pdf)
        return UnexpectedFailure(error);
    return _BuiltPdf{*pdf, {}, layout.pageCount()};
}

namespace {
QFuture<Result<_BuiltPdf>> accountStatementInWorker(PdfAssets assets, const _ExportPharmacy &pharmacy,
                                                    AccountStatementInputs inputs)
{
    _AccountStatementPdfJob job;
    job.assets = std::move(assets);
    job.pharmacyName = pharmacy.name;
    job.pharmacyAddress = pharmacy.address;
    job.pharmacyPhone = pharmacy.phone;
    job.inputs = std::move(inputs);
    // Taken before the worker starts, because it reads the active language and the clock.
    job.chrome = ReportExportService::_chrome();
    return inWorker([job]() -> Result<_BuiltPdf> { return ReportExportService::_buildAccountStatementPdf(job); });
}
} // namespace

QCoro::Task<ExportResult> ReportExportService::exportAccountStatementPdf(AccountStatementInputs inputs)
{
    try {
        const _ExportPharmacy pharmacy = _currentPharmacy();
        auto assets = co_await ReportPdfTheme::loadAssets(pharmacy.logoUrl);
        if (!assets)
            co_return ExportResult::failed(assets.failure().message());
        auto built = co_await accountStatementInWorker(assets.takeValue(), pharmacy, std::move(inputs));
        if (!built)
            co_return ExportResult::failed(built.failure().message());
        // The name is fixed, so a new export replaces the previous file, or takes a numbered name
        // when that file cannot be written.
        co_return co_await _deliverFile(built.value().pdf, QStringLiteral("account_statement.pdf"), pdfMime);
    } catch (const std::exception &e) {
        co_return ExportResult::failed(errorText(e));
    }
}

// ---- the party statement -------------------------------------------------------------------------

StatementPdfJob ReportExportService::_statementJob(PdfAssets assets, const _ExportPharmacy &pharmacy,
                                                   StatementPdfPayload payload)
{
    // The direction of the export language: right to left unless it is English or Turkish.
    const AppLanguage language = activeLanguage();
    const bool rtl = language != AppLanguage::English && language != AppLanguage::Turkish;
    StatementPdfJob job;
    job.assets = std::move(assets);
    job.pharmacyName = pharmacy.name;
    job.pharmacyAddress = pharmacy.address;
    job.pharmacyPhone = pharmacy.phone;
    job.rtl = rtl;
    const _PdfChrome chrome = _chrome();
    job.generatedLine = chrome.issuedLine;
    job.printDateText = chrome.printDateLabel + QStringLiteral(": ") + _dateOnly();
    job.payload = std::move(payload);
    return job;
}

namespace {
QFuture<Result<QByteArray>> statementInWorker(StatementPdfJob job)
{
    return inWorker([job]() -> Result<QByteArray> { return StatementPdfBuilder::build(job); });
}
} // namespace

QCoro::Task<ExportResult> ReportExportService::exportStatementPdf(StatementPdfPayload payload)
{
    // Failures come back as results; they are not the crash log's business.
    try {
        const _ExportPharmacy pharmacy = _currentPharmacy();
        auto assets = co_await ReportPdfTheme::loadAssets(pharmacy.logoUrl);
        if (!assets)
            co_return ExportResult::failed(assets.failure().message());
        // Taken before the payload is moved into the job on the next line.
        const QString name = _sanitizeFileName(payload.fileBase) + QStringLiteral(".pdf");
        StatementPdfJob job = _statementJob(assets.takeValue(), pharmacy, std::move(payload));
        Result<QByteArray> built = co_await statementInWorker(std::move(job));
        if (!built)
            co_return ExportResult::failed(built.failure().message());
        co_return co_await _deliverFile(built.value(), name, pdfMime);
    } catch (const std::exception &e) {
        co_return ExportResult::failed(errorText(e));
    }
}

// ---- delivery ------------------------------------------------------------------------------------

QString ReportExportService::_sanitizeFileName(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Trimmed first as well, so that a title of blanks only falls back to the default name.
    // Control characters (a NUL ends the name for the system) are dropped; reserved device names
    // ("CON", "NUL", "COM1"…, with or without an extension) open a device on Windows.
    static const QRegularExpression controls(QStringLiteral("\\p{Cc}"));
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(?=\\.|$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Every file system takes 255 bytes; the rest leaves room for the extension and a " (9)" step.
    constexpr qsizetype maxBytes = 200;
    QString t = text.trimmed();
    // "a/b: c" first becomes "a_b_ c" and then, with the blanks replaced, "a_b__c".
    t.replace(forbidden, QStringLiteral("_"));
    t.replace(spaces, QStringLiteral("_"));
    // Runs after the blanks: tabs and line breaks are control characters too, and by now they are
    // underscores that still separate the words.
    t.remove(controls);
    t = t.trimmed();
    // Names made of dots only would name the folder itself or its parent.
    if (t.isEmpty() || t.count(QLatin1Char('.')) == t.size())
        return QStringLiteral("report");
    // "con.txt" becomes "con_.txt". "console" does not match, because a dot or the end of the name
    // must follow the reserved part.
    const QRegularExpressionMatch device = reserved.match(t);
    if (device.hasMatch())
        t.insert(device.capturedEnd(), QLatin1Char('_'));
    if (t.toUtf8().size() > maxBytes) {
        const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
        // A tail of at most ten characters, dot included, counts as an extension and survives the
        // cut; with a longer tail the whole name is shortened from its end.
        const QString ext = dot > 0 && t.size() - dot <= 10 ? t.mid(dot) : QString();
        QString stem = t.left(t.size() - ext.size());
        // The limit is in bytes while the text is cut in characters, so the size is measured again
        // after each step. A surrogate pair goes as a whole, since half of one has no valid UTF-8
        // form.
        while (!stem.isEmpty() && stem.toUtf8().size() + ext.toUtf8().size() > maxBytes)
            stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
        t = stem + ext;
    }
    return t;
}

Result<QString> ReportExportService::writeStepped(const QString &folder, const QString &name, const QByteArray &bytes)
{
    // A dot at the very start does not begin an extension, so ".name" is all stem.
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    QString last = QStringLiteral("The file could not be written.");
    // Tries "report.pdf", then "report (1).pdf" up to "report (9).pdf". A step is taken because a
    // file could not be written, for example while another program locks it, and not because it
    // exists: an existing file is overwritten.
    for (int n = 0; n <= 9; ++n) {
        const QString candidate =
            n == 0 ? name : stem + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")") + ext;
        const QString path = folder + QLatin1Char('/') + candidate;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            last = file.errorString() + QStringLiteral(": ") + path;
            continue;
        }
        // write() may only fill QFile's buffer, so the flush is needed to notice a full disk. A
        // short write also moves on to the next name.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            last = file.errorString() + QStringLiteral(": ") + path;
            file.close();
            continue;
        }
        file.close();
        return path;
    }
    // Only the error of the tenth and last attempt is returned.
    return UnexpectedFailure(last);
}

namespace {

// The document in the documents folder (made when missing), else in the temporary folder; without a
// documents folder, in the temporary folder.
Result<QString> writeDocument(const QString &documents, const QString &temporary, const QString &fileName,
                              const QByteArray &bytes)
{
    // mkpath also succeeds when the folder is already there. If all ten names fail in it, the
    // temporary folder is tried, and an error from there is the one the caller sees.
    if (!documents.isEmpty() && QDir().mkpath(documents)) {
        Result<QString> r = ReportExportService::writeStepped(documents, fileName, bytes);
        if (r)
            return r;
    }
    return ReportExportService::writeStepped(temporary, fileName, bytes);
}

// Written on a worker: closing a file written over an older one of the same name can wait for the
// disk, and the UI thread keeps drawing meanwhile.
QFuture<Result<QString>> writtenInWorker(QString documents, QString fileName, QByteArray bytes)
{
    return QtConcurrent::run(&writeDocument, std::move(documents), temporaryFolder(), std::move(fileName), std::move(bytes));
}

} // namespace

QCoro::Task<ExportResult> ReportExportService::_deliverFile(QByteArray bytes, QString fileName, QString mimeType)
{
    // The name is joined to the folder as it stands, so callers must pass one that is already
    // sanitised or fixed.
    QFuture<Result<QString>> writing = writtenInWorker(documentsFolder(), std::move(fileName), std::move(bytes));
    const Result<QString> written = co_await writing;
    if (!written)
        co_return ExportResult::failed(written.failure().message());
    co_return co_await _handOver(written.value(), mimeType);
}

QCoro::Task<ExportResult> ReportExportService::_handOver(QString path, QString mimeType)
{
    // Opening the file or its folder is a step after the export: when it fails, the file is still
    // written and the result says where it is.
    const FileDeliveryResult delivered = co_await FileDelivery::openOrShare(mimeType, path);
    // The file on disk decides between success and failure: if it is gone after the hand-over, the
    // export has failed whatever the delivery reported.
    if (!QFileInfo::exists(path))
        co_return ExportResult{false, false, delivered.message.value_or(QStringLiteral("File not found: ") + path)};
    ExportResult result{true, delivered.shared, std::nullopt, path};
    // The result stays a success; a failed opening without a message leaves an empty text here.
    if (!delivered.delivered)
        result.openError = delivered.message.value_or(QString());
    co_return result;
}

QCoro::Task<ExportResult> ReportExportService::deliverPdfBytes(QByteArray bytes, QString name)
{
    try {
        co_return co_await _deliverFile(std::move(bytes), _sanitizeFileName(name) + QStringLiteral(".pdf"), pdfMime);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ReportExportService.deliverPdfBytes"));
        co_return ExportResult::failed(errorText(e));
    }
}

// The page images are what gets printed; the PDF bytes serve only for the share fallback. Without
// page images the printing step is skipped and the PDF is shared directly.
QCoro::Task<ExportResult> ReportExportService::printPdfBytes(QByteArray bytes, QString name, QList<QByteArray> pngPages)
{
    co_return co_await _printWithShareFallback(std::move(name), std::move(bytes), std::move(pngPages),
                                               QStringLiteral("ReportExportService.printPdfBytes"));
}

namespace {
QVariantMap printArguments(const QString &name, const QList<QByteArray> &pages)
{
    QVariantList list;
    for (const QByteArray &p : pages)
        list << p;
    QVariantMap args;
    args.insert(QStringLiteral("name"), name);
    args.insert(QStringLiteral("pages"), list);
    return args;
}
} // namespace

QCoro::Task<ExportResult> ReportExportService::_printWithShareFallback(QString name, QByteArray pdf,
                                                                       QList<QByteArray> pages, QString context)
{
    try {
        const QString fileName = _sanitizeFileName(name) + QStringLiteral(".pdf");
        const QVariantMap args = printArguments(fileName, pages);
        // Not a conditional expression: GCC 12 can destroy a temporary of a conditional co_await twice.
        engine::MethodResponse printed;
        if (!pages.isEmpty())
            printed = co_await PlatformChannels::invoke(kPrintingChannel, QStringLiteral("printPages"), args);
        // Both tests are needed: a call that went through but answered false did not print.
        if (printed.isSuccess() && printed.value.toBool())
            co_return ExportResult{true, false, std::nullopt};
        // Not printed (cancelled, no printer): the same bytes through the share sheet.
        QFuture<Result<QString>> writing = writtenInWorker(QString(), fileName, pdf);
        // The empty folder passed above makes writeDocument skip the documents folder, so this
        // copy lands in the temporary one.
        const Result<QString> written = co_await writing;
        if (!written) {
            AppErrors::report(written.failure().message(), context);
            co_return ExportResult::failed(written.failure().message());
        }
        const QVariantMap shareArgs{{QStringLiteral("paths"), QVariantList{written.value()}},
                                    {QStringLiteral("mimeTypes"), QVariantList{pdfMime}}};
        const auto shared = co_await PlatformChannels::invoke(kShareChannel, QStringLiteral("shareFiles"), shareArgs);
        if (shared.isSuccess())
            co_return ExportResult{true, true, std::nullopt, written.value()};
        // Sharing failed but the file was written, so this counts as a success with a path and an
        // openError, the same form _handOver returns.
        ExportResult kept{true, false, std::nullopt, written.value()};
        kept.openError = shared.message.isEmpty() ? shared.code : shared.message;
        co_return kept;
    } catch (const std::exception &e) {
        AppErrors::report(e, context);
        co_return ExportResult::failed(errorText(e));
    }
}

QCoro::Task<PdfBranding> ReportExportService::currentBranding()
{
    // The role record is read anew on each call, so a change of pharmacy shows in the next
    // document.
    const _ExportPharmacy pharmacy = _currentPharmacy();
    co_return co_await ReportPdfTheme::branding(pharmacy.name, pharmacy.address, pharmacy.phone, pharmacy.logoUrl);
}
