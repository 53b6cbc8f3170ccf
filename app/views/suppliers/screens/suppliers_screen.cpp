/*
 * Lists the suppliers as painted cards and opens a sheet for the one tapped, with its details, a
 * button for the account statement and a balance editor. The controller owns the list: its refresh
 * signal leads to render(), which hands the mode and the cards to the frame, while search, retry,
 * refresh and the next page go back to the controller. The editor loads the opening credit by
 * itself and keeps that field locked until it has arrived. Saving goes two ways: the maximum
 * through the controller, then the opening credit through TransactionsService.
 */
#include "views/suppliers/screens/suppliers_screen.h"

#include "bindings/registry.h"
#include "controllers/suppliers/suppliers_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/decimal_text.h"
#include "core/utils/detach.h"
#include "core/utils/party_amount_limit.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/party_list_frame.h"
#include "core/widgets/person_card.h"
#include "core/widgets/person_card_grid.h"
#include "services/money/transactions_service.h"
#include "views/reports/screens/statement/party_statement_screen.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Serves both as the caption of the save button and as the message after a successful save.
QString saveText() { return tx(u"حفظ", u"Save", u"Kaydet"); }
QString openingLabel() { return tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi"); }
QString maxLabel() { return tx(u"الحد الأقصى للرصيد", u"Maximum Balance", u"Maksimum Bakiye"); }

// Gives an empty text for a missing or invalid time and converts others to the device's time zone
// first: 22:30 UTC reads as 01:30 of the next day at UTC+3.
QString localTime(const std::optional<QDateTime> &at, const QString &format)
{
    return at && at->isValid() ? at->toLocalTime().toString(format) : QString();
}

// Unlike a trimmed read, this keeps spaces as they are; callers that test for blank text trim the
// result themselves.
QString textOf(const std::optional<QString> &v) { return v.value_or(QString()); }

// A labelled amount field with the currency symbol after it.
QLineEdit *amountField(QVBoxLayout *column, QWidget *parent, const QString &objectName, QLabel **caption)
{
    *caption = new QLabel(parent);
    // The caption goes back through the out parameter without text, and the caller sets it.
    column->addWidget(*caption);
    auto *row = new QHBoxLayout;
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    row->addWidget(field, 1);
    // Without a suffix for the currency the field takes the whole row.
    if (const std::optional<QString> suffix = CurrencyHelper::suffixText())
        row->addWidget(new QLabel(*suffix, parent));
    column->addLayout(row);
    return field;
}

} // namespace

// --- Balance editor ---

QString _SupplierBalanceEditor::plainText(double value) { return DecimalText::withPoint(value); }

QString _SupplierBalanceEditor::openingText(double value) { return DecimalText::shortest(value); }

