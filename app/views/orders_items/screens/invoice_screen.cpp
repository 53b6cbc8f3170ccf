/*
 * Shows the lines of one order request's invoice, with search and dialogs to add, edit and delete
 * them. The screen creates an InvoiceController for the request and redraws from it: a change to
 * the lines, the loading flag or the search text schedules _render, which picks the loading, empty
 * or list page. Card buttons start coroutines that open a dialog and await its end or its answer.
 * The dialogs do not update the list themselves; it follows the controller's observables. Given no
 * request, the screen is just a label without a controller.
 */
#include "views/orders_items/screens/invoice_screen.h"

#include "bindings/registry.h"
#include "controllers/order_requests/invoice_controller.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "services/order_requests_service/order_requests_service.h"
#include "views/orders_items/screens/add_invoice_item_screen.h"
#include "views/orders_items/screens/edit_invoice_item_screen.h"
#include "views/orders_items/widgets/invoice_item_card.h"
#include "views/orders_items/widgets/order_detail_rows.h"
#include "views/shell/desktop_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QUuid>

namespace {
// Returns null when there is no registry or the controller is not registered in it, so callers
// have to test the result. It is looked up at each use and not stored.
OrderRequestsController *requestsController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<OrderRequestsController>())
        return nullptr;
    return &Registry::instance().get<OrderRequestsController>();
}

// A value set through desktopForTests wins over the real measurement, so the layout can be forced
// either way.
bool desktopWide(const QWidget *w)
{
    if (DesktopPageScaffold::desktopForTests())
        return *DesktopPageScaffold::desktopForTests();
    return Responsive::isDesktop(w);
}
} // namespace

