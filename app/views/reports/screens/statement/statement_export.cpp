/*
 * Exports the current account statement as PDF, Excel or print, one export at a time per exporting
 * flag. The work has two stages: exportStatement() takes the flag and turns the statement into
 * plain strings without suspending, then runExport() awaits the engine with that prepared copy and
 * reports the outcome. Both the table rows and the PDF payload are built from the same statement,
 * so the formats agree on amounts and dates. The flag is released through one callback, on failure
 * while preparing as well as at the end of the run.
 */
#include "views/reports/screens/statement/statement_export.h"
#include "views/reports/widgets/export_notice.h"

#include "core/helper/currency_helper.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "views/reports/screens/statement/statement_texts.h"

#include <cmath>

namespace {

// Blanks an exact zero, so a ledger row with a debit of 50 and no credit shows an amount on one
// side only. Balances and totals go straight to statementMoney() instead, because a zero there is
// information.
QString moneyOrBlank(double amount)
{
    return amount == 0 ? QString() : statementMoney(amount);
}

QString dashed(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("-") : t;
}

// An already finished task, which lets exportStatement() return early without being a coroutine
// itself.
QCoro::Task<void> nothing()
{
    co_return;
}

// Works on a copy because QString::replace() changes the string in place.
QString failedText(const QString &templ, const QString &error)
{
    QString t = templ;
    return t.replace(QStringLiteral("{error}"), error);
}

// Detached, so that callers need not await the snack bar and can release the exporting flag
// without waiting for it.
void showFailure(const QString &text, QWidget *context)
{
    startDetached(AppSnackBar::danger(text, std::nullopt, context));
}

} // namespace

// The engine is built on the first call and shared by every export after it. Each entry forwards
// to the report export service, moving its by-value arguments on.
_ExportPlumbing::Engine &_ExportPlumbing::engine()
{
    static Engine e{
        [](StatementPdfPayload payload) { return ReportExportService::exportStatementPdf(std::move(payload)); },
        [](QString base, QStringList headers, QList<QStringList> rows, QStringList numberFormats) {
            return ReportExportService::exportNumericExcel(std::move(base), std::move(headers), std::move(rows),
                                                           std::move(numberFormats));
        },
        [](QStringList headers, QList<QStringList> rows, QString title) {
            return ReportExportService::printTable(std::move(headers), std::move(rows), std::move(title));
        }};
    return e;
}

// Defines the column order that exportNumberFormats() and exportRows() must match cell for cell: 6
// columns for a simple statement without notes, 12 for a detailed one with them. The item columns
// sit between the description or note and the three money columns.
QStringList _ExportPlumbing::exportHeaders(const StatementTexts &t, bool detailed, bool hasNotes)
{
    QStringList h{t.entryNumber, t.date, t.description};
    if (hasNotes)
        h << t.note;
    if (detailed)
        h << t.itemDescription << t.unit << t.quantity << t.price << t.amount;
    h << t.debit << t.credit << t.balance;
    return h;
}

// One format per column of exportHeaders(). An empty string marks a column of text; quantity has
// its own format, and prices and amounts use the amount format.
QStringList _ExportPlumbing::exportNumberFormats(bool detailed, bool hasNotes)
{
    const QString amount = ReportExportService::amountCellFormat;
    QStringList f{QString(), QString(), QString()};
    if (hasNotes)
        f << QString();
    if (detailed)
        f << QString() << QString() << ReportExportService::quantityCellFormat << amount << amount;
    f << amount << amount << amount;
    return f;
}

// Produces an opening row, the ledger rows and a closing row. In a detailed export each ledger row
// is followed by one row per item. Blank cells pad every kind of row to the full header width;
// without them the amounts would slide under the wrong headings.
QList<QStringList> _ExportPlumbing::exportRows(const PartyStatement &s, bool detailed, const QString &openingLabel,
                                               const StatementTexts &t)
{
    const QStringList itemBlanks = detailed ? QStringList(5, QString()) : QStringList();
    const QStringList noteBlank = s.hasNotes ? QStringList{QString()} : QStringList();
    QList<QStringList> rows;
    rows.reserve(s.rows.size() + 2);
    rows << (QStringList{QString(), QString(), openingLabel} + noteBlank + itemBlanks +
             QStringList{QString(), QString(), statementMoney(s.openingBalance)});
    // Numbering counts ledger rows only: if row 1 has three items, the next ledger row is still
    // number 2.
    for (int i = 0; i < s.rows.size(); ++i) {
        const PartyStatementRow &row = s.rows[i];
        QStringList cells{QString::number(i + 1), statementDate(row.date), dashed(row.description)};
        if (s.hasNotes)
            cells << row.note;
        cells << itemBlanks << moneyOrBlank(row.debit) << moneyOrBlank(row.credit) << statementMoney(row.running);
        rows << cells;
        if (!detailed)
            continue;
        // Item rows leave debit, credit and balance blank, since the ledger row above already
        // carries the money and repeating it would count it twice in a column sum.
        for (const PartyStatementItem &item : row.items)
            rows << (QStringList{QString(), QString(), QString()} + noteBlank +
                     QStringList{dashed(item.name), item.unit, item.quantity, statementMoney(item.price),
                                 statementMoney(item.total), QString(), QString(), QString()});
    }
    rows << (QStringList{QString(), QString(), t.closingBalance} + noteBlank + itemBlanks +
             QStringList{statementMoney(s.totalDebit), statementMoney(s.totalCredit), statementMoney(s.closingBalance)});
    return rows;
}

