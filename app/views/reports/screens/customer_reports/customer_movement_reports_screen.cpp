/*
 * Presents a customer's movements with a search, four summary figures, an order table or cards, a
 * chart, a date filter and export. The data lives in the controller; each change it signals
 * schedules a rebuild, and body() then creates the whole content anew from its current values.
 * Search, selection, filter and export are coroutines that call the controller and let the rebuild
 * show the result. They hold guarded pointers, because the screen, the dialog or the controller
 * may disappear while they wait. Table, cards and export take their cells from _orderCell, so the
 * column numbers there must follow the order of columns().
 */
#include "views/reports/screens/customer_reports/customer_movement_reports_screen.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/utils/detach.h"
#include "core/utils/display_number.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/distribution_expenses_widget.h"
#include "views/reports/widgets/party_search_results.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_list_head.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Parts = SalesPeriodReportParts;

QString title(AppLanguage l)
{
    return Parts::text(l, u"تقرير حركة الزبون", u"Customer Movement Report", u"Müşteri Hareket Raporu");
}

// An absent date becomes "-" here, and so also in exported rows, unlike empty texts.
QString dateText(const std::optional<QDateTime> &d)
{
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

QString dashed(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QVariantMap cell(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Takes an ISO date or an ISO date-time and keeps the day alone: "2024-03-05" and
// "2024-03-05T14:30:00" both give 5 March 2024. Blank or unreadable text gives no value, which the
// filter treats as an open bound.
std::optional<QDate> isoDay(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate).date();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Runs a filter step, then closes its dialog while the screen is still there.
QCoro::Task<void> closeAfter(QCoro::Task<void> step, QPointer<QWidget> screen, QPointer<QWidget> dialog)
{
    co_await std::move(step);
    // Both are tested after the wait, since the screen may have been left or the dialog closed by
    // hand while the step was running.
    if (screen && dialog)
        ModalLayer::close(dialog);
}

// A separate coroutine with its arguments by value, so its frame owns them. Were the export lambda
// itself the coroutine, its captures would be gone as soon as a rebuild destroyed the header that
// holds it.
QCoro::Task<void> exportFrom(QPointer<CustomerMovementReportsScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

} // namespace

// The position in this list is the column number used by _orderCell, by the indexes in cards() and
// by the placeholder row of the table. The sort finds a column by its title, so the titles have to
// differ from each other within each language.
QStringList CustomerMovementReportsScreen::columns(AppLanguage l)
{
    return {Parts::text(l, u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"),
            Parts::text(l, u"اسم الصنف", u"Item Name", u"Ürün Adı"),
            Parts::text(l, u"اسم الزبون", u"Customer Name", u"Müşteri Adı"),
            Parts::text(l, u"اسم الموظف", u"Employee Name", u"Çalışan Adı"),
            Parts::text(l, u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi"),
            Parts::text(l, u"الكمية", u"Quantity", u"Miktar"),
            Parts::text(l, u"قيمة الفاتورة", u"Invoice Value", u"Fatura Değeri"),
            Parts::text(l, u"الخصم", u"Discount", u"İndirim"),
            Parts::text(l, u"دفعات", u"Payments", u"Ödemeler"),
            Parts::text(l, u"الرصيد", u"Balance", u"Bakiye"),
            Parts::text(l, u"إجمالي الفاتورة", u"Total invoice", u"Toplam Fatura"),
            Parts::text(l, u"إجمالي كشف الحساب", u"Total account statement", u"Toplam Hesap Özeti")};
}

QString CustomerMovementReportsScreen::_formatMoney(double value)
{
    // Latin digits and separators whatever the language.
    static const QLocale latin(QLocale::English, QLocale::UnitedStates);
    // Rounds to whole cents, half away from zero. The tiny push makes up for halves that binary
    // numbers hold slightly too low: 1.005 * 100 is 100.49999999999999 and would round to 100, but
    // with the push it gives 101, so 1.01. Negative values are pushed the other way, so -1.005
    // gives -1.01.
    const double cents = std::round(value * 100.0 + (value > 0 ? 1e-9 : value < 0 ? -1e-9 : 0));
    // An amount such as -0.004 rounds to negative zero, which would print with a minus sign; it is
    // replaced by plain zero.
    const double rounded = cents == 0 ? 0.0 : cents / 100.0;
    return CurrencyHelper::withSymbol(latin.toString(rounded, 'f', 2));
}

// The side is told by a word instead of a sign: -25.5 becomes the amount 25.50 followed by
// "(Creditor)" in English. Zero counts as debtor. The balance column of the orders uses
// _formatMoney instead and keeps its sign.
QString CustomerMovementReportsScreen::_formatBalance(double value, AppLanguage l)
{
    const QString side = value >= 0 ? Parts::text(l, u"مدين", u"debtor", u"Borçlu") : Parts::text(l, u"دائن", u"Creditor", u"Alacaklı");
    return _formatMoney(std::fabs(value)) + QStringLiteral(" (") + side + QStringLiteral(")");
}

// The one place where an order turns into text. Reading a single column lets the table sort
// without building whole rows. On screen an empty text shows as "-", while in an export it stays
// empty.
QString CustomerMovementReportsScreen::_orderCell(const CustomerMovementOrderModel &o, int column, bool forExport)
{
    const auto text = [forExport](const QString &t) { return forExport ? t : dashed(t); };
    switch (column) {
    case 0:
        return text(DisplayNumber::ofRecord(o.invoiceNo, o.invoiceNumber));
    case 1:
        return text(o.itemName);
    case 2:
        return text(o.customerName);
    case 3:
        return text(o.employeeName);
    case 4:
        return dateText(o.orderDate);
    case 5:
        return formatQty(o.quantity);
    case 6:
        return _formatMoney(o.invoiceValue);
    case 7:
        return _formatMoney(o.discount);
    case 8:
        return _formatMoney(o.payments);
    case 9:
        return _formatMoney(o.balance);
    case 10:
        return _formatMoney(o.totalInvoice);
    case 11:
        return _formatMoney(o.totalAccountStatement);
    default:
        // Also reached with column -1, which the table's sort passes when a label is not among the
        // titles.
        return {};
    }
}

QStringList CustomerMovementReportsScreen::_buildOrderRowData(const CustomerMovementOrderModel &o, bool forExport)
{
    QStringList values;
    values.reserve(kColumnCount);
    // kColumnCount has to equal the number of titles from columns(), because the table reads a
    // value for each title by position.
    for (int i = 0; i < kColumnCount; ++i)
        values.append(_orderCell(o, i, forExport));
    return values;
}

// Returns a row count, a function that makes row i, and one that reads a single cell for sorting.
// The functions are called after this method has returned, so they capture titles and orders by
// value; QList shares its data, so that copies no orders.
TableRowSource CustomerMovementReportsScreen::_buildDesktopTableData(const QList<CustomerMovementOrderModel> &orders, AppLanguage l)
{
    const QStringList titles = columns(l);
    const auto rowOf = [titles](const QStringList &values) {
        TableRow row;
        row.reserve(titles.size());
        for (int i = 0; i < titles.size(); ++i)
            row.append(cell(titles.at(i), values.at(i)));
        return row;
    };
    // Without orders the table still has two rows, the header and one line of dashes and zeros.
    // The placeholder has one value for each of the twelve titles, and the cell reader is left
    // empty.
    if (orders.isEmpty()) {
        const QString zero = _formatMoney(0);
        const QStringList placeholder{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                                      QStringLiteral("0.00"), zero, zero, zero, zero, zero, zero};
        return {2, [titles, placeholder, rowOf](int i) { return rowOf(i == 0 ? titles : placeholder); }, {}};
    }
    // Row 0 is the header; the orders' cells are made as the table draws them, and a sort reads only
    // the cells of its column.
    return {int(orders.size()) + 1,
            [titles, orders, rowOf](int i) { return rowOf(i == 0 ? titles : _buildOrderRowData(orders.at(i - 1), false)); },
            [titles, orders](int i, const QString &label) {
                // A sort names its column by title, which is turned back into the column number
                // here. The header row answers with its own label.
                const int column = int(titles.indexOf(label));
                return i == 0 ? label : _orderCell(orders.at(i - 1), column, false);
            }};
}

QList<ReportCardData> CustomerMovementReportsScreen::cards(const QList<CustomerMovementOrderModel> &orders, AppLanguage l)
{
    const QStringList titles = columns(l);
    QList<ReportCardData> out;
    for (const CustomerMovementOrderModel &o : orders) {
        // An order without an invoice number is headed by the customer's name; otherwise the
        // heading is the column title and the displayed number. The test looks at invoiceNumber
        // alone.
        const QString title = o.invoiceNumber.isEmpty() ? o.customerName : titles.at(0) + QStringLiteral(": ") + DisplayNumber::ofRecord(o.invoiceNo, o.invoiceNumber);
        // The four numbers pick columns by position: invoice value, invoice date, balance and
        // payments. They must be adapted when columns() is reordered.
        ReportCardData card = ReportCardData::ofRow(title, titles, _buildOrderRowData(o, false), {6, 4, 9, 8});
        card.subtitle = o.customerName;
        out.append(card);
    }
    return out;
}

QString CustomerMovementReportsScreen::emptyExportText(AppLanguage l)
{
    return l == AppLanguage::English ? QStringLiteral("Try adjusting your search or filters") : QStringLiteral("حاول تعديل البحث أو الفلاتر");
}

CustomerMovementReportsScreen::CustomerMovementReportsScreen(QWidget *parent)
    : SearchableReportScreen(QStringLiteral("CustomerMovementReportsScreen"),
                             [] { return tx(u"بحث عن اسم الزبون", u"Search by customer name", u"Müşteri Adına Göre Ara"); },
                             QStringLiteral("movementSearch"), parent)
{
    // Each opening starts a fresh report: the controller of an earlier opening is dropped first.
    Registry &registry = Registry::instance();
    registry.deleteAndReset<CustomerMovementReportController>();
    registry.putRecreatable<CustomerMovementReportController>();
    _controller = &registry.controller<CustomerMovementReportController>();
    // The controller's change signal is the single trigger for new data on the page: the methods
    // below start work on the controller and do not redraw by themselves.
    connect(_controller, &ReportDataController::changed, this, [this] { scheduleRebuild(); });
    // Fires for each change of the text, including the one _selectCustomer makes, and not just for
    // typing.
    connect(searchField(), &QLineEdit::textChanged, this, [this](const QString &t) {
        if (_controller)
            _controller->onSearchChanged(t);
    });
    // Called last, when the controller that permitted() asks is in place.
    startGates();
}

CustomerMovementReportsScreen::~CustomerMovementReportsScreen() = default;

QString CustomerMovementReportsScreen::pageTitle() const
{
    return title(activeLanguage());
}

std::optional<QString> CustomerMovementReportsScreen::sectionTitle() const
{
    return tx(u"تقارير الزبائن", u"Customers Reports", u"Müşteri Raporları");
}

bool CustomerMovementReportsScreen::permitted() const
{
    // Access needs a controller, a canView function that has been set, and its consent. When one
    // of them is missing the answer is no.
    return _controller && _controller->canView && _controller->canView();
}

// Changes only what is displayed and exported; no data is loaded for it.
void CustomerMovementReportsScreen::setSelectedColumns(const QStringList &columns)
{
    _selectedColumns = columns;
    scheduleRebuild();
}

// Builds the search row and, below it, the matches. The controller is used without a test, so the
// caller must have made sure that it exists, as body() does.
QWidget *CustomerMovementReportsScreen::_buildSearchWidget(QWidget *parent, bool desktop)
{
    CustomerMovementReportController &c = *_controller;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("movementSearchBlock"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    // The field belongs to the screen and was connected once in the constructor; each rebuild
    // merely places it in a new box, so no further connection may be made here.
    row->addWidget(placeSearchField(box), 1);
    QPointer<CustomerMovementReportsScreen> self(this);
    // While a search runs, the moving bar takes the place of the clear button; a range of 0 to 0
    // makes it a busy indicator. The clear button needs a text that is not blank.
    if (c.isSearching.get()) {
        auto *busy = new QProgressBar(box);
        busy->setObjectName(QStringLiteral("movementSearching"));
        busy->setRange(0, 0);
        busy->setFixedWidth(40);
        row->addWidget(busy);
    } else if (!c.searchQuery.get().trimmed().isEmpty()) {
        // Clearing also drops the selected customer in the controller, not just the text.
        const std::function<void()> afterClear = [self] {
            if (self && self->_controller)
                self->_controller->clearSelection();
        };
        row->addWidget(clearSearchButton(box, QStringLiteral("movementSearchClear"), afterClear));
    }
    column->addLayout(row);
    const QList<CustomerMovementSearchModel> results = c.searchResults.get();
    if (!results.isEmpty()) {
        QList<PartySearchEntry> entries;
        for (const CustomerMovementSearchModel &r : results) {
            // Only filled parts are joined, so no separator stands alone: number 4471 and nickname
            // Sam give "4471 | Sam", and a number alone gives "4471".
            QStringList second;
            if (!r.idNumber.trimmed().isEmpty())
                second << r.idNumber.trimmed();
            if (!r.nickname.trimmed().isEmpty())
                second << r.nickname.trimmed();
            entries.append({r.avatarLetter(), r.displayName(), second.join(QStringLiteral(" | "))});
        }
        // The results are captured by value, so the tapped index refers to the list that was
        // shown, even if the controller has newer results by then.
        auto *list = new PartySearchResults(entries, desktop, [self, results](int i) {
            if (self)
                QCoro::connect(self->_selectCustomer(results.at(i)), self.data(), [] {});
        }, box);
        list->setObjectName(QStringLiteral("movementSearchResults"));
        column->addWidget(list);
    }
    return box;
}

// Creates the whole page content without a parent and returns it to the caller. Nothing in it
// survives a rebuild, so state that must last belongs in the controller or in the screen's
// members.
QWidget *CustomerMovementReportsScreen::body(bool desktop)
{
    // The controller may have been dropped (at sign-out, or by a later opening): the page stays empty.
    if (!_controller)
        return new QWidget;
    const AppLanguage l = activeLanguage();
    CustomerMovementReportController &c = *_controller;
    QPointer<CustomerMovementReportsScreen> self(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The bar stands above the content and does not replace it, so the present figures stay
    // visible during a reload.
    if (c.isLoading.get()) {
        auto *bar = new QProgressBar(content);
        bar->setObjectName(QStringLiteral("movementLoading"));
        bar->setRange(0, 0);
        bar->setFixedHeight(4);
        bar->setTextVisible(false);
        column->addWidget(bar);
    }
    if (!c.error.get().isEmpty()) {
        auto *error = new QLabel(c.error.get(), content);
        error->setObjectName(QStringLiteral("movementError"));
        error->setStyleSheet(QStringLiteral("color: #EF4444;"));
        error->setWordWrap(true);
        column->addWidget(error);
    }
    const CustomerMovementSummaryModel s = c.summary.get();
    QList<Report> kpis{
        {std::nullopt, Parts::text(l, u"عدد العملية", u"Number of operations", u"Operasyon Sayısı"), std::nullopt, std::nullopt,
         QString::number(s.operationsCount) + QStringLiteral(" ") + Parts::text(l, u"عملية", u"operations", u"Operasyonlar")},
        {std::nullopt, Parts::text(l, u"إجمالي المشتريات", u"Total Purchases", u"Toplam Alış"), std::nullopt, std::nullopt,
         _formatMoney(s.totalPurchases)},
        {std::nullopt, Parts::text(l, u"إجمالي الدفعات", u"Total payments", u"Toplam Ödemeler"), std::nullopt, std::nullopt,
         _formatMoney(s.totalPayments)},
        {std::nullopt, Parts::text(l, u"الرصيد الحالي", u"Current balance", u"Mevcut Bakiye"), std::nullopt, std::nullopt,
         _formatBalance(s.currentBalance, l)}};
    auto *grid = new CustomExplinationGrid(kpis, false, content);
    grid->setObjectName(QStringLiteral("movementKpis"));
    column->addWidget(grid);

    const QStringList titles = columns(l);
    // The action holds a guarded pointer and not this, as the header may call it later.
    const CustomReportHeader::ExportAction onExport = [self](QString kind) { return exportFrom(self, kind); };
    const CustomReportMovementLowerSection::Args head = ReportListHead::make(
        title(l), titles, _selectedColumns, ReportListHead::columnChoiceOf(this), ReportListHead::filterDialogOf(this), onExport, canExport());
    // Built once before the two layouts part: the wide one puts it in the table's toolbar, the
    // narrow one directly above the cards.
    QWidget *search = _buildSearchWidget(content, desktop);
    if (desktop) {
        CustomReportMovementLowerSection::Args a = head;
        a.toolbar = search;
        a.rowSource = _buildDesktopTableData(c.orders.get(), l);
        a.sortable = true;
        // All orders go on a single page: 37 orders give a page size and a total of 37. The lower
        // limit of 1 covers the empty table, whose placeholder line counts as one row, and avoids
        // a page size of 0.
        const int count = std::max<int>(1, int(c.orders.get().size()));
        a.pageSize = count;
        a.totalCount = count;
        a.currentPage = 1;
        // With a single page there is no other one to load.
        a.onPageChanged = [](int) {};
        auto *lower = new CustomReportMovementLowerSection(a, content);
        lower->setObjectName(QStringLiteral("movementTable"));
        column->addWidget(lower);
    } else {
        column->addWidget(search);
        const CustomReportHeader::Args h = ReportListHead::header(head);
        ReportCardList::Args list;
        list.items = cards(c.orders.get(), l);
        list.header = new CustomReportHeader(h);
        list.selectedColumns = _selectedColumns;
        auto *cardList = new ReportCardList(list, 350, content);
        cardList->setObjectName(QStringLiteral("movementCards"));
        column->addWidget(cardList);
    }

    DistributionExpensesWidget::Args chart;
    chart.title = Parts::text(l, u"توزيع الخصومات والمصاريف", u"Discounts and expenses distribution", u"İndirim ve Gider Dağılımı");
    // Each point becomes one bar, with x and y as its two values; the labels must come in the same
    // order as the points.
    for (const QPointF &p : c.chartData())
        chart.bars.append({p.x(), p.y()});
    chart.bottomLabels = c.chartBottomTitles();
    chart.maxY = c.chartMaxY();
    chart.showLegend = false;
    auto *distribution = new DistributionExpensesWidget(chart, content);
    distribution->setObjectName(QStringLiteral("movementChart"));
    column->addWidget(distribution);
    return content;
}

// The customer is taken by value because the coroutine outlives the results list it was picked
// from: the next rebuild may destroy that list while the selection is loading.
QCoro::Task<void> CustomerMovementReportsScreen::_selectCustomer(CustomerMovementSearchModel customer)
{
    if (!_controller)
        co_return;
    QPointer<CustomerMovementReportsScreen> self(this);
    // Read before the customer is moved into the controller call, after which the object must not
    // be relied on.
    const QString name = customer.displayName();
    co_await _controller->selectCustomer(std::move(customer));
    // The screen may have been closed during the wait, and the search field with it.
    if (!self)
        co_return;
    // The name written here searches nothing: it equals the selected customer's.
    searchField()->setText(name);
    searchField()->setCursorPosition(int(name.size()));
    searchField()->clearFocus();
}

// Turns the two texts into days and loads that range. From 2024-05-20 to 2024-05-01 is swapped to
// run from 1 May to 20 May; one missing date leaves that end open, and two leave no date limit.
QCoro::Task<void> CustomerMovementReportsScreen::_applyFilterTexts()
{
    std::optional<QDate> from = isoDay(fromDateController.get());
    std::optional<QDate> to = isoDay(toDateController.get());
    if (from && to && *from > *to)
        std::swap(from, to);
    if (_controller)
        co_await _controller->applyDateFilter(from, to);
}

QCoro::Task<void> CustomerMovementReportsScreen::_resetFilter()
{
    // The texts are emptied before the wait, so the fields are already blank while the unfiltered
    // data loads.
    fromDateController.set(QString());
    toDateController.set(QString());
    if (_controller)
        co_await _controller->resetFilters();
}

QCoro::Task<void> CustomerMovementReportsScreen::_openFilterDialog()
{
    if (!_controller)
        co_return;
    const std::optional<QDate> from = _controller->fromDate.get();
    const std::optional<QDate> to = _controller->toDate.get();
    // The fields start from the range in force in the controller, so dates typed earlier but never
    // applied do not reappear.
    fromDateController.set(from ? CustomFilterDatePickerWidget::dateText(*from) : QString());
    toDateController.set(to ? CustomFilterDatePickerWidget::dateText(*to) : QString());
    QPointer<CustomerMovementReportsScreen> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The dialog can be closed by the user while a filter step still runs; this pointer then turns
    // null and closeAfter skips the closing.
    QPointer<QWidget> holder(body);
    CustomFilterDatePickerWidget::Args args;
    args.fromDateController = &fromDateController;
    args.toDateController = &toDateController;
    args.title = tx(u"فلترة", u"Filter", u"Filtre");
    args.onApply = [self, holder] {
        // The dialog stays open until the filtered data has been loaded. The step runs detached
        // because the button's callback cannot wait for it.
        if (self)
            startDetached(closeAfter(self->_applyFilterTexts(), QPointer<QWidget>(self.data()), holder), self.data());
    };
    args.onReset = [self, holder] {
        if (self)
            startDetached(closeAfter(self->_resetFilter(), QPointer<QWidget>(self.data()), holder), self.data());
    };
    auto *picker = new CustomFilterDatePickerWidget(args, body);
    picker->setObjectName(QStringLiteral("movementFilterPicker"));
    column->addWidget(picker);
    co_await CustomAlertMixin::showAlert(this, body);
}

// Exports the controller's orders in their own order; a sort made in the table does not enter
// here. The kind is passed on unchanged to the shared export routine.
QCoro::Task<void> CustomerMovementReportsScreen::_handleExport(QString kind)
{
    if (!_controller)
        co_return;
    const AppLanguage l = activeLanguage();
    const QList<CustomerMovementOrderModel> orders = _controller->orders.get();
    if (orders.isEmpty()) {
        // With no orders a notice appears and no export starts. It is detached so that this
        // coroutine can end without waiting for the notice to go away.
        startDetached(AppSnackBar::info(emptyExportText(l), std::nullopt, this), this);
        co_return;
    }
    QList<QStringList> rows;
    rows.reserve(orders.size());
    // The rows are made in export form, in which empty texts stay empty instead of becoming "-".
    for (const CustomerMovementOrderModel &o : orders)
        rows.append(_buildOrderRowData(o, true));
    // The rows carry the full set of columns and are handed over with all titles and the user's
    // choice, so titles and cells must match by position.
    co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("customer_movement_report"), columns(l), rows,
                              _selectedColumns, title(l));
}
