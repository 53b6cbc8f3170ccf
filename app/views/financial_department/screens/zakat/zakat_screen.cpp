/*
 * Carries the zakat page from typed input to painted figures. Edits go straight into the
 * ZakatController, whose changed signal returns through _render() to _paint(), which shows one of
 * four stacked pages: empty, loading, retry or the sections. readRoleGates() creates the
 * controller, then starts loading the figures and building the sections side by side; _paint()
 * finishes the building at once if the figures arrive first. The input boxes belong to the screen
 * and are only lent to the sections, so they must be taken back before a sections page is deleted.
 */
#include "views/financial_department/screens/zakat/zakat_screen.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "services/money/receivables_count.h"
#include "services/zakat/zakat_service.h"
#include "views/ads/screens/drawer_items.h"
#include "views/financial_department/screens/zakat/zakat_parts.h"
#include "views/financial_department/screens/zakat/zakat_screen_build.h"
#include "views/financial_department/screens/zakat/zakat_texts.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"
#include "views/financial_department/widgets/wallet_picker_field.h"
#include "views/shell/desktop_layout.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
using namespace ZakatBuild;
namespace T = ZakatTexts;
using ZakatTexts::dayText;
using ZakatTexts::hijriText;
using ZakatTexts::storedDay;
} // namespace

// Returns a reference to one function-local static, so assigning to it changes what later screens
// receive. A screen that already has a controller keeps it, because readRoleGates() calls the
// factory only while controller_ is null. A null result leaves the page empty, and the next
// readRoleGates() asks the factory again.
std::function<std::unique_ptr<ZakatController>()> &ZakatScreen::controllerFactory()
{
    static std::function<std::unique_ptr<ZakatController>()> factory = [] { return ZakatController::forCurrentSession(); };
    return factory;
}

ZakatScreen::ZakatScreen(QWidget *parent) : QWidget(parent), repaint_(this, [this] { _paint(); })
{
    setObjectName(QStringLiteral("ZakatScreen"));
    // The typed inputs live as long as the screen; every edit goes to the controller.
    auto edit = [this](void (ZakatController::*setter)(const QString &)) {
        // The boxes are made before there is a controller, so the lambda keeps only the member
        // pointer and looks up controller_ at each edit. Text arriving while it is null is
        // dropped.
        return [this, setter](const QString &text) {
            if (controller_)
                (controller_.get()->*setter)(text);
        };
    };
    cashField_ = ZakatMoneyBox::makeField(QStringLiteral("zakat_cash"), edit(&ZakatController::setCash), true, this);
    bankField_ = ZakatMoneyBox::makeField(QStringLiteral("zakat_bank"), edit(&ZakatController::setBank), true, this);
    expiredField_ = ZakatMoneyBox::makeField(QStringLiteral("zakat_expired_counted"), edit(&ZakatController::setExpiredCounted), false, this);
    stagnantField_ = ZakatMoneyBox::makeField(QStringLiteral("zakat_stagnant"), edit(&ZakatController::setStagnant), false, this);
    receivedField_ = ZakatMoneyBox::makeField(QStringLiteral("zakat_received"), edit(&ZakatController::setReceived), false, this);
    outsideField_ = ZakatMoneyBox::makeField(QStringLiteral("zakat_outside"), edit(&ZakatController::setOutsideWealth), false, this);
    goldField_ = ZakatMoneyBox::makeField(QStringLiteral("zakat_gold"), edit(&ZakatController::setGoldPrice), false, this);
    AppTextFormField::Options searchOptions;
    searchOptions.onChanged = edit(&ZakatController::setCustomerQuery);
    searchField_ = new AppTextFormField(searchOptions, this);
    searchField_->setObjectName(QStringLiteral("zakat_customer_search"));
    // Until a section takes them, the boxes are plain children of the screen outside any layout;
    // left visible, they would be drawn on top of the page at its corner.
    for (QWidget *field : {static_cast<QWidget *>(cashField_), static_cast<QWidget *>(bankField_), static_cast<QWidget *>(expiredField_),
                           static_cast<QWidget *>(stagnantField_), static_cast<QWidget *>(receivedField_),
                           static_cast<QWidget *>(outsideField_), static_cast<QWidget *>(goldField_), static_cast<QWidget *>(searchField_)})
        field->hide();

    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 8, 16, 8);
    auto *titleRow = new QHBoxLayout;
    title_ = new QLabel(T::title(), frame);
    title_->setObjectName(QStringLiteral("zakat_title"));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    titleRow->addWidget(title_, 1);
    refresh_ = new QToolButton(frame);
    refresh_->setObjectName(QStringLiteral("zakat_refresh"));
    refresh_->setText(QStringLiteral("⟳"));
    refresh_->setToolTip(T::refresh());
    connect(refresh_, &QToolButton::clicked, this, [this] { startDetached(_load(), this); });
    titleRow->addWidget(refresh_);
    column->addLayout(titleRow);

    body_ = new QStackedWidget(frame);
    emptyPage_ = new QWidget(body_);
    emptyPage_->setObjectName(QStringLiteral("zakat_empty_body"));
    body_->addWidget(emptyPage_);
    loadingPage_ = new QWidget(body_);
    auto *loadingColumn = new QVBoxLayout(loadingPage_);
    auto *spinner = new QProgressBar(loadingPage_);
    spinner->setObjectName(QStringLiteral("zakat_loading"));
    // A range of 0 to 0 makes QProgressBar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(160);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(loadingPage_);
    retryPage_ = new QWidget(body_);
    auto *retryColumn = new QVBoxLayout(retryPage_);
    retry_ = new QPushButton(QStringLiteral("⟳ ") + T::retry(), retryPage_);
    retry_->setObjectName(QStringLiteral("zakat_retry"));
    connect(retry_, &QPushButton::clicked, this, [this] { startDetached(_load(), this); });
    retryColumn->addWidget(retry_, 0, Qt::AlignCenter);
    body_->addWidget(retryPage_);
    column->addWidget(body_, 1);
    outer_->addWidget(new DesktopPageScaffold(std::nullopt, frame, {}, std::nullopt, nullptr, true));

    // Kept last: readRoleGates() ends in _paint(), which switches between the pages of body_, so
    // all of them have to exist before the gates start.
    startOperatorScopedGates(this);
}