InvoiceScreen::InvoiceScreen(std::optional<OrderRequestModel> request, QWidget *parent)
    : QWidget(parent), request_(std::move(request))
{
    setObjectName(QStringLiteral("InvoiceScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // No controller or frame is made in this case. The methods that work with the controller test
    // for it first.
    if (!request_) {
        auto *label = new QLabel(tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), this);
        label->setObjectName(QStringLiteral("invoice_without_request"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #8A8F99;"));
        outer->addWidget(label);
        return;
    }
    OrderRequestsController *requests = requestsController();
    // Static, so that the service outlives the controllers it is handed to. It is used when no
    // OrderRequestsController is registered.
    static OrderRequestsService fallbackService;
    OrderRequestsService &service = requests ? requests->service() : fallbackService;
    auto made = std::make_unique<InvoiceController>(*request_, service);
    if (Registry::hasInstance()) {
        // The random part makes the tag unique per screen: two screens open on request "42" get
        // two tags that both start with "42#". Each has its own controller, and closing one leaves
        // the other's in place.
        tag_ = request_->id.value_or(QString()) + QLatin1Char('#') + QUuid::createUuid().toString(QUuid::WithoutBraces);
        controller_ = &Registry::instance().putTagged(tag_, std::move(made)); // its onInit starts the live lines
    } else {
        // Without a registry the screen becomes the QObject parent and so the owner, and onInit
        // has to be called by hand. tag_ stays empty, which tells the destructor that there is
        // nothing to remove.
        controller_ = made.release();
        controller_->setParent(this);
        controller_->onInit();
    }

    // The frame has to exist before the first render, because _render switches the pages that
    // _buildFrame creates.
    _buildFrame();
    for (ObservableBase *o : std::initializer_list<ObservableBase *>{&controller_->invoiceItems, &controller_->isLoading,
                                                                      &controller_->searchQuery})
        connect(o, &ObservableBase::changed, this, [this] { _scheduleRender(); });
    // Draws the current state at once, without waiting for a first change signal.
    _render();
}

// Builds the whole visible page and stores pointers to its changing parts. It runs again after a
// language change, so search_, stack_, listLayout_ and the others then point to new widgets, and
// _render must follow to fill them.
void InvoiceScreen::_buildFrame()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const bool desktop = desktopWide(this);
    const int margin = desktop ? 32 : 16;
    column->setContentsMargins(margin, 8, margin, 0);
    // Button and search field sit side by side on a desktop layout and one above the other on a
    // narrow one. Both are QBoxLayouts, so the code below can add to either.
    QBoxLayout *head = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    CustomButton::Args add;
    add.text = tx(u"اضافة صنف للفاتورة", u"Add an item to the invoice", u"Faturaya bir öğe ekleyin");
    add.prefixIcon = QStringLiteral("add");
    add.onTap = [this] { startDetached(_showAddInvoiceItemDialog(), this); };
    auto *addButton = new CustomButton(add, body);
    addButton->setObjectName(QStringLiteral("invoice_add_item"));
    MyTextField::Args s;
    s.hintText = tx(u"بحث عن المنتجات", u"Search for products", u"Ürün ara");
    s.prefixIcon = QStringLiteral("search-normal");
    s.keyboardType = TextKeyboard::text;
    search_ = new MyTextField(s, body);
    search_->setObjectName(QStringLiteral("invoice_search"));
    // Restores the search text after a rebuild. This comes before the connect, so that putting the
    // text back does not count as typing and set the query again.
    if (controller_)
        search_->setText(controller_->searchQuery.get());
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (controller_)
            controller_->setSearchQuery(text);
    });
    head->addWidget(addButton);
    head->addWidget(search_, 1);
    column->addLayout(head);

    auto *host = new QWidget(body);
    // The page order matters: loading is index 0, the scroll area 1 and the empty label 2. _render
    // selects the list by index 1.
    stack_ = new QStackedLayout(host);
    loading_ = new CustomLoadingWidget(40);
    loading_->setObjectName(QStringLiteral("invoice_loading"));
    stack_->addWidget(loading_);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("invoice_items_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    AppScrollbar::apply(scroll);
    listPage_ = new QWidget;
    listLayout_ = new QVBoxLayout(listPage_);
    listLayout_->setSpacing(8);
    listLayout_->setContentsMargins(0, 8, 0, 24);
    scroll->setWidget(listPage_);
    stack_->addWidget(scroll);
    empty_ = new QLabel(tx(u"لا أصناف في الفاتورة بعد", u"No items on the bill yet", u"Henüz faturada öğe yok"));
    empty_->setObjectName(QStringLiteral("invoice_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    QFont f = empty_->font();
    f.setPixelSize(16);
    empty_->setFont(f);
    empty_->setStyleSheet(QStringLiteral("color: #8A8F99;"));
    stack_->addWidget(empty_);
    column->addWidget(host, 1);

    // The title shows the invoice number, or "--" when it is missing or empty.
    const QString title = tx(u"فاتورة", u"Invoice", u"Fatura") + QStringLiteral(": ") +
                          (request_->invoiceNumber && !request_->invoiceNumber->isEmpty() ? *request_->invoiceNumber
                                                                                          : QStringLiteral("--"));
    frame_ = new DesktopLayout(new DesktopPageScaffold(title, body, {}, std::nullopt, nullptr, true));
    layout()->addWidget(frame_);
}

// Texts are read through tx while the widgets are built, so a new language needs a new frame. The
// controller is kept, and with it the loaded lines and the search text.
void InvoiceScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!dropFrameOnLanguageChange(event, frame_))
        return;
    _buildFrame();
    _render();
}

InvoiceScreen::~InvoiceScreen()
{
    // Removes the controller this screen registered. The registry may already be gone, or the tag
    // no longer in it, so both are tested before the delete.
    if (!tag_.isEmpty() && Registry::hasInstance() && Registry::instance().findTagged<InvoiceController>(tag_))
        Registry::instance().deleteTagged<InvoiceController>(tag_);
}

void InvoiceScreen::_scheduleRender()
{
    renderLater_.schedule();
}

void InvoiceScreen::_render()
{
    if (!controller_)
        return;
    // The loading page appears only while there is nothing to show. A reload with lines already
    // present leaves the list visible.
    if (controller_->isLoading.get() && controller_->invoiceItems.get().isEmpty()) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    const QList<InvoiceItemViewModel> lines = controller_->filteredInvoiceItems();
    // The test is on the filtered lines, so a search without a match shows the same empty page as
    // an invoice without lines. The old cards stay in the hidden list until the next render that
    // has lines.
    if (lines.isEmpty()) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    // Clears the cards of the previous render as well as the closing stretch, whose item has no
    // widget. deleteLater matters here: a card may still be handling the click that led to this
    // render.
    while (QLayoutItem *item = listLayout_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Each card's callbacks hold a weak pointer to the screen and their own copy of the line,
    // because the local list ends with this method.
    QPointer<InvoiceScreen> self(this);
    for (const InvoiceItemViewModel &line : lines) {
        auto *card = new InvoiceItemCard(
            line,
            [self, line] {
                if (self)
                    startDetached(self->_showEditInvoiceItemDialog(line), self);
            },
            [self, line] {
                if (self)
                    startDetached(self->_confirmDeleteInvoiceItem(line), self);
            },
            listPage_);
        listLayout_->addWidget(card);
    }
    // Takes up the free height, so that a few cards stay at the top instead of spreading out.
    listLayout_->addStretch(1);
    stack_->setCurrentIndex(1);
}

// Fetches the product ids to exclude first, since the add form takes them in its constructor.
// Screen and controller may both vanish during that await and are tested before the form is made.
QCoro::Task<void> InvoiceScreen::_showAddInvoiceItemDialog()
{
    if (!request_ || !controller_)
        co_return;
    QPointer<InvoiceScreen> self(this);
    QPointer<InvoiceController> controller = controller_;
    const QStringList excluded = co_await controller->getExcludedProductIds();
    if (!self || !controller)
        co_return;
    auto *form = new AddInvoiceItemScreen(excluded, controller, requestsController());
    QPointer<AddInvoiceItemScreen> formPtr(form);
    // Runs when the form reports a save. It may fire after the screen or the form is gone, hence
    // the two weak pointers. The message comes from the requests controller and is empty when none
    // is registered.
    form->onSaved = [self, formPtr] {
        if (!self)
            return;
        OrderRequestsController *requests = requestsController();
        startDetached(AppSnackBar::success(requests ? requests->successMessage.get() : QString(), std::nullopt, self));
        if (formPtr)
            ModalLayer::close(formPtr);
    };
    co_await CustomAlertMixin::showAlert(this, form, 0.45);
}

// The line is taken by value, so the coroutine has its own copy and does not depend on the card
// that started it.
QCoro::Task<void> InvoiceScreen::_showEditInvoiceItemDialog(InvoiceItemViewModel line)
{
    if (!controller_)
        co_return;
    QPointer<InvoiceScreen> self(this);
    auto *form = new EditInvoiceItemScreen(std::move(line), controller_);
    QPointer<EditInvoiceItemScreen> formPtr(form);
    // The edit form reports success but stays open, so this callback shows the message and closes
    // it. After a failure it is not called, and the form remains for another attempt.
    form->onSaved = [self, formPtr] {
        if (!self)
            return;
        startDetached(AppSnackBar::success(tx(u"تم تحديث الصنف", u"The item has been updated", u"Öğe güncellendi"),
                                           std::nullopt, self));
        if (formPtr)
            ModalLayer::close(formPtr);
    };
    co_await CustomAlertMixin::showAlert(this, form, 0.45);
}

// Asks for confirmation and returns true only for the delete button. Each button closes the panel
// with a bool, which comes back as the result of showAlert.
QCoro::Task<bool> InvoiceScreen::_askDelete(QWidget *context, QString productName)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("invoice_delete_dialog"));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(new AlertDialogHeader(tx(u"حذف", u"Delete", u"Sil")));
    auto *question = new QLabel(tx(u"هل تريد حذف الصنف", u"Do you want to delete the item?", u"Öğeyi silmek istiyor musunuz?") +
                                    QStringLiteral(" \"") + productName + QStringLiteral("\" ") +
                                    tx(u"من الفاتورة؟", u"From the bill?", u"Tasarıdan mı?"),
                                panel);
    question->setObjectName(QStringLiteral("invoice_delete_question"));
    question->setWordWrap(true);
    column->addWidget(question);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *skip = new QPushButton(tx(u"تخطي", u"Skip", u"Atla"), panel);
    skip->setObjectName(QStringLiteral("invoice_delete_skip"));
    auto *yes = new QPushButton(tx(u"حذف", u"Delete", u"Sil"), panel);
    yes->setObjectName(QStringLiteral("invoice_delete_yes"));
    yes->setStyleSheet(QStringLiteral("color: #F75555;"));
    QObject::connect(skip, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel, false); });
    QObject::connect(yes, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel, true); });
    row->addWidget(skip);
    row->addWidget(yes);
    column->addLayout(row);
    const QVariant answer = co_await CustomAlertMixin::showAlert(context, panel, 0.3);
    // An answer without a value counts as no, so nothing is deleted unless the user said yes.
    co_return answer.isValid() && answer.toBool();
}

