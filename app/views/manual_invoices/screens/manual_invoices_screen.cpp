/*
 * Shows a manager the manual invoices of one organization as a searchable, paged list, and lets
 * them open, export, print or delete an invoice. The screen's members hold the state: _load()
 * stores a page and its paging values there, then render() rebuilds the whole list from them.
 * Cards know nothing of the list; they call back through functions that render() hands them, which
 * start the screen's coroutines detached. The screen can be destroyed while a coroutine is
 * suspended, so _load(), _open() and _delete() hold a QPointer to it and test that before touching
 * members again.
 */
#include "views/manual_invoices/screens/manual_invoices_screen.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "services/manual_invoices/manual_invoice_pdf.h"
#include "views/manual_invoices/screens/manual_invoice_form_screen.h"
#include "views/manual_invoices/widgets/manual_invoice_failure_text.h"
#include "views/manual_invoices/widgets/manual_invoice_session.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pads day and month to two digits and leaves the year as it is, so 5 March 2024 gives
// "05/03/2024".
QString cardDate(const QDate &day)
{
    return QStringLiteral("%1/%2/%3").arg(day.day(), 2, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year());
}

} // namespace

// Builds the whole card once from the invoice; later changes to the invoice need a new card. Only
// onOpen is kept as a member, for mouseReleaseEvent(); the other three callbacks are copied into
// the menu actions or button connections.
_InvoiceCard::_InvoiceCard(const ManualInvoice &invoice, bool compact, std::function<void()> onOpen,
                           std::function<void()> onExport, std::function<void()> onPrint, std::function<void()> onDelete,
                           QWidget *parent)
    : QFrame(parent), onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("mi-card"));
    setProperty("invoiceId", invoice.id);
    setCursor(Qt::PointingHandCursor);
    // QLabel derives from QFrame, so the object name in the selector is what keeps this border off
    // the labels inside the card.
    setStyleSheet(QStringLiteral("QFrame#mi-card { border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto *row = new QHBoxLayout(this);
    auto *texts = new QVBoxLayout;
    // A title of nothing but spaces counts as missing and gets the translated default. With number
    // 12 the English heading then reads "Sales invoice  #12".
    QString first = invoice.title.trimmed().isEmpty() ? tx(u"فاتورة مبيعات", u"Sales invoice", u"Satış faturası") : invoice.title;
    if (!invoice.invoiceNumber.isEmpty())
        first += QStringLiteral("  #") + invoice.invoiceNumber;
    auto *title = new QLabel(first, this);
    title->setObjectName(QStringLiteral("mi-card-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    if (!invoice.customerName.isEmpty()) {
        auto *customer = new QLabel(invoice.customerName, this);
        customer->setObjectName(QStringLiteral("mi-card-customer"));
        texts->addWidget(customer);
    }
    // The parts are joined only where present: a dated invoice with three printable lines gives
    // "05/03/2024 · 3 items", an undated one just "3 items".
    QStringList third;
    if (invoice.invoiceDate)
        third << cardDate(*invoice.invoiceDate);
    third << tx(u"%1 أصناف", u"%1 items", u"%1 ürün").arg(invoice.printableLines().size());
    auto *small = new QLabel(third.join(QStringLiteral(" · ")), this);
    small->setObjectName(QStringLiteral("mi-card-meta"));
    small->setStyleSheet(QStringLiteral("color: #757575;"));
    texts->addWidget(small);
    // The stretch gives the texts all spare width, which pushes the total and the actions to the
    // far end of the row.
    row->addLayout(texts, 1);
    auto *total = new QLabel(ManualInvoicePdf::money(invoice.total()), this);
    total->setObjectName(QStringLiteral("mi-card-total"));
    total->setFont(bold);
    row->addWidget(total);
    const QString exportText = tx(u"تصدير PDF", u"Export PDF", u"PDF dışa aktar");
    const QString printText = tx(u"طباعة", u"Print", u"Yazdır");
    const QString deleteText = tx(u"حذف", u"Delete", u"Sil");
    // In compact form the three actions share one menu button, and the early return skips the
    // separate buttons built below. Both forms run the same callbacks, so a new action has to be
    // added in both places.
    if (compact) {
        auto *menuButton = new QToolButton(this);
        menuButton->setObjectName(QStringLiteral("mi-card-menu"));
        menuButton->setText(QStringLiteral("⋮"));
        // InstantPopup opens the menu on press, as the button has no action of its own.
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(menuButton);
        menu->addAction(exportText, this, onExport);
        menu->addAction(printText, this, onPrint);
        menu->addAction(deleteText, this, onDelete);
        menuButton->setMenu(menu);
        row->addWidget(menuButton);
        return;
    }
    struct Action {
        const char *key;
        QString tip;
        QStyle::StandardPixmap icon;
        std::function<void()> run;
    };
    for (const Action &a : {Action{"mi-card-export", exportText, QStyle::SP_FileIcon, onExport},
                            Action{"mi-card-print", printText, QStyle::SP_DialogApplyButton, onPrint},
                            Action{"mi-card-delete", deleteText, QStyle::SP_TrashIcon, onDelete}}) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(a.key));
        button->setIcon(style()->standardIcon(a.icon));
        button->setToolTip(a.tip);
        if (QLatin1String(a.key) == QLatin1String("mi-card-delete"))
            button->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        // The connection copies a.run, so the callback outlives the temporary Action list of this
        // loop.
        connect(button, &QToolButton::clicked, this, a.run);
        row->addWidget(button);
    }
}