// Builds the fields locked, shows them through render() and then starts loading the opening
// credit. The values kept in _initialBalance and _initialMax are those the supplier had when the
// sheet opened.
_SupplierBalanceEditor::_SupplierBalanceEditor(SupplierWithUser supplier, QPointer<SuppliersController> controller,
                                               QWidget *parent)
    : QWidget(parent), supplier_(std::move(supplier)), controller_(std::move(controller))
{
    setObjectName(QStringLiteral("supplier_balance_editor"));
    _initialBalance = supplier_.calculatedBalance;
    // Serves as the value _cancel() puts back and the one _save() compares with to see whether the
    // maximum changed.
    _initialMax = supplier_.supplier.maxBalanceLimit;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto *top = new QHBoxLayout;
    top->addStretch();
    toggle_ = new QPushButton(this);
    toggle_->setObjectName(QStringLiteral("supplier_editor_toggle"));
    toggle_->setFlat(true);
    // One button with two roles: it starts editing, and during editing it cancels.
    connect(toggle_, &QPushButton::clicked, this, [this] {
        if (_editing)
            _cancel();
        else
            setEditing(true);
    });
    top->addWidget(toggle_);
    column->addLayout(top);

    QLabel *balanceCaption = nullptr;
    _balanceCtrl = amountField(column, this, QStringLiteral("supplier_balance_field"), &balanceCaption);
    balanceCaption->setText(tx(u"الرصيد الحالي", u"Current balance", u"Mevcut Bakiye"));
    // Stays read-only in both modes, and render() doesn't touch it: the balance is the result of
    // the movements and can be changed only through them or the opening credit.
    _balanceCtrl->setReadOnly(true);
    _balanceCtrl->setText(plainText(_initialBalance));
    balanceHelp_ = new QLabel(tx(u"يُحتسب من الحركات — عدّل الرصيد الافتتاحي أو سجّل حركة",
                                 u"Calculated from movements — edit the opening balance or record a movement",
                                 u"Hareketlerden hesaplanır — açılış bakiyesini düzenleyin veya bir hareket kaydedin"),
                              this);
    balanceHelp_->setObjectName(QStringLiteral("supplier_balance_help"));
    balanceHelp_->setWordWrap(true);
    column->addWidget(balanceHelp_);

    QLabel *openingCaption = nullptr;
    _openingCtrl = amountField(column, this, QStringLiteral("supplier_opening_field"), &openingCaption);
    openingCaption->setText(openingLabel());
    // The opening keeps its sign: a minus is what the supplier owes the pharmacy.
    InputRule::attach(_openingCtrl, InputKind::signedAmount);
    InputRule::limitDecimals(_openingCtrl, InputRule::moneyDecimals);
    openingError_ = new QLabel(this);
    openingError_->setObjectName(QStringLiteral("supplier_opening_error"));
    openingError_->setStyleSheet(QStringLiteral("color: #E53935;"));
    column->addWidget(openingError_);
    InputRule::showRefusalsIn(_openingCtrl, openingError_);
    // The input rule's refusal goes before the party limit, and with neither the label is emptied
    // and hidden. Text set by loadOpening() and _cancel() passes through here too, so the message
    // follows those changes as well as typing.
    connect(_openingCtrl, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString refused = InputRule::shownRefusal(_openingCtrl);
        const std::optional<QString> message = refused.isEmpty() ? PartyAmountLimit::validate(text) : refused;
        openingError_->setText(message.value_or(QString()));
        openingError_->setVisible(message.has_value());
    });

    QLabel *maxCaption = nullptr;
    _maxCtrl = amountField(column, this, QStringLiteral("supplier_max_field"), &maxCaption);
    maxCaption->setText(maxLabel());
    InputRule::attach(_maxCtrl, InputKind::amount);
    InputRule::limitDecimals(_maxCtrl, InputRule::moneyDecimals);
    _maxCtrl->setText(plainText(_initialMax));

    saveButton_ = new QPushButton(saveText(), this);
    saveButton_->setObjectName(QStringLiteral("supplier_editor_save"));
    connect(saveButton_, &QPushButton::clicked, this, [this] { startDetached(_save(), this); });
    column->addWidget(saveButton_);
    // Sets the locked state before the load below begins, so the fields are never editable by
    // default in between.
    render();
    // A supplier without an id has no opening to look up. _openingLoaded then stays false, which
    // keeps the field locked and makes _save() pass over it.
    if (supplier_.supplier.id && !supplier_.supplier.id->isEmpty())
        startDetached(loadOpening(), this);
}

// Fetches the opening transaction and unlocks its field. If the read fails, this is logged and
// _openingLoaded stays false: the opening can't be edited or saved, so an amount that was never
// read isn't overwritten. Relies on the constructor's check that the id is present.
QCoro::Task<void> _SupplierBalanceEditor::loadOpening()
{
    QPointer<_SupplierBalanceEditor> self(this);
    std::optional<QVariantMap> row;
    try {
        row = co_await TransactionsService::findSupplierOpeningTransaction(*supplier_.supplier.id);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Opening credit read failed: ") + QString::fromUtf8(e.what());
        co_return;
    }
    // The sheet can be closed while the read is under way; no member may be used before this
    // check.
    if (!self)
        co_return;
    const double amount = TransactionsService::openingAmountOf(row);
    // Kept as a number for the comparison in _save() and for _cancel(), so neither depends on what
    // the field shows later.
    _openingAmount = amount;
    _openingCtrl->setText(openingText(amount));
    // Has to be set before render(), which unlocks the field by it. If the user is already
    // editing, the opening becomes editable at this point.
    _openingLoaded = true;
    render();
}

