/*
 * Shows the invoice history as a searchable, filterable list fed page by page by a controller.
 * Search text and filters go to the controller, whose changed signal leads to one method that
 * picks the loading, empty or list view and resets the list when the controller's reset counter
 * has moved. The list then asks the controller for pages and this class for one widget per row,
 * with a day header where the date changes. The first reset of a process can be held back until a
 * shared font warm-up has finished, which then calls the waiting screens again.
 */
#include "views/invoices/invoice_history_screen.h"

#include "core/helper/image_helper.h"

#include "bindings/registry.h"
#include "controllers/invoices/invoice_history_controller.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/display_number.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/period_date_field.h"
#include "services/pos/invoice_history_service.h"
#include "views/invoices/invoice_card_parts.h"
#include "views/payment/widgets/bank_balances_dialog.h"
#include "views/pos/widgets/invoice_filters_sheet.h"
#include "views/shell/desktop_layout.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

// The billing history's frame: the search, the filters, the list by pages with its day headers.
// The cards are built in invoice_history_card.cpp, the actions on an invoice in
// invoice_history_actions.cpp.

using InvoiceCardParts::label;
using InvoiceCardParts::primaryColor;

QHash<QDate, double> invoiceDayTotals(const QList<QVariantMap> &rows)
{
    return InvoiceHistoryService::dayTotalsOf(rows);
}

QString InvoiceHistoryScreen::_shortId(const QString &id)
{
    // A sale has no number of its own: its id is shown in the short form every report shows it in.
    const QString shown = DisplayNumber::of(id);
    // Up to 16 characters are shown whole; a text of 17 is cut to its first 16 and gets three
    // dots.
    return shown.size() > 16 ? shown.left(16) + QStringLiteral("...") : shown;
}

QString InvoiceHistoryScreen::_formatDate(const std::optional<QString> &text)
{
    return InvoiceHistoryService::_formatInvoiceDate(text);
}

std::optional<QDateTime> InvoiceHistoryScreen::_orderDate(const QVariantMap &row)
{
    return InvoiceHistoryService::orderDateOf(row);
}