ZakatScreen::~ZakatScreen()
{
    // Stopped in the destructor body, while controller_, body_ and the rest of the members that
    // readRoleGates() touches are still alive.
    stopOperatorScopedGates();
}

// Can run any number of times. The first run that finds zakat available creates the controller;
// later runs only refresh available_ and repaint. When availability is lost the controller and the
// typed values stay, and only the empty page is shown, so regaining it needs no new controller.
void ZakatScreen::readRoleGates()
{
    available_ = zakatAvailable();
    if (available_ && !controller_) {
        controller_ = controllerFactory()();
        if (controller_) {
            // A function rather than a copy of available_, so the controller gets the answer as it
            // stands at the moment it asks.
            controller_->availability = [] { return zakatAvailable(); };
            // Connected before _load() starts, so that a change announced during the load already
            // leads to a repaint.
            connect(controller_.get(), &ZakatController::changed, this, [this] { _render(); });
            startDetached(_load(), this);
            // The timer lets this call return to the event loop before the first part is built,
            // and having the screen as context cancels it if the screen is destroyed.
            QTimer::singleShot(1, this, [this] { _prepareSections(); });
        }
    }
    _paint();
}

void ZakatScreen::_render()
{
    repaint_.schedule();
}

void ZakatScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 1200 pixels the layout is wide, at 1199 narrow. The sections are rearranged only when
    // that answer flips, not on every resize, and only from step 1 on, since sectionsPage_ does
    // not exist before the first step has run.
    const bool wide = width() >= kWideFrom;
    if (sectionsStep_ > kSectionsPlaced && wide != wide_)
        _arrange(wide);
}

void ZakatScreen::changeEvent(QEvent *event)
{
    // title_ is null until the constructor reaches it, and a change event may come earlier.
    if (event->type() == QEvent::LanguageChange && title_) {
        title_->setText(T::title());
        refresh_->setToolTip(T::refresh());
        retry_->setText(QStringLiteral("⟳ ") + T::retry());
        // The section widgets got their texts when they were built, so they are thrown away and
        // made again in the new language. The input boxes survive this with what was typed in
        // them.
        if (sectionsPage_) {
            _dropSections();
            _render();
        }
    }
    QWidget::changeEvent(event);
}