void _SupplierBalanceEditor::setEditing(bool editing)
{
    _editing = editing;
    render();
}

// Derives the state of the controls from _editing, _saving and _openingLoaded, so a change to one
// of them shows only after a call to this method.
void _SupplierBalanceEditor::render()
{
    toggle_->setText(_editing ? QStringLiteral("✕") : QStringLiteral("✎"));
    toggle_->setToolTip(_editing ? tx(u"إلغاء", u"Cancel", u"İptal") : QString());
    toggle_->setStyleSheet(_editing ? QStringLiteral("color: #E53935;") : QString());
    // Off only while a save runs in edit mode, so that a cancel can't put old values back in the
    // middle of the save.
    toggle_->setEnabled(!(_editing && _saving));
    balanceHelp_->setVisible(_editing);
    // Needs the loaded flag as well as edit mode; otherwise the value arriving from loadOpening()
    // would replace what the user had typed.
    _openingCtrl->setReadOnly(!(_editing && _openingLoaded));
    _maxCtrl->setReadOnly(!_editing);
    saveButton_->setVisible(_editing);
    saveButton_->setEnabled(!_saving);
    saveButton_->setText(_saving ? QStringLiteral("…") : saveText());
    // Visibility follows the text that the textChanged handler or the input rule left in the
    // label, so a redraw neither loses a message nor shows an empty line.
    if (!openingError_->text().isEmpty())
        openingError_->setVisible(true);
    else
        openingError_->hide();
}

// Drops the edits and returns to the read-only view. Setting the texts also runs the textChanged
// handler, which brings the message under the opening in line with the value put back.
void _SupplierBalanceEditor::_cancel()
{
    _maxCtrl->setText(plainText(_initialMax));
    // If the opening hasn't been loaded, its field was locked all along and there is nothing to
    // put back.
    if (_openingLoaded)
        _openingCtrl->setText(openingText(_openingAmount));
    _editing = false;
    render();
}

