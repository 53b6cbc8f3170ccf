/*
 * Shows the directory of licensed suppliers and lets a permitted user add one to the pharmacy with
 * an opening credit and a maximum balance. The controller holds the data: its refresh signal leads
 * to render(), which replaces the whole body with a busy bar, an error, an empty state or the
 * rows. A row's plus button opens the details sheet, which checks its fields, closes and calls
 * back into attach(), and that reports the outcome in a snack bar. A supplier missing from the
 * directory can't be created here, so that button leads to a notice and on to support. The
 * coroutines hold QPointers because the screen can close while they wait.
 */
#include "views/suppliers/screens/licensed_suppliers_screen.h"
#include "core/forms/input_rule.h"

#include "bindings/registry.h"
#include "controllers/suppliers/licensed_suppliers_controller.h"
#include "core/config/env_config.h"
#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/platform/platform_channels.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/party_amount_limit.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shared by the button of the empty state and the title of the notice it opens, so the two read
// the same.
QString addNewSupplierText() { return tx(u"اضافة مورد جديد", u"Add New Supplier", u"Yeni Tedarikçi Ekle"); }

QLabel *warehouseIcon(QWidget *parent)
{
    auto *icon = new QLabel(QStringLiteral("🏬"), parent);
    icon->setFixedWidth(32);
    return icon;
}

double numberOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Treats a missing value and one of spaces alone the same. A non-empty result also proves that the
// optional holds a value, which callers rely on when they dereference it afterwards.
QString blank(const std::optional<QString> &v) { return v.value_or(QString()).trimmed(); }

} // namespace

// --- Row ---

_LicensedRow::_LicensedRow(LicensedSupplier supplier, LicensedSuppliersController &controller,
                           std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("licensed_row_") + supplier.id);
    auto *row = new QHBoxLayout(this);
    row->addWidget(warehouseIcon(this));
    auto *column = new QVBoxLayout;
    const QString name = blank(supplier.name);
    auto *title = new QLabel(name.isEmpty() ? QStringLiteral("-") : name, this);
    title->setObjectName(QStringLiteral("licensed_name"));
    markShowsData(title);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    if (!blank(supplier.email).isEmpty()) {
        auto *email = new QLabel(*supplier.email, this);
        email->setObjectName(QStringLiteral("licensed_email"));
        // An e-mail address reads left to right, also when the interface runs from right to left
        // in Arabic.
        email->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(email);
    }
    row->addLayout(column, 1);
    constexpr int kButton = 36;
    // The end of the row has three forms: a busy bar while this supplier is being attached, an
    // empty gap for a user without permission, and the plus button. Each is 36 pixels wide, so the
    // text column keeps its width when the state changes. canAttach is a callback that may be
    // unset, and unset counts as no permission.
    if (controller.attachingId == supplier.id) {
        auto *busy = new QProgressBar(this);
        busy->setObjectName(QStringLiteral("licensed_attaching"));
        // A range from 0 to 0 makes Qt show a moving bar without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(kButton, 6);
        row->addWidget(busy);
    } else if (!controller.canAttach || !controller.canAttach()) {
        row->addSpacing(kButton);
    } else {
        auto *plus = new QPushButton(QStringLiteral("+"), this);
        plus->setObjectName(QStringLiteral("licensed_add"));
        plus->setFixedSize(kButton, kButton);
        // The radius is half of kButton, which makes the 36 pixel square a circle; the two have to
        // change together.
        plus->setStyleSheet(QStringLiteral("border-radius: 18px;"));
        // onOpen is called without a check, so whoever builds a row has to pass a callable one.
        connect(plus, &QPushButton::clicked, this, [onOpen] { onOpen(); });
        row->addWidget(plus);
    }
}

// --- Details sheet ---