// ---- flows ---------------------------------------------------------------------------------------------

QCoro::Task<void> ZakatScreen::_load()
{
    if (!controller_)
        co_return;
    // The event loop runs during the wait, so screen or controller may be gone when the coroutine
    // resumes. The QPointers turn null in that case; touching a member before checking them would
    // read freed memory.
    QPointer<ZakatScreen> self(this);
    QPointer<ZakatController> controller(controller_.get());
    co_await controller->load();
    if (!self || !controller)
        co_return;
    if (const std::optional<ZakatBranchFigures> &figures = controller->figures()) {
        // only boxes the user has not touched take the ledger's figures
        if (!controller->cash())
            cashField_->setText(Money::centsText(figures->cash));
        // Each box is decided on its own: a typed cash amount stays while an untouched bank box
        // still takes the new figure.
        if (!controller->bank())
            bankField_->setText(Money::centsText(figures->bank));
    }
    // Also reached when no figures came, so that _paint() can move from the spinner to the retry
    // page.
    _render();
}

QCoro::Task<void> ZakatScreen::_save()
{
    if (!controller_)
        co_return;
    // Guards for the wait below, as in _load(): the outcome is shown only if both objects are
    // still there.
    QPointer<ZakatScreen> self(this);
    QPointer<ZakatController> controller(controller_.get());
    const ZakatSaveOutcome outcome = co_await controller->save();
    if (!self || !controller)
        co_return;
    switch (outcome) {
    case ZakatSaveOutcome::saved:
        startDetached(AppSnackBar::success(T::saved(), std::nullopt, this), this);
        break;
    // The message carries the sum the shares add up to, read from the controller after the save
    // has returned.
    case ZakatSaveOutcome::sharesOff:
        startDetached(AppSnackBar::danger(T::sharesOff(controller->sharesSum()), std::nullopt, this), this);
        break;
    case ZakatSaveOutcome::failed:
        startDetached(AppSnackBar::danger(T::saveFailed(), std::nullopt, this), this);
        break;
    }
}

// Runs as a chain of questions: which wallet, which period, then a confirmation, and only then the
// recording. Leaving the sheet or the dialog ends it with nothing recorded. Screen and controller
// are checked again after each wait, because either can disappear while a sheet or dialog is open.
QCoro::Task<void> ZakatScreen::_recordPayment()
{
    if (!controller_)
        co_return;
    QPointer<ZakatScreen> self(this);
    QPointer<ZakatController> controller(controller_.get());
    // Copied once and used for the period, the confirmed amount and the recording alike. A figure
    // that changes while the dialogs are open therefore cannot make the recorded payment differ
    // from the one confirmed.
    const std::optional<ZakatSnapshot> payable = controller->payableSnapshot();
    if (!payable)
        co_return;
    QList<WalletOption> options;
    try {
        options = co_await loadWalletOptions(T::cashWallet(), controller->organizationId());
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || !controller)
        co_return;
    const AppSheet::Builder builder = [options] { return static_cast<QWidget *>(new FinanceSheetShell(T::payFrom(), new ZakatWalletSheet(options))); };
    const QVariant picked = co_await AppSheet::show(this, builder);
    // An invalid QVariant means that the sheet was closed without a choice.
    if (!self || !controller || !picked.isValid())
        co_return;
    std::optional<WalletOption> chosen;
    // The sheet returns only an id; it is looked up in the options because the confirmation also
    // needs the label. An id that matches no option ends the flow.
    for (const WalletOption &option : options)
        if (option.id == picked.toString())
            chosen = option;
    if (!chosen)
        co_return;
    std::optional<ExpenseAccrualWindow> window;
    try {
        window = co_await controller->paymentWindow(*payable);
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || !controller)
        co_return;
    ConfirmDialogArgs args;
    args.message = T::confirmMessage();
    args.details << ConfirmDetail{T::amount(), money(ZakatController::branchZakatOf(*payable))}
                 << ConfirmDetail{T::wallet(), chosen->label}
                 << ConfirmDetail{T::period(), dayText(window->start.date()) + QStringLiteral(" – ") + dayText(window->end.date())};
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, T::recordPayment(), args);
    if (!self || !controller || !confirmed)
        co_return;
    const ZakatPaymentOutcome outcome = co_await controller->recordPayment(T::expenseName(), *payable, chosen->id);
    if (!self || !controller)
        co_return;
    switch (outcome) {
    case ZakatPaymentOutcome::recorded:
        startDetached(AppSnackBar::success(T::paymentRecorded(), std::nullopt, this), this);
        break;
    case ZakatPaymentOutcome::alreadyRecorded:
        startDetached(AppSnackBar::danger(T::alreadyRecorded(), std::nullopt, this), this);
        break;
    // Both cases show the same message.
    case ZakatPaymentOutcome::nothingToPay:
    case ZakatPaymentOutcome::failed:
        startDetached(AppSnackBar::danger(T::paymentFailed(), std::nullopt, this), this);
        break;
    }
    // The figures are reloaded after every outcome, not just a recorded payment. The snack bars
    // above are detached, so the reload does not wait for them to close.
    co_await _load();
}