// The initialisers are positional, so their order must follow the fields of StatementPdfLabels.
// Two swapped texts would still compile and only show up as wrong headings in the PDF.
StatementPdfLabels _ExportPlumbing::pdfLabels(const StatementTexts &t, const QString &openingLabel,
                                              const QString &accountNameLabel)
{
    return StatementPdfLabels{t.entryNumber, t.date,     t.description, t.note,        t.debit,
                              t.credit,      t.balance,  t.invoiceDetails, t.itemDescription, t.unit,
                              t.quantity,    t.price,    t.amount,      t.total,       t.discount,
                              t.netAmount,   openingLabel, t.accountNo, accountNameLabel, t.currency,
                              t.noItemsFound, t.page};
}

StatementPdfRow _ExportPlumbing::_pdfRow(const PartyStatementRow &row, int number, bool detailed)
{
    StatementPdfRow out;
    out.number = QString::number(number);
    out.date = statementDate(row.date);
    // The card sign is added only to a real description; an empty one stays a plain dash even for
    // a card payment.
    out.description = row.description.isEmpty() ? QStringLiteral("-")
                      : row.isVisa                ? statementCardSign + row.description
                                                  : row.description;
    out.debit = moneyOrBlank(row.debit);
    out.credit = moneyOrBlank(row.credit);
    out.balance = statementMoney(row.running);
    out.note = row.note;
    // Rows without items, and all rows of a simple statement, leave with no item list and no
    // subtotal set.
    if (!detailed || row.items.isEmpty())
        return out;
    for (const PartyStatementItem &item : row.items)
        out.items << StatementPdfItem{dashed(item.name), item.unit, item.quantity, statementMoney(item.price),
                                      statementMoney(item.total)};
    // A zero discount is passed as no value rather than as a formatted zero, so the two cases stay
    // distinguishable in the payload.
    const double discount = row.itemsDiscount();
    out.subtotal = StatementPdfSubtotal{statementMoney(row.itemsTotal()),
                                        discount != 0 ? std::optional(statementMoney(discount)) : std::nullopt,
                                        statementMoney(row.itemsNet())};
    return out;
}

StatementPdfPayload _ExportPlumbing::pdfPayload(const StatementTexts &t, const PartyStatement &s, bool detailed,
                                                const QString &fileBase, const QString &openingLabel,
                                                const QString &periodText, const QString &title,
                                                const QString &accountNameLabel)
{
    StatementPdfPayload p;
    p.detailed = detailed;
    p.hasNotes = s.hasNotes;
    p.title = title;
    p.labels = pdfLabels(t, openingLabel, accountNameLabel);
    p.accountName = s.accountName;
    p.accountNumber = s.accountNumber;
    p.currency = CurrencyHelper::symbol();
    p.periodLine = periodText;
    p.openingBalance = statementMoney(s.openingBalance);
    p.rows.reserve(s.rows.size());
    for (int i = 0; i < s.rows.size(); ++i)
        p.rows << _pdfRow(s.rows[i], i + 1, detailed);
    p.totalDebit = statementMoney(s.totalDebit);
    p.totalCredit = statementMoney(s.totalCredit);
    p.closingBalance = statementMoney(s.closingBalance);
    // The sign becomes a side and the amount is shown without it: -250 gives the credit label with
    // 250, while 250 gives the debit label. A balance of exactly 0 counts as debit.
    p.closingIsDebit = s.closingBalance >= 0;
    p.closingSide = p.closingIsDebit ? t.debitBalance : t.creditBalance;
    p.closingAmount = CurrencyHelper::formatAmount(std::fabs(s.closingBalance));
    p.fileBase = fileBase;
    return p;
}

