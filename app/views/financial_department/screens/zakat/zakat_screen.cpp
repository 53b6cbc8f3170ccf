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
#include "views/ads/screens/drawer_items.h"
#include "views/financial_department/screens/zakat/zakat_parts.h"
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
constexpr int kWideFrom = 1200;
const QString kInfoIcon = QStringLiteral("info-circle");
const QString kWarningIcon = QStringLiteral("info_circle_fill");
const QColor kGreen = QColor::fromRgba(0xFF22A06B);
const QColor kOrange = QColor::fromRgba(0xFFF97316);

namespace T = ZakatTexts;

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}

QString money(double value)
{
    return CurrencyHelper::formatAmount(value);
}

using ZakatTexts::dayText;
using ZakatTexts::hijriText;
using ZakatTexts::storedDay;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight300().name()));
    return line;
}

QPushButton *choiceButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoExclusive(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *keyed(QWidget *widget, const QString &key)
{
    widget->setObjectName(key);
    return widget;
}

// Clears a container that is rebuilt as a whole.
QVBoxLayout *emptied(QWidget *container)
{
    auto *column = qobject_cast<QVBoxLayout *>(container->layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
    return column;
}

QWidget *container(QWidget *parent, const QString &name = QString())
{
    auto *w = new QWidget(parent);
    if (!name.isEmpty())
        w->setObjectName(name);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return w;
}
} // namespace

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

    startOperatorScopedGates(this);
}

ZakatScreen::~ZakatScreen()
{
    stopOperatorScopedGates();
}

void ZakatScreen::readRoleGates()
{
    available_ = zakatAvailable();
    if (available_ && !controller_) {
        controller_ = controllerFactory()();
        if (controller_) {
            controller_->availability = [] { return zakatAvailable(); };
            connect(controller_.get(), &ZakatController::changed, this, [this] { _render(); });
            startDetached(_load(), this);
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
    const bool wide = width() >= kWideFrom;
    if (sectionsStep_ > kSectionsPlaced && wide != wide_)
        _arrange(wide);
}

void ZakatScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && title_) {
        title_->setText(T::title());
        refresh_->setToolTip(T::refresh());
        retry_->setText(QStringLiteral("⟳ ") + T::retry());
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
    QPointer<ZakatScreen> self(this);
    QPointer<ZakatController> controller(controller_.get());
    co_await controller->load();
    if (!self || !controller)
        co_return;
    if (const std::optional<ZakatBranchFigures> &figures = controller->figures()) {
        // only boxes the user has not touched take the ledger's figures
        if (!controller->cash())
            cashField_->setText(Money::centsText(figures->cash));
        if (!controller->bank())
            bankField_->setText(Money::centsText(figures->bank));
    }
    _render();
}

QCoro::Task<void> ZakatScreen::_save()
{
    if (!controller_)
        co_return;
    QPointer<ZakatScreen> self(this);
    QPointer<ZakatController> controller(controller_.get());
    const ZakatSaveOutcome outcome = co_await controller->save();
    if (!self || !controller)
        co_return;
    switch (outcome) {
    case ZakatSaveOutcome::saved:
        startDetached(AppSnackBar::success(T::saved(), std::nullopt, this), this);
        break;
    case ZakatSaveOutcome::sharesOff:
        startDetached(AppSnackBar::danger(T::sharesOff(controller->sharesSum()), std::nullopt, this), this);
        break;
    case ZakatSaveOutcome::failed:
        startDetached(AppSnackBar::danger(T::saveFailed(), std::nullopt, this), this);
        break;
    }
}

QCoro::Task<void> ZakatScreen::_recordPayment()
{
    if (!controller_)
        co_return;
    QPointer<ZakatScreen> self(this);
    QPointer<ZakatController> controller(controller_.get());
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
    if (!self || !controller || !picked.isValid())
        co_return;
    std::optional<WalletOption> chosen;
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
    case ZakatPaymentOutcome::nothingToPay:
    case ZakatPaymentOutcome::failed:
        startDetached(AppSnackBar::danger(T::paymentFailed(), std::nullopt, this), this);
        break;
    }
    co_await _load();
}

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