// Passes the choice to the controller, then makes a percent box for each partner that has none
// yet. Boxes made earlier are left alone, so switching the split off and on again keeps the
// percentages already typed.
QCoro::Task<void> ZakatScreen::_setSplit(bool on)
{
    if (!controller_)
        co_return;
    QPointer<ZakatScreen> self(this);
    QPointer<ZakatController> controller(controller_.get());
    co_await controller->setSplitByPartners(on);
    if (!self || !controller)
        co_return;
    if (const auto &partners = controller->partners()) {
        for (const ZakatPartnerPrefill &partner : *partners) {
            if (shareFields_.contains(partner.partnerId))
                continue;
            AppTextFormField *field = _shareBox(partner.partnerId);
            field->setText(_percentText(partner.sharePercent));
        }
    }
    _render();
}

// Makes the hidden percent box of one partner and files it under the partner's id. A second call
// with the same id would displace the first box in the hash without deleting it, which is why
// _setSplit() checks contains() first.
AppTextFormField *ZakatScreen::_shareBox(const QString &partnerId)
{
    const auto onChanged = [this, partnerId](const QString &text) {
        if (controller_)
            controller_->setPartnerShare(partnerId, text);
    };
    AppTextFormField *field = ZakatMoneyBox::makeField(QStringLiteral("zakat_partner_share_") + partnerId, onChanged, false, this);
    field->hide();
    shareFields_.insert(partnerId, field);
    // The partner rows built so far lack this box, so they are marked as out of date.
    partnerRowsBuilt_ = false;
    return field;
}

// 25.0 gives "25", 12.5 gives "12.50" and 33.333 gives "33.33". Wholeness is tested before
// rounding, so 99.999 takes the second branch and becomes "100.00".
QString ZakatScreen::_percentText(double percent)
{
    if (percent == std::floor(percent))
        return QString::number(static_cast<qint64>(percent));
    return QString::number(percent, 'f', 2);
}

// Buckets run from the youngest age to the oldest, so the search starts at the end and stops at
// the first positive amount. With amounts 50, 0, 20, 0 it stops at index 2 and names that range.
// Zero and negative buckets are passed over; if none is positive, the age is unknown.
QString ZakatScreen::_debtAge(const CustomerDebtAging &aging)
{
    const auto &buckets = aging.buckets();
    for (int i = static_cast<int>(buckets.size()) - 1; i >= 0; --i)
        if (buckets.at(i) > 0)
            return T::debtAge(T::ageRange(i));
    return T::debtAgeUnknown();
}

// ---- drawing -------------------------------------------------------------------------------------------

void ZakatScreen::_paint()
{
    // The order of the checks matters: availability comes before the figures, so figures already
    // loaded are not shown to someone without access to zakat.
    ZakatController *c = controller_.get();
    if (!available_ || !c) {
        body_->setCurrentWidget(emptyPage_);
        return;
    }
    if (!c->figures()) {
        // Spinner and retry button appear only while there are no figures at all; a finished load
        // without figures ends at the retry button.
        body_->setCurrentWidget(c->isLoading() ? loadingPage_ : retryPage_);
        return;
    }
    // Normally _prepareSections() has done this by now. If the figures were quicker, the remaining
    // parts are made here, since the updates below write into their widgets.
    if (sectionsStep_ < kSectionsBuilt)
        _buildSections();
    body_->setCurrentWidget(sectionsPage_);
    _updateBranch();
    _updateCustomers();
    _updateOwner();
    _updateVerdict();
    _updatePartners();
}