// Asks first, then deletes through the controller and reports the result. The list is not changed
// here; it redraws when the controller's lines change.
QCoro::Task<void> InvoiceScreen::_confirmDeleteInvoiceItem(InvoiceItemViewModel line)
{
    QPointer<InvoiceScreen> self(this);
    const QString name = line.productName && !line.productName->isEmpty() ? *line.productName : QStringLiteral("--");
    const bool yes = co_await _askDelete(this, name);
    // The question can stay open for a long time, so the screen is tested again before any member
    // is used.
    if (!yes || !self)
        co_return;
    const QString lineId = line.item.id.value_or(QString());
    // A line without an id cannot be addressed for deletion, and the controller may have gone
    // while the question was open. Both cases end without a message.
    if (lineId.isEmpty() || !controller_)
        co_return;
    QPointer<InvoiceController> controller = controller_;
    const bool deleted = co_await controller->deleteInvoiceItem(lineId);
    // Only the screen matters from here on: the result is already in a local, and the controller
    // is not used again.
    if (!self)
        co_return;
    if (deleted)
        startDetached(AppSnackBar::success(tx(u"تم حذف الصنف", u"The item has been deleted", u"Öğe silindi"), std::nullopt, this));
    else
        startDetached(AppSnackBar::danger(tx(u"فشل الحذف", u"Deletion failed", u"Silme işlemi başarısız oldu"), std::nullopt, this));
}
