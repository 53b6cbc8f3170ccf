/*
 * Shows the controller's order requests as one of four stacked pages: skeleton, error, empty state
 * or paged list. A change of an observed value schedules a render, which picks the page, stores
 * the requests in handed_ and, when the built cards are out of date, resets the pager. The pager
 * then asks for pages, which are slices of handed_, and each item becomes a card whose callbacks
 * lead back to the dialogs and the delete. handed_ therefore has to be current before a reset
 * runs.
 */
#include "views/orders_items/screens/orders_requests_screen.h"

#include "controllers/order_requests/order_requests_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "views/orders_items/screens/add_order_request_screen.h"
#include "views/orders_items/widgets/order_detail_rows.h"
#include "views/orders_items/widgets/order_request_card.h"
#include "views/shell/desktop_layout.h"

#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString addText() { return tx(u"اضافة طلبية شراء اصناف", u"Add purchase order items", u"Satın alma siparişi ekle"); }

CustomButton *addButton(QObject *owner, std::function<void()> onTap, const QString &name)
{
    CustomButton::Args a;
    a.text = addText();
    a.prefixIcon = QStringLiteral("add");
    a.onTap = std::move(onTap);
    auto *button = new CustomButton(a);
    button->setObjectName(name);
    (void)owner;
    return button;
}
} // namespace

// Gives a reference to one function shared by all screens, so outside code can assign it. It
// starts empty, which is why the cards test it before the call.
std::function<void(const OrderRequestModel &)> &OrdersRequestsScreen::openLines()
{
    static std::function<void(const OrderRequestModel &)> open;
    return open;
}

OrdersRequestsScreen::OrdersRequestsScreen(OrderRequestsController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("OrdersRequestsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The frame comes before the signals and the first render, because _render uses the stack and
    // the pages made here.
    _buildFrame();
    if (controller_) {
        for (ObservableBase *o : std::initializer_list<ObservableBase *>{&controller_->orderRequests, &controller_->isLoading,
                                                                          &controller_->errorMessage})
            connect(o, &ObservableBase::changed, this, [this] { _scheduleRender(); });
        // Watching starts after the connections, so a change raised during the start already
        // schedules a render.
        controller_->startWatchingOrderRequests();
    }
    // Shows a page at once instead of waiting for a signal; with a null controller this is the
    // empty state.
    _render();
}

// Runs at construction and again after a language change. It reassigns the page pointers and reads
// each text anew, so a widget added to the page has to be created here to survive a rebuild in the
// right language.
void OrdersRequestsScreen::_buildFrame()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    auto *host = new QWidget(body);
    stack_ = new QStackedLayout(host);

    skeleton_ = new AppSkeletonList(5);
    skeleton_->setObjectName(QStringLiteral("orders_skeleton"));
    stack_->addWidget(skeleton_);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("orders_error"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #F75555;"));
    stack_->addWidget(error_);

    pager_ = new InfinitePaginatedListController(this);
    InfinitePaginatedListView::Args args;
    // The list's callbacks hold a guarded pointer, because a page fetch or card build may come
    // when the screen is already gone.
    QPointer<OrdersRequestsScreen> self(this);
    // The page source slices the list last handed to it.
    args.fetchPage = [self](int offset, int limit) -> QCoro::Task<Result<QVariantList>> {
        // With 65 requests and a limit of 30, offsets 0, 30 and 60 give 30, 30 and 5 rows. An
        // offset at or past the end gives an empty page, as does a destroyed screen.
        QVariantList page;
        if (self) {
            const QList<OrderRequestModel> &all = self->handed_;
            for (int i = offset; i < all.size() && i < offset + limit; ++i)
                page << QVariant::fromValue(all.at(i));
        }
        co_return Result<QVariantList>(page);
    };
    args.itemBuilder = [self](const QVariant &item, int) -> QWidget * {
        return self ? self->_buildCard(item.value<OrderRequestModel>()) : new QWidget;
    };
    args.pageSize = 30;
    args.loadAheadDistance = 200;
    args.padding = QMargins(0, 0, 0, 24);
    args.controller = pager_;
    list_ = new InfinitePaginatedListView(args);
    list_->setObjectName(QStringLiteral("orders_list"));
    stack_->addWidget(list_);

    AppEmptyState::Args e;
    e.illustration = AppEmptyIllustrations::receipt();
    e.title = tx(u"لا توجد طلبيات بعد", u"No order requests yet", u"Henüz sipariş talebi yok");
    e.message = tx(u"أضف أول طلبية لتبدأ بتتبع التوريدات", u"Add your first request to start tracking deliveries",
                   u"Teslimatları takip etmek için ilk talebinizi ekleyin");
    e.actionLabel = addText();
    e.actionIcon = QStringLiteral("add");
    e.onAction = [this] { startDetached(_showAddOrderRequestDialog(), this); };
    empty_ = new AppEmptyState(e);
    empty_->setObjectName(QStringLiteral("orders_empty"));
    stack_->addWidget(empty_);

    column->addWidget(host, 1);
    auto *card = new AppSectionCard(body);
    QList<QWidget *> actions{addButton(this, [this] { startDetached(_showAddOrderRequestDialog(), this); },
                                       QStringLiteral("orders_add_button"))};
    frame_ = new DesktopLayout(new DesktopPageScaffold(tx(u"شراء الاصناف", u"Orders Items", u"Sipariş Kalemleri"), card, actions));
    layout()->addWidget(frame_);
}

void OrdersRequestsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!dropFrameOnLanguageChange(event, frame_))
        return;
    _buildFrame();
    // The new list has no cards yet, and an empty list counts as current. Clearing handed_ makes
    // the sizes differ, say 12 against 0, so the next render resets the new pager; otherwise the
    // list would stay blank.
    handed_.clear();
    _scheduleRender();
}