// Validates both amounts, then saves the maximum if it changed and after it the opening credit if
// that changed. Success closes the sheet; a failure shows a message and leaves the editor open
// with the typed values.
QCoro::Task<void> _SupplierBalanceEditor::_save()
{
    QPointer<_SupplierBalanceEditor> self(this);
    QWidget *context = window();
    // _saving stops a second run while the first is waiting. Both tests come before any change of
    // state, so returning here leaves nothing to undo.
    if (_saving || InputRule::refuseSave(this))
        co_return;
    if (const std::optional<QString> message = PartyAmountLimit::validate(_openingCtrl->text())) {
        AppSnackBar::danger(*message, std::nullopt, context);
        co_return;
    }
    bool maxOk = false;
    // An empty maximum doesn't parse and is refused with a message, whereas an empty opening is
    // passed over further down.
    const double max = _maxCtrl->text().trimmed().toDouble(&maxOk);
    if (!maxOk || !std::isfinite(max)) {
        AppSnackBar::danger(tx(u"حدث خطأ", u"An error occurred", u"Bir hata olustu"), std::nullopt, context);
        co_return;
    }
    // Set and drawn before the first co_await, because events are handled during the wait and the
    // buttons have to be locked by then.
    _saving = true;
    render();
    const QString supplierId = supplier_.supplier.id.value_or(QString());
    // Carries the exception's text out of the try block, so that it is shown only after the check
    // that the editor still exists.
    std::optional<QString> failure;
    try {
        bool ok = true;
        // An unchanged maximum isn't sent, so a save that only touches the opening goes without a
        // call to updateSupplier().
        if (max != _initialMax) {
            // A controller that is gone counts as a failed update. As ok is then false, the
            // opening credit isn't written either.
            ok = controller_ && co_await controller_->updateSupplier(supplierId, max);
            if (!ok && self)
                AppSnackBar::danger(controller_ ? controller_->errorMessage : QString(), std::nullopt, context);
        }
        // The opening comes second and only if the maximum was accepted or unchanged. The editor
        // has to exist still, since its field is read here.
        if (ok && self) {
            const QString openingTextNow = _openingCtrl->text().trimmed();
            if (_openingLoaded && !openingTextNow.isEmpty()) {
                bool parsed = false;
                const double amount = openingTextNow.toDouble(&parsed);
                if (!parsed || !std::isfinite(amount)) {
                    AppSnackBar::danger(InputRule::notANumber(), std::nullopt, context);
                    // This exit skips the common ending below, so it has to release the lock and
                    // redraw by itself.
                    _saving = false;
                    render();
                    co_return;
                }
                // Ignores differences below half a hundredth, which can stem from rounding. With
                // 100 loaded, 100.004 is left alone, while 100.01 differs by 0.01 and is written.
                if (std::fabs(amount - _openingAmount) >= 0.005)
                    co_await TransactionsService::setSupplierOpeningBalance(
                        openingLabel(), supplier_.supplier.organizationId.toString(), supplier_.supplier.createdAt,
                        supplierId, amount);
            }
            // Checked once more because the write above may have suspended. A save with nothing
            // changed also arrives here and closes the sheet with the success message.
            if (self) {
                AppSnackBar::success(saveText(), std::nullopt, context);
                ModalLayer::close(this);
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure)
        AppSnackBar::danger(*failure, std::nullopt, context);
    // Reached after a failure and, if the closing editor still exists, after a success too;
    // without it the editor would stay locked.
    _saving = false;
    render();
}

// --- Screen ---

std::function<void()> &SuppliersScreen::openLicensedDirectory()
{
    // One callback for the whole program, created on the first call and empty until it is assigned
    // through the returned reference. While it is empty, the add button does nothing.
    static std::function<void()> open;
    return open;
}

// Builds the widgets first, then fills in their texts, draws the controller's present state and
// leaves the start of the watch to the next turn of the event loop.
SuppliersScreen::SuppliersScreen(SuppliersController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("/suppliers_screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("suppliers_title"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(20);
    title_->setFont(big);
    column->addWidget(title_);
    auto *bar = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("suppliers_search"));
    search_->setClearButtonEnabled(true);
    bar->addWidget(search_, 1);
    refreshButton_ = new QPushButton(QStringLiteral("⟳"), this);
    refreshButton_->setObjectName(QStringLiteral("suppliers_refresh"));
    connect(refreshButton_, &QPushButton::clicked, this, [this] { startDetached(_onRefresh(), this); });
    bar->addWidget(refreshButton_);
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("suppliers_add"));
    connect(add_, &QPushButton::clicked, this, [] {
        if (openLicensedDirectory())
            openLicensedDirectory()();
    });
    bar->addWidget(add_);
    column->addLayout(bar);
    PartyListFrame::Args frame;
    frame.prefix = QStringLiteral("suppliers");
    // A builder, not a finished widget, so its title is looked up in the current language whenever
    // the frame calls it.
    frame.emptyState = [](QWidget *parent) -> QWidget * {
        AppEmptyState::Args args;
        args.icon = QStringLiteral("truck");
        args.title = tx(u"لا يوجد موردون", u"No suppliers found", u"Tedarikçi bulunamadı");
        auto *empty = new AppEmptyState(args, parent);
        empty->setObjectName(QStringLiteral("suppliers_empty"));
        return empty;
    };
    frame.onRetry = [this] {
        if (controller_)
            controller_->startWatchingSuppliers();
    };
    frame.onNearEnd = [this] {
        if (controller_)
            startDetached(controller_->loadMoreSuppliers(), controller_);
    };
    // The index comes from the cards as they were painted, and the list can have become shorter
    // since: a tap on card 5 with four rows left is ignored.
    frame.onCardTap = [this](int index) {
        if (controller_ && index < controller_->suppliers.size())
            startDetached(showDetails(controller_->suppliers.at(index)), this);
    };
    frame_ = new PartyListFrame(frame, this);
    column->addWidget(frame_, 1);
    // Has to follow the creation of the title, the search field and the add button, as it sets
    // text on all three.
    retranslate();
    if (controller_)
        connect(controller_, &SuppliersController::refresh, this, [this] { render(); });
    render();
    // Runs after the constructor has returned and control is back in the event loop. With this as
    // its context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!controller_)
            return;
        // An exception from the start is only logged, so the search field is still connected
        // below.
        try {
            controller_->startWatchingSuppliers();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Error starting supplier watch: ") + QString::fromUtf8(e.what());
        }
        connect(search_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
        // Moving the cursor or changing the selection also asks for a search, even when the text
        // is the same.
        connect(search_, &QLineEdit::cursorPositionChanged, this, [this] { _onSearchChanged(); });
        connect(search_, &QLineEdit::selectionChanged, this, [this] { _onSearchChanged(); });
    });
}

