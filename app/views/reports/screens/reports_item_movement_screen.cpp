#include "views/reports/screens/reports_item_movement_screen.h"

#include "bindings/registry.h"
#include "controllers/reports/item_movement_report_controller.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "models/reports/report_entity.h"
#include "services/auth/auth_service.h"
#include "views/reports/screens/categories/item_report_screen.h"
#include "views/reports/screens/item_report_screen_kit.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/item_movement_widgets.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_filling_bar.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_menus.h"
#include "views/reports/widgets/report_no_permission_state.h"

#include <QCoroSignal>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString pageTitle() { return tx(u"تقرير حركات الأصناف", u"Items Movements Report", u"Ürün Hareketleri Raporu"); }

ItemSortKeys<ItemMovementSummaryModel> sortKeys()
{
    ItemSortKeys<ItemMovementSummaryModel> k;
    k.name = [](const ItemMovementSummaryModel &r) { return r.productName; };
    k.outgoing = [](const ItemMovementSummaryModel &r) { return r.totalOutgoing; };
    k.incoming = [](const ItemMovementSummaryModel &r) { return r.totalIncoming; };
    k.balance = [](const ItemMovementSummaryModel &r) { return r.balance; };
    k.productId = [](const ItemMovementSummaryModel &r) { return r.productId; };
    return k;
}

QStringList rowCells(const ItemMovementSummaryModel &r)
{
    return {r.productName, formatQty(r.totalIncoming), formatQty(r.totalOutgoing), formatQty(r.balance)};
}

std::optional<QDateTime> parseDay(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return QDateTime(d, QTime(0, 0));
}

} // namespace

QList<QStringList> itemMovementExportRows(const QList<ItemMovementSummaryModel> &rows, const ItemMovementSort &sort)
{
    QList<QStringList> out;
    for (const ItemMovementSummaryModel &r : sort.apply(rows, sortKeys()))
        out.append(rowCells(r));
    return out;
}

QStringList ReportsItemMovementScreen::periodOptions()
{
    return {tx(u"أسبوعي", u"Weekly", u"Haftalık"), tx(u"شهري", u"Monthly", u"Aylık"), tx(u"سنوي", u"Yearly", u"Yıllık")};
}

QString ReportsItemMovementScreen::_selectedChartLabel(const QString &key)
{
    const QStringList o = periodOptions();
    if (key == QLatin1String("monthly"))
        return o.at(1);
    if (key == QLatin1String("yearly"))
        return o.at(2);
    return o.at(0);
}

QString ReportsItemMovementScreen::_chartPeriodValueFromLabel(const QString &text)
{
    const QStringList o = periodOptions();
    if (text == o.at(1))
        return QStringLiteral("monthly");
    if (text == o.at(2))
        return QStringLiteral("yearly");
    return QStringLiteral("weekly");
}

QStringList ReportsItemMovementScreen::columns()
{
    return {tx(u"صنف", u"Item", u"Ürün"), tx(u"الكمية الداخلة", u"Incoming quantity", u"Giren Miktar"),
            tx(u"الكمية الخارجة", u"Outgoing quantity", u"Çıkan Miktar"), tx(u"الرصيد الحالي", u"Current balance", u"Mevcut Bakiye")};
}

ReportCardList::CardSource ReportsItemMovementScreen::cards(const QList<ItemMovementSummaryModel> &rows, const ItemMovementSort &sort,
                                                            ItemNameRanks<ItemMovementSummaryModel> *ranks)
{
    // The rows are put in order once (their positions, not copies); a card is made when the list
    // shows or searches it.
    auto order = std::make_shared<const std::vector<qsizetype>>(sort.order(rows, sortKeys(), ranks));
    ReportCardList::CardSource source;
    source.count = int(order->size());
    source.card = [rows, order, cols = columns()](int i) {
        const ItemMovementSummaryModel &r = rows.at((*order)[size_t(i)]);
        const QStringList cells = rowCells(r);
        ReportCardData card;
        card.title = r.productName;
        for (int k = 1; k < cols.size(); ++k)
            card.fields.append(ReportTextMap{{QStringLiteral("label"), cols.at(k)}, {QStringLiteral("value"), cells.at(k)}});
        for (int k = 0; k < cols.size(); ++k)
            card.details.append(ReportTextMap{{QStringLiteral("label"), cols.at(k)}, {QStringLiteral("value"), cells.at(k)}});
        return card;
    };
    return source;
}