void ZakatScreen::_dropSections()
{
    // the typed inputs outlive the sections
    QList<AppTextFormField *> fields{cashField_, bankField_, expiredField_, stagnantField_, receivedField_, outsideField_, goldField_, searchField_};
    // Lists every box the screen owns, the partners' percent boxes included. One left inside the
    // page would be deleted with it, while its pointer stayed in use.
    fields << shareFields_.values();
    for (AppTextFormField *field : fields) {
        field->hide();
        field->setParent(this);
    }
    // sections moved between arrangements may stand outside the page for a moment
    delete branchSection_.data();
    // QPointer becomes null by itself here, so no stale section pointer is left behind.
    delete ownerSection_.data();
    // Back to the start: the next _buildSectionsStep() creates a new page. A _prepareSections()
    // timer still pending simply carries on from step 0.
    sectionsStep_ = 0;
    body_->removeWidget(sectionsPage_);
    delete sectionsPage_;
    sectionsPage_ = nullptr;
    customerRowsKey_.clear();
    // These entries hold raw pointers to rows that went with the page. Step 3 also counts them,
    // and would make no new rows if the old entries stayed.
    customerLines_.clear();
    branchLines_.clear();
    partnerRowsBuilt_ = false;
}

// Moves the finished sections between two columns and one without rebuilding them, so their
// contents and pointers stay valid. Needs sectionsPage_ and both sections to exist, which
// resizeEvent() ensures through sectionsStep_.
void ZakatScreen::_arrange(bool wide)
{
    // take the sections out of the old scroll areas before those go
    const QList<QScrollArea *> old = sectionsPage_->findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QWidget *> taken;
    // A QScrollArea deletes the widget it holds, so the content is released first.
    for (QScrollArea *area : old)
        taken << area->takeWidget();
    // In the narrow layout the sections are children of the shared column that is deleted below;
    // detaching them keeps them alive. In the wide layout takeWidget() has already done so.
    branchSection_->setParent(nullptr);
    ownerSection_->setParent(nullptr);
    for (QWidget *w : taken)
        if (w != branchSection_ && w != ownerSection_)
            delete w; // the column of the narrow layout
    qDeleteAll(old);
    _place(wide);
    // Changing a widget's parent hides it, so both are shown again. This waits until _place() has
    // given them parents, as a parentless widget would open as a window of its own.
    branchSection_->show();
    ownerSection_->show();
}

// Fills the page's row, which must be empty. Wide gives each section its own scroll area at equal
// width; narrow stacks both in one area, so they scroll together. wide_ is recorded here for
// resizeEvent() to compare against.
void ZakatScreen::_place(bool wide)
{
    wide_ = wide;
    auto *row = qobject_cast<QHBoxLayout *>(sectionsPage_->layout());
    auto scroll = [this](QWidget *content) {
        auto *area = new QScrollArea(sectionsPage_);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership of the content, which is how the parentless sections get
        // a parent.
        area->setWidget(content);
        return area;
    };
    if (wide) {
        row->addWidget(scroll(branchSection_), 1);
        row->addWidget(scroll(ownerSection_), 1);
    } else {
        auto *both = new QWidget;
        auto *column = new QVBoxLayout(both);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(branchSection_);
        column->addWidget(ownerSection_);
        column->addStretch(1);
        row->addWidget(scroll(both), 1);
    }
}

void ZakatScreen::_buildSections()
{
    // all at once: only the parts are made, the warming steps would be wasted on a page shown now
    while (sectionsStep_ < kSectionsMade)
        _buildSectionsStep();
    // Jumps past steps 3 to 5. Starting at step 1, for example, steps 1 and 2 run and the counter
    // goes from 3 to 6. A pending _prepareSections() then meets the default case and stops.
    sectionsStep_ = kSectionsBuilt;
}

void ZakatScreen::_prepareSections()
{
    // The sections are built while the figures load, a part per turn of the event loop: built all at
    // once when the figures arrive, together with their first showing, they held the screen up.
    if (!controller_ || _buildSectionsStep())
        return;
    // One step per timer, so input and painting get their turn in between. The chain ends when a
    // step reports that all is built.
    QTimer::singleShot(1, this, [this] { _prepareSections(); });
}