SuppliersScreen::~SuppliersScreen() = default;

// Sets the texts this screen holds itself; those within the frame are renewed by its rebuild().
void SuppliersScreen::retranslate()
{
    title_->setText(tx(u"الموردين", u"Suppliers", u"Tedarikçiler"));
    search_->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
    add_->setText(QStringLiteral("+ ") + tx(u"اضافة مورد جديد", u"Add new supplier", u"Yeni tedarikçi ekle"));
}

// On a change of language the frame is rebuilt first and then filled by render(), as the new
// content has to be given its mode and cards again. The base class receives every event, this one
// included.
void SuppliersScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        frame_->rebuild();
        render();
    }
    QWidget::changeEvent(event);
}

void SuppliersScreen::resizeEvent(QResizeEvent *event)
{
    // Goes by the width of the whole window, not of this widget: at 1199 pixels the title shows,
    // at 1200 it is hidden.
    title_->setVisible(window()->width() < 1200);
    QWidget::resizeEvent(event);
}

void SuppliersScreen::_onSearchChanged()
{
    // The text is read when the frame runs the callback, not when the key is pressed, so the
    // search uses what the field holds by then.
    frame_->searchAfterPause([this] {
        if (controller_)
            startDetached(controller_->searchSuppliers(search_->text()), controller_);
    });
}

void SuppliersScreen::_onScroll() { frame_->onScroll(); }

QCoro::Task<void> SuppliersScreen::_onRefresh()
{
    // Works on a local pointer and uses nothing of the screen after the wait, so it needs no guard
    // for the screen itself.
    QPointer<SuppliersController> controller = controller_;
    if (controller)
        co_await controller->refreshSuppliers();
}

// Hands the frame everything it shows in one call. Without a controller it returns early and
// leaves the frame as it is.
void SuppliersScreen::render()
{
    if (!controller_)
        return;
    const SuppliersController &c = *controller_;
    const PartyListFrame::Mode mode = PartyListFrame::modeOf(c.isLoading, c.errorMessage, c.suppliers.isEmpty());
    // The cards are painted by one grid from the rows: a page more costs no widgets.
    QList<PersonCardGrid::Card> cards;
    // Cards are built only in list mode; in the other modes an empty list goes to the frame along
    // with the mode and the error text.
    if (mode == PartyListFrame::Mode::list) {
        cards.reserve(c.suppliers.size());
        for (const SupplierWithUser &s : c.suppliers) {
            PersonCardGrid::Card card;
            card.name = s.user.name.value_or(QString());
            card.phone = s.supplier.phoneNum1;
            card.secondPhone = s.supplier.phoneNum2;
            card.email = s.user.email;
            card.balance = PersonBalancePill::ready(s.calculatedBalance);
            card.chevron = false;
            cards << std::move(card);
        }
    }
    frame_->showPainted(mode, c.errorMessage, std::move(cards), CurrencyHelper::symbol(), c.isLoadingMore);
}

