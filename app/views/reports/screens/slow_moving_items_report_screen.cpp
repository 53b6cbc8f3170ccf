/*
 * Reports products that have not sold for a while, with key figures, a paged bar chart and a table
 * or cards, plus a filter and an export. The static helpers make the texts and cells that screen
 * and export share. The screen listens to its controller: a change in the data queues render(),
 * which replaces the whole body, while a new chart page goes to renderChart(), which swaps the
 * bars alone. The filter dialog answers with a map that applyFilterResult() turns into one
 * controller call. Work that continues after a wait checks first that the screen still exists.
 */
#include "views/reports/screens/slow_moving_items_report_screen.h"

#include "bindings/registry.h"
#include "controllers/reports/stagnant_items_report_controller.h"
#include "core/helper/currency_helper.h"
#include "core/styles/theme_manager.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "models/reports/report_entity.h"
#include "services/auth/auth_service.h"
#include "views/reports/screens/item_report_screen_kit.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_filling_bar.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_no_permission_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// For display: a missing date gives an empty text, which leaves one side of a range blank.
QString dmy(const std::optional<QDateTime> &at)
{
    return at ? at->date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The form the filter's date fields hold; parseDay() reads it back, so the two formats must change
// together.
QString isoDay(const std::optional<QDateTime> &at)
{
    return at ? at->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Gives midnight at the start of the day: "2024-03-05" becomes 5 March, 00:00. Blank text and text
// that is no ISO date both give nothing, so a mistyped day acts like an empty field.
std::optional<QDateTime> parseDay(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return QDateTime(d, QTime(0, 0));
}

QString noStagnant() { return tx(u"لا توجد أصناف راكدة", u"No stagnant items", u"Durgun ürün yok"); }
QString retryText() { return tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"); }

// The filter dialog: the date range and the preset drop-down; closes with the chosen window.
class _StagnantFilterDialog : public QWidget {
public:
    // Both date controllers belong to the screen, which fills them before opening; the dialog
    // borrows them and must not outlive them.
    _StagnantFilterDialog(DateTextController *from, DateTextController *to, std::optional<int> days)
        : from_(from), to_(to), days_(days)
    {
        setObjectName(QStringLiteral("stagnant_filter_dialog"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        CustomFilterDatePickerWidget::Args args;
        args.fromDateController = from_;
        args.toDateController = to_;
        args.title = tx(u"فلترة", u"Filter", u"Filtre");
        // Given as a function, not a finished widget, so a drop-down made after choose() reads the
        // new days_ and shows it.
        args.leading = [this]() -> QWidget * {
            QStringList items;
            for (int n : {30, 60, 90})
                items << SlowMovingItemsReport::presetText(n);
            // Without a preset the drop-down shows the all-time text, which is not among its three
            // choices: going back to it is done by the reset.
            const QString shown = days_ ? SlowMovingItemsReport::presetText(*days_) : SlowMovingItemsReport::allTime();
            return new CustomLabeledOneSelectDropItem(items, tx(u"المدة الزمنية", u"Time Range", u"Zaman Aralığı"), shown,
                                                      [this](const QString &text) { choose(text); }, 12);
        };
        args.onApply = [this] { apply(); };
        args.onReset = [this] { reset(); };
        picker_ = new CustomFilterDatePickerWidget(args, this);
        column->addWidget(picker_);
    }
    // The drop-down reports text, so the number is found by comparing it with the text of each
    // preset: "60 days ago" gives 60. A preset and a range exclude each other, so both dates are
    // cleared, and the rebuild shows the new state.
    void choose(const QString &text)
    {
        for (int n : {30, 60, 90})
            if (SlowMovingItemsReport::presetText(n) == text)
                days_ = n;
        from_->set(QString());
        to_->set(QString());
        picker_->rebuild();
    }
    // Puts into the answer just what is set; a missing key means not chosen. Days may still be
    // there when dates were entered after a preset, and applyFilterResult() settles that by
    // looking at the dates first.
    void apply()
    {
        QVariantMap result;
        if (days_)
            result.insert(QStringLiteral("days"), *days_);
        if (const auto f = parseDay(from_->get()))
            result.insert(QStringLiteral("from"), *f);
        if (const auto t = parseDay(to_->get()))
            result.insert(QStringLiteral("to"), *t);
        result.insert(QStringLiteral("reset"), false);
        ModalLayer::close(this, result);
    }
    // Answers with the reset flag alone, which outranks every other key in applyFilterResult().
    void reset()
    {
        from_->set(QString());
        to_->set(QString());
        ModalLayer::close(this, QVariantMap{{QStringLiteral("reset"), true}});
    }

private:
    DateTextController *from_;
    DateTextController *to_;
    std::optional<int> days_;
    CustomFilterDatePickerWidget *picker_ = nullptr;
};

// Without a registry or a registered AuthService the answer is no, so the gated parts stay hidden
// rather than open by default.
bool authGrants(const std::function<bool(const AuthService &)> &check)
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    return check(Registry::instance().get<AuthService>());
}

} // namespace

// ---- texts and cells ---------------------------------------------------------------------------

QString SlowMovingItemsReport::title()
{
    return tx(u"تقارير الأصناف الراكدة", u"Slow Moving Items Report", u"Yavaş Dönen Ürünler Raporu");
}

// Order matters: cells() fills the same five places, and the cards in render() treat index 0 as
// the title and indexes from 3 on as wide fields.
QStringList SlowMovingItemsReport::columns()
{
    return {tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"), tx(u"الكمية المتوفرة", u"Available Quantity", u"Mevcut Miktar"),
            tx(u"أخر تاريخ بيع", u"Last Sale Date", u"Son Satış Tarihi"),
            tx(u"عدد الأيام منذ أخر بيع", u"Days Since Last Sale", u"Son Satıştan Gün Sayısı"),
            tx(u"مدة التخزين", u"Storage Duration", u"Depolama Süresi")};
}

// No number gives "-", while zero is a real count and is written out.
QString SlowMovingItemsReport::days(std::optional<int> n)
{
    if (!n)
        return QStringLiteral("-");
    return AppLocalizations::forActiveLanguage().stagnantDaysCount(*n);
}

// An item without a last sale reads "Never sold" in the date column instead of a dash, so it is
// not taken for missing data.
QStringList SlowMovingItemsReport::cells(const StagnantItemRowModel &row)
{
    return {row.productName.isEmpty() ? QStringLiteral("-") : row.productName, formatQty(row.quantity),
            row.lastSaleAt ? StagnantItems::formatDate(row.lastSaleAt) : tx(u"لم يُبع", u"Never sold", u"Hiç satılmadı"),
            days(row.idleDays), days(row.storageDays)};
}

// Also serves as the key of the filter's drop-down, where choose() finds the number by this text;
// the wording must therefore differ from preset to preset.
QString SlowMovingItemsReport::presetText(int n)
{
    return tx(u"منذ %1 يوم", u"%1 days ago", u"%1 gün önce").arg(n);
}

QString SlowMovingItemsReport::allTime()
{
    // No window chosen: the stated default of idle days.
    return tx(u"كل الفترات (راكد %1 يوماً فأكثر)", u"All time (idle %1 days or more)", u"Tüm zamanlar (%1 gün veya daha uzun süre satılmayan)")
        .arg(StagnantItems::kDefaultIdleDays);
}

QString SlowMovingItemsReport::chartLabel(const QString &name)
{
    // The whole name: the chart wraps it in its slot and cuts only what does not fit there.
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

// A preset wins over dates, and neither means all time. A range open on one side keeps the dash:
// from 5 March 2024 with no end reads "05/03/2024 - ".
QString SlowMovingItemsReport::windowLabel(std::optional<int> days, std::optional<QDateTime> from, std::optional<QDateTime> to)
{
    if (days)
        return presetText(*days);
    if (!from && !to)
        return allTime();
    return dmy(from) + QStringLiteral(" - ") + dmy(to);
}

// Follows the same precedence as windowLabel(), so the exported title names the window shown on
// screen; here a range stands in brackets.
QString SlowMovingItemsReport::exportTitle(std::optional<QDateTime> from, std::optional<QDateTime> to, std::optional<int> days)
{
    if (days)
        return title() + QStringLiteral(" - ") + presetText(*days);
    if (!from && !to)
        return title() + QStringLiteral(" - ") + allTime();
    return title() + QStringLiteral(" (") + dmy(from) + QStringLiteral(" - ") + dmy(to) + QStringLiteral(")");
}

QList<QStringList> SlowMovingItemsReport::exportRows(const QList<StagnantItemRowModel> &rows)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const StagnantItemRowModel &row : rows)
        out.append(cells(row));
    return out;
}

// While the figures are not yet known, an ellipsis stands in for them, so a partial count is not
// read as the total. Without the right to see costs the stock value card is left out entirely, not
// blanked.
QList<Report> SlowMovingItemsReport::summaryCards(const StagnantItemsSummaryModel &summary, bool canViewCost, bool known)
{
    const QString unknown = QStringLiteral("…");
    QList<Report> cards;
    Report count;
    count.title = tx(u"إجمالي الأصناف الراكدة", u"Total Slow Items", u"Toplam Yavaş Ürünler");
    count.value = known ? QString::number(summary.itemCount) : unknown;
    cards.append(count);
    if (canViewCost) {
        Report value;
        value.title = tx(u"قيمة المخزون الراكد", u"Slow Stock Value", u"Yavaş Stok Değeri");
        value.value = known ? CurrencyHelper::formatAmount(summary.stockValue) : unknown;
        cards.append(value);
    }
    return cards;
}

// Leaves a fifth of headroom above the tallest bar, rounded up to a whole day: 33 gives 39.6 and
// so 40. With no bar above zero, the axis still gets a height of 10.
double SlowMovingItemsReport::chartTop(double largest)
{
    return largest <= 0 ? 10 : std::ceil(largest * 1.2);
}

// ---- screen ------------------------------------------------------------------------------------

SlowMovingItemsReportScreen::SlowMovingItemsReportScreen(StagnantItemsReportController *controller, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("slow_moving_items_report_screen"));
    QVBoxLayout *outer = ItemReportScreenKit::frame(this, [] { return tx(u"تقارير الأصناف الراكدة", u"Slow Moving Items Report", u"Yavaş Dönen Ürünler Raporu"); });
    // Stops here with the no-permission state: no controller is taken, nothing is connected and no
    // gates are started, though the destructor still calls stopOperatorScopedGates().
    if (!ItemReportScreenKit::canOpen()) {
        outer->addWidget(reportNoPermissionState(this), 1);
        return;
    }
    controller_ = controller;
    if (!controller_ && Registry::hasInstance() && Registry::instance().isRegistered<StagnantItemsReportController>())
        controller_ = &Registry::instance().put<StagnantItemsReportController>();
    auto *page = new QWidget;
    content_ = new QVBoxLayout(page);
    content_->setContentsMargins(16, 12, 16, 12);
    content_->addWidget(new CustomDesktopLabel(&SlowMovingItemsReport::title, true, page));
    outer->addWidget(new ReportScrollView(page), 1);
    if (controller_) {
        // Queued, so a redraw runs after the code that changed the value has returned. A render
        // replaces the widgets whose clicks may have started that change, such as the retry
        // button.
        for (ObservableBase *o : std::initializer_list<ObservableBase *>{&controller_->isLoading, &controller_->isFilling,
                                                                          &controller_->errorMessage,
                                                                          &controller_->rows, &controller_->summary,
                                                                          &controller_->presetDays})
            connect(o, &ObservableBase::changed, this, [this] { render(); }, Qt::QueuedConnection);
        // A chart page of its own: the rest of the screen stays.
        connect(&controller_->chartPage, &ObservableBase::changed, this, [this] { renderChart(); }, Qt::QueuedConnection);
    }
    // Started once content_ exists, because readRoleGates() asks for a redraw only when there is a
    // page to redraw.
    startOperatorScopedGates(this);
    render();
}

SlowMovingItemsReportScreen::~SlowMovingItemsReportScreen()
{
    stopOperatorScopedGates();
}

// Reads both rights afresh into fields that render() and _handleExport() consult. The redraw is
// queued, so the export button and the cost card follow the new rights on the next pass of the
// event loop.
void SlowMovingItemsReportScreen::readRoleGates()
{
    canExport_ = authGrants([](const AuthService &a) { return a.hasPermission(QStringLiteral("item_reports_export")); });
    canViewCost_ = authGrants([](const AuthService &a) { return a.canViewCostPrices(); });
    if (content_)
        scheduleRender();
}

// For callers running inside a widget of the body, such as the column menu, which an immediate
// render would replace under them. Qt drops the queued call if the screen is destroyed first.
void SlowMovingItemsReportScreen::scheduleRender()
{
    QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
}

// The body's texts are fixed when its widgets are made, so a new language needs a full redraw.
void SlowMovingItemsReportScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && content_)
        render();
    QWidget::changeEvent(event);
}