// Does the step that sectionsStep_ points at and moves the counter on. The order is fixed: the
// page must stand before its sections are filled, and the sections must be filled before they are
// warmed. The call that does step 5 raises the counter to 6 and returns true; later calls do
// nothing and return true as well.
bool ZakatScreen::_buildSectionsStep()
{
    switch (sectionsStep_) {
    case 0:
        _placeSections();
        break;
    case 1:
        _buildBranchSection();
        break;
    case 2:
        _buildOwnerSection();
        break;
    case 3: {
        // the rows of the first customers shown, made ahead: the figures only fill them
        auto *column = qobject_cast<QVBoxLayout *>(customerRows_->layout());
        // Tops the list up to the limit: with 5 rows there and a limit of 20, it adds 15.
        // controller_ is used unchecked because _prepareSections() has tested it and
        // _buildSections() stops before this step.
        while (customerLines_.size() < controller_->customerLimit()) {
            customerLines_ << _customerLine();
            column->addWidget(customerLines_.last().row);
        }
        break;
    }
    case 4:
        // the style, the fonts and the sizes of every text worked out now, a section a turn, not all
        // when the page is first shown
        _warm(branchSection_);
        break;
    case 5:
        _warm(ownerSection_);
        break;
    default:
        return true;
    }
    ++sectionsStep_;
    return sectionsStep_ >= kSectionsBuilt;
}

// Asks for styles and sizes only so that Qt works them out and keeps them; the results themselves
// are not used. findChildren() goes down through all levels, so nested labels are covered too.
void ZakatScreen::_warm(QWidget *section)
{
    section->ensurePolished();
    for (QWidget *part : section->findChildren<QWidget *>())
        part->ensurePolished();
    // An estimate of one column's width: a body of 1400 gives 700, while a body not yet laid out,
    // say 100 wide, gives the minimum of 200.
    const int half = std::max(body_->width() / 2, 200);
    if (QLayout *layout = section->layout())
        layout->totalHeightForWidth(half);
    section->sizeHint();
}