AppTextFormField *ZakatScreen::_shareBox(const QString &partnerId)
{
    const auto onChanged = [this, partnerId](const QString &text) {
        if (controller_)
            controller_->setPartnerShare(partnerId, text);
    };
    AppTextFormField *field = ZakatMoneyBox::makeField(QStringLiteral("zakat_partner_share_") + partnerId, onChanged, false, this);
    field->hide();
    shareFields_.insert(partnerId, field);
    partnerRowsBuilt_ = false;
    return field;
}

QString ZakatScreen::_percentText(double percent)
{
    if (percent == std::floor(percent))
        return QString::number(static_cast<qint64>(percent));
    return QString::number(percent, 'f', 2);
}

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
    ZakatController *c = controller_.get();
    if (!available_ || !c) {
        body_->setCurrentWidget(emptyPage_);
        return;
    }
    if (!c->figures()) {
        body_->setCurrentWidget(c->isLoading() ? loadingPage_ : retryPage_);
        return;
    }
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
    fields << shareFields_.values();
    for (AppTextFormField *field : fields) {
        field->hide();
        field->setParent(this);
    }
    // sections moved between arrangements may stand outside the page for a moment
    delete branchSection_.data();
    delete ownerSection_.data();
    sectionsStep_ = 0;
    body_->removeWidget(sectionsPage_);
    delete sectionsPage_;
    sectionsPage_ = nullptr;
    customerRowsKey_.clear();
    customerLines_.clear();
    branchLines_.clear();
    partnerRowsBuilt_ = false;
}

void ZakatScreen::_arrange(bool wide)
{
    // take the sections out of the old scroll areas before those go
    const QList<QScrollArea *> old = sectionsPage_->findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QWidget *> taken;
    for (QScrollArea *area : old)
        taken << area->takeWidget();
    branchSection_->setParent(nullptr);
    ownerSection_->setParent(nullptr);
    for (QWidget *w : taken)
        if (w != branchSection_ && w != ownerSection_)
            delete w; // the column of the narrow layout
    qDeleteAll(old);
    _place(wide);
    branchSection_->show();
    ownerSection_->show();
}

