/*
 * Builds the details of one employee from a copied report row: titled sections of label and value
 * lines, a profit card when there is a profit row, and a monthly net sales chart. show reads the
 * range, the profit row and its invoices from the controller, and the constructor keeps what the
 * later steps need as members. The constructor first builds the trend card with a busy bar in
 * trendBox_, then starts _loadTrend, which replaces the bar with a chart or an empty message. That
 * request can outlast the sheet, so the code after the wait checks a guarded pointer before it
 * touches a member.
 */
#include "views/reports/screens/employess_reports/employee_details_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/icon_text.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "services/reports_service.h"
#include "views/reports/screens/account_statement/account_statement_screen.h"
#include "views/reports/screens/employess_reports/general_employee_report_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/profit_derivation.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString T(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return SalesPeriodReportParts::text(l, ar, en, tr);
}

QString money(double v)
{
    return CurrencyHelper::formatAmount(v);
}

QString orDash(const QString &text)
{
    // An empty field shows a dash, so its label does not stand beside a blank.
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString dateOf(const std::optional<QDateTime> &at)
{
    // The C locale keeps the digits and the order the same in every app language: 5 March 2024
    // gives 05/03/2024. A missing date gives a dash.
    return at ? QLocale::c().toString(at->date(), QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

} // namespace

// The function-local static is one source for the whole process. It starts empty, which makes
// _loadTrend ask ReportsService; a test that sets it has to empty it again, or sheets opened
// afterwards keep using it.
EmployeeDetailsSheet::FetchTrend &EmployeeDetailsSheet::trendSourceForTests()
{
    static FetchTrend source;
    return source;
}

// Works from the row alone and makes no widgets, so the texts can be had without opening a sheet.
// The order of the returned list is the order of the cards, since the constructor adds one card
// per section as it comes.
QList<EmployeeDetailsSheet::Section> EmployeeDetailsSheet::sections(AppLanguage l, const GeneralEmployeeReportModel &r)
{
    QList<Line> financial{{T(l, u"مبلغ الراتب", u"Salary Amount", u"Maaş Tutarı"), money(r.salaryAmount)},
                          {T(l, u"الحد الأقصى للرصيد", u"Maximum Balance", u"Maksimum Bakiye"), money(r.maxBalanceLimit)},
                          {T(l, u"اجمالي الرصيد", u"Total Balance", u"Toplam Bakiye"), money(r.totalBalance)}};
    // Without a payment date neither payment line shows, even with a stored amount.
    if (r.lastPaymentAt) {
        financial.append({T(l, u"وقت أخر دفعة", u"Last Payment Time", u"Son Ödeme Zamanı"), dateOf(r.lastPaymentAt)});
        financial.append({T(l, u"مبلغ أخر دفعة", u"Last Payment Amount", u"Son Ödeme Tutarı"), money(r.lastPaymentAmount)});
    }
    // Independent of the payment lines: an employee can have a last transaction and no payment, or
    // the reverse.
    if (r.lastTransactionAt)
        financial.append({T(l, u"وقت أخر معاملة", u"Last Transaction Time", u"Son İşlem Zamanı"), dateOf(r.lastTransactionAt)});
    // The rate is measured against sales before returns, and no such sales give 0 instead of a
    // division by zero. Gross sales of 2000 with returns of 50 give 50 / 2000 * 100, shown as
    // 2.5%.
    const double returnsRate = r.totalPurchases > 0 ? r.totalReturns / r.totalPurchases * 100 : 0;
    // Also taken from gross sales, so returns do not lower it: 2000 over 40 invoices gives 50. No
    // invoices give 0.
    const double averageInvoice = r.totalInvoices > 0 ? r.totalPurchases / double(r.totalInvoices) : 0;
    return {
        {T(l, u"المعلومات الأساسية", u"Basic Info", u"Temel Bilgiler"),
         {{T(l, u"اسم الموظف", u"Employee Name", u"Çalışan Adı"), orDash(r.employeeName)},
          {T(l, u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), orDash(r.idNumber)},
          {T(l, u"نوع الموظف", u"Employee Type", u"Çalışan Tipi"), orDash(r.employeeType)},
          {T(l, u"تاريخ الميلاد", u"Birth Date", u"Doğum Tarihi"), dateOf(r.birthDate)},
          {T(l, u"الحالة", u"Status", u"Durum"), r.isActive ? T(l, u"نشط", u"Active", u"Aktif") : T(l, u"غير نشط", u"Inactive", u"Aktif Değil")}}},
        {T(l, u"معلومات الاتصال", u"Contact Info", u"İletişim Bilgileri"),
         {{T(l, u"الايميل", u"Email", u"E-posta"), orDash(r.email)},
          {T(l, u"رقم جوال 1", u"Phone Number 1", u"Telefon Numarası 1"), orDash(r.phone1)},
          {T(l, u"رقم جوال 2", u"Phone Number 2", u"Telefon Numarası 2"), orDash(r.phone2)},
          {T(l, u"العنوان", u"Address", u"Adres"), orDash(r.address)}}},
        {T(l, u"معلومات الماليّة", u"Financial Info", u"Finansal Bilgiler"), financial},
        {T(l, u"معلومات المبيعات", u"Sales Info", u"Satış Bilgileri"),
         {{T(l, u"إجمالي الفواتير", u"Total Invoices", u"Toplam Fatura"), QString::number(r.totalInvoices)},
          {T(l, u"المبيعات قبل المرتجعات", u"Gross Sales", u"Brüt Satışlar"), money(r.totalPurchases)},
          {T(l, u"إجمالي المرتجعات", u"Total Returns", u"Toplam İade"), money(r.totalReturns)},
          {T(l, u"صافي المبيعات", u"Net Sales", u"Net Satışlar"), money(r.totalSales)},
          {T(l, u"نسبة المرتجعات", u"Returns Rate", u"İade Oranı"), QString::number(returnsRate, 'f', 1) + QStringLiteral("%")},
          {T(l, u"متوسط الفاتورة", u"Average Invoice", u"Ortalama Fatura"), money(averageInvoice)}}}};
}

// Splits the key at the dashes and keeps the last two characters of the year. Parts after the
// second are ignored, so "2024-03-15" gives the same label as "2024-03".
QString EmployeeDetailsSheet::_monthLabel(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return key;
    const QString year = parts.at(0).size() >= 2 ? parts.at(0).right(2) : parts.at(0);
    bool ok = false;
    const int month = parts.at(1).toInt(&ok);
    // Going through a number drops the leading zero of the month. A month that is not a number is
    // written as 0, so "2024-xx" gives "0/24".
    return QString::number(ok ? month : 0) + QStringLiteral("/") + year;
}

// Months with negative net sales stay in the list; trendChartArgs gives them a bar of height 0, so
// they keep their label on the axis.
QList<EmployeeMonthlyPoint> EmployeeDetailsSheet::drawnMonths(const QList<EmployeeMonthlyPoint> &points)
{
    QList<EmployeeMonthlyPoint> drawn;
    for (const EmployeeMonthlyPoint &p : points)
        if (p.netSales != 0)
            drawn.append(p);
    return drawn;
}

CustomBarChart::Args EmployeeDetailsSheet::trendChartArgs(const QList<EmployeeMonthlyPoint> &drawn)
{
    CustomBarChart::Args a;
    QList<BarChartGroupData> groups;
    // Starting at 0 keeps the axis from getting a negative maximum when the returns exceed the
    // sales in every drawn month. Net sales of 300, -50 and 120 give bars of 300, 0 and 120 and a
    // largest value of 300.
    double largest = 0;
    for (int i = 0; i < drawn.size(); ++i) {
        // A month whose returns pass its sales is an empty bar.
        groups.append(BarChartGroupData{i, {BarChartRodData{std::max(0.0, drawn.at(i).netSales), QColor(0x02, 0x77, 0xBF), 14, 0}}});
        // One title is added per group in the same pass, so title i belongs to the bar with index
        // i.
        a.titles.append(_monthLabel(drawn.at(i).yearMonth));
        largest = std::max(largest, drawn.at(i).netSales);
    }
    // All months go on a single page; from the eighth month on the chart scrolls instead.
    a.pages = {groups};
    a.scrollable = drawn.size() > 7;
    GeneralEmployeeReportScreen::_setSalesAxis(a, largest);
    a.showArrow = false;
    return a;
}

EmployeeDetailsSheet::EmployeeDetailsSheet(const GeneralEmployeeReportModel &row, const EmployeeDateRange &range,
                                           std::optional<EmployeeProfitRow> profit, QList<InvoiceProfitRow> invoices, bool inSheet,
                                           QWidget *parent)
    : QWidget(parent), row_(row), profit_(std::move(profit)), invoices_(std::move(invoices))
{
    setObjectName(QStringLiteral("EmployeeDetailsSheet"));
    const AppLanguage l = activeLanguage();
    QVBoxLayout *column = AppSheet::panelColumn(this, inSheet);
    // The top margin that panelColumn set is kept and widened by 16, while the other three are
    // replaced.
    const QMargins m = column->contentsMargins();
    column->setContentsMargins(20, m.top() + 16, 20, 16);
    column->setSpacing(10);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("employeeSheetTitle"));
    // Plain text makes a name that holds markup characters show exactly as stored; by default a
    // QLabel guesses the format from its text.
    title->setTextFormat(Qt::PlainText);
    title->setText(row_.displayName());
    title->setStyleSheet(QStringLiteral("color: #0277BF; font-weight: bold; font-size: 18px;"));
    column->addWidget(title);
    auto *statement = new QPushButton(T(l, u"كشف حساب", u"Account Statement", u"Hesap Ekstresi"), this);
    statement->setObjectName(QStringLiteral("employeeStatementButton"));
    statement->setCursor(Qt::PointingHandCursor);
    connect(statement, &QPushButton::clicked, this, [this] { _openStatement(); });
    column->addWidget(statement);

    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it and deletes it.
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    for (const Section &s : sections(l, row_))
        list->addWidget(_buildSectionCard(s.title, s.lines));
    // The builder returns null when the employee has no profit row, and the sheet then has no such
    // card.
    if (QWidget *profitCard = _buildEmployeeProfitCard())
        list->addWidget(profitCard);
    // Has to run before _loadTrend starts, because it creates trendBox_; with a null box the
    // loader would return without showing anything.
    list->addWidget(_buildEmployeeMiniTrend());
    // The stretch takes the spare height, so a short list of cards stays at the top at its natural
    // size.
    list->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("employeeSheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // The monthly trend is read once, for the range the sheet opened with.
    Day from, to;
    // For an all-time range both days stay unset, and the trend is requested without a first or
    // last day.
    if (!range.isAllTime()) {
        from = range.start.date();
        to = range.end.date();
    }
    startDetached(_loadTrend(from, to), this);
}

// Takes what it needs from the controller up front, so the open sheet keeps no reference to it and
// later changes of the report do not reach the sheet.
void EmployeeDetailsSheet::show(QWidget *context, const GeneralEmployeeReportModel &row, const GeneralEmployeeReportController &controller)
{
    const EmployeeDateRange range = controller.range.get();
    const std::optional<EmployeeProfitRow> profit = controller.profitFor(row.employeeId);
    // Invoices are looked up by the key of the profit row, not by the employee's ID, so without a
    // profit row the list is empty.
    const QList<InvoiceProfitRow> invoices = profit ? controller.invoicesOf(profit->employeeKey) : QList<InvoiceProfitRow>{};
    AppSheet::Options options;
    options.maxWidth = 600;
    options.maxHeight = 700;
    options.cornerRadius = 28;
    options.draggable = DraggableSheetSizes{0.78, 0.4, 0.78};
    // The builder captures copies, so it does not depend on the caller's row or the controller
    // still existing when it runs.
    AppSheet::open(context,
                   [row, range, profit, invoices](bool inSheet) -> QWidget * {
                       return new EmployeeDetailsSheet(row, range, profit, invoices, inSheet);
                   },
                   options);
}

QWidget *EmployeeDetailsSheet::_buildSectionTitle(const QString &title)
{
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("employeeSectionTitle"));
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #0277BF;"));
    return label;
}

QWidget *EmployeeDetailsSheet::_buildValueRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("employeeValueRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *name = new QLabel(label, row);
    name->setObjectName(QStringLiteral("employeeValueLabel"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: #667085;"));
    // Label and value have the same stretch and both wrap, so a long address grows downwards
    // instead of pushing its label out.
    layout->addWidget(name, 1);
    auto *text = new QLabel(row);
    text->setObjectName(QStringLiteral("employeeValue"));
    // The value may be stored free text such as an address, so it is shown without reading markup
    // in it.
    text->setTextFormat(Qt::PlainText);
    text->setText(value);
    text->setWordWrap(true);
    // AlignTrailing follows the layout direction, so the value also sits on the side away from its
    // label in a right-to-left layout.
    text->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(text, 1);
    return row;
}

// The returned card has no parent; adding it to the list's layout gives it one.
QWidget *EmployeeDetailsSheet::_buildSectionCard(const QString &title, const QList<Line> &lines)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("employeeSectionCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the border on the card; a rule without a selector would
    // also reach the labels inside it.
    card->setStyleSheet(QStringLiteral("#employeeSectionCard { border: 1px solid #E4E7EC; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(_buildSectionTitle(title));
    for (const Line &line : lines)
        column->addWidget(_buildValueRow(line.label, line.value));
    return card;
}

// Returns null without a profit row, so the caller has to test the result before adding it.
QWidget *EmployeeDetailsSheet::_buildEmployeeProfitCard()
{
    if (!profit_)
        return nullptr;
    const AppLanguage l = activeLanguage();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("employeeProfitCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#employeeProfitCard { border: 1px solid #E4E7EC; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(_buildSectionTitle(T(l, u"الربحية", u"Profitability", u"Kârlılık")));
    // The derivation of the employee's invoices, the same as the employee's profit sheet shows.
    auto *steps = new ProfitDerivationList(EmployeeProfitSheet::steps(*profit_), formatReportMoney, card);
    steps->setObjectName(QStringLiteral("employeeProfitSteps"));
    column->addWidget(steps);
    auto *line = new QHBoxLayout;
    line->addWidget(new ProfitMarginChip(profit_->marginPercent(), T(l, u"هامش الربح", u"Profit Margin", u"Kâr Marjı"), false, card));
    line->addStretch(1);
    // The click handler holds a guarded pointer instead of this, and reads the profit row and
    // invoices from the sheet at the time of the click. If the sheet is gone by then, the click
    // does nothing.
    QPointer<EmployeeDetailsSheet> self(this);
    auto *detail = new IconText(
        [self] {
            if (self && self->profit_)
                startDetached(EmployeeProfitSheet::show(self, *self->profit_, self->invoices_, std::nullopt), self);
        },
        T(l, u"تفصيل الفواتير والربح", u"Invoices and profit detail", u"Fatura ve kâr detayı"), QStringLiteral("receipt-item"), card);
    detail->setObjectName(QStringLiteral("employeeProfitDetail"));
    detail->setCursor(Qt::PointingHandCursor);
    line->addWidget(detail);
    column->addLayout(line);
    auto *note = new QLabel(EmployeeProfitSheet::expensesNote(), card);
    note->setObjectName(QStringLiteral("employeeProfitNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #98A2B3; font-size: 11px;"));
    column->addWidget(note);
    return card;
}

// Builds the card in its loading state and leaves the rest to _loadTrend. The title sits outside
// trendBox_, so only the content of the box is exchanged when the answer comes.
QWidget *EmployeeDetailsSheet::_buildEmployeeMiniTrend()
{
    const AppLanguage l = activeLanguage();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("employeeTrendCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#employeeTrendCard { border: 1px solid #E4E7EC; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(_buildSectionTitle(T(l, u"صافي مبيعات الموظف", u"Employee Net Sales", u"Çalışan Net Satışı")));
    trendBox_ = new QWidget(card);
    trendBox_->setObjectName(QStringLiteral("employeeTrendBox"));
    auto *box = new QVBoxLayout(trendBox_);
    box->setContentsMargins(0, 0, 0, 0);
    auto *loading = new QWidget(trendBox_);
    loading->setObjectName(QStringLiteral("employeeTrendLoading"));
    loading->setFixedHeight(120);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *bar = new QProgressBar(loading);
    // A range from 0 to 0 turns the progress bar into a busy indicator, as the request reports no
    // progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(120);
    loadingLayout->addWidget(bar, 0, Qt::AlignCenter);
    box->addWidget(loading);
    column->addWidget(trendBox_);
    return card;
}

// The days are taken by value because the coroutine goes on after the constructor has returned and
// its local days are gone.
QCoro::Task<void> EmployeeDetailsSheet::_loadTrend(Day from, Day to)
{
    // Has to be taken before the first wait, while the sheet surely exists.
    QPointer<EmployeeDetailsSheet> self(this);
    // A copy, so that the function and what it captured stay alive during the wait even if a test
    // changes the source meanwhile.
    const FetchTrend tester = trendSourceForTests();
    QList<EmployeeMonthlyPoint> points;
    try {
        if (tester)
            points = co_await tester(row_.employeeId, from, to, row_.userId);
        else
            points = co_await ReportsService::getEmployeeMonthlyTrend(row_.employeeId, from, to, row_.userId);
    } catch (const std::exception &) {
        points.clear(); // a failed request counts as no months
    }
    // The order matters: trendBox_ is a member, so it may only be read once self has shown that
    // the sheet still exists.
    if (!self || !trendBox_)
        co_return;
    const QList<EmployeeMonthlyPoint> drawn = drawnMonths(points);
    QLayout *layout = trendBox_->layout();
    // takeAt gives up the layout item but not the widget in it, so both are removed separately.
    // Emptying the box first keeps the loading bar from staying beside the result.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // A failed request, an answer without months and an answer with nothing but zero months all
    // end here.
    if (drawn.isEmpty()) {
        auto *none = new QLabel(T(activeLanguage(), u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"), trendBox_);
        none->setObjectName(QStringLiteral("employeeTrendEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(80);
        layout->addWidget(none);
    } else {
        auto *chart = new CustomBarChart(trendChartArgs(drawn), trendBox_);
        chart->setObjectName(QStringLiteral("employeeTrendChart"));
        layout->addWidget(chart);
    }
    // Also set after a failed request: it says that the box has its final content, not that there
    // are months in it.
    trendLoaded_ = true;
}

void EmployeeDetailsSheet::_openStatement()
{
    // The sheet closes first, so that going back from the statement returns to the report.
    const GeneralEmployeeReportModel row = row_;
    // Closing may delete the sheet and row_ with it, so the row was copied before, and only the
    // copy may be used from here on.
    ModalLayer::close(this);
    AppNavigator::push(QStringLiteral("AccountStatementScreen"),
                       new AccountStatementScreen(AccountStatementEntityType::employee, row.employeeId, row.displayName(), row.userId));
}