void ZakatScreen::_placeSections()
{
    sectionsPage_ = new QWidget(body_);
    auto *row = new QHBoxLayout(sectionsPage_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    body_->addWidget(sectionsPage_);
    // the sections stand in their scroll areas before their parts are made: parts made in place are
    // styled once, where moved in afterwards every one of them would be styled again
    branchSection_ = new QWidget;
    branchSection_->setObjectName(QStringLiteral("zakat_branch_section"));
    ownerSection_ = new QWidget;
    ownerSection_->setObjectName(QStringLiteral("zakat_owner_section"));
    // Uses the width of this moment; a later resize across the limit is handled by _arrange().
    _place(width() >= kWideFrom);
}

// Fills the branch section that _placeSections() has already put on the page. The widgets are new
// for each page, while the amount boxes handed to ZakatMoneyBox and the search box are the
// screen's own, made in the constructor and reused after every _dropSections().
void ZakatScreen::_buildBranchSection()
{
    auto *branch = new QVBoxLayout(branchSection_);
    branch->setSpacing(12);
    branch->addWidget(new ZakatNotice(T::wholeWealth(), kInfoIcon, std::nullopt, {}, branchSection_));
    unpricedNotice_ = new ZakatNotice(QString(), kWarningIcon, T::addPrices(),
                                      [] { startDetached(openRoute(QStringLiteral("/categories_screen"))); },
                                      branchSection_);
    unpricedNotice_->setObjectName(QStringLiteral("zakat_unpriced_banner"));
    branch->addWidget(unpricedNotice_);

    auto *card = new ZakatCard(T::thisBranch(), branchSection_);
    stockLine_ = new ZakatLine(T::stock(), QString(), false, card);
    card->add(stockLine_);
    expiredHint_ = new ZakatHint(QString(), kOrange, card);
    expiredHint_->setObjectName(QStringLiteral("zakat_expired_line"));
    card->add(expiredHint_);
    expiredBox_ = new ZakatMoneyBox(T::expiredCounted(), expiredField_, std::nullopt, QString(), card);
    card->add(expiredBox_);
    card->add(new ZakatMoneyBox(T::stagnant(), stagnantField_, T::stagnantHelp(), QStringLiteral("zakat_stagnant_help"), card));
    auto *report = new QPushButton(T::stagnantReport(), card);
    report->setObjectName(QStringLiteral("zakat_stagnant_report"));
    report->setFlat(true);
    connect(report, &QPushButton::clicked, this, [] {
        startDetached(openRoute(QStringLiteral("/slow_moving_Items_report_screen")));
    });
    card->add(report);
    card->add(new ZakatMoneyBox(T::cash(), cashField_, std::nullopt, QString(), card));
    cashHint_ = new ZakatHint(QString(), std::nullopt, card);
    cashHint_->setObjectName(QStringLiteral("zakat_cash_hint"));
    card->add(cashHint_);
    card->add(new ZakatMoneyBox(T::bank(), bankField_, std::nullopt, QString(), card));
    card->add(keyed(new ZakatHint(T::bankHint(), std::nullopt, card), QStringLiteral("zakat_bank_hint")));
    card->add(new ZakatMoneyBox(T::received(), receivedField_, T::receivedHelp(), QStringLiteral("zakat_received_help"), card));
    debtsLine_ = new ZakatLine(T::collectible(), QString(), false, card);
    debtsLine_->setObjectName(QStringLiteral("zakat_collectible_line"));
    // Takes its text from the same constant as the note in the customers card below, so the two
    // explanations cannot drift apart.
    debtsLine_->setToolTip(Receivables::note(ZakatService::kReceivablesCount));
    card->add(debtsLine_);
    duesLine_ = new ZakatLine(T::dues(), QString(), false, card);
    duesLine_->setObjectName(QStringLiteral("zakat_supplier_dues"));
    card->add(duesLine_);
    debitsLine_ = new ZakatLine(T::debits(), QString(), false, card);
    debitsLine_->setObjectName(QStringLiteral("zakat_supplier_debits"));
    card->add(debitsLine_);
    card->add(divider(card));
    totalLine_ = new ZakatLine(T::branchTotal(), QString(), true, card);
    totalLine_->setObjectName(QStringLiteral("zakat_branch_total"));
    card->add(totalLine_);
    branch->addWidget(card);

    auto *customers = new ZakatCard(T::collectible(), branchSection_);
    customers->setObjectName(QStringLiteral("zakat_customers"));
    customers->add(new ZakatHint(T::untickHint(), std::nullopt, customers));
    customers->add(keyed(new ZakatHint(Receivables::note(ZakatService::kReceivablesCount), std::nullopt, customers),
                         QStringLiteral("zakat_receivables_note")));
    noCustomers_ = new QLabel(T::noCustomers(), customers);
    noCustomers_->setObjectName(QStringLiteral("zakat_no_customers"));
    customers->add(noCustomers_);
    customerTools_ = new QWidget(customers);
    auto *tools = new QVBoxLayout(customerTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    searchField_->setParent(customerTools_);
    searchField_->setPlaceholderText(T::search());
    // Needed because the constructor or _dropSections() left the box hidden, and changing the
    // parent hides it too.
    searchField_->show();
    tools->addWidget(searchField_);
    auto *ticks = new QHBoxLayout;
    auto *tickAll = new QPushButton(T::tickAll(), customerTools_);
    tickAll->setObjectName(QStringLiteral("zakat_tick_all"));
    connect(tickAll, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->setAllTicked(true);
    });
    auto *untickAll = new QPushButton(T::untickAll(), customerTools_);
    untickAll->setObjectName(QStringLiteral("zakat_untick_all"));
    connect(untickAll, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->setAllTicked(false);
    });
    ticks->addWidget(tickAll);
    ticks->addWidget(untickAll);
    ticks->addStretch(1);
    tools->addLayout(ticks);
    customers->add(customerTools_);
    // container() supplies the QVBoxLayout that step 3 of _buildSectionsStep() casts to and
    // appends the customer rows to.
    customerRows_ = container(customers, QStringLiteral("zakat_customer_rows"));
    customers->add(customerRows_);
    showMore_ = new QPushButton(customers);
    showMore_->setObjectName(QStringLiteral("zakat_show_more"));
    showMore_->setFlat(true);
    connect(showMore_, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->showMoreCustomers();
    });
    customers->add(showMore_);
    branch->addWidget(customers);
    // Takes up the spare height, so the cards stay at the top instead of being stretched.
    branch->addStretch(1);
}