void ZakatScreen::_place(bool wide)
{
    wide_ = wide;
    auto *row = qobject_cast<QHBoxLayout *>(sectionsPage_->layout());
    auto scroll = [this](QWidget *content) {
        auto *area = new QScrollArea(sectionsPage_);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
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
    sectionsStep_ = kSectionsBuilt;
}

void ZakatScreen::_prepareSections()
{
    // The sections are built while the figures load, a part per turn of the event loop: built all at
    // once when the figures arrive, together with their first showing, they held the screen up.
    if (!controller_ || _buildSectionsStep())
        return;
    QTimer::singleShot(1, this, [this] { _prepareSections(); });
}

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

void ZakatScreen::_warm(QWidget *section)
{
    section->ensurePolished();
    for (QWidget *part : section->findChildren<QWidget *>())
        part->ensurePolished();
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
    _place(width() >= kWideFrom);
}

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
    noCustomers_ = new QLabel(T::noCustomers(), customers);
    noCustomers_->setObjectName(QStringLiteral("zakat_no_customers"));
    customers->add(noCustomers_);
    customerTools_ = new QWidget(customers);
    auto *tools = new QVBoxLayout(customerTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    searchField_->setParent(customerTools_);
    searchField_->setPlaceholderText(T::search());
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
    branch->addStretch(1);
}

void ZakatScreen::_buildOwnerSection()
{
    ZakatController *c = controller_.get();
    auto *owner = new QVBoxLayout(ownerSection_);
    owner->setSpacing(12);

    auto *year = new ZakatCard(T::zakatYear(), ownerSection_);
    auto *calendar = new QWidget(year);
    calendar->setObjectName(QStringLiteral("zakat_calendar"));
    auto *segments = new QHBoxLayout(calendar);
    segments->setContentsMargins(0, 0, 0, 0);
    hijriButton_ = choiceButton(T::hijri(), QStringLiteral("zakat_calendar_hijri"), calendar);
    gregorianButton_ = choiceButton(T::gregorian(), QStringLiteral("zakat_calendar_gregorian"), calendar);
    connect(hijriButton_, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->setCalendar(ZakatCalendar::hijri);
    });
    connect(gregorianButton_, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->setCalendar(ZakatCalendar::gregorian);
    });
    segments->addWidget(hijriButton_);
    segments->addWidget(gregorianButton_);
    segments->addStretch(1);
    year->add(calendar);
    year->add(new FinanceFieldLabel(T::dueDate(), year));
    dateField_ = new FinanceDateField(
        c->hawlDate(),
        [this](QDate day) {
            if (controller_)
                controller_->setHawlDate(day);
        },
        QStringLiteral("اختر التاريخ"), year);
    dateField_->setObjectName(QStringLiteral("zakat_due_date"));
    year->add(dateField_);
    bothCalendars_ = new ZakatHint(QString(), std::nullopt, year);
    bothCalendars_->setObjectName(QStringLiteral("zakat_both_calendars"));
    year->add(bothCalendars_);
    lateNotice_ = new ZakatNotice(T::late(), kWarningIcon, std::nullopt, {}, year);
    lateNotice_->setObjectName(QStringLiteral("zakat_late_warning"));
    year->add(lateNotice_);
    owner->addWidget(year);

    auto *wealth = new ZakatCard(T::allWealth(), ownerSection_);
    branchRows_ = container(wealth, QStringLiteral("zakat_branch_rows"));
    wealth->add(branchRows_);
    branchLines_.clear();
    for (const auto &[id, name] : c->branchNames()) {
        auto *line = new ZakatLine(name, QString(), false, branchRows_);
        line->setObjectName(QStringLiteral("zakat_branch_row_") + id);
        branchRows_->layout()->addWidget(line);
        branchLines_ << line;
    }
    wealth->add(new ZakatMoneyBox(T::outside(), outsideField_, T::outsideHelp(), QStringLiteral("zakat_outside_help"), wealth));
    wealth->add(new ZakatMoneyBox(T::gold(), goldField_, std::nullopt, QString(), wealth));
    goldHint_ = new ZakatHint(QString(), std::nullopt, wealth);
    goldHint_->setObjectName(QStringLiteral("zakat_gold_hint"));
    wealth->add(goldHint_);
    unsavedNotice_ = new ZakatNotice(T::unsaved(), kWarningIcon, std::nullopt, {}, wealth);
    unsavedNotice_->setObjectName(QStringLiteral("zakat_unsaved"));
    wealth->add(unsavedNotice_);
    verdictHost_ = container(wealth, QStringLiteral("zakat_verdict_host"));
    wealth->add(verdictHost_);
    _buildVerdict();
    owner->addWidget(wealth);

    auto *partners = new ZakatCard(std::nullopt, ownerSection_);
    partners->setObjectName(QStringLiteral("zakat_partners"));
    auto *chips = new QWidget(partners);
    chips->setObjectName(QStringLiteral("zakat_split_toggle"));
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    oneZakatChip_ = choiceButton(T::oneZakat(), QStringLiteral("zakat_split_off"), chips);
    splitChip_ = choiceButton(T::split(), QStringLiteral("zakat_split_on"), chips);
    connect(oneZakatChip_, &QPushButton::clicked, this, [this] { startDetached(_setSplit(false), this); });
    connect(splitChip_, &QPushButton::clicked, this, [this] { startDetached(_setSplit(true), this); });
    chipRow->addWidget(oneZakatChip_);
    chipRow->addWidget(splitChip_);
    chipRow->addStretch(1);
    partners->add(chips);
    partnersLoading_ = new QLabel(QStringLiteral("…"), partners);
    partnersLoading_->setObjectName(QStringLiteral("zakat_partners_loading"));
    partners->add(partnersLoading_);
    noPartners_ = new ZakatHint(T::noPartners(), std::nullopt, partners);
    noPartners_->setObjectName(QStringLiteral("zakat_no_partners"));
    partners->add(noPartners_);
    partnersHint_ = new ZakatHint(T::perPartner(), std::nullopt, partners);
    partners->add(partnersHint_);
    partnerRows_ = container(partners, QStringLiteral("zakat_partner_rows"));
    partners->add(partnerRows_);
    sharesOff_ = new ZakatNotice(QString(), kWarningIcon, std::nullopt, {}, partners);
    sharesOff_->setObjectName(QStringLiteral("zakat_shares_off"));
    partners->add(sharesOff_);
    owner->addWidget(partners);

    owner->addWidget(keyed(new ZakatHint(T::disclaimer(), std::nullopt, ownerSection_), QStringLiteral("zakat_disclaimer")));
    saveButton_ = new QPushButton(T::save(), ownerSection_);
    saveButton_->setObjectName(QStringLiteral("zakat_save"));
    connect(saveButton_, &QPushButton::clicked, this, [this] { startDetached(_save(), this); });
    owner->addWidget(saveButton_);
    lastSaved_ = new ZakatHint(QString(), std::nullopt, ownerSection_);
    lastSaved_->setObjectName(QStringLiteral("zakat_last_saved"));
    owner->addWidget(lastSaved_);
    paymentRecorded_ = new ZakatHint(T::paymentRecordedHint(), kGreen, ownerSection_);
    paymentRecorded_->setObjectName(QStringLiteral("zakat_payment_recorded"));
    owner->addWidget(paymentRecorded_);
    recordPayment_ = new QPushButton(T::recordPayment(), ownerSection_);
    recordPayment_->setObjectName(QStringLiteral("zakat_record_payment"));
    connect(recordPayment_, &QPushButton::clicked, this, [this] { startDetached(_recordPayment(), this); });
    owner->addWidget(recordPayment_);
    owner->addStretch(1);
}

