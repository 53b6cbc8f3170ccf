/*
 * Shows expired and soon-to-expire products as two chart cards above a list of product cards, with
 * sorting, a filter dialog and export. The controller holds the loaded data; its watched values
 * drive renderBody, which deletes and rebuilds the charts and hands the card list a new source.
 * User input travels the other way: the dialog gathers dates and a status, applyFilter parses them
 * and asks the controller to load, and the result returns through the watched values. Sorting
 * loads nothing, since it is applied to the loaded rows when they are drawn or exported. columns()
 * and cellsOf share one cell order, so they must change together.
 */
#include "views/reports/screens/categories/reports_expired_items_screen.h"

#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_menus.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/styles/theme_manager.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Red means expired and orange near expiry in the donut, the trend lines, the totals, the legends
// and the card accents alike, so a change here moves them together. The leading FF is full
// opacity.
const QColor kRed = QColor::fromRgba(0xFFEF4444);
const QColor kOrange = QColor::fromRgba(0xFFF4A261);

// The texts are functions rather than constants, so that each call picks the language active at
// that moment; a constant would keep the language it was first built in.
QString tTitle() { return tx(u"تقارير الأصناف المنتهية", u"Expired Items Reports", u"Süresi Geçmiş Ürün Raporları"); }
QString tItemName() { return tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"); }
QString tStatus() { return tx(u"الحالة", u"Status", u"Durum"); }
QString tExpiry() { return tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"); }
QString tQuantity() { return tx(u"الكمية", u"Quantity", u"Miktar"); }
QString tExpired() { return tx(u"منتهي الصلاحية", u"Expired", u"Süresi Geçmiş"); }
QString tNear() { return tx(u"شارف على الانتهاء", u"Near to expire", u"Süresi Yaklaşan"); }

// The two keys are the shape in which renderBody fills both the short fields and the details of a
// card.
ReportTextMap field(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// The cells stand in the order of columns(): name, status, expiry, quantity. renderBody reads
// positions 1 to 3 by number and pairs each cell with the title at the same position, and the
// export does the same, so a new column must be added at the same place in both lists.
QStringList cellsOf(const ExpiredItemReportModel &row)
{
    return {row.name, _statusLabel(row.status), _formatDate(row.expiryDate), formatQty(row.quantity)};
}

// Returns a card whose layout is a QVBoxLayout already holding the heading; renderBody casts the
// layout back to that type to add the chart and the legend. Installing another kind of layout here
// would make those casts invalid.
QWidget *chartCard(const QString &title, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("expiry_chart_card"));
    // The selector names the card itself. QLabel is a QFrame too, so a plain QFrame rule would
    // draw the border around the labels inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#expiry_chart_card { border: 1px solid rgba(0,0,0,30); border-radius: 14px; }"));
    auto *column = new QVBoxLayout(card);
    auto *heading = new QLabel(title, card);
    QFont f = heading->font();
    f.setPixelSize(16);
    f.setBold(true);
    heading->setFont(f);
    heading->setStyleSheet(QStringLiteral("border: none;"));
    column->addWidget(heading);
    return card;
}

// The stretches at both ends keep the entries centred whatever the card's width. Entries appear in
// the order given, which lets each card list its series in its own order.
QWidget *legend(const QList<QPair<QColor, QString>> &entries, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("expiry_legend"));
    auto *line = new QHBoxLayout(row);
    line->addStretch(1);
    for (const auto &[colour, text] : entries) {
        auto *dot = new QLabel(row);
        // A square of 8 px with a corner radius of 4 comes out as a round dot.
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; border: none;").arg(colour.name()));
        line->addWidget(dot);
        auto *label = new QLabel(text, row);
        label->setStyleSheet(QStringLiteral("border: none;"));
        line->addWidget(label);
        line->addSpacing(12);
    }
    line->addStretch(1);
    return row;
}

// Stands in for a chart when there is nothing to draw. The minimum height keeps the card from
// shrinking to a single line of text.
QLabel *centredText(const QString &text, int height, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(height);
    label->setStyleSheet(QStringLiteral("border: none;"));
    return label;
}

QLabel *total(const QString &title, double value, const QColor &colour, QWidget *parent, const QString &name)
{
    // Both texts go into one arg call, which fills the two places in a single pass, so a percent
    // sign inside the title is not taken for a place to fill.
    auto *label = new QLabel(QStringLiteral("%1\n%2").arg(title, formatQty(value)), parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; border: none;").arg(colour.name()));
    return label;
}

// Reads a date typed or picked in the filter, trying year-month-day first and then day/month/year:
// "2024-04-03" and "03/04/2024" both give 3 April 2024 at 00:00. Blank or unreadable text gives no
// value, which applyFilter passes on as an open bound and not as an error.
std::optional<QDateTime> parsedBound(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QString &pattern : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy")}) {
        const QDate d = QDate::fromString(t, pattern);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

} // namespace

// A missing date and an invalid one both become "-", so a cell is never blank for want of a date.
QString _formatDate(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

// A product that is still valid has no label here: the status cell and the card's subtitle are
// then empty.
QString _statusLabel(ExpiryStatus status)
{
    switch (status) {
    case ExpiryStatus::expired:
        return tExpired();
    case ExpiryStatus::nearToExpire:
        return tNear();
    case ExpiryStatus::valid:
        break;
    }
    return QString();
}

QString expiryMonthName(int month)
{
    static const char16_t *const en[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    static const char16_t *const tr[] = {u"Oca", u"Şub", u"Mar", u"Nis", u"May", u"Haz", u"Tem", u"Ağu", u"Eyl", u"Eki", u"Kas", u"Ara"};
    static const char16_t *const ar[] = {u"يناير", u"فبراير", u"مارس", u"أبريل", u"مايو", u"يونيو",
                                         u"يوليو", u"أغسطس", u"سبتمبر", u"أكتوبر", u"نوفمبر", u"ديسمبر"};
    // The tables are indexed from 0, so month 1 reads entry 0 and month 12 entry 11. An invalid
    // QDate reports month 0, which would read before the start of the tables; it gets an empty
    // name instead.
    if (month < 1 || month > 12)
        return QString();
    return tx(ar[month - 1], en[month - 1], tr[month - 1]);
}

// For 1 March 2025 in English this gives "Mar", a line break and "2025". The trend chart reserves
// two text lines under its plot for this form.
QString expiryMonthLabel(const QDate &month)
{
    return expiryMonthName(month.month()) + QLatin1Char('\n') + QString::number(month.year());
}

// The keys return the raw values and not the cell texts, so that quantities order as numbers (9
// before 10) and dates by time; as text, "02/01/2025" would come before "15/06/2024". renderBody
// and the export use the same keys, which keeps both in one order.
ItemSortKeys<ExpiredItemReportModel> expiredItemSortKeys()
{
    ItemSortKeys<ExpiredItemReportModel> keys;
    keys.name = [](const ExpiredItemReportModel &r) { return r.name; };
    keys.quantity = [](const ExpiredItemReportModel &r) { return r.quantity; };
    keys.expiry = [](const ExpiredItemReportModel &r) { return r.expiryDate; };
    return keys;
}

// Rows are sorted first and turned into text afterwards, because the sort needs the raw values
// that cellsOf formats away.
QList<QStringList> expiredItemsExportRows(const QList<ExpiredItemReportModel> &rows, ExpiredItemsSort sort)
{
    QList<QStringList> out;
    for (const ExpiredItemReportModel &row : sort.apply(rows, expiredItemSortKeys()))
        out << cellsOf(row);
    return out;
}

ReportsExpiredItemsScreen::ReportsExpiredItemsScreen(QVariantMap arguments, QWidget *parent)
    : ItemReportScreen(QStringLiteral("reports_items"), std::move(arguments), parent)
{
    setObjectName(QStringLiteral("ReportsExpiredItemsScreen"));
    // start() is called here and not left to the base constructor: while the base is being
    // constructed, virtual calls do not yet reach this class's pageTitle, attach and renderBody.
    start();
}

QString ReportsExpiredItemsScreen::pageTitle() const
{
    return tTitle();
}

QStringList ReportsExpiredItemsScreen::columns()
{
    return {tItemName(), tStatus(), tExpiry(), tQuantity()};
}

// Obtains the controller from the registry and ties the page to it. openFilterDialog, applyFilter
// and renderBody do nothing while controller_ is null, so they can be called before this has run
// or after the controller is gone.
void ReportsExpiredItemsScreen::attach()
{
    controller_ = &Registry::instance().put<ExpiredItemsReportController>();
    // These are the five observable values renderBody reads. A further one read there has to be
    // added here, or its changes alone would not redraw the page. They are watched before the
    // route preset is applied, so that what the preset changes is noticed too.
    watch({&controller_->items, &controller_->chartPoints, &controller_->summary, &controller_->isLoading,
           &controller_->errorMessage});
    controller_->applyRoutePreset(routeArgument());
}

// Asks the controller for nothing: the next renderBody applies the order to the rows already
// loaded, and exportJob uses the same sort_.
void ReportsExpiredItemsScreen::setSort(ExpiredItemsSort sort)
{
    sort_ = sort;
    refresh();
}

void ReportsExpiredItemsScreen::applyFilter(const QString &fromText, const QString &toText, ExpiryStatusFilter status)
{
    if (!controller_)
        return;
    // Each bound is parsed on its own, so one date alone gives a range open at the other end, and
    // two blank fields leave only the status to filter by.
    std::optional<QDateTime> from = parsedBound(fromText);
    std::optional<QDateTime> to = parsedBound(toText);
    // Bounds are compared only when both exist. From 20/05/2024 to 01/05/2024 becomes 1 May to 20
    // May, so the controller gets the earlier date first.
    if (from && to && *from > *to)
        std::swap(from, to);
    // The load runs on after this call returns. The controller is the context of the continuation,
    // and the empty callback is enough because the results arrive through the watched values.
    QCoro::connect(controller_->applyDateFilter(from, to, status), controller_.data(), [] {});
}

void ReportsExpiredItemsScreen::resetFilter()
{
    // The texts are cleared even when the controller is gone, so the date fields and the filter in
    // force do not drift apart at the next opening.
    fromDateController.set(QString());
    toDateController.set(QString());
    if (controller_)
        QCoro::connect(controller_->resetFilter(), controller_.data(), [] {});
}

// Builds the dialog's content, wires its buttons to applyFilter and resetFilter, and shows it
// without waiting. The callbacks can run much later, when the screen or the dialog may already be
// deleted, so they hold guarded pointers and test them first.
void ReportsExpiredItemsScreen::openFilterDialog()
{
    if (!controller_)
        return;
    QPointer<ReportsExpiredItemsScreen> self(this);
    // The status is copied into a shared value that belongs to this opening of the dialog. Tapping
    // chips changes the copy alone, so closing without applying leaves the controller's filter as
    // it was.
    auto choice = std::make_shared<ExpiryStatusFilter>(controller_->statusFilter.get());
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    CustomFilterDatePickerWidget::Args args;
    args.fromDateController = &fromDateController;
    args.toDateController = &toDateController;
    args.title = tx(u"فلترة", u"Filter", u"Filtre");
    QPointer<QWidget> holder(body);
    // The chips' callback needs the picker, but the picker can only be created once its arguments,
    // this callback included, are complete. An empty shared pointer is captured now and filled
    // after the picker exists.
    auto picker = std::make_shared<QPointer<CustomFilterDatePickerWidget>>();
    // The chips show the dialog's own choice; a tap changes it and redraws them, nothing loads yet.
    args.trailing = [choice, picker]() -> QWidget * {
        auto *chips = new ExpiryStatusFilterChips(*choice, [choice, picker](ExpiryStatusFilter f) {
            *choice = f;
            // Still null until the picker has been stored, in which case the tap only records the
            // choice.
            QPointer<CustomFilterDatePickerWidget> target = *picker;
            if (target)
                QMetaObject::invokeMethod(target, [target] {
                    // The redraw is queued, so it starts after the tapped chip's click handler has
                    // returned and not in the middle of it. By then the dialog may have been
                    // closed, hence the second test.
                    if (target)
                        target->rebuild();
                }, Qt::QueuedConnection);
        });
        chips->setObjectName(QStringLiteral("expiry_status_chips"));
        return chips;
    };
    // The dates are read from the screen's own text controllers and the status from the dialog's
    // copy. The dialog closes at once, without waiting for the load that applyFilter has started.
    args.onApply = [self, choice, holder] {
        if (self)
            self->applyFilter(self->fromDateController.get(), self->toDateController.get(), *choice);
        if (holder)
            ModalLayer::close(holder);
    };
    args.onReset = [self, holder] {
        if (self)
            self->resetFilter();
        if (holder)
            ModalLayer::close(holder);
    };
    auto *widget = new CustomFilterDatePickerWidget(args, body);
    widget->setObjectName(QStringLiteral("expiry_filter_picker"));
    *picker = widget;
    column->addWidget(widget);
    // The screen is the context here, so nothing is called back once the screen is deleted.
    QCoro::connect(CustomAlertMixin::showAlert(this, body), this, [](const QVariant &) {});
}

// Runs for each redraw: the old charts and error text are deleted and made anew, while the card
// list is fetched through ensureCardList and only given new arguments. The order in the layout is
// charts, then cards, then the error text.
void ReportsExpiredItemsScreen::renderBody(QVBoxLayout *body)
{
    if (!controller_)
        return;
    // Both members are guarded pointers, so they turn null by themselves after the deletion, and
    // deleting null does nothing. That makes the first run and repeated runs equally valid.
    delete error_.data();
    delete charts_.data();
    ReportCardList *list = ensureCardList(body, QStringLiteral("expired_items_list"));
    const QList<ExpiredItemReportModel> rows = controller_->items.get();
    // The loading band appears only when there is nothing to show yet. During a reload with rows
    // present the page goes on drawing those rows.
    if (controller_->isLoading.get() && rows.isEmpty()) {
        showStatus(body, reportLoadingBand(300, page()));
        return;
    }
    clearStatus();
    QWidget *host = page();
    charts_ = new QWidget(host);
    charts_->setObjectName(QStringLiteral("expiry_charts"));
    auto *charts = new QVBoxLayout(charts_);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->setSpacing(16);

    // The donut card.
    const ExpiredItemsStatusSummaryModel summary = controller_->summary.get();
    QWidget *donutCard = chartCard(tx(u"نسبة حالات الصلاحية", u"Validity status rate", u"Geçerlilik Durumu Oranı"), charts_);
    // The cast relies on chartCard having installed a QVBoxLayout.
    auto *donutColumn = static_cast<QVBoxLayout *>(donutCard->layout());
    auto *donutArea = new QWidget(donutCard);
    donutArea->setObjectName(QStringLiteral("expiry_donut_area"));
    donutArea->setFixedHeight(180);
    auto *donutRow = new QHBoxLayout(donutArea);
    // The same condition as in ExpiryDonut's painting, where a sum of zero draws nothing; here the
    // empty text takes the place of the ring.
    if (summary.expiredQuantity + summary.nearToExpireQuantity > 0) {
        donutRow->addWidget(total(tNear(), summary.nearToExpireQuantity, kOrange, donutArea, QStringLiteral("expiry_near_total")));
        donutRow->addStretch(1);
        auto *donut = new ExpiryDonut(summary.expiredQuantity, summary.nearToExpireQuantity, donutArea);
        donut->setObjectName(QStringLiteral("expiry_donut"));
        donut->setFixedSize(160, 160);
        donutRow->addWidget(donut);
        donutRow->addStretch(1);
        QLabel *expired = total(tExpired(), summary.expiredQuantity, kRed, donutArea, QStringLiteral("expiry_expired_total"));
        // Trailing alignment follows the layout direction, so this total hugs the outer edge in
        // right-to-left languages as well.
        expired->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        donutRow->addWidget(expired);
    } else {
        donutRow->addWidget(centredText(tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"), 180, donutArea,
                                        QStringLiteral("expiry_donut_empty")));
    }
    donutColumn->addWidget(donutArea);
    donutColumn->addWidget(legend({{kRed, tExpired()}, {kOrange, tNear()}}, donutCard));
    charts->addWidget(donutCard);

    // The line chart card.
    QWidget *lineCard = chartCard(tx(u"نسبة حالات الصلاحية", u"Expiry status ratio", u"Son Kullanma Durumu Oranı"), charts_);
    auto *lineColumn = static_cast<QVBoxLayout *>(lineCard->layout());
    const QList<ExpiredItemsChartPointModel> points = controller_->chartPoints.get();
    if (!points.isEmpty()) {
        auto *scroll = new QScrollArea(lineCard);
        scroll->setObjectName(QStringLiteral("expiry_trend_scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Vertical scrolling is off, so the height of the horizontal scroll bar is added to the
        // chart's 260 px; otherwise the bar would cover the month labels at the bottom.
        scroll->setFixedHeight(260 + scroll->horizontalScrollBar()->sizeHint().height());
        auto *chart = new ExpiryTrendChart(points, controller_->lineChartMaxY());
        chart->setObjectName(QStringLiteral("expiry_trend_chart"));
        const int windowWidth = window() ? window()->width() : 1280;
        // The size must be fixed: the scroll area scrolls sideways only when its widget is wider
        // than the visible part.
        chart->setFixedSize(ExpiryTrendChart::widthFor(int(points.size()), windowWidth), 260);
        // The scroll area takes ownership of the chart, which was therefore created without a
        // parent.
        scroll->setWidget(chart);
        lineColumn->addWidget(scroll);
    } else {
        // Shown in English whatever the language.
        lineColumn->addWidget(centredText(QStringLiteral("No expiry trend data found."), 220, lineCard, QStringLiteral("expiry_trend_empty")));
    }
    lineColumn->addWidget(legend({{kOrange, tNear()}, {kRed, tExpired()}}, lineCard));
    charts->addWidget(lineCard);
    // Position 0 puts the charts above the card list, which is already in the layout.
    body->insertWidget(0, charts_);

    QPointer<ReportsExpiredItemsScreen> self(this);
    // The key is made of what the header shows and can change: the order and the chosen columns.
    // The separator is a control character that does not occur in the column titles, so two
    // different choices cannot join into the same key.
    const QString key = QStringLiteral("%1|%2").arg(int(sort_.value)).arg(selectedColumns().join(QChar(0x1F)));
    QWidget *header = keptHeader(key, [&]() -> QWidget * {
        CustomReportHeader::Args h = reportHeaderArgs(tTitle(), columns());
        h.showFilter = true;
        h.onFilterTap = [self] {
            if (self)
                self->openFilterDialog();
        };
        h.leading = reportSortButton(this, sort_);
        return new CustomReportHeader(h);
    });

    // The cards are made as they are shown.
    const auto ordered = std::make_shared<const QList<ExpiredItemReportModel>>(sort_.apply(rows, expiredItemSortKeys()));
    const QStringList titles = columns();
    ReportCardList::CardSource source;
    source.count = int(ordered->size());
    source.card = [ordered, titles](int i) {
        const ExpiredItemReportModel &r = ordered->at(i);
        const QStringList cells = cellsOf(r);
        ReportCardData card;
        card.title = r.name;
        card.subtitle = cells.at(1);
        card.fields = {field(tExpiry(), cells.at(2)), field(tQuantity(), cells.at(3)), field(tStatus(), cells.at(1))};
        // Cell k belongs to title k, so titles must be at least as long as the cells.
        for (int k = 0; k < cells.size(); ++k)
            card.details << field(titles.at(k), cells.at(k));
        // Red is for expired rows alone; any other status gets orange.
        card.accentColor = r.status == ExpiryStatus::expired ? kRed : kOrange;
        return card;
    };
    ReportCardList::Args args;
    args.source = std::move(source);
    args.header = header;
    args.selectedColumns = selectedColumns();
    list->setArgs(std::move(args));

    // The error is added below whatever data is present and does not replace it.
    if (!controller_->errorMessage.get().isEmpty()) {
        auto *error = new QLabel(controller_->errorMessage.get(), host);
        error->setObjectName(QStringLiteral("expiry_error"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: #EF4444;"));
        error_ = error;
        body->addWidget(error);
    }
}

// Exports the rows loaded now, in the order shown, cut down to the chosen columns. Without a
// controller the list of rows is empty and the job still has its file name and title. In the cut
// result, first holds the column titles and second the rows.
ReportExportJob ReportsExpiredItemsScreen::exportJob() const
{
    const QList<ExpiredItemReportModel> rows = controller_ ? controller_->items.get() : QList<ExpiredItemReportModel>();
    const auto cut = ReportColumnUtils::filterExportData(columns(), expiredItemsExportRows(rows, sort_), selectedColumns());
    return {QStringLiteral("expired_near_expire_items_report"), cut.first, cut.second,
            tx(u"تقرير الأصناف المنتهية والقريبة من الانتهاء", u"Expired and Near to Expire Items Report", u"Süresi Geçmiş ve Yaklaşan Ürünler")};
}

// --- Status chips ---

ExpiryStatusFilterChips::ExpiryStatusFilterChips(ExpiryStatusFilter selected, std::function<void(ExpiryStatusFilter)> onSelected,
                                                 QWidget *parent)
    : QWidget(parent), selected_(selected)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto *heading = new QLabel(tStatus(), this);
    QFont f = heading->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    const QList<QPair<ExpiryStatusFilter, QString>> chips{{ExpiryStatusFilter::all, tx(u"الكل", u"all", u"tümü")},
                                                         {ExpiryStatusFilter::expired, tExpired()},
                                                         {ExpiryStatusFilter::nearToExpire, tNear()}};
    const QColor primary = ThemeManager::currentPrimary();
    for (const auto &[filter, label] : chips) {
        auto *chip = new QPushButton(label, this);
        chip->setObjectName(QStringLiteral("expiry_chip_") + expiryStatusFilterName(filter));
        chip->setCursor(Qt::PointingHandCursor);
        // The look is decided once, at construction. A tap does not restyle the chips; the dialog
        // builds new ones from its changed choice.
        const bool on = filter == selected_;
        chip->setProperty("selectedChip", on);
        // The first arg fills both %1 places with the colour's name, and the next three fill its
        // red, green and blue parts. An alpha of 31 out of 255 tints the selected chip at about 12
        // percent.
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: rgba(%2,%3,%4,31);"
                                                " font-weight: bold; border-radius: 14px; padding: 4px 12px; }")
                                     .arg(primary.name())
                                     .arg(primary.red())
                                     .arg(primary.green())
                                     .arg(primary.blue())
                               : QStringLiteral("QPushButton { border: 1px solid rgba(0,0,0,40); border-radius: 14px; padding: 4px 12px; }"));
        // Copied into a plain variable because C++17 does not let a lambda capture a structured
        // binding.
        const ExpiryStatusFilter f = filter;
        connect(chip, &QPushButton::clicked, this, [this, f, onSelected] {
            // The own state is updated before the callback, so selected() already gives the new
            // choice when the callback asks.
            selected_ = f;
            if (onSelected)
                onSelected(f);
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
    column->addLayout(row);
}

// --- Donut ---

ExpiryDonut::ExpiryDonut(double expired, double nearToExpire, QWidget *parent)
    : QWidget(parent), expired_(expired), near_(nearToExpire)
{
}

// Draws each section as a thick arc, clockwise from the top, in proportion to its share of the
// sum.
void ExpiryDonut::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double sum = expired_ + near_;
    if (sum <= 0)
        return;
    // A ring 48 px thick around an empty centre of radius 28.
    const double inner = 28;
    const double ring = 48;
    // The pen is centred on its path, so the path runs through the middle of the ring: 28 + 24 =
    // 52. The outer edge lies at 52 + 24 = 76, a diameter of 152 that fits the 160 px square.
    const double radius = inner + ring / 2;
    const QPointF centre = rect().center();
    const QRectF arcRect(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles in sixteenths of a degree from three o'clock, and negative spans run
    // clockwise, so 90 * 16 is twelve o'clock.
    int start = 90 * 16;
    const QList<QPair<double, QColor>> sections{{expired_, kRed}, {near_, kOrange}};
    for (const auto &[value, colour] : sections) {
        if (value <= 0)
            continue;
        // With 30 expired and 10 near expiry the spans are -4320 and -1440, which is 270 and 90
        // degrees; together they make the full -5760.
        const int span = int(std::round(-360.0 * 16 * value / sum));
        QPen pen(colour, ring);
        // Flat caps end exactly at the angle. Qt's default square cap would reach 24 px beyond
        // each end and cover part of the neighbouring section.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // A section that fills the whole turn is drawn as a closed ellipse, which has no ends to
        // meet.
        if (std::abs(span) >= 360 * 16)
            p.drawEllipse(arcRect);
        else
            p.drawArc(arcRect, start, span);
        start += span;
    }
}

// --- Trend chart ---

ExpiryTrendChart::ExpiryTrendChart(QList<ExpiredItemsChartPointModel> points, double maxY, QWidget *parent)
    : QWidget(parent), points_(std::move(points)), maxY_(maxY > 0 ? maxY : 10)
{
}

// Gives each point 82 px, but at least the window's width less 64 and at most 1200. In a window of
// 900 px, 12 points need 984 and get it, 5 points are widened to 836, and 20 points stop at 1200.
int ExpiryTrendChart::widthFor(int points, int windowWidth)
{
    const int lower = std::min(windowWidth - 64, 1200);
    return std::min(std::max(82 * points, lower), 1200);
}

// Paints from back to front: frame and value lines, month lines and labels, then the two series.
// The sizes are derived from the font, so the labels keep their room when the font changes.
void ExpiryTrendChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    const QFontMetrics fm(f);
    // Room for the widest value label expected, plus a gap; the labels below are right-aligned to
    // end 6 px before the frame.
    const int left = fm.horizontalAdvance(QStringLiteral("00000.0")) + 8;
    // Two text lines and 10 px stay free under the plot for the month and the year.
    const QRectF plot(left, 8, width() - left - 12, height() - 8 - 2 * fm.height() - 10);
    const QColor grid = palette().color(QPalette::Mid);
    // Border, grid lines and value labels every fifth of the top.
    p.setPen(QPen(grid, 1));
    p.drawRect(plot);
    for (int i = 0; i <= 5; ++i) {
        const double value = maxY_ * i / 5;
        const double y = plot.bottom() - plot.height() * i / 5;
        p.setPen(QPen(grid, 1, Qt::DotLine));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(palette().color(QPalette::Text));
        // Small tops give fractional steps, so values under 10 keep one decimal: a top of 8 is
        // labelled 0.0, 1.6, 3.2, 4.8, 6.4 and 8.0. With a top of 25 the labels are 0.0, 5.0, 10,
        // 15, 20 and 25.
        p.drawText(QRectF(0, y - fm.height() / 2.0, left - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(value, 'f', value < 10 ? 1 : 0));
    }
    const int n = int(points_.size());
    // Points stand 24 px inside the frame, so that the first and last month labels fit.
    const double inset = 24;
    // A single point stands in the middle, which also avoids dividing by n - 1 = 0. For a plot
    // starting at 60 and 548 wide, six points fall at 84, 184 and so on up to 584.
    auto xAt = [&](int i) { return n <= 1 ? plot.center().x() : plot.left() + inset + (plot.width() - 2 * inset) * i / (n - 1); };
    // The constructor replaces a top of zero or less by 10, so this division is always defined.
    // Values above the top are held at the upper edge and negative ones at the bottom. Pixel rows
    // count downwards, hence the subtraction.
    auto yAt = [&](double v) { return plot.bottom() - plot.height() * std::clamp(v / maxY_, 0.0, 1.0); };
    for (int i = 0; i < n; ++i) {
        const double x = xAt(i);
        p.setPen(QPen(grid, 1, Qt::DotLine));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x - 40, plot.bottom() + 4, 80, 2 * fm.height() + 4), Qt::AlignHCenter | Qt::AlignTop,
                   expiryMonthLabel(points_.at(i).month.date()));
    }
    // Curved lines with a dot at every point and the area below filled.
    auto drawLine = [&](auto value, const QColor &colour, double fillOpacity) {
        if (n == 0)
            return;
        QPainterPath line(QPointF(xAt(0), yAt(value(points_.at(0)))));
        for (int i = 1; i < n; ++i) {
            const QPointF a(xAt(i - 1), yAt(value(points_.at(i - 1))));
            const QPointF b(xAt(i), yAt(value(points_.at(i))));
            const double dx = (b.x() - a.x()) / 2;
            // The control points lie halfway across at the heights of the two ends, so the curve
            // leaves and enters each point level and never swings beyond the two values. From (84,
            // 200) to (184, 100) they are (134, 200) and (134, 100).
            line.cubicTo(QPointF(a.x() + dx, a.y()), QPointF(b.x() - dx, b.y()), b);
        }
        QPainterPath area = line;
        // The copy of the line is led down to the base and back under the first point, so that the
        // fill ends at the bottom of the plot and the line itself stays open.
        area.lineTo(QPointF(xAt(n - 1), plot.bottom()));
        area.lineTo(QPointF(xAt(0), plot.bottom()));
        area.closeSubpath();
        QColor fill = colour;
        fill.setAlphaF(fillOpacity);
        p.fillPath(area, fill);
        p.setPen(QPen(colour, 2));
        // drawPath also fills with the current brush. The series drawn before leaves its dot
        // colour set, which would fill the shape of this line.
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        p.setBrush(colour);
        for (int i = 0; i < n; ++i)
            p.drawEllipse(QPointF(xAt(i), yAt(value(points_.at(i)))), 3, 3);
    };
    // Near expiry is drawn first, so the expired line and its dots lie on top where the two cross.
    drawLine([](const ExpiredItemsChartPointModel &pt) { return pt.nearToExpireQuantity; }, kOrange, 0.12);
    drawLine([](const ExpiredItemsChartPointModel &pt) { return pt.expiredQuantity; }, kRed, 0.10);
}