// Builds the widgets first and only then attaches and opens the controller, because the slot that
// handles its changes uses the button, the badge and the stacked views made here.
InvoiceHistoryScreen::InvoiceHistoryScreen(QStringList initialMethods, QWidget *parent)
    : QWidget(parent), initialMethods_(std::move(initialMethods))
{
    setObjectName(QStringLiteral("InvoiceHistoryScreen"));
    pages_ = new InfinitePaginatedListController(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const bool desktop = Responsive::isDesktop(this);
    column->setContentsMargins(desktop ? 32 : 16, 12, desktop ? 32 : 16, 12);
    column->setSpacing(8);

    auto *searchRow = new QHBoxLayout;
    search_ = new QLineEdit(body);
    search_->setObjectName(QStringLiteral("invoiceHistorySearch"));
    search_->setClearButtonEnabled(true);
    search_->addAction(QIcon(QStringLiteral(":/assets/icons/search-normal.svg")), QLineEdit::LeadingPosition);
    searchRow->addWidget(search_, 1);
    filterButton_ = new QToolButton(body);
    filterButton_->setObjectName(QStringLiteral("invoiceHistoryFilterButton"));
    filterButton_->setText(QStringLiteral("⚙"));
    filterButton_->setFixedSize(40, 40);
    filterBadge_ = new QLabel(filterButton_);
    filterBadge_->setObjectName(QStringLiteral("invoiceHistoryFilterBadge"));
    filterBadge_->setAlignment(Qt::AlignCenter);
    filterBadge_->setFixedSize(18, 18);
    // The 9px radius is half of the fixed 18px size, which makes the badge a circle.
    filterBadge_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; font-size: 10px; font-weight: 700;")
                                    .arg(primaryColor().name()));
    // The button is 40 wide and the badge 18, so x = 22 puts it flush with the right edge. In
    // Arabic it sits at the left edge instead.
    filterBadge_->move(isArabic() ? 0 : 22, 0);
    connect(filterButton_, &QToolButton::clicked, this, [this] { startDetached(_openFilters(), this); });
    searchRow->addWidget(filterButton_);
    auto *refresh = new QToolButton(body);
    refresh->setObjectName(QStringLiteral("invoiceHistoryRefresh"));
    refresh->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("repeat"), palette().color(QPalette::WindowText), 20, 20)));
    refresh->setIconSize(QSize(20, 20));
    refresh->setFixedSize(40, 40);
    connect(refresh, &QToolButton::clicked, this, [this] {
        if (controller_)
            controller_->refresh();
    });
    searchRow->addWidget(refresh);
    column->addLayout(searchRow);

    note_ = label(QString(), 12, false, ColorsManager::grayLight500(), body, QStringLiteral("invoiceHistoryOwnNote"));
    note_->hide();
    column->addWidget(note_);

    auto *stackHost = new QWidget(body);
    body_ = new QStackedLayout(stackHost);
    loadingView_ = new QWidget(stackHost);
    auto *lv = new QVBoxLayout(loadingView_);
    auto *spinner = new CustomLoadingWidget(40, QColor(), loadingView_);
    spinner->setObjectName(QStringLiteral("invoiceHistoryLoading"));
    lv->addWidget(spinner, 0, Qt::AlignCenter);
    // The loading view is added first, and a QStackedLayout shows its first widget until told
    // otherwise, so the screen starts on the spinner.
    body_->addWidget(loadingView_);
    body_->addWidget(_buildOrdersList());
    column->addWidget(stackHost, 1);

    QList<QWidget *> actions;
    // Only a manager gets the bank balances button; other roles have an empty action list.
    if (SessionContext::current().roleType == QStringLiteral("manager")) {
        auto *bank = new QToolButton;
        bank->setObjectName(QStringLiteral("invoiceHistoryBankBalances"));
        bank->setText(QStringLiteral("🏦"));
        bank->setToolTip(tx(u"أرصدة البنوك", u"Bank balances", u"Banka Bakiyeleri"));
        connect(bank, &QToolButton::clicked, this, [this] { startDetached(showBankBalancesDialog(this, false), this); });
        actions << bank;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DesktopLayout(new DesktopPageScaffold(tx(u"سجل الفواتير", u"Billing history", u"Faturalandırma geçmişi"),
                                                               body, actions, std::nullopt, nullptr, true)));

    // A registered controller is used as it is and is not owned by this screen. Otherwise the
    // screen makes one as its child, and Qt deletes it along with the screen.
    if (Registry::hasInstance() && Registry::instance().isRegistered<InvoiceHistoryController>())
        controller_ = &Registry::instance().get<InvoiceHistoryController>();
    else
        controller_ = new InvoiceHistoryController(this);
    // Connected before open so that a change signalled while opening is not missed.
    connect(controller_, &InvoiceHistoryController::changed, this, &InvoiceHistoryScreen::_onControllerChanged);
    connect(search_, &QLineEdit::textChanged, controller_, &InvoiceHistoryController::setSearchText);
    // A std::exception from open is reported and construction goes on, so the user still gets the
    // screen's frame.
    try {
        controller_->open(initialMethods_);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("InvoiceHistoryScreen"));
    }
    note_->setVisible(controller_->_scope().isRestricted());
    retranslate();
    // The warm-up has to start before the next call: if rows are already there, that call must
    // find it running in order to hold the first cards back.
    _warmUpCards();
    _onControllerChanged();
}

namespace {
// The state belongs to the process, not to one screen. It moves from notStarted through running to
// done and never back, so later screens skip the warm-up.
enum class WarmUp { notStarted, running, done };
WarmUp &cardWarmUp()
{
    static WarmUp state = WarmUp::notStarted;
    return state;
}
// The screens whose first cards wait for the warm-up.
QList<QPointer<InvoiceHistoryScreen>> &waitingForWarmUp()
{
    // QPointer lets a screen close while it waits; its entry then reads null and is skipped.
    static QList<QPointer<InvoiceHistoryScreen>> screens;
    return screens;
}
} // namespace