void ZakatScreen::_updateBranch()
{
    const ZakatController &c = *controller_;
    const ZakatBranchFigures &f = *c.figures();
    unpricedNotice_->setVisible(f.stock.unpricedCount > 0);
    unpricedNotice_->setText(T::unpriced(f.stock.unpricedCount));
    stockLine_->setValue(money(f.stock.stockValue));
    const bool expired = f.stock.expiredCount > 0;
    expiredHint_->setVisible(expired);
    expiredHint_->setText(T::expired(f.stock.expiredCount, money(f.stock.expiredValue)));
    expiredBox_->setVisible(expired);
    cashHint_->setText(f.lastCountedAt ? T::lastCount(dayText(f.lastCountedAt->date())) : T::noCount());
    debtsLine_->setValue(money(c.collectibleDebts()));
    duesLine_->setValue(money(f.supplierDues));
    debitsLine_->setValue(money(f.supplierDebits));
    totalLine_->setValue(money(c.branchAmount()));
}

void ZakatScreen::_updateCustomers()
{
    const ZakatController &c = *controller_;
    const bool any = !c.figures()->customerDebts.isEmpty();
    noCustomers_->setVisible(!any);
    customerTools_->setVisible(any);
    customerRows_->setVisible(any);
    const QList<ZakatCustomerDebt> matches = any ? c.filteredCustomers() : QList<ZakatCustomerDebt>();
    const qsizetype shown = std::min<qsizetype>(matches.size(), c.customerLimit());
    const qsizetype more = matches.size() - shown;
    showMore_->setVisible(any && more > 0);
    showMore_->setText(T::showMore(static_cast<int>(more)));
    // the rows are redrawn only when what they show changes
    QString key = QString::number(shown);
    for (qsizetype i = 0; i < shown; ++i)
        key += QLatin1Char('|') + matches.at(i).customerId + (c.untickedCustomerIds().contains(matches.at(i).customerId) ? u'0' : u'1');
    if (key == customerRowsKey_)
        return;
    customerRowsKey_ = key;
    // the rows shown already take the new customers; only the missing ones are made, the surplus go
    auto *column = qobject_cast<QVBoxLayout *>(customerRows_->layout());
    while (customerLines_.size() > shown) {
        delete customerLines_.takeLast().row;
    }
    while (customerLines_.size() < shown) {
        customerLines_ << _customerLine();
        column->addWidget(customerLines_.last().row);
    }
    for (qsizetype i = 0; i < shown; ++i) {
        const ZakatCustomerDebt &debt = matches.at(i);
        const _CustomerLine &line = customerLines_.at(i);
        line.tick->setObjectName(QStringLiteral("zakat_customer_") + debt.customerId);
        line.tick->setProperty("customerId", debt.customerId);
        {
            const QSignalBlocker quiet(line.tick);
            line.tick->setChecked(!c.untickedCustomerIds().contains(debt.customerId));
        }
        line.name->setText(debt.name);
        line.age->setText(_debtAge(debt.aging));
        line.balance->setText(money(debt.balance));
    }
}