// Opens the invoice on a left click anywhere on the card outside its buttons, which consume their
// own mouse events. Dragging off the card before releasing cancels the click, because the release
// position must still lie inside rect().
void _InvoiceCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_)
        onOpen_();
}

// With empty Inputs, the services come from the registry and the organization and role from the
// current session.
ManualInvoicesScreen::ManualInvoicesScreen(QWidget *parent) : ManualInvoicesScreen(Inputs{}, parent) {}

// Each value given in inputs wins over the registered or session one. The order matters: services
// and role are settled first, since they decide whether the list is built at all.
ManualInvoicesScreen::ManualInvoicesScreen(Inputs inputs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ManualInvoicesScreen"));
    service_ = inputs.service ? inputs.service : registered<ManualInvoicesService>();
    sealsService_ = inputs.sealsService ? inputs.sealsService : registered<PharmacySealsService>();
    const std::optional<Roles> role = manualInvoicesCurrentRole();
    // Without a role, an organization or an id, the organization id becomes an empty string rather
    // than staying unset.
    orgId_ = inputs.organizationId ? *inputs.organizationId
                                   : (role && role->organization ? role->organization->id.value_or(QString()) : QString());
    // A missing role counts as not being a manager.
    isManager_ = inputs.isManager ? *inputs.isManager : (role && role->type == QStringLiteral("manager"));
    queryTimer_.setSingleShot(true);
    connect(&queryTimer_, &QTimer::timeout, this, [this] { startDetached(_reload(), this); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    // This branch returns before search_ and list_ are created, so code that can run in this state
    // must not assume those widgets exist; render() tests list_ and _load() tests the same two
    // conditions for that reason.
    if (!isManager_ || !service_) {
        auto *only = new QLabel(tx(u"فقط مدير الصيدلية يستطيع إنشاء الفواتير اليدوية",
                                   u"Only the pharmacy manager can create manual invoices",
                                   u"Manuel faturaları yalnızca eczane yöneticisi oluşturabilir"),
                                this);
        only->setObjectName(QStringLiteral("mi-manager-only"));
        only->setAlignment(Qt::AlignCenter);
        only->setWordWrap(true);
        column->addWidget(only, 1);
        return;
    }
    auto *bar = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("mi-list-search"));
    search_->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
    search_->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) { _onQueryChanged(text); });
    bar->addWidget(search_, 1);
    auto *create = new QPushButton(QStringLiteral("+  ") + tx(u"فاتورة يدوية جديدة", u"New manual invoice", u"Yeni manuel fatura"), this);
    create->setObjectName(QStringLiteral("mi-new"));
    create->setProperty("kind", "primary");
    connect(create, &QPushButton::clicked, this, [this] { startDetached(_open(std::nullopt), this); });
    bar->addWidget(create);
    column->addLayout(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *listBox = new QWidget(scroll);
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    scroll->setWidget(listBox);
    column->addWidget(scroll, 1);
    render();
    startDetached(_reload(), this);
}

ManualInvoicesScreen::~ManualInvoicesScreen()
{
    queryTimer_.stop();
}