// Draws the body from the controller's present state: progress and error first, then the figures,
// the window's label, the chart and the list. It returns early on a screen that has no page or no
// controller.
void SlowMovingItemsReportScreen::render()
{
    if (!controller_ || !content_)
        return;
    // Comes before everything else, since the widgets below are made as children of the body_ it
    // prepares.
    QVBoxLayout *column = ItemReportScreenKit::freshBody(body_, content_, QStringLiteral("stagnant_body"), 12);
    StagnantItemsReportController &c = *controller_;
    const bool loading = c.isLoading.get();
    const bool failed = !c.errorMessage.get().isEmpty();
    const QList<StagnantItemRowModel> &rows = c.rows.get();
    // Added above the content, not in its place: rows already loaded remain visible while new ones
    // are fetched.
    if (loading) {
        auto *bar = new QProgressBar(body_);
        bar->setObjectName(QStringLiteral("stagnant_loading"));
        // An empty range makes the bar show activity without a percentage.
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        column->addWidget(bar);
    }
    if (failed) {
        auto *error = new QWidget(body_);
        error->setObjectName(QStringLiteral("stagnant_error"));
        auto *row = new QHBoxLayout(error);
        auto *icon = new QLabel(QStringLiteral("⚠"), error);
        icon->setStyleSheet(QStringLiteral("color: red;"));
        row->addWidget(icon);
        auto *text = new QLabel(c.errorMessage.get(), error);
        text->setObjectName(QStringLiteral("stagnant_error_text"));
        text->setStyleSheet(QStringLiteral("color: red;"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        auto *retry = new QPushButton(retryText(), error);
        retry->setObjectName(QStringLiteral("stagnant_retry"));
        retry->setFlat(true);
        // The controller is tested again at the click, and the load runs detached because a slot
        // cannot wait for it.
        connect(retry, &QPushButton::clicked, this, [this] {
            if (controller_)
                startDetached(controller_->load(), this);
        });
        row->addWidget(retry);
        column->addWidget(error);
    }
    column->addWidget(new ReportFillingBar(c.isFilling, body_));
    column->addWidget(
        new CustomExplinationGrid(SlowMovingItemsReport::summaryCards(c.summary.get(), canViewCost_, !c.isFilling.get()), false, body_));
    auto *window = new QLabel(SlowMovingItemsReport::windowLabel(c.presetDays.get(), c.customFrom.get(), c.customTo.get()), body_);
    window->setObjectName(QStringLiteral("stagnant_window_label"));
    window->setStyleSheet(QStringLiteral("font-size: 11px; color: gray;"));
    column->addWidget(window);
    // No rows, no chart. The floor of 320 gives the chart a usable width when the screen is still
    // narrow or not yet laid out.
    if (!rows.isEmpty()) {
        chart_ = chart(std::max(320, width()));
        column->addWidget(chart_);
    }

    const QStringList cols = SlowMovingItemsReport::columns();
    QPointer<SlowMovingItemsReportScreen> self(this);
    // The choice is kept in selectedColumns_, which outlives the body, so the next render, the
    // cards and the export all use it.
    auto onColumns = [self](const QStringList &chosen) {
        if (!self)
            return;
        self->selectedColumns_ = chosen;
        self->scheduleRender();
    };
    auto onFilter = [self] {
        if (self)
            startDetached(self->_openFilterDialog(), self);
    };
    // The kind is taken by value, so it lives in the coroutine for as long as the export runs.
    auto onExport = [self](QString kind) -> QCoro::Task<void> {
        if (self)
            co_await self->_handleExport(kind);
    };
    if (Responsive::isDesktop(this)) {
        // Said only for a finished load: while loading or after an error, an empty list does not
        // prove that nothing is stagnant.
        if (rows.isEmpty() && !loading && !failed) {
            auto *none = new QLabel(noStagnant(), body_);
            none->setObjectName(QStringLiteral("stagnant_none"));
            none->setStyleSheet(QStringLiteral("color: gray;"));
            column->addWidget(none);
        }
        CustomReportMovementLowerSection::Args a;
        a.title = tx(u"تقرير الأصناف الراكدة", u"Slow Moving Items Report", u"Yavaş Dönen Ürünler Raporu");
        a.onFilterTap = onFilter;
        a.columns = cols;
        a.selectedColumns = selectedColumns_;
        a.onColumnsChanged = onColumns;
        a.onExport = onExport;
        a.showExport = canExport_;
        // Pairs each column with the cell of the same index. It holds the columns by reference, so
        // it must not be kept beyond this call of render().
        const auto line = [&cols](const QStringList &cells) {
            TableRow out;
            for (int i = 0; i < cols.size(); ++i)
                out.append(QVariantMap{{QStringLiteral("label"), cols.at(i)}, {QStringLiteral("value"), cells.at(i)}});
            return out;
        };
        TableRows table;
        for (const StagnantItemRowModel &r : rows)
            table.append(line(SlowMovingItemsReport::cells(r)));
        // An empty table still gets one row of dashes, which also keeps the total and the page
        // size below at 1 instead of 0.
        if (table.isEmpty()) {
            QStringList dashes;
            for (int i = 0; i < cols.size(); ++i)
                dashes << QStringLiteral("-");
            table.append(line(dashes));
        }
        // Everything stands on a single page: 37 rows give a total and a page size of 37, and the
        // page handler has nothing to do.
        a.totalCount = int(table.size());
        a.pageSize = int(table.size());
        a.rows = table;
        a.currentPage = 1;
        a.onPageChanged = [](int) {};
        a.hideSelection = true;
        a.sortable = true;
        auto *lower = new CustomReportMovementLowerSection(a, body_);
        lower->setObjectName(QStringLiteral("stagnant_table_section"));
        column->addWidget(lower);
    } else if ((!loading && !failed) || !rows.isEmpty()) {
        // Cards are drawn after a finished load, and also during a load or after a failure when
        // earlier rows exist. With neither, the progress bar or the error above says enough.
        CustomReportHeader::Args h;
        h.title = tx(u"تقرير الأصناف الراكدة", u"Slow Moving Items Report", u"Yavaş Dönen Ürünler Raporu");
        h.showFilter = true;
        h.onFilterTap = onFilter;
        h.columns = cols;
        h.selectedColumns = selectedColumns_;
        h.onColumnsChanged = onColumns;
        h.onExport = onExport;
        h.showExport = canExport_;
        ReportCardList::Args l;
        for (const StagnantItemRowModel &r : rows) {
            const QStringList cells = SlowMovingItemsReport::cells(r);
            ReportCardData card;
            card.title = cells.at(0);
            if (!r.barCode.isEmpty())
                card.subtitle = r.barCode;
            // Starts at 1 because the name is already the card's title; the details further down
            // list all five columns.
            for (int i = 1; i < cols.size(); ++i) {
                ReportTextMap field{{QStringLiteral("label"), cols.at(i)}, {QStringLiteral("value"), cells.at(i)}};
                // The two day counts, at indexes 3 and 4, each take a full line; quantity and last
                // sale date do not.
                if (i >= 3)
                    field.insert(QStringLiteral("fullWidth"), QStringLiteral("true"));
                card.fields.append(field);
            }
            for (int i = 0; i < cols.size(); ++i)
                card.details.append(ReportTextMap{{QStringLiteral("label"), cols.at(i)}, {QStringLiteral("value"), cells.at(i)}});
            l.items.append(card);
        }
        if (rows.isEmpty())
            l.emptyMessage = noStagnant();
        l.header = new CustomReportHeader(h);
        l.selectedColumns = selectedColumns_;
        auto *list = new ReportCardList(l);
        list->setObjectName(QStringLiteral("stagnant_card_list"));
        column->addWidget(list);
    }
}

// Swaps the bars for those of the controller's current page and leaves the rest of the body
// standing, so the list is not built again for a click on an arrow.
void SlowMovingItemsReportScreen::renderChart()
{
    if (!controller_ || !chart_ || !body_)
        return;
    // A page change draws the bars again in the same card; the arrows take their new states.
    auto *column = static_cast<QVBoxLayout *>(chart_->layout());
    // Looked up before the new bars are made: both are direct children of the card, and a later
    // search could find the new ones.
    QWidget *old = chart_->findChild<CustomBarChart *>(QString(), Qt::FindDirectChildrenOnly);
    // When the card lacks the expected layout or bars, it is replaced whole by a fresh one.
    if (!column || !old) {
        QWidget *fresh = chart(std::max(320, width()));
        // replaceWidget() hands back the layout item of the old widget, and deleting that frees
        // the item but not the widget, which is hidden and deleted separately.
        delete body_->layout()->replaceWidget(chart_, fresh);
        chart_->hide();
        chart_->deleteLater();
        chart_ = fresh;
        return;
    }
    StagnantItemsReportController &c = *controller_;
    // The arrows are found by the object names that chart() gave them; renaming one there would
    // leave its state unchanged here.
    setArrowState(chart_->findChild<QToolButton *>(QStringLiteral("stagnant-chart-previous")), c.hasPreviousChartPage());
    setArrowState(chart_->findChild<QToolButton *>(QStringLiteral("stagnant-chart-next")), c.hasNextChartPage());
    QWidget *bars = chartBars(chart_, std::max(320, width()));
    delete column->replaceWidget(old, bars);
    // Out of the card at once: the next page change looks for the bars shown.
    old->hide();
    // deleteLater() alone would leave the old bars among the card's children until the event loop
    // runs.
    old->setParent(nullptr);
    old->deleteLater();
}

// Skips an arrow that is missing or already in the wanted state, sparing it another style sheet.
// The "styled" property covers the first call: a new button is enabled by default, so asking for
// enabled would look like no change and leave it unstyled.
void SlowMovingItemsReportScreen::setArrowState(QToolButton *arrow, bool enabled)
{
    if (!arrow || (arrow->isEnabled() == enabled && arrow->property("styled").isValid()))
        return;
    arrow->setEnabled(enabled);
    arrow->setProperty("styled", true);
    arrow->setStyleSheet(enabled ? QStringLiteral("color: white; background: %1; border-radius: 14px;").arg(ThemeManager::currentPrimary().name())
                                 : QStringLiteral("color: gray;"));
}

// Builds the whole card, heading, arrows and bars. Expects a controller and a body_, which both
// callers check or set beforehand.
QWidget *SlowMovingItemsReportScreen::chart(int width)
{
    StagnantItemsReportController &c = *controller_;
    auto *box = new QWidget(body_);
    box->setObjectName(QStringLiteral("stagnant_chart_card"));
    auto *column = new QVBoxLayout(box);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(tx(u"الأصناف الأكثر ركودًا", u"Most Slow-Moving Items", u"En Yavaş Dönen Ürünler"), box), 1);
    auto *arrows = new QWidget(box);
    auto *ar = new QHBoxLayout(arrows);
    ar->setContentsMargins(0, 0, 0, 0);
    // The arrows guard the controller itself rather than the screen, because the controller is all
    // they use. Turning the page changes chartPage, which leads to renderChart().
    QPointer<StagnantItemsReportController> ctl(controller_);
    auto arrow = [&](const QString &key, const QString &glyph, const QString &tip, bool enabled, std::function<void()> act) {
        auto *b = new QToolButton(arrows);
        b->setObjectName(QStringLiteral("stagnant-chart-") + key);
        b->setText(glyph);
        b->setToolTip(tip);
        setArrowState(b, enabled);
        // A disabled arrow sends no click.
        connect(b, &QToolButton::clicked, this, act);
        ar->addWidget(b);
    };
    // Previous stands on the reading direction's start and points there, next on its end.
    const bool rightToLeft = arrows->layoutDirection() == Qt::RightToLeft;
    arrow(QStringLiteral("previous"), rightToLeft ? QStringLiteral("→") : QStringLiteral("←"),
          tx(u"السابق", u"the previous", u"önceki"), c.hasPreviousChartPage(),
          [ctl] { if (ctl) ctl->previousChartPage(); });
    arrow(QStringLiteral("next"), rightToLeft ? QStringLiteral("←") : QStringLiteral("→"),
          tx(u"التالي", u"the next", u"sonraki"), c.hasNextChartPage(),
          [ctl] { if (ctl) ctl->nextChartPage(); });
    head->addWidget(arrows);
    column->addLayout(head);
    column->addWidget(chartBars(box, width));
    return box;
}

// Makes the bars of one chart page as a child of the card and leaves placing them to the caller.
// Shared by chart() and renderChart(), so first and later pages look the same.
QWidget *SlowMovingItemsReportScreen::chartBars(QWidget *card, int width)
{
    StagnantItemsReportController &c = *controller_;
    const QList<StagnantItemRowModel> page = c.chartRows();
    double largest = 0;
    QList<BarChartGroupData> groups;
    QStringList titles, tips;
    for (int i = 0; i < page.size(); ++i) {
        // An item without a count of idle days gets a bar of zero height but keeps its slot and
        // its name.
        const double value = page.at(i).idleDays.value_or(0);
        largest = std::max(largest, value);
        BarChartGroupData g;
        // The position is also the index into titles and tips, so all three lists are filled in
        // the same pass.
        g.x = i;
        g.bars.append(BarChartRodData{value, QColor(0xFF0277BF), 18, 4});
        groups.append(g);
        titles << SlowMovingItemsReport::chartLabel(page.at(i).productName);
        tips << page.at(i).productName;
    }
    CustomBarChart::Args a;
    // The chart gets a single page, since the controller has already cut the rows into pages.
    a.pages = {groups};
    a.titles = titles;
    a.titleTooltips = tips;
    a.maxY = SlowMovingItemsReport::chartTop(largest);
    a.leftLabelCount = 6;
    // The bars are whole days since each item's last sale.
    a.valueTitle = tx(u"عدد الأيام منذ أخر بيع", u"Days Since Last Sale", u"Son Satıştan Gün Sayısı");
    a.wholeValues = true;
    a.barsSpace = 2;
    a.aspectRatio = Responsive::isDesktop(this) ? 3.0 : 1.4;
    // Takes off the page's side margins of 16 each: the smallest width, 320, leaves 288.
    a.chartWidth = double(width - 32);
    auto *bars = new CustomBarChart(a, card);
    bars->setObjectName(QStringLiteral("stagnant-chart-") + QString::number(c.chartPage.get()));
    return bars;
}

// Fills the date fields, waits for the dialog and passes its answer on. The fields use from_ and
// to_ of the screen, so they stay in place during the wait.
QCoro::Task<void> SlowMovingItemsReportScreen::_openFilterDialog()
{
    QPointer<SlowMovingItemsReportScreen> self(this);
    if (!controller_)
        co_return;
    // Dates are filled in for a custom range alone; with a preset or all time the fields open
    // empty, and the drop-down tells which window holds.
    const bool custom = controller_->isCustom();
    from_.set(custom ? isoDay(controller_->customFrom.get()) : QString());
    to_.set(custom ? isoDay(controller_->customTo.get()) : QString());
    auto *dialog = new _StagnantFilterDialog(&from_, &to_, controller_->presetDays.get());
    const QVariant answer = co_await CustomAlertMixin::showAlert(this, dialog);
    // The screen may have gone while the dialog was open. An invalid answer means it closed
    // without apply or reset, and the current window stays.
    if (!self || !answer.isValid())
        co_return;
    co_await applyFilterResult(answer.toMap());
}

// Turns the answer into exactly one controller call, by precedence: reset, then dates, then
// preset, then reset again when nothing was chosen. With 30 days and a from date both present, the
// range is applied. The map is taken by value, so it lives through the waits.
QCoro::Task<void> SlowMovingItemsReportScreen::applyFilterResult(QVariantMap result)
{
    if (!controller_)
        co_return;
    StagnantItemsReportController *c = controller_;
    // A key that is absent gives an invalid variant and so no date, which keeps a range open on
    // that side.
    const auto when = [&](const char *key) -> std::optional<QDateTime> {
        const QVariant v = result.value(QString::fromLatin1(key));
        if (!v.isValid())
            return std::nullopt;
        return v.toDateTime();
    };
    const std::optional<QDateTime> from = when("from");
    const std::optional<QDateTime> to = when("to");
    const std::optional<QDateTime> none;
    if (result.value(QStringLiteral("reset")).toBool())
        co_await c->reset();
    else if (from)
        co_await c->applyCustomRange(from, to);
    else if (to)
        co_await c->applyCustomRange(none, to);
    else if (result.contains(QStringLiteral("days")))
        co_await c->applyPreset(result.value(QStringLiteral("days")).toInt());
    else
        co_await c->reset();
}

// Tests the right to export here as well as in the header, so a call from elsewhere is refused
// too.
QCoro::Task<void> SlowMovingItemsReportScreen::_handleExport(QString kind)
{
    if (!canExport_ || !controller_)
        co_return;
    // Asked while the rest of a load is read, the export waits for it: it writes every row.
    QPointer<SlowMovingItemsReportScreen> self(this);
    co_await controller_->untilFilled();
    // Both may have vanished during the wait, so both are tested again before they are used.
    if (!self || !controller_)
        co_return;
    // Window and rows are read together after the wait, so the title describes the rows exported
    // even if the filter changed meanwhile.
    const QString title = SlowMovingItemsReport::exportTitle(controller_->customFrom.get(), controller_->customTo.get(),
                                                             controller_->presetDays.get());
    const QList<QStringList> rows = SlowMovingItemsReport::exportRows(controller_->rows.get());
    const QString base = QStringLiteral("stagnant_items_report");
    co_await ItemReportScreenKit::runExport(this, kind, base, title, SlowMovingItemsReport::columns(), rows, selectedColumns_);
}