// Each callback keeps its own copy of the request, so it acts on the row as it was when the card
// was built. Edit and delete need the living screen; opening the lines does not, as its function
// is static.
QWidget *OrdersRequestsScreen::_buildCard(const OrderRequestModel &request)
{
    QPointer<OrdersRequestsScreen> self(this);
    auto *card = new OrderRequestCard(
        request,
        [self, request] {
            if (self)
                startDetached(self->_showEditOrderRequestDialog(request), self);
        },
        [self, request] {
            if (self)
                startDetached(self->_deleteRequest(request), self);
        },
        [request] {
            if (openLines())
                openLines()(request);
        });
    return card;
}

void OrdersRequestsScreen::_scheduleRender()
{
    renderLater_.schedule();
}

// Compares by position and only as far as cards are built; later rows are read from handed_ when
// their page is fetched. With 60 cards built of 100, an edit in row 70 still gives true. A change
// outside the four compared fields counts only if updatedAt moves with it.
bool OrdersRequestsScreen::_builtCardsCurrent(const QList<OrderRequestModel> &current) const
{
    const QVariantList &shown = list_->items();
    for (int i = 0; i < shown.size(); ++i) {
        if (i >= current.size())
            return false;
        const OrderRequestModel was = shown.at(i).value<OrderRequestModel>();
        const OrderRequestModel &now = current.at(i);
        if (was.id != now.id || was.updatedAt != now.updatedAt || was.supplierName != now.supplierName ||
            was.employeeName != now.employeeName)
            return false;
    }
    return true;
}

void OrdersRequestsScreen::_render()
{
    const QList<OrderRequestModel> requests = controller_ ? controller_->orderRequests.get() : QList<OrderRequestModel>();
    // Loading and errors take over the page only while there are no requests. Once rows exist, a
    // refresh or a failed action leaves the list in view.
    if (controller_ && controller_->isLoading.get() && requests.isEmpty()) {
        stack_->setCurrentWidget(skeleton_);
        return;
    }
    if (controller_ && !controller_->errorMessage.get().isEmpty() && requests.isEmpty()) {
        error_->setText(controller_->errorMessage.get());
        stack_->setCurrentWidget(error_);
        return;
    }
    if (requests.isEmpty()) {
        // Forgetting the old rows makes a later list of the same length count as new: going from 3
        // requests to 0 and back to 3 still resets the pager.
        handed_.clear();
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(list_);
    // A change of the count starts the paged list over; so does an edit of a row already shown.
    const bool reset = requests.size() != handed_.size() || !_builtCardsCurrent(requests);
    // Stored even when no reset follows, so pages fetched later slice the newest list. One queued
    // reset is enough for several changes, because it reads handed_ when it runs.
    handed_ = requests;
    if (!reset || resetPending_)
        return;
    resetPending_ = true;
    QPointer<OrdersRequestsScreen> self(this);
    // The reset waits for the next turn of the event loop. The flag drops before the reset starts,
    // so a change arriving during it can queue another. pager_ is read at that moment, so after a
    // rebuild in between the new pager is the one reset.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->resetPending_ = false;
        startDetached(self->pager_->reset(), self);
    });
}

QCoro::Task<void> OrdersRequestsScreen::_showAddOrderRequestDialog()
{
    if (!controller_)
        co_return;
    auto *form = new AddOrderRequestScreen(std::nullopt, controller_);
    co_await CustomAlertMixin::showAlert(this, form, 0.4);
}

// The request is taken by value so that the coroutine owns it, then moved into the form; the add
// dialog passes nullopt in its place.
QCoro::Task<void> OrdersRequestsScreen::_showEditOrderRequestDialog(OrderRequestModel request)
{
    if (!controller_)
        co_return;
    auto *form = new AddOrderRequestScreen(std::move(request), controller_);
    co_await CustomAlertMixin::showAlert(this, form, 0.4);
}

QCoro::Task<void> OrdersRequestsScreen::_deleteRequest(OrderRequestModel request)
{
    // A request without an id cannot be addressed in the controller, so nothing happens and no
    // message appears.
    if (!controller_ || !request.id || request.id->isEmpty())
        co_return;
    QPointer<OrdersRequestsScreen> self(this);
    QPointer<OrderRequestsController> controller = controller_;
    const bool deleted = co_await controller->deleteOrderRequest(*request.id);
    // The screen or the controller may have been destroyed during the wait, so both are checked
    // before either is touched. The card is not removed here: the list follows the controller's
    // orderRequests signal.
    if (!self || !controller)
        co_return;
    if (deleted)
        startDetached(AppSnackBar::success(controller->successMessage.get(), std::nullopt, this));
    else
        startDetached(AppSnackBar::danger(controller->errorMessage.get(), std::nullopt, this));
}