void InvoiceHistoryScreen::_warmUpCards()
{
    // The first cards of a process pay for their fonts: each size looks its symbols up through
    // the fallback fonts once, and each glyph is drawn once. The fonts of a sample card are used
    // here ahead, one a timer turn, and the first page's cards are built once they all are: built
    // together in one turn, they made the longest stall of the screen.
    if (cardWarmUp() != WarmUp::notStarted)
        return;
    cardWarmUp() = WarmUp::running;
    // The sample is chosen to bring out many parts of a card: it is neither a return nor
    // cancelled, it has return_count 1 for the returned pill, and its employee name brings the
    // employee line.
    const QVariantMap sample{{QStringLiteral("id"), QStringLiteral("0123456789")},
                             {QStringLiteral("type"), QStringLiteral("purchase")},
                             {QStringLiteral("total"), 10.5},
                             {QStringLiteral("paid_amount"), 5},
                             {QStringLiteral("paid_cash"), 5},
                             {QStringLiteral("payment_rows"), 1},
                             {QStringLiteral("return_count"), 1},
                             {QStringLiteral("employee_name"), QStringLiteral("-")},
                             {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000")}};
    QWidget *card = _buildOrderCard(sample);
    // Parented to the screen so that its widgets inherit the screen's font as real cards would,
    // and hidden so that it is never seen.
    card->setParent(this);
    card->hide();
    QHash<QString, std::pair<QFont, QString>> texts; // by font
    for (QWidget *w : card->findChildren<QWidget *>()) {
        QString text;
        if (const auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (const auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        // Texts are joined per font key, so a font used by five labels costs one step with all
        // their characters, not five steps.
        auto &entry = texts[w->font().key()];
        entry.first = w->font();
        entry.second += text;
    }
    // Fonts and texts are held by value in the hash, so the card can go before the first step
    // runs.
    delete card;
    // The list sits behind a shared pointer because each timer step takes one entry from it and
    // hands the same list to the next step.
    _warmUpStep(std::make_shared<QList<std::pair<QFont, QString>>>(texts.values()));
}

void InvoiceHistoryScreen::_warmUpStep(std::shared_ptr<QList<std::pair<QFont, QString>>> pending)
{
    // The steps hold no screen: one closed meanwhile leaves the others their warm fonts.
    QTimer::singleShot(1, QCoreApplication::instance(), [pending] {
        if (pending->isEmpty()) {
            // Set to done before the screens are called; while it read running, each of them would
            // put itself back on the waiting list.
            cardWarmUp() = WarmUp::done;
            // The list is emptied before the loop, so the calls below work on a local copy and
            // cannot change what is being walked.
            const QList<QPointer<InvoiceHistoryScreen>> screens = std::exchange(waitingForWarmUp(), {});
            for (const QPointer<InvoiceHistoryScreen> &screen : screens)
                if (screen)
                    screen->_onControllerChanged();
            return;
        }
        const auto [font, text] = pending->takeFirst();
        const QFontMetrics metrics(font);
        // Width and height are at least 1, since a QImage with a zero side is null and could not
        // be painted on.
        QImage image(std::max(1, metrics.horizontalAdvance(text)), std::max(1, metrics.height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setFont(font);
        // The text is drawn at the baseline, one ascent below the top, so the glyphs fall inside
        // the image. The image is thrown away; only the drawing itself matters.
        p.drawText(QPointF(0, metrics.ascent()), text);
        p.end();
        // Queues the next step as a new timer call instead of looping, which lets the event loop
        // run between two fonts.
        _warmUpStep(pending);
    });
}

InvoiceHistoryScreen::~InvoiceHistoryScreen()
{
    if (controller_) {
        // Disconnected before close, so that a change signalled while closing does not reach a
        // screen that is being destroyed. The controller is closed here whether it came from the
        // registry or belongs to the screen.
        disconnect(controller_, nullptr, this, nullptr);
        controller_->close();
    }
}

InvoiceHistoryController *InvoiceHistoryScreen::controller() const
{
    return controller_;
}

const QStringList &InvoiceHistoryScreen::selectedMethods() const
{
    // Until a controller is set, the methods given to the constructor stand in for its filter.
    return controller_ ? controller_->methods() : initialMethods_;
}

int InvoiceHistoryScreen::_activeFilterCount() const
{
    if (!controller_)
        return 0;
    return InvoiceFiltersSheet::activeCount(controller_->bankAccount(), controller_->employeeKey(),
                                            controller_->hideReturned(), controller_->methods());
}

void InvoiceHistoryScreen::retranslate()
{
    // Holds the texts that must follow a language change; the constructor calls it too, so they
    // are set in one place.
    search_->setPlaceholderText(tx(u"ابحث برقم الفاتورة أو المبلغ أو اسم الزبون أو الصنف",
                                   u"Search by invoice number, amount, customer or item name",
                                   u"Fatura numarasına, tutara, müşteri veya ürün adına göre arama yapın") +
                                QStringLiteral("..."));
    filterButton_->setToolTip(tx(u"الفلاتر", u"Filters", u"Filtreler"));
    note_->setText(tx(u"تُعرض فقط الفواتير التي أنشأتها أنت", u"Showing only the invoices you created",
                      u"Yalnızca sizin oluşturduğunuz faturalar gösteriliyor"));
}

void InvoiceHistoryScreen::changeEvent(QEvent *event)
{
    // The test of search_ keeps a language event from reaching retranslate while there is no
    // search field to write to.
    if (event->type() == QEvent::LanguageChange && search_)
        retranslate();
    QWidget::changeEvent(event);
}

void InvoiceHistoryScreen::_updateFilterButton()
{
    const int count = _activeFilterCount();
    filterButton_->setStyleSheet(QStringLiteral("color: %1;").arg(count > 0 ? primaryColor().name()
                                                                            : ColorsManager::grayLight400().name()));
    // The number is written even when it is 0, but the badge is then hidden and the button turns
    // grey.
    filterBadge_->setText(QString::number(count));
    filterBadge_->setVisible(count > 0);
}

// Chooses the visible view from the controller's state. The order of the tests matters: loading
// comes before empty, because rows that are still being read would otherwise look like no
// invoices, and the warm-up is considered only when the list has to be rebuilt.
void InvoiceHistoryScreen::_onControllerChanged()
{
    if (!controller_)
        return;
    _updateFilterButton();
    if (controller_->loading()) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (controller_->shownRows().isEmpty()) {
        // An empty result also counts as a seen reset. If the counter stood at 3 and this result
        // came with 4, then 4 is stored, and rows that arrive with 5 are recognised as a new
        // reset.
        seenResets_ = controller_->pagingResets();
        if (!emptyView_) {
            // Built on first need: most openings have invoices to show.
            AppEmptyState::Args empty;
            empty.illustration = AppEmptyIllustrations::receipt();
            empty.title = tx(u"لا توجد فواتير", u"No invoices", u"Fatura yok");
            emptyView_ = new AppEmptyState(empty);
            emptyView_->setObjectName(QStringLiteral("invoiceHistoryEmpty"));
            body_->addWidget(emptyView_);
        }
        body_->setCurrentWidget(emptyView_);
        return;
    }
    // The counter has not moved, so the list already holds the right pages. It is only brought to
    // the front, without being reset.
    if (seenResets_ == controller_->pagingResets()) {
        body_->setCurrentWidget(list_);
        return;
    }
    // While the warm-up runs the view is left as it is and seenResets_ is not updated. When the
    // warm-up ends and calls this method again, the counters still differ and the reset happens
    // then. The contains test keeps several changes in the meantime from queuing the screen twice.
    if (cardWarmUp() == WarmUp::running) {
        if (!waitingForWarmUp().contains(this))
            waitingForWarmUp() << this;
        return;
    }
    body_->setCurrentWidget(list_);
    // Recorded before the reset starts, so a further change during it does not start a second one
    // for the same counter value.
    seenResets_ = controller_->pagingResets();
    startDetached(pages_->reset(), this);
}

QWidget *InvoiceHistoryScreen::_buildOrdersList()
{
    // Sets up the paged list. Its callbacks hold the screen weakly, as the list may call them
    // while the screen is going away.
    InfinitePaginatedListView::Args a;
    a.pageSize = InvoiceHistoryController::kPageSize;
    a.loadAheadDistance = 200;
    a.controller = pages_;
    QPointer<InvoiceHistoryScreen> self(this);
    // The controller reads the pages from the database, filtered and ordered there; the first page
    // is read before the list resets, so a reset shows it without waiting.
    a.fetchPage = [self](int offset, int limit) -> QCoro::Task<Result<QVariantList>> {
        // The controller is copied to a local before the await, so nothing is read from the
        // lambda's captures once the coroutine has been suspended.
        QPointer<InvoiceHistoryController> controller;
        if (self)
            controller = self->controller_;
        // Without a controller the page is empty and not an error, so the list has nothing to
        // report.
        if (!controller)
            co_return QVariantList{};
        try {
            const QList<QVariantMap> rows = co_await controller->page(offset, limit);
            QVariantList items;
            for (const QVariantMap &row : rows)
                items << QVariant(row);
            co_return items;
        } catch (const std::exception &e) {
            // A std::exception becomes a failure value, which is how the list learns that the page
            // could not be read.
            co_return DatabaseFailure(QString::fromUtf8(e.what()));
        }
    };
    a.itemBuilder = [self](const QVariant &item, int index) -> QWidget * { return self ? self->_buildItem(item, index) : nullptr; };
    list_ = new InfinitePaginatedListView(a);
    list_->setObjectName(QStringLiteral("invoiceHistoryList"));
    return list_;
}

// Builds one list entry: the card, with a day header above it when the row starts a new day. The
// header depends on the row before it, so the list must be in date order for each day to get a
// single header.
QWidget *InvoiceHistoryScreen::_buildItem(const QVariant &item, int index)
{
    const QVariantMap row = item.toMap();
    if (row.isEmpty())
        return nullptr;
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);
    const std::optional<QDateTime> date = _orderDate(row);
    // A row without a readable date gets its card with no header.
    if (date) {
        std::optional<QDateTime> previous;
        // For index 0, or when the previous row is not in the list, previous stays empty and a
        // header is shown.
        if (index > 0 && list_ && index - 1 < list_->items().size())
            previous = _orderDate(list_->items().at(index - 1).toMap());
        // With rows dated 5 May, 5 May and 4 May, headers go above index 0 and index 2. A previous
        // row without a date also leads to a new header.
        if (!previous || !DailyDateHeader::sameDay(*previous, *date)) {
            // The conditional yields a temporary hash, and binding it to a const reference keeps
            // it alive to the end of this block, so the iterator taken from it stays valid.
            const QHash<QDate, double> &totals = controller_ ? controller_->dayTotals() : QHash<QDate, double>();
            const auto total = totals.constFind(date->date());
            // A day that is missing from the totals gets a header without a sum, not one with 0.
            auto *header = new DailyDateHeader(*date, total == totals.constEnd() ? std::nullopt : std::optional<double>(*total), w);
            header->setObjectName(QStringLiteral("invoiceDayHeader"));
            column->addWidget(header);
        }
    }
    column->addWidget(_buildOrderCard(row));
    return w;
}

// ---- filters ------------------------------------------------------------------------------------

QCoro::Task<void> InvoiceHistoryScreen::_openFilters()
{
    // Opens the filter sheet on the controller's current filters. The employee choices need a
    // query first, so the screen and the controller are tested again after it, before the sheet is
    // built.
    QPointer<InvoiceHistoryScreen> self(this);
    if (!controller_)
        co_return;
    InvoiceFiltersSheet::Args args;
    args.initialMethods = controller_->methods();
    args.bankAccounts = controller_->bankAccounts();
    args.initialBankAccountId = controller_->bankAccount();
    args.initialHideReturned = controller_->hideReturned();
    const QList<QVariantMap> employeeRows = co_await controller_->employeeOptionRows();
    if (!self || !controller_)
        co_return;
    args.employeeOptions = InvoiceEmployeeFilter::optionsFrom(employeeRows, tx(u"بدون موظف", u"No employee", u"Çalışan yok"));
    args.initialEmployeeKey = controller_->employeeKey();
    // The sheet calls this while it is open. The four filters are handed over together, so the
    // controller does not see a half-applied selection.
    args.onChanged = [self](InvoiceFilterSelection s) {
        if (self && self->controller_)
            self->controller_->applyFilters(s.methods, s.bankAccountId, s.hideReturned, s.employeeKey);
    };
    AppSheet::Options options;
    options.maxWidth = 520;
    // The builder holds its own copy of the arguments, so the sheet widget can be made whenever
    // AppSheet calls for it.
    const AppSheet::SheetBuilder builder = [args](bool inSheet) -> QWidget * { return new InvoiceFiltersSheet(args, inSheet); };
    co_await AppSheet::show(this, builder, options);
    // The badge is refreshed once more after the sheet closes, if the screen is still there.
    if (self)
        self->_updateFilterButton();
}

// ---- actions --------------------------------------------------------------------------------------