// Deliberately not a coroutine: it runs straight through, so the l10n reference is used only
// during the call and never across a suspension. Whatever the later stage needs is copied into
// Prepared.
QCoro::Task<void> _ExportPlumbing::exportStatement(QString format, const AppLocalizations &l10n, QWidget *context)
{
    Observable<bool> &flag = exportingFlag();
    // A second request while one is running is dropped silently. The test and the set below happen
    // with no suspension between them, so two requests on the same thread cannot both pass.
    if (flag.get())
        return nothing();
    flag.set(true);
    const StatementTexts &t = StatementTexts::of(l10n);
    // The flag is the controller's: it is cleared also when the screen has gone meanwhile, so that
    // the next statement screen of the kind can export again.
    const QPointer<ObservableBase> guard(&flag);
    // Captures the guarded pointer by value because it runs after this function has returned. The
    // cast is valid since the guard was made from this very Observable<bool>.
    auto done = [guard] {
        if (guard)
            static_cast<Observable<bool> *>(guard.data())->set(false);
    };
    Prepared prepared;
    try {
        // Statement, detail level and range are read once here, so switching the toggle or period
        // during the export cannot mix two states in one document.
        const std::shared_ptr<const PartyStatement> statement = currentStatement(l10n);
        const bool detailed = detailedNow();
        const PartyDateRange range = rangeNow();
        prepared.format = format;
        prepared.title = (detailed ? t.detailedAccountStatement : t.accountStatement) + QStringLiteral(" - ") +
                         statement->accountName;
        prepared.periodText = range.isAllTime()
                                  ? t.allTime
                                  : t.fromDate + QLatin1Char(' ') + statementDate(range.start) + QLatin1Char(' ') +
                                        t.toDate + QLatin1Char(' ') + statementDate(range.end);
        const QString opening = openingLabel(l10n);
        prepared.fileBase = fileBase();
        prepared.headers = exportHeaders(t, detailed, statement->hasNotes);
        prepared.numberFormats = exportNumberFormats(detailed, statement->hasNotes);
        prepared.rows = exportRows(*statement, detailed, opening, t);
        // Only the PDF needs the payload; Excel and print use the headers and rows built above.
        if (format == QLatin1String("pdf"))
            prepared.payload = pdfPayload(t, *statement, detailed, prepared.fileBase, opening, prepared.periodText,
                                          prepared.title, accountNameLabel(l10n));
        prepared.failedTemplate = t.exportFailed;
    } catch (const std::exception &e) {
        // runExport() is not reached on this path, so the flag has to be released here or further
        // exports would stay blocked.
        done();
        showFailure(failedText(t.exportFailed, QString::fromUtf8(e.what())), context);
        return nothing();
    }
    return runExport(std::move(prepared), done, QPointer<QWidget>(context));
}

// Takes its parameters by value so that they live in the coroutine frame across the awaits;
// references to the caller's locals would dangle. The QPointer turns null if the widget is
// destroyed meanwhile.
QCoro::Task<void> _ExportPlumbing::runExport(Prepared prepared, std::function<void()> done, QPointer<QWidget> context)
{
    std::optional<ExportResult> result;
    QString thrown;
    bool failedByThrow = false;
    try {
        if (prepared.format == QLatin1String("pdf")) {
            result = co_await engine().pdf(prepared.payload);
        } else if (prepared.format == QLatin1String("excel")) {
            QList<QStringList> sheet;
            sheet.reserve(prepared.rows.size() + 1);
            // The period goes in the first cell of an extra row above the opening balance, padded
            // with blanks to the header width. Excel has no separate argument for it, whereas
            // print appends it to the title.
            QStringList first(prepared.headers.size(), QString());
            if (!first.isEmpty())
                first[0] = prepared.periodText;
            sheet << first << prepared.rows;
            result = co_await engine().excel(prepared.fileBase, prepared.headers, sheet, prepared.numberFormats);
        } else if (prepared.format == QLatin1String("print")) {
            result = co_await engine().print(prepared.headers, prepared.rows,
                                             prepared.title + QStringLiteral(" — ") + prepared.periodText);
        }
    } catch (const std::exception &e) {
        // The handlers only record the failure, so execution always continues to the reporting
        // below and to done().
        failedByThrow = true;
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        failedByThrow = true;
        thrown = QStringLiteral("unknown error");
    }
    // A thrown error takes precedence over a returned one. An unknown format leaves the result
    // empty and reports nothing, and the success notice is skipped once the context widget is
    // gone.
    if (failedByThrow)
        showFailure(failedText(prepared.failedTemplate, thrown), context);
    else if (result && !result->ok)
        showFailure(failedText(prepared.failedTemplate, result->error.value_or(QStringLiteral("no viewer available"))),
                    context);
    else if (result && context)
        ExportNotice::showSaved(*result, context);
    done();
}