_LicensedSupplierDetailsSheet::_LicensedSupplierDetailsSheet(LicensedSupplier supplier, OnAdd onAdd, QWidget *parent)
    : QWidget(parent), onAdd_(std::move(onAdd))
{
    setObjectName(QStringLiteral("licensed_details"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    head->addWidget(warehouseIcon(this));
    const QString name = blank(supplier.name);
    auto *title = new QLabel(name.isEmpty() ? QStringLiteral("-") : name, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    column->addLayout(head);
    // The order of this list is the order on the sheet.
    const QList<QPair<QString, std::optional<QString>>> lines{
        {tx(u"الايميل", u"Email", u"E-posta"), supplier.email},
        {tx(u"جوال", u"mobile", u"mobil"), supplier.phone},
        {tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), supplier.idNumber},
        {tx(u"العنوان", u"Address", u"Adres"), supplier.address},
    };
    // A detail that is missing or blank gets no line at all, so a supplier with only an e-mail and
    // a phone shows two lines. The check also has to come before the dereference of line.second
    // below.
    for (const auto &line : lines) {
        if (blank(line.second).isEmpty())
            continue;
        auto *label = new QLabel(line.first + QStringLiteral(": ") + *line.second, this);
        label->setObjectName(QStringLiteral("licensed_detail_line"));
        label->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(label);
    }
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(new QLabel(tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi"), this));
    // Starts at 0, so pressing the add button without typing sends 0 for the opening. The text is
    // set before the handler below is connected and therefore raises no message.
    opening_ = new QLineEdit(QStringLiteral("0"), this);
    opening_->setObjectName(QStringLiteral("licensed_opening"));
    // The opening keeps its sign: a minus is what the supplier owes the pharmacy.
    InputRule::attach(opening_, InputKind::signedAmount);
    InputRule::limitDecimals(opening_, InputRule::moneyDecimals);
    column->addWidget(opening_);
    openingError_ = new QLabel(this);
    openingError_->setObjectName(QStringLiteral("licensed_opening_error"));
    openingError_->setStyleSheet(QStringLiteral("color: #E53935;"));
    openingError_->hide();
    column->addWidget(openingError_);
    // Checks at each change of the text. A refusal from the input rule comes first, and the limit
    // for party amounts is asked only when there is none. With neither, message is empty and the
    // label is cleared and hidden.
    connect(opening_, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString refused = InputRule::shownRefusal(opening_);
        const std::optional<QString> message = refused.isEmpty() ? PartyAmountLimit::validate(text) : refused;
        openingError_->setText(message.value_or(QString()));
        openingError_->setVisible(message.has_value());
    });
    column->addWidget(new QLabel(tx(u"الحد الأقصى للرصيد", u"Maximum Balance", u"Maksimum Bakiye"), this));
    max_ = new QLineEdit(QStringLiteral("0"), this);
    max_->setObjectName(QStringLiteral("licensed_max"));
    // Uses the plain amount kind, unlike the opening above, which is a signed amount.
    InputRule::attach(max_, InputKind::amount);
    InputRule::limitDecimals(max_, InputRule::moneyDecimals);
    column->addWidget(max_);
    auto *add = new QPushButton(tx(u"أضف إلى صيدليتي", u"Add to my pharmacy", u"Eczaneme ekle"), this);
    add->setObjectName(QStringLiteral("licensed_attach"));
    connect(add, &QPushButton::clicked, this, [this] { _add(); });
    column->addWidget(add);
}

// Runs the checks while the sheet is still open, so that a refused value can be corrected in
// place. Only then does it read the amounts, close the sheet and hand them to the callback.
void _LicensedSupplierDetailsSheet::_add()
{
    if (InputRule::refuseSave(this))
        return;
    // The label under the field only informs and doesn't block the button, so the limit is checked
    // again here.
    if (const std::optional<QString> message = PartyAmountLimit::validate(opening_->text())) {
        AppSnackBar::danger(*message, std::nullopt, window());
        return;
    }
    // Both fields are read before the sheet closes, since they belong to it. A field left empty
    // counts as 0 through numberOf().
    const double openingCredit = numberOf(opening_->text());
    const double maxBalance = numberOf(max_->text());
    // A local copy, so that nothing after close() has to read a member of a sheet that may be
    // going away.
    const OnAdd onAdd = onAdd_;
    ModalLayer::close(this);
    if (onAdd)
        onAdd(openingCredit, maxBalance);
}

// --- Screen ---

LicensedSuppliersScreen::LicensedSuppliersScreen(LicensedSuppliersController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("LicensedSuppliersScreen"));
    // A controller passed in takes precedence. If there is none and the registry has no
    // registration for it either, controller_ stays null and the screen shows its header and
    // search field over an empty body.
    if (!controller_ && Registry::hasInstance() && Registry::instance().isRegistered<LicensedSuppliersController>()) {
        controller_ = &Registry::instance().put<LicensedSuppliersController>();
        // Set only on this path, so the destructor leaves a controller that came from the caller
        // alone.
        ownsController_ = true;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto *bar = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("←"), this);
    back->setObjectName(QStringLiteral("licensed_back"));
    connect(back, &QPushButton::clicked, this, [] { AppNavigator::pop(); });
    bar->addWidget(back);
    auto *title = new QLabel(tx(u"الموردون المرخّصون", u"Licensed Suppliers", u"Lisansli Tedarikciler"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPixelSize(20);
    title->setFont(big);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    auto *subtitle = new QLabel(tx(u"مستودعات مرخّصة مختارة يمكنك إضافتها إلى صيدليتك.",
                                   u"Curated licensed warehouses you can add to your pharmacy.",
                                   u"Eczanenize ekleyebileceginiz secili lisansli depolar."),
                                this);
    subtitle->setStyleSheet(QStringLiteral("color: gray;"));
    column->addWidget(subtitle);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("licensed_search"));
    search_->setPlaceholderText(QStringLiteral("🔍 ") + tx(u"بحث", u"Search", u"Ara"));
    column->addWidget(search_);
    // A slot for the one widget that render() swaps. The search field sits outside it and so keeps
    // its text and focus when the body is rebuilt.
    body_ = new QVBoxLayout;
    column->addLayout(body_, 1);
    if (controller_) {
        // Tests the pointer again at each change, because controller_ is a QPointer and turns null
        // if the controller is deleted before the screen.
        connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (controller_)
                controller_->search(text);
        });
        connect(controller_, &LicensedSuppliersController::refresh, this, [this] { render(); });
    }
    // Draws the present state at once instead of waiting for the next refresh signal.
    render();
}

// Asks hasInstance() again because the registry can be gone by the time the screen is destroyed,
// for instance while the application shuts down.
LicensedSuppliersScreen::~LicensedSuppliersScreen()
{
    if (ownsController_ && Registry::hasInstance())
        Registry::instance().deleteAndReset<LicensedSuppliersController>();
}

// Builds the body anew from the controller's state. The order of the branches decides what wins:
// loading hides everything else, and an error fills the body only when there are no rows. With an
// error set and three suppliers in the list, the three rows stay on view.
void LicensedSuppliersScreen::render()
{
    // Uses deleteLater() because render() can run while a button inside the old body is still
    // handling its click; deleting at once would destroy the sender under its own signal.
    if (current_)
        current_->deleteLater();
    // Cleared before the early return, so that without a controller no pointer to a widget due for
    // deletion is left for the next call.
    current_ = nullptr;
    if (!controller_)
        return;
    LicensedSuppliersController &c = *controller_;
    const QList<LicensedSupplier> list = c.suppliers();
    if (c.loading) {
        auto *busy = new QProgressBar(this);
        busy->setObjectName(QStringLiteral("licensed_loading"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        current_ = busy;
    } else if (!c.error.isEmpty() && list.isEmpty()) {
        current_ = new QWidget(this);
        current_->setObjectName(QStringLiteral("licensed_error"));
        auto *v = new QVBoxLayout(current_);
        v->addStretch();
        auto *message = new QLabel(c.error, current_);
        message->setObjectName(QStringLiteral("licensed_error_text"));
        message->setStyleSheet(QStringLiteral("color: #E53935;"));
        message->setAlignment(Qt::AlignCenter);
        v->addWidget(message);
        auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), current_);
        retry->setObjectName(QStringLiteral("licensed_retry"));
        // The screen is the context here, not the button, and the controller is checked at the
        // click because it can go before the button does.
        connect(retry, &QPushButton::clicked, this, [this] {
            if (controller_)
                startDetached(controller_->load(), controller_);
        });
        v->addWidget(retry, 0, Qt::AlignHCenter);
        v->addStretch();
    } else if (list.isEmpty()) {
        // Gets no parent here because it is passed to the FirstSyncGate below, and the gate, not
        // this widget, becomes the body.
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("licensed_empty"));
        auto *v = new QVBoxLayout(empty);
        v->addStretch();
        auto *message = new QLabel(tx(u"لا يوجد موردون مرخّصون", u"No licensed suppliers found", u"Lisansli tedarikci bulunamadi"), empty);
        message->setAlignment(Qt::AlignCenter);
        v->addWidget(message);
        // Offered under the same permission as the plus buttons, though it only opens the notice
        // and creates nothing.
        if (c.canAttach && c.canAttach()) {
            auto *add = new QPushButton(QStringLiteral("+ ") + addNewSupplierText(), empty);
            add->setObjectName(QStringLiteral("licensed_add_new"));
            connect(add, &QPushButton::clicked, this, [this] { startDetached(_showAddSupplierBlockedNotice(), this); });
            v->addWidget(add, 0, Qt::AlignHCenter);
        }
        v->addStretch();
        current_ = new FirstSyncGate(empty, false, true, this);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("licensed_list"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget(scroll);
        auto *v = new QVBoxLayout(inner);
        for (int i = 0; i < list.size(); ++i) {
            // The divider goes before each row but the first, so three rows get two dividers and
            // none trails at the end.
            if (i > 0) {
                auto *divider = new QFrame(inner);
                divider->setFrameShape(QFrame::HLine);
                v->addWidget(divider);
            }
            // A copy, which the lambda copies once more: the click comes long after list has gone
            // out of scope, and it opens the supplier as it was when the row was built.
            const LicensedSupplier s = list.at(i);
            v->addWidget(new _LicensedRow(s, c, [this, s] { startDetached(openDetails(s), this); }, inner));
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        v->addStretch();
        scroll->setWidget(inner);
        current_ = scroll;
    }
    body_->addWidget(current_);
}

// Takes the supplier by value so that the coroutine owns it and doesn't refer to something of the
// caller's after a suspension.
QCoro::Task<void> LicensedSuppliersScreen::openDetails(LicensedSupplier supplier)
{
    QPointer<LicensedSuppliersScreen> self(this);
    // The builder and the callback inside it capture a QPointer and a copy of the supplier. If the
    // screen is gone when the user confirms, the add is dropped and attach() isn't started.
    const AppSheet::Builder builder = [self, supplier]() -> QWidget * {
        return new _LicensedSupplierDetailsSheet(supplier, [self, supplier](double openingCredit, double maxBalance) {
            if (self)
                startDetached(self->attach(supplier, openingCredit, maxBalance), self);
        });
    };
    co_await AppSheet::show(this, builder);
}

// Links the supplier through the controller and tells the user how it went.
QCoro::Task<void> LicensedSuppliersScreen::attach(LicensedSupplier supplier, double openingCredit, double maxBalance)
{
    // Two guards, because the screen and the controller can each go away during the request: the
    // messages need the screen for its window, and the error text needs the controller.
    QPointer<LicensedSuppliersScreen> self(this);
    QPointer<LicensedSuppliersController> controller = controller_;
    if (!controller)
        co_return;
    const bool ok = co_await controller->attach(supplier, openingCredit, maxBalance);
    // Has to come before window() and any other use of this, since the screen may have closed
    // during the wait.
    if (!self)
        co_return;
    // A failure without an error text in the controller passes without a message.
    if (ok)
        AppSnackBar::success(tx(u"تمت الإضافة إلى مورديك", u"Added to your suppliers", u"Tedarikcilerinize eklendi"),
                             std::nullopt, window());
    else if (controller && !controller->error.isEmpty())
        AppSnackBar::danger(controller->error, std::nullopt, window());
}

// Explains that a new supplier can't be created from the app, waits for the user's choice and, if
// that is support, goes on to open WhatsApp.
QCoro::Task<void> LicensedSuppliersScreen::_showAddSupplierBlockedNotice()
{
    QPointer<LicensedSuppliersScreen> self(this);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("licensed_notice"));
    auto *v = new QVBoxLayout(card);
    auto *title = new QLabel(addNewSupplierText(), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);
    auto *text = new QLabel(
        tx(u"إضافة مورد جديد غير متاحة من التطبيق. يمكنك تسجيل مشترياتك على «المورد الطيار»، أو التواصل مع الدعم الفني عبر واتساب لإضافة المورد.",
           u"Creating a brand-new supplier from the app is not available. Record the purchase on the walk-in supplier, or contact technical support on WhatsApp to have the supplier added.",
           u"Uygulamadan yeni bir tedarikçi oluşturmak mümkün değil. Alımı gelen (geçici) tedarikçiye kaydedin veya tedarikçinin eklenmesi için WhatsApp üzerinden teknik desteğe ulaşın."),
        card);
    text->setWordWrap(true);
    v->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(tx(u"إغلاق", u"Close", u"Close"), card);
    close->setObjectName(QStringLiteral("licensed_notice_close"));
    auto *support = new QPushButton(QStringLiteral("🎧 ") + tx(u"تواصل مع الدعم", u"Contact Support", u"Destek ile iletisime gecin"), card);
    support->setObjectName(QStringLiteral("licensed_notice_support"));
    buttons->addWidget(close);
    buttons->addWidget(support);
    v->addLayout(buttons);
    // The second argument of close() is the answer that showAlert() returns below: false for
    // closing, true for support. A result that holds no value also reads as false, so only the
    // support button leads on.
    QObject::connect(close, &QPushButton::clicked, card, [card] { ModalLayer::close(card, false); });
    QObject::connect(support, &QPushButton::clicked, card, [card] { ModalLayer::close(card, true); });
    const QVariant result = co_await CustomAlertMixin::showAlert(this, card);
    if (self && result.toBool())
        co_await _openSupportWhatsApp(window());
}

// Static and given just a widget for its message, so it uses nothing of the screen while it waits
// for the platform.
QCoro::Task<void> LicensedSuppliersScreen::_openSupportWhatsApp(QWidget *context)
{
    QPointer<QWidget> guard(context);
    // An empty or blank number skips the launch and goes straight to the failure message at the
    // end.
    const QString number = EnvConfig::supportWhatsAppNumber().trimmed();
    bool opened = false;
    if (!number.isEmpty()) {
        // The number is percent-encoded before it is joined to the base address, so a leading plus
        // goes in as %2B and isn't taken for a space.
        const QUrl url(EnvConfig::whatsAppBaseUrl() + QString::fromLatin1(QUrl::toPercentEncoding(number)));
        try {
            const QVariantMap args{{QStringLiteral("url"), url.toString()}};
            const engine::MethodResponse response =
                co_await PlatformChannels::invoke(QStringLiteral("kavelo/url_launcher"), QStringLiteral("launch"), args);
            // Needs both a call that succeeded and a true value in the reply; a platform that
            // answers false counts as not opened.
            opened = response.isSuccess() && response.value.toBool();
        } catch (const std::exception &) {
            opened = false;
        }
    }
    // One message covers the three ways to fail: no number configured, a negative reply and an
    // exception. The guard is null by now if the window closed during the call.
    if (!opened)
        AppSnackBar::danger(tx(u"تعذّر فتح واتساب", u"Couldn't open WhatsApp", u"WhatsApp açılamadı"), std::nullopt, guard);
}