// Turns a supplier into rows of icon, label and value, in the order they are listed. A missing
// detail still yields its row, with an empty value.
QList<QVariantMap> SuppliersScreen::detailRows(const SupplierWithUser &s)
{
    const auto row = [](const char *icon, const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("value"), value}};
    };
    // The supplier's own address comes first and the user's stands in only when that one is
    // missing or blank. The trimmed copy is just for this test; the row shows the text as stored.
    const QString ownAddress = textOf(s.supplier.address).trimmed();
    // Coordinates appear only as a pair: "24.7" and "46.6" give "24.7, 46.6", while one of them
    // alone gives an empty value.
    const QString lat = textOf(s.supplier.lat).trimmed();
    const QString lng = textOf(s.supplier.lng).trimmed();
    const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return {
        row("badge", tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), textOf(s.user.idNumber)),
        row("email", tx(u"ايميل المورد", u"Supplier Email", u"Tedarikçi E-posta"), textOf(s.user.email)),
        row("cake", tx(u"تاريخ الميلاد", u"Birth Date", u"Doğum Tarihi"), localTime(s.user.birthDate, QStringLiteral("yyyy-MM-dd"))),
        row("phone", tx(u"رقم جوال 1", u"Mobile Number 1", u"Mobil Numara 1"), textOf(s.supplier.phoneNum1)),
        row("phone", tx(u"رقم جوال 2", u"Mobile Number 2", u"Mobil Numara 2"), textOf(s.supplier.phoneNum2)),
        row("location", tx(u"العنوان", u"Address", u"Adres"), ownAddress.isEmpty() ? textOf(s.user.address) : textOf(s.supplier.address)),
        row("my_location", QStringLiteral("الإحداثيات"), !lat.isEmpty() && !lng.isEmpty() ? lat + QStringLiteral(", ") + lng : QString()),
        row("receipt", tx(u"الرقم الضريبي", u"Tax Number", u"Vergi numarası"), textOf(s.supplier.taxNumber)),
        row("business", tx(u"الصفة التجارية", u"Commercial Type", u"Ticari Tür"), textOf(s.supplier.commercialType)),
        row("truck", tx(u"مجال التوريد", u"Supply Field", u"Tedarik Alanı"), textOf(s.supplier.supplyField)),
        row("wallet", tx(u"مبلغ أخر دفعة", u"Last Payment Amount", u"Son Ödeme Tutarı"),
            _SupplierBalanceEditor::plainText(s.supplier.lastPaymentAmount)),
        row("clock", tx(u"وقت أخر حركة", u"Last Movement Time", u"Son Hareket Zamanı"), localTime(s.supplier.lastTransactionAt, stamp)),
        row("payment", tx(u"وقت أخر دفعة", u"Last Payment Time", u"Son Ödeme Zamanı"), localTime(s.supplier.lastPaymentAt, stamp)),
    };
}

// Opens the sheet from a copy of the supplier, so a later refresh of the list doesn't change what
// an open sheet works with.
QCoro::Task<void> SuppliersScreen::showDetails(SupplierWithUser supplier)
{
    // The builder below captures this QPointer, the supplier and the name but not the screen, so
    // the sheet's content doesn't depend on the screen's lifetime.
    QPointer<SuppliersController> controller = controller_;
    const QString name = supplier.user.name.value_or(QString());
    PersonDetailsBottomSheet::show(
        [supplier, controller, name](QWidget *panel) -> QList<QWidget *> {
            auto *statement = new QPushButton(QStringLiteral("🧾 ") + tx(u"كشف حساب", u"Account Statement", u"Hesap Ekstresi"));
            statement->setObjectName(QStringLiteral("supplier_statement"));
            const QString id = supplier.supplier.id.value_or(QString());
            QObject::connect(statement, &QPushButton::clicked, panel, [panel, id, name] {
                // The sheet is closed before the statement page is pushed, so that it doesn't
                // remain open over the new page.
                ModalLayer::close(panel);
                AppNavigator::push(QStringLiteral("PartyStatementScreen"), PartyStatementScreen::supplier(id, name));
            });
            return {statement, new _SupplierBalanceEditor(supplier, controller)};
        },
        this, detailRows(supplier), name);
    // Nothing is awaited here; this statement is what makes the function a coroutine that returns
    // a task.
    co_return;
}