ReportsItemMovementScreen::ReportsItemMovementScreen(ItemMovementReportController *controller, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reports_item_movement_screen"));
    QVBoxLayout *outer = ItemReportScreenKit::frame(this, pageTitle);
    if (!ItemReportScreenKit::canOpen()) {
        outer->addWidget(reportNoPermissionState(this), 1);
        return;
    }
    controller_ = controller;
    if (!controller_ && Registry::hasInstance() && Registry::instance().isRegistered<ItemMovementReportController>())
        controller_ = &Registry::instance().put<ItemMovementReportController>();
    auto *page = new QWidget;
    content_ = new QVBoxLayout(page);
    content_->setContentsMargins(16, 12, 16, 12);
    content_->addWidget(new CustomDesktopLabel(pageTitle, true, page));
    outer->addWidget(new ReportScrollView(page), 1);
    if (controller_) {
        connect(controller_, &ReportDataController::changed, this, [this] { scheduleRender(); });
        // The movements read behind the first figures: the chart and the totals are drawn again in
        // place, the cards and their search stay as they are.
        connect(controller_, &ReportDataController::filled, this, [this] { renderFilled(); });
        for (ObservableBase *o : std::initializer_list<ObservableBase *>{&controller_->isLoading, &controller_->errorMessage})
            connect(o, &ObservableBase::changed, this, [this] { scheduleRender(); });
        // Rows that come while the cards are shown (every product behind the first screen of them)
        // take the list's place in it once their names are ranked: its search text and the cards
        // shown stay. Other rows are drawn with the rest of the screen.
        connect(&controller_->summaries, &ObservableBase::changed, this, [this] {
            if (!controller_)
                return;
            if (!showsCards())
                scheduleRender();
            rankNamesInWorker(this, &nameRanks_, controller_->summaries.get(), sortKeys(), [this] {
                if (showsCards())
                    refreshCards();
                else
                    scheduleRender();
            });
        });
        // A period switch redraws the quantities chart alone, over the movements loaded.
        connect(&controller_->selectedChartPeriod, &ObservableBase::changed, this,
                [this] { QMetaObject::invokeMethod(this, [this] { renderQuantities(); }, Qt::QueuedConnection); });
    }
    startOperatorScopedGates(this);
    render();
}

ReportsItemMovementScreen::~ReportsItemMovementScreen()
{
    stopOperatorScopedGates();
}

void ReportsItemMovementScreen::readRoleGates()
{
    canExport_ = Registry::hasInstance() && Registry::instance().isRegistered<AuthService>() &&
                 Registry::instance().get<AuthService>().canExportReports();
    if (content_)
        scheduleRender();
}

void ReportsItemMovementScreen::scheduleRender()
{
    // The changes of one load (its rows, totals, flag and signal) are drawn once, not once each.
    render_.schedule();
}

void ReportsItemMovementScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && content_)
        scheduleRender();
    QWidget::changeEvent(event);
}

bool ReportsItemMovementScreen::showsCards() const
{
    return cardList_ && controller_ && !controller_->isLoading.get() && controller_->errorMessage.get().isEmpty();
}

void ReportsItemMovementScreen::refreshCards()
{
    ReportCardList::Args l = cardList_->args();
    l.source = cards(controller_->summaries.get(), sort_, &nameRanks_);
    cardList_->setArgs(std::move(l));
}

void ReportsItemMovementScreen::setSort(const ItemMovementSort &sort)
{
    sort_ = sort;
    // Only the first screen of products is in: the order is one of every product, which they take
    // when they come.
    if (controller_ && !controller_->hasAllSummaries())
        return;
    // The cards alone take the new order; the list keeps its search and the cards shown.
    if (showsCards()) {
        refreshCards();
        return;
    }
    scheduleRender();
}

QWidget *ReportsItemMovementScreen::quantitiesChart()
{
    ItemMovementReportController &c = *controller_;
    QPointer<ReportsItemMovementScreen> self(this);
    auto *quantities = new CustomQuantitiesWidget(periodOptions(), _selectedChartLabel(c.selectedChartPeriod.get()), c.getChartData(),
                                                  c.getChartBottomTitles(), [self](const QString &text) {
                                                      if (self && self->controller_)
                                                          self->controller_->setSelectedChartPeriod(_chartPeriodValueFromLabel(text));
                                                  },
                                                  body_);
    quantities->setObjectName(QStringLiteral("item_movements_quantities"));
    return quantities;
}