ZakatScreen::_CustomerLine ZakatScreen::_customerLine()
{
    _CustomerLine line;
    line.row = new QWidget(customerRows_);
    auto *row = new QHBoxLayout(line.row);
    row->setContentsMargins(0, 0, 0, 0);
    line.tick = new QCheckBox(line.row);
    QCheckBox *tick = line.tick;
    connect(tick, &QCheckBox::toggled, this, [this, tick](bool on) {
        if (controller_)
            controller_->setCustomerTicked(tick->property("customerId").toString(), on);
    });
    row->addWidget(tick, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    line.name = new QLabel(line.row);
    names->addWidget(line.name);
    line.age = new ZakatHint(QString(), std::nullopt, line.row);
    names->addWidget(line.age);
    row->addLayout(names, 1);
    line.balance = new QLabel(line.row);
    QFont bold = line.balance->font();
    bold.setBold(true);
    line.balance->setFont(bold);
    row->addWidget(line.balance, 0, Qt::AlignTop);
    return line;
}

void ZakatScreen::_updateBranchRow(ZakatLine *line, const QString &id, const QString &name)
{
    const auto it = controller_->snapshots().constFind(id);
    const bool saved = it != controller_->snapshots().constEnd();
    line->setLabel(saved ? name + QStringLiteral(" · ") + storedDay(it->createdAt) : name);
    line->setValue(saved ? money(it->branchAmount) : QStringLiteral("—"));
}

void ZakatScreen::_updateOwner()
{
    const ZakatController &c = *controller_;
    hijriButton_->setChecked(c.calendar() == ZakatCalendar::hijri);
    gregorianButton_->setChecked(c.calendar() == ZakatCalendar::gregorian);
    dateField_->setValue(c.hawlDate());
    bothCalendars_->setText(T::bothCalendars(dayText(c.hawlDate()), hijriText(c.hawlDate())));
    lateNotice_->setVisible(c.isLate());

    for (qsizetype i = 0; i < c.branchNames().size() && i < branchLines_.size(); ++i)
        _updateBranchRow(branchLines_.at(i), c.branchNames().at(i).first, c.branchNames().at(i).second);

    const std::optional<double> hint = c.goldPriceHint();
    goldHint_->setVisible(hint.has_value());
    goldHint_->setText(hint ? T::goldHint(money(*hint)) : QString());
    unsavedNotice_->setVisible(c.hasUnsavedChange());

    saveButton_->setEnabled(!c.isSaving());
    saveButton_->setText(c.isSaving() ? QStringLiteral("…") : T::save());
    const std::optional<ZakatSnapshot> latest = c.latestOfThisBranch();
    lastSaved_->setText(latest ? T::lastSaved(storedDay(latest->createdAt)) : T::noneSaved());
    const bool paid = latest && (latest->expenseId || c.hawlPaid());
    paymentRecorded_->setVisible(paid);
    recordPayment_->setVisible(!paid && c.payableSnapshot().has_value());
    recordPayment_->setEnabled(!c.isRecordingPayment());
}

void ZakatScreen::_buildVerdict()
{
    auto *host = qobject_cast<QVBoxLayout *>(verdictHost_->layout());
    noVerdict_ = container(verdictHost_, QStringLiteral("zakat_no_verdict"));
    missingBranches_ = new ZakatNotice(QString(), kWarningIcon, std::nullopt, {}, noVerdict_);
    missingBranches_->setObjectName(QStringLiteral("zakat_missing_branches"));
    noVerdict_->layout()->addWidget(missingBranches_);
    enterGold_ = new ZakatNotice(T::enterGold(), kWarningIcon, std::nullopt, {}, noVerdict_);
    enterGold_->setObjectName(QStringLiteral("zakat_enter_gold"));
    noVerdict_->layout()->addWidget(enterGold_);
    host->addWidget(noVerdict_);

    verdict_ = container(verdictHost_, QStringLiteral("zakat_verdict"));
    auto *column = qobject_cast<QVBoxLayout *>(verdict_->layout());
    nisabLine_ = new ZakatLine(T::nisab(), QString(), false, verdict_);
    column->addWidget(nisabLine_);
    ownerTotalLine_ = new ZakatLine(T::total(), QString(), false, verdict_);
    column->addWidget(keyed(ownerTotalLine_, QStringLiteral("zakat_owner_total")));
    column->addWidget(divider(verdict_));
    nisabStatus_ = new QLabel(verdict_);
    nisabStatus_->setObjectName(QStringLiteral("zakat_nisab_status"));
    QFont bold = nisabStatus_->font();
    bold.setBold(true);
    nisabStatus_->setFont(bold);
    column->addWidget(nisabStatus_);
    dueLine_ = new ZakatLine(T::zakatDue(), QString(), true, verdict_);
    column->addWidget(keyed(dueLine_, QStringLiteral("zakat_due_amount")));
    shareLine_ = new ZakatLine(T::pharmacyShare(), QString(), false, verdict_);
    column->addWidget(keyed(shareLine_, QStringLiteral("zakat_pharmacy_share")));
    outsideNotRecorded_ = new ZakatHint(T::outsideNotRecorded(), std::nullopt, verdict_);
    column->addWidget(keyed(outsideNotRecorded_, QStringLiteral("zakat_outside_not_recorded")));
    eachBranch_ = new ZakatHint(T::eachBranch(), std::nullopt, verdict_);
    column->addWidget(keyed(eachBranch_, QStringLiteral("zakat_each_branch_records")));
    host->addWidget(verdict_);
    reachedStyled_.reset();
}

void ZakatScreen::_updateVerdict()
{
    const ZakatController &c = *controller_;
    const ZakatVerdict verdict = c.verdict();
    const auto *cannot = std::get_if<ZakatCannotJudge>(&verdict);
    noVerdict_->setVisible(cannot != nullptr);
    verdict_->setVisible(cannot == nullptr);
    if (cannot) {
        QStringList names;
        for (const QString &id : cannot->missingBranches)
            for (const auto &[branchId, name] : c.branchNames())
                if (branchId == id)
                    names << name;
        missingBranches_->setVisible(!cannot->missingBranches.isEmpty());
        missingBranches_->setText(T::missingBranches(names.join(QStringLiteral("، "))));
        enterGold_->setVisible(cannot->goldMissing);
        return;
    }
    const ZakatJudged &judged = std::get<ZakatJudged>(verdict);
    nisabLine_->setValue(money(judged.nisab));
    ownerTotalLine_->setValue(money(judged.ownerTotal));
    nisabStatus_->setText(judged.reached ? T::reached() : T::notReached());
    if (reachedStyled_ != judged.reached) {
        reachedStyled_ = judged.reached;
        nisabStatus_->setStyleSheet(judged.reached ? QStringLiteral("color: %1;").arg(kGreen.name()) : QString());
    }
    dueLine_->setVisible(judged.reached);
    shareLine_->setVisible(judged.reached);
    outsideNotRecorded_->setVisible(judged.reached && c.outsideWealth().value_or(0) > 0);
    eachBranch_->setVisible(judged.reached && c.branchNames().size() > 1);
    if (judged.reached) {
        dueLine_->setValue(money(judged.zakatAmount));
        shareLine_->setValue(money(c.pharmacyZakat()));
    }
}

QWidget *ZakatScreen::_partnerRow(const ZakatPartnerPrefill &partner)
{
    auto *rowWidget = new QWidget(partnerRows_);
    rowWidget->setObjectName(QStringLiteral("zakat_partner_") + partner.partnerId);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(partner.name, rowWidget);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    auto *amount = new ZakatHint(QString(), std::nullopt, rowWidget);
    amount->setObjectName(QStringLiteral("zakat_partner_amount_") + partner.partnerId);
    texts->addWidget(amount);
    auto *zakat = new ZakatHint(QString(), std::nullopt, rowWidget);
    zakat->setObjectName(QStringLiteral("zakat_partner_zakat_") + partner.partnerId);
    texts->addWidget(zakat);
    row->addLayout(texts, 1);
    if (AppTextFormField *field = shareFields_.value(partner.partnerId)) {
        auto *box = new ZakatMoneyBox(T::share(), field, std::nullopt, QString(), rowWidget);
        box->setMaximumWidth(140);
        row->addWidget(box);
    }
    return rowWidget;
}

void ZakatScreen::_updatePartners()
{
    const ZakatController &c = *controller_;
    oneZakatChip_->setChecked(!c.splitByPartners());
    splitChip_->setChecked(c.splitByPartners());
    const bool on = c.splitByPartners();
    const bool loading = on && c.partnersLoading();
    const bool listed = on && !loading && c.partners() && !c.partners()->isEmpty();
    partnersLoading_->setVisible(loading);
    noPartners_->setVisible(on && !loading && !listed);
    partnersHint_->setVisible(listed);
    partnerRows_->setVisible(listed);
    sharesOff_->setVisible(listed && !c.sharesBalanced());
    sharesOff_->setText(T::sharesOff(c.sharesSum()));
    if (!listed)
        return;
    if (!partnerRowsBuilt_) {
        partnerRowsBuilt_ = true;
        // the share boxes move into the new rows; nothing typed in them is lost
        for (AppTextFormField *field : std::as_const(shareFields_)) {
            field->hide();
            field->setParent(this);
        }
        QVBoxLayout *column = emptied(partnerRows_);
        for (const ZakatPartnerPrefill &partner : *c.partners())
            column->addWidget(_partnerRow(partner));
    }
    const std::optional<QList<ZakatPartnerShare>> split = c.partnerSplit();
    for (const ZakatPartnerPrefill &partner : *c.partners()) {
        auto *amount = partnerRows_->findChild<ZakatHint *>(QStringLiteral("zakat_partner_amount_") + partner.partnerId);
        auto *zakat = partnerRows_->findChild<ZakatHint *>(QStringLiteral("zakat_partner_zakat_") + partner.partnerId);
        if (!amount || !zakat)
            continue;
        std::optional<ZakatPartnerShare> mine;
        if (split)
            for (const ZakatPartnerShare &s : *split)
                if (s.partnerId == partner.partnerId)
                    mine = s;
        amount->setVisible(mine.has_value());
        amount->setText(mine ? T::partnerAmount(money(mine->amount)) : QString());
        zakat->setVisible(mine && mine->zakat);
        zakat->setText(mine && mine->zakat ? T::partnerZakat(money(*mine->zakat)) : QString());
    }
}
