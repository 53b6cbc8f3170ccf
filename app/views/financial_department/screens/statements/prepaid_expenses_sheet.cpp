/*
 * Builds the sheet that lists prepaid expenses and opens it over a widget. Control starts in show,
 * which awaits the entries from the income statement service and then hands the report kit a
 * builder that calls build. That lays out one row per entry, each followed by a divider, and
 * closes with the total. The figures come from the service and its entries; the code here only
 * formats and arranges them, and keeps no state between calls.
 */
#include "views/financial_department/screens/statements/prepaid_expenses_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString day(const QDate &d) { return d.toString(QStringLiteral("dd-MM-yyyy")); }

// Three lines of text stand on the left and the part ahead on the right. The object names and the
// two properties let a row be found and its raw values read without parsing the formatted text.
QWidget *entryRow(const IncomeStatementService::PrepaidEntry &e, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("prepaid_entry"));
    row->setProperty("name", e.name);
    row->setProperty("ahead", e.ahead());
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // An entry without a name shows a dash, while the "name" property set above keeps the empty
    // string.
    QLabel *name = profitLabel(e.name.isEmpty() ? QStringLiteral("—") : e.name, 14, QFont::DemiBold, row);
    name->setObjectName(QStringLiteral("prepaid_entry_name"));
    texts->addWidget(name);
    QLabel *window = profitLabel(tx(u"موزّع على", u"Spread over", u"Dağıtıldığı günler") + QStringLiteral(": ") +
                                     PrepaidExpensesSheet::windowText(e),
                                 12, QFont::Normal, row, profitMutedText());
    window->setObjectName(QStringLiteral("prepaid_entry_window"));
    texts->addWidget(window);
    QLabel *parts = profitLabel(tx(u"المبلغ", u"Total", u"Tutar") + QStringLiteral(" ") + CurrencyHelper::formatAmount(e.total) +
                                    QStringLiteral(" · ") + tx(u"محسوب في الأرباح حتى التاريخ", u"counted in the results up to the date",
                                                               u"tarihe kadar sonuçlarda sayılan") +
                                    QStringLiteral(" ") + CurrencyHelper::formatAmount(e.recognised),
                                12, QFont::Normal, row, profitMutedText());
    parts->setObjectName(QStringLiteral("prepaid_entry_parts"));
    parts->setWordWrap(true);
    texts->addWidget(parts);
    // The stretch of 1 gives the texts all the spare width, so the amount stays at the right size
    // beside a long wrapped line.
    line->addLayout(texts, 1);
    QLabel *ahead = profitLabel(CurrencyHelper::formatAmount(e.ahead()), 14, QFont::Bold, row);
    ahead->setObjectName(QStringLiteral("prepaid_entry_ahead"));
    line->addWidget(ahead, 0, Qt::AlignTop);
    return row;
}

// The sum is passed in ready made; the "amount" property carries it unformatted beside the label
// that shows it.
QWidget *totalRow(double total, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("prepaid_total"));
    row->setProperty("amount", total);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->addWidget(profitLabel(tx(u"مجموع ما دُفع عن أيام بعد التاريخ", u"Paid for days after the date, in all",
                                   u"Tarihten sonraki günler için ödenen, toplam"),
                                14, QFont::Bold, row),
                    1);
    QLabel *amount = profitLabel(CurrencyHelper::formatAmount(total), 14, QFont::ExtraBold, row);
    amount->setObjectName(QStringLiteral("prepaid_total_amount"));
    line->addWidget(amount);
    return row;
}

} // namespace

QString PrepaidExpensesSheet::title() { return tx(u"مصاريف مدفوعة مقدماً", u"Prepaid expenses", u"Peşin ödenmiş giderler"); }

QString PrepaidExpensesSheet::windowText(const IncomeStatementService::PrepaidEntry &e)
{
    // Both days are optional and are dereferenced below, so one missing day is enough to fall back
    // to the dash.
    if (!e.firstDay || !e.lastDay)
        return QStringLiteral("—");
    // Both ends count, hence the added 1: from 01-01 to 31-01 daysTo gives 30 and the text says 31
    // days. An expense of a single day gives 0 + 1 = 1.
    return day(*e.firstDay) + QStringLiteral(" – ") + day(*e.lastDay) + QStringLiteral(" (") +
           QString::number(e.firstDay->daysTo(*e.lastDay) + 1) + QLatin1Char(' ') + tx(u"يوم", u"days", u"gün") + QLatin1Char(')');
}

// With no entries the loop adds nothing and the sheet holds the total row alone.
QWidget *PrepaidExpensesSheet::build(const Entries &entries, const QDateTime &asOf, bool desktop)
{
    QList<QWidget *> children;
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const IncomeStatementService::PrepaidEntry &e : entries) {
        column->addWidget(entryRow(e, list));
        column->addWidget(profitDivider(list));
    }
    // The total is asked of the service for the same entries rather than added up from the rows,
    // so its rule for the sum stays in one place.
    column->addWidget(totalRow(IncomeStatementService::_prepaidOf(entries), list));
    children << list;
    const QString subtitle = tx(u"كما في", u"As of", u"İtibarıyla") + QStringLiteral(" ") + day(asOf.date()) + QStringLiteral(" · ") +
                             tx(u"ما دُفع من كل مصروف عن أيامه بعد التاريخ؛ الأرباح تحسب كل مصروف يوماً بيوم على أيامه",
                                u"What each expense paid covers of its days after the date; the results count each expense day by day over its days",
                                u"Her giderin ödenen kısmının tarihten sonraki günlerine düşen payı; sonuçlar her gideri günlerine gün gün dağıtır");
    ProfitSheetShell::Args args{title(), subtitle, std::nullopt, QStringLiteral("receipt"), children, 0.82, desktop};
    auto *shell = new ProfitSheetShell(std::move(args));
    shell->setObjectName(QStringLiteral("prepaidExpensesSheet"));
    return shell;
}

// The id and the instant are taken by value because a coroutine can outlive its caller's
// variables; by-value parameters are kept in its own frame across each co_await.
QCoro::Task<void> PrepaidExpensesSheet::show(QWidget *context, QString organizationId, QDateTime asOf)
{
    // The context may be destroyed while the entries are being read. QPointer turns null when that
    // happens, and the check after the await then ends the task without opening anything.
    QPointer<QWidget> guard(context);
    const Entries entries = co_await IncomeStatementService::_prepaidEntries(organizationId, asOf);
    if (!guard)
        co_return;
    // The lambda captures copies of the entries and the instant, so it doesn't depend on this
    // frame's locals whenever the kit calls it.
    ProfitSheetBuilder builder = [entries, asOf](bool desktop) { return build(entries, asOf, desktop); };
    co_await showProfitSheet(guard.data(), std::move(builder));
}