void ReportsItemMovementScreen::renderQuantities()
{
    if (!controller_ || !quantities_ || !charts_)
        return;
    QWidget *fresh = quantitiesChart();
    delete charts_->replaceWidget(quantities_, fresh);
    quantities_->hide();
    quantities_->deleteLater();
    quantities_ = fresh;
}

QWidget *ReportsItemMovementScreen::tilesGrid()
{
    const ItemMovementReportController &c = *controller_;
    const auto two = [](double v) { return QString::number(v, 'f', 2); };
    QList<Report> tiles(4);
    tiles[0].title = tx(u"إجمالي الكمية الداخلة", u"Total Incoming Quantity", u"Toplam Giren Miktar");
    tiles[0].value = two(c.totalIncoming.get());
    tiles[1].title = tx(u"إجمالي الكمية الخارجة", u"Total Outgoing Quantity", u"Toplam Çıkan Miktar");
    tiles[1].value = two(c.totalOutgoing.get());
    tiles[2].title = tx(u"عدد الحركات", u"Number of Transactions", u"İşlem Sayısı");
    tiles[2].value = QString::number(c.transactionsCount.get());
    tiles[3].title = tx(u"الرصيد الحالي", u"Current balance", u"Mevcut Bakiye");
    tiles[3].value = two(c.totalIncoming.get() - c.totalOutgoing.get());
    auto *grid = new CustomExplinationGrid(tiles, false, body_);
    grid->setObjectName(QStringLiteral("item_movements_tiles"));
    return grid;
}

void ReportsItemMovementScreen::renderFilled()
{
    if (!controller_ || !tiles_ || !body_ || controller_->isLoading.get())
        return;
    if (QLayout *column = body_->layout()) {
        QWidget *fresh = tilesGrid();
        delete column->replaceWidget(tiles_, fresh);
        tiles_->hide();
        tiles_->deleteLater();
        tiles_ = fresh;
    }
    renderQuantities();
}