// Builds a centred notice for the list area. The box has no parent yet; adding it to list_ gives
// it one. The button appears only when both its text and an action are given, so plain notices can
// leave them out.
QWidget *ManualInvoicesScreen::message(const QString &title, const QString &detail, const QString &button,
                                       std::function<void()> action)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("mi-message"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *head = new QLabel(title, box);
    head->setObjectName(QStringLiteral("mi-message-title"));
    head->setAlignment(Qt::AlignCenter);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    column->addWidget(head);
    if (!detail.isEmpty()) {
        auto *text = new QLabel(detail, box);
        text->setObjectName(QStringLiteral("mi-message-detail"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    if (!button.isEmpty() && action) {
        auto *retry = new QPushButton(button, box);
        retry->setObjectName(QStringLiteral("mi-retry"));
        connect(retry, &QPushButton::clicked, this, action);
        column->addWidget(retry, 0, Qt::AlignCenter);
    }
    // Stretch 1 above and 2 below place the text a little over the middle: of 300 spare pixels,
    // 100 go above and 200 below.
    column->addStretch(2);
    return box;
}

// Rebuilds the list from the current state, checked in a fixed order: invoices first, then
// loading, then the empty notices, then the failure. Rows already loaded therefore stay visible
// during a reload, and the full-area loading bar shows only when there are none.
void ManualInvoicesScreen::render()
{
    if (!list_)
        return;
    // takeAt() hands over the layout item, which must be deleted here, while its widget goes
    // through deleteLater(). A click on "Show more" can lead to this loop while that very button
    // is still emitting its signal, so deleting it at once would be a use after free. Stretch
    // items have no widget.
    while (QLayoutItem *item = list_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!invoices_.isEmpty()) {
        const bool compact = !Responsive::isDesktop(this);
        for (const ManualInvoice &invoice : invoices_) {
            // Each callback captures its own copy of the invoice, so it stays valid when a load
            // replaces invoices_.
            list_->addWidget(new _InvoiceCard(
                invoice, compact, [this, invoice] { startDetached(_open(invoice), this); },
                [this, invoice] { startDetached(_export(invoice, false), this); },
                [this, invoice] { startDetached(_export(invoice, true), this); },
                [this, invoice] { startDetached(_delete(invoice), this); }));
        }
        if (more_) {
            if (loading_) {
                auto *bar = new QProgressBar;
                // An equal minimum and maximum of 0 turns the bar into a busy indicator without a
                // percentage.
                bar->setRange(0, 0);
                bar->setMaximumHeight(6);
                list_->addWidget(bar);
            } else {
                auto *more = new QPushButton(tx(u"عرض المزيد", u"Show more", u"Daha fazla göster"));
                more->setObjectName(QStringLiteral("mi-load-more"));
                more->setFlat(true);
                connect(more, &QPushButton::clicked, this, [this] { startDetached(_load(false), this); });
                list_->addWidget(more);
            }
        }
        list_->addStretch(1);
        return;
    }
    if (loading_) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("mi-list-loading"));
        bar->setRange(0, 0);
        bar->setMaximumHeight(6);
        list_->addWidget(bar);
        list_->addStretch(1);
        return;
    }
    if (!failure_) {
        // A query of only spaces counts as no query, so it shows the "none yet" notice instead of
        // "No results".
        if (!query_.trimmed().isEmpty())
            list_->addWidget(message(tx(u"لا توجد نتائج", u"No results", u"Sonuç yok")));
        else
            list_->addWidget(message(tx(u"لا توجد فواتير يدوية بعد", u"No manual invoices yet", u"Henüz manuel fatura yok"),
                                     tx(u"اكتب فاتورة بأي اسم، واطبعها بالختم والتوقيع.",
                                        u"Write an invoice under any name and print it with your stamp and signature.",
                                        u"Herhangi bir adla fatura yazın ve kaşe ile imzanızla yazdırın.")));
        return;
    }
    list_->addWidget(message(tx(u"تعذّر تحميل الفواتير", u"Could not load the invoices", u"Faturalar yüklenemedi"),
                             manualInvoiceFailureText(*failure_), tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"),
                             [this] { startDetached(_reload(), this); }));
}

// Fetches one page: reset starts again at page 1 and replaces the list, otherwise the following
// page is appended. It renders twice, before the request to show the loading state and after it to
// show the outcome.
QCoro::Task<void> ManualInvoicesScreen::_load(bool reset)
{
    if (!service_ || !isManager_)
        co_return;
    // A request for more is dropped while another load runs, which prevents the same page being
    // appended twice. A reset always goes ahead, since it makes the running load obsolete.
    if (loading_ && !reset)
        co_return;
    // Only a reset raises the generation. If a "Show more" started in generation 4 and a reset
    // moves it to 5, the late answer no longer matches and is discarded.
    if (reset)
        ++loadGeneration_;
    const int generation = loadGeneration_;
    const int page = reset ? 1 : currentPage_ + 1;
    loading_ = true;
    if (reset)
        failure_.reset();
    render();
    QPointer<ManualInvoicesScreen> self(this);
    const ManualInvoiceResult<ManualInvoicePage> result = co_await service_->list(orgId_, page, query_);
    // self must be tested first, because loadGeneration_ is itself a member of the screen. A
    // superseded load leaves loading_ alone, as it now belongs to the newer one.
    if (!self || generation != loadGeneration_)
        co_return; // gone, or a newer reset started
    loading_ = false;
    if (result.isLeft()) {
        // The list and currentPage_ stay as they were, so after a failed page 3 the next "Show
        // more" asks for page 3 again.
        failure_ = result.failure();
    } else {
        const ManualInvoicePage &answer = result.value();
        if (reset)
            invoices_ = answer.invoices;
        else
            invoices_ += answer.invoices;
        // Paging follows the page the server reports, not the one requested: page 2 of 3 offers
        // more, page 3 of 3 does not. nextNumber_ is kept for the next form that _open() creates.
        currentPage_ = answer.currentPage;
        more_ = answer.currentPage < answer.lastPage;
        nextNumber_ = answer.nextNumber;
        failure_.reset();
    }
    render();
}

// Each keystroke restarts the single-shot timer, so a reload starts only once typing has paused
// for queryDelayMs.
void ManualInvoicesScreen::_onQueryChanged(const QString &text)
{
    query_ = text;
    queryTimer_.start(queryDelayMs);
}

// Opens the form for an invoice, or for a new one when given nullopt, and reloads once it is done,
// whatever the result. The invoice is taken by value because the card that supplied it may be
// deleted while this coroutine is suspended.
QCoro::Task<void> ManualInvoicesScreen::_open(std::optional<ManualInvoice> invoice)
{
    QPointer<ManualInvoicesScreen> self(this);
    if (openForm) {
        co_await openForm(invoice);
    } else if (service_ && sealsService_) {
        auto *form = new ManualInvoiceFormScreen(orgId_, invoice, *service_, *sealsService_, nextNumber_);
        co_await AppNavigator::pushForResult(QStringLiteral("ManualInvoiceFormScreen"), form);
    }
    if (self)
        co_await _reload();
}

// Serves both card actions: print is false for the PDF export and true for printing. The seals
// stay empty when the invoice shows neither stamp nor signature, or when there is no seals
// service.
QCoro::Task<void> ManualInvoicesScreen::_export(ManualInvoice invoice, bool print)
{
    PharmacySeals seals;
    // The seal cache is read only when the invoice prints one of them.
    if ((invoice.showStamp || invoice.showSignature) && sealsService_)
        seals = sealsService_->cached(orgId_);
    co_await deliverManualInvoice(this, invoice, seals, print, handOut);
}

// Asks for confirmation, deletes on the server and only then removes the row, so a refused
// deletion leaves the list unchanged and shows the failure.
QCoro::Task<void> ManualInvoicesScreen::_delete(ManualInvoice invoice)
{
    QPointer<ManualInvoicesScreen> self(this);
    const QString number = invoice.invoiceNumber;
    // Arabic is the fallback for any language other than English and Turkish. For number 12 the
    // English title is "Delete invoice 12?".
    const QString title = activeLanguage() == AppLanguage::English   ? QStringLiteral("Delete invoice %1?").arg(number)
                          : activeLanguage() == AppLanguage::Turkish ? QStringLiteral("%1 numaralı fatura silinsin mi?").arg(number)
                                                                     : QStringLiteral("حذف الفاتورة %1؟").arg(number);
    ConfirmDialogArgs args;
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, title, args);
    // The dialog may outlive the screen, so self is tested before service_, which is read through
    // this.
    if (!confirmed || !self || !service_)
        co_return;
    const ManualInvoiceResult<ManualInvoiceNothing> result = co_await service_->delete_(orgId_, invoice.id);
    if (!self)
        co_return;
    if (result.isLeft()) {
        startDetached(AppSnackBar::danger(manualInvoiceFailureText(result.failure()), std::nullopt, this), this);
        co_return;
    }
    // Matches by id instead of a remembered position, since a reload may have replaced invoices_
    // during the waits. If the row is already gone, nothing is erased.
    invoices_.erase(std::remove_if(invoices_.begin(), invoices_.end(),
                                   [&invoice](const ManualInvoice &i) { return i.id == invoice.id; }),
                    invoices_.end());
    render();
    startDetached(AppSnackBar::success(tx(u"تم حذف الفاتورة", u"Invoice deleted", u"Fatura silindi"), std::nullopt, this), this);
}

// Registers a factory rather than a widget, so each call builds a fresh screen through the default
// constructor. Route arguments are ignored.
void registerManualInvoicesRoutes()
{
    RouteTable::setScreen(QStringLiteral("/manual_invoices_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ManualInvoicesScreen); });
}