void ReportsItemMovementScreen::render()
{
    if (!controller_ || !content_)
        return;
    ItemMovementReportController &c = *controller_;
    // New rows whose names a worker is ranking are drawn once it is done (it draws them again), so
    // that their first sort ranks no names on the UI thread; what is shown stays until then.
    const QList<ItemMovementSummaryModel> &rows = c.summaries.get();
    if (!c.isLoading.get() && c.errorMessage.get().isEmpty() && !nameRanks_.covers(rows) && nameRanks_.wanted == rows.constData())
        return;
    QVBoxLayout *column = ItemReportScreenKit::freshBody(body_, content_, QStringLiteral("item_movements_body"), 16);
    QPointer<ReportsItemMovementScreen> self(this);
    if (c.isLoading.get()) {
        auto *box = new QWidget(body_);
        box->setObjectName(QStringLiteral("item_movements_loading"));
        box->setFixedHeight(300);
        auto *b = new QVBoxLayout(box);
        auto *bar = new QProgressBar(box);
        bar->setRange(0, 0);
        bar->setFixedSize(36, 36);
        bar->setTextVisible(false);
        b->addWidget(bar, 0, Qt::AlignCenter);
        column->addWidget(box);
        return;
    }
    if (!c.errorMessage.get().isEmpty()) {
        auto *box = new QWidget(body_);
        box->setObjectName(QStringLiteral("item_movements_error"));
        auto *b = new QVBoxLayout(box);
        auto *icon = new QLabel(QStringLiteral("⚠"), box);
        icon->setStyleSheet(QStringLiteral("color: red; font-size: 64px;"));
        b->addWidget(icon, 0, Qt::AlignCenter);
        auto *text = new QLabel(c.errorMessage.get(), box);
        text->setStyleSheet(QStringLiteral("color: red;"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        b->addWidget(text);
        auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), box);
        retry->setObjectName(QStringLiteral("item_movements_retry"));
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [self] {
            if (self && self->controller_)
                startDetached(self->controller_->loadAll(), self);
        });
        b->addWidget(retry, 0, Qt::AlignCenter);
        column->addWidget(box);
        return;
    }
    column->addWidget(new ReportFillingBar(c.isFilling, body_));
    QWidget *tiles = tilesGrid();
    tiles_ = tiles;
    column->addWidget(tiles);

    auto *charts = new QGridLayout;
    charts->setSpacing(16);
    QWidget *quantities = quantitiesChart();
    quantities_ = quantities;
    charts_ = charts;
    auto *donut = new CustomDistributionMovement(c.getTransactionTypeSections(), body_);
    if (Responsive::isDesktop(this)) {
        charts->addWidget(quantities, 0, 0);
        charts->addWidget(donut, 0, 1);
        charts->setColumnStretch(0, 1);
        charts->setColumnStretch(1, 1);
    } else {
        charts->addWidget(quantities, 0, 0);
        charts->addWidget(donut, 1, 0);
    }
    column->addLayout(charts);

    CustomReportHeader::Args h;
    h.title = pageTitle();
    h.columns = columns();
    h.selectedColumns = selectedColumns_;
    h.onColumnsChanged = [self](const QStringList &chosen) {
        if (!self)
            return;
        self->selectedColumns_ = chosen;
        self->scheduleRender();
    };
    h.showFilter = true;
    h.onFilterTap = [self] {
        if (self)
            self->openFilterDialog();
    };
    h.leading = new ReportSortMenuButton<ItemMovementSort>(
        ItemMovementSort::values(), sort_, [](const ItemMovementSort &s) { return s.label(); },
        [self](const ItemMovementSort &s) {
            if (self)
                self->setSort(s);
        });
    h.onExport = [self](QString kind) -> QCoro::Task<void> {
        if (self)
            co_await self->_handleExport(kind);
    };
    h.showExport = canExport_;
    ReportCardList::Args l;
    l.source = cards(c.summaries.get(), sort_, &nameRanks_);
    l.header = new CustomReportHeader(h);
    l.selectedColumns = selectedColumns_;
    auto *list = new ReportCardList(l);
    list->setObjectName(QStringLiteral("item_movements_cards"));
    column->addWidget(list);
    cardList_ = list;
}

void ReportsItemMovementScreen::openFilterDialog()
{
    QPointer<ReportsItemMovementScreen> self(this);
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    CustomFilterDatePickerWidget::Args a;
    a.fromDateController = &from_;
    a.toDateController = &to_;
    a.title = tx(u"فلترة", u"Filter", u"Filtre");
    a.onApply = [self, holder] {
        if (!self)
            return;
        startDetached(self->applyFilter(), self);
        ModalLayer::close(holder);
    };
    a.onReset = [self, holder] {
        if (!self)
            return;
        startDetached(self->resetFilter(), self);
        ModalLayer::close(holder);
    };
    hl->addWidget(new CustomFilterDatePickerWidget(a, holder));
    ItemReportScreenKit::showDialog(this, holder);
}

QCoro::Task<void> ReportsItemMovementScreen::applyFilter()
{
    if (!controller_)
        co_return;
    const std::optional<QDateTime> from = parseDay(from_.get());
    const std::optional<QDateTime> to = parseDay(to_.get());
    co_await controller_->loadAll(from, to);
}

QCoro::Task<void> ReportsItemMovementScreen::resetFilter()
{
    from_.set(QString());
    to_.set(QString());
    if (controller_)
        co_await controller_->loadAll();
}

QCoro::Task<void> ReportsItemMovementScreen::_handleExport(QString kind)
{
    if (!controller_ || !canExport_)
        co_return;
    // Every product is exported: while only the first screen of them is in, the rest are waited for
    // (a failed or replaced load exports nothing).
    QPointer<ReportsItemMovementScreen> self(this);
    while (self && self->controller_ && !self->controller_->hasAllSummaries() && self->controller_->isFilling.get())
        co_await qCoro(&self->controller_->summaries, &ObservableBase::changed, std::chrono::milliseconds(100));
    if (!self || !self->controller_ || !self->controller_->hasAllSummaries())
        co_return;
    const QList<QStringList> rows = itemMovementExportRows(controller_->summaries.get(), sort_);
    const QString base = QStringLiteral("item_movement_report");
    co_await ItemReportScreenKit::runExport(this, kind, base, pageTitle(), columns(), rows, selectedColumns_);
}
