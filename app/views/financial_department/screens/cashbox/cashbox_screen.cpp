/*
 * Draws the cash-box page from one set of figures and runs the actions that change them. Data
 * takes one path: _refresh awaits _read, stores the result in figures_ and calls render, which
 * builds the whole page again instead of patching widgets. A start, a change reported by the
 * trigger watch and the end of most actions lead back to _refresh, while the opening-count watch
 * updates its single field directly. The actions are coroutines that outlive their click, so they
 * guard the screen with a QPointer and check the manager role before they open a sheet or write.
 */
#include "views/financial_department/screens/cashbox/cashbox_screen.h"

#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/layout_clear.h"
#include "services/money/receivables_count.h"
#include "views/shell/desktop_layout.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_kind_card.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/cashbox/delete_bank_sheet.h"
#include "views/financial_department/screens/cashbox/reassign_unallocated_sheet.h"
#include "views/financial_department/widgets/add_bank_sheet.h"
#include "views/invoices/invoice_history_screen.h"
#include "views/sync/first_sync_gate.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kPrimaryRoute = QStringLiteral("/cashbox_primary_jard_screen");

// Opens the invoice history narrowed to the "debt" method. It is a free function that uses nothing
// of the screen, so the card's callback stays valid without capturing this.
QCoro::Task<void> openCreditSales()
{
    QStringList methods;
    methods << QStringLiteral("debt");
    co_await NavigationRoutes::jump(new InvoiceHistoryScreen(methods));
}

QCoro::Task<void> openGeneralLog()
{
    co_await NavigationRoutes::jumpByRouteName(QStringLiteral("/general_log_screen"));
}

// Tells the Other row, which holds money not assigned to a bank, from real accounts. Totals, row
// layout, deletion and the reassign offer rely on this one test, so a change here reaches them
// all.
bool isOther(const DisplayedBankBalance &row)
{
    return row.bankId == DisplayedBankBalance::kUnallocated;
}

// A warning-coloured box with a title, its lines and a full-width button.
QFrame *banner(const QString &name, const QString &title, QWidget *line, const QString &button, QPushButton **buttonOut,
               QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // The selector names the box by its object name. QLabel derives from QFrame, so a plain QFrame
    // rule would draw the same border around the labels inside.
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                           .arg(name, CashboxLook::colorCss(ColorsManager::warningOrange(), 0.08),
                                CashboxLook::colorCss(ColorsManager::warningOrange(), 0.5)));
    auto *column = new QVBoxLayout(box);
    auto *head = CashboxWidgets::bold(title, box, name + QStringLiteral("_title"));
    head->setWordWrap(true);
    column->addWidget(head);
    // Callers create the line without a parent; from here the box owns it and deletes it with
    // itself at the next redraw.
    line->setParent(box);
    column->addWidget(line);
    auto *action = new QPushButton(button, box);
    action->setObjectName(name + QStringLiteral("_button"));
    column->addWidget(action);
    *buttonOut = action;
    return box;
}
} // namespace

// The hook is a function-local static returned by reference, so whatever is assigned to it applies
// to every screen in the process until it is replaced. It starts empty, and _refresh tests it
// before calling.
std::function<QCoro::Task<void>(int)> &CashboxScreen::beforeApplyForTests()
{
    static std::function<QCoro::Task<void>(int)> hook;
    return hook;
}

// Draws at once, then starts the first refresh and the two watches. Without an organization it
// stops after that first drawing: nothing is read or watched, and render shows the no-pharmacy
// text.
CashboxScreen::CashboxScreen(bool autoOpenAddBank, QWidget *parent) : QWidget(parent), autoOpenAddBank_(autoOpenAddBank)
{
    setObjectName(QStringLiteral("CashboxScreen"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    organizationId_ = SessionContext::organizationId();
    // An id made of blanks, such as "  ", counts as no organization, so later code can test the
    // optional alone.
    if (organizationId_ && organizationId_->trimmed().isEmpty())
        organizationId_.reset();
    // No refresh will run to clear the loading state, so it is cleared here; otherwise loading()
    // would stay true for good.
    if (!organizationId_)
        loading_ = false;
    // The role is read at every build: a shared terminal's operator can change while the screen is open.
    connect(&SessionContext::state(), &ObservableBase::changed, this, [this] { render(); });
    render();
    if (!organizationId_)
        return;
    // The refresh starts before the watch is connected, which is why the watch's first answer can
    // be skipped without missing the initial figures.
    startDetached(_refresh(*organizationId_), this);
    CashboxService cashbox;
    syncdb::Watch *triggers = cashbox.watchTriggers(*organizationId_, this);
    connect(triggers, &syncdb::Watch::results, this, [this] {
        if (firstTrigger_) { // the subscription's own first answer: the start already refreshes
            firstTrigger_ = false;
            return;
        }
        startDetached(_refresh(*organizationId_), this);
    });
    CashboxCountsService counts;
    syncdb::Watch *opening = counts.watchPrimaryStatus(*organizationId_, this);
    connect(opening, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        const std::optional<QDateTime> at = CashboxCountsService::mapPrimaryStatus(rows);
        // An answer that repeats the known time ends here, including "none" while there is still
        // none, so the page is not rebuilt for nothing.
        if (at == figures_.openingCountAt)
            return;
        figures_.openingCountAt = at;
        render();
    });
    // Waits for the event loop, so that the constructor has returned before a sheet opens on top
    // of the screen.
    if (autoOpenAddBank_)
        QTimer::singleShot(0, this, [this] { startDetached(_maybeAutoOpenAddBank(), this); });
}

// Collects the figures one await after another into a local value. A throw from any read leaves
// the coroutine before co_return, so _refresh applies a complete set or nothing. It is static and
// takes the id by value, so it depends on no screen that might be closed meanwhile.
QCoro::Task<CashboxFigures> CashboxScreen::_read(QString organizationId)
{
    CashboxService cashbox;
    CashboxCountsService counts;
    CashboxFigures f;
    f.expectedCash = co_await cashbox.expectedCash(organizationId);
    // One read of the bank rows gives both the bank total and the list.
    f.perBank = co_await cashbox.displayedBankBalances(organizationId);
    f.expectedBank = CashboxService::expectedBankOf(f.perBank);
    f.customerReceivables = co_await cashbox.customerReceivables(organizationId);
    f.visaAccountIds = co_await cashbox.acceptsVisaAccountIds(organizationId);
    f.openingCountAt = co_await counts.primaryCompletedAt(organizationId);
    co_return f;
}

// Reads the figures and shows them if this is still the latest refresh and the screen still
// exists. The id is taken by value because the coroutine suspends and must not depend on the
// caller's string.
QCoro::Task<void> CashboxScreen::_refresh(QString organizationId)
{
    QPointer<CashboxScreen> self(this);
    // Each call takes the next number before its first await. If refresh 1 is still reading when
    // refresh 2 starts, generation_ is 2; when 1 ends, 1 != 2 and its figures are dropped,
    // whichever finishes first.
    const int generation = ++generation_;
    std::optional<CashboxFigures> read;
    try {
        read = co_await _read(organizationId);
        if (beforeApplyForTests())
            co_await beforeApplyForTests()(generation);
    } catch (const std::exception &e) {
        // Not reported here: the last figures stay until a later refresh succeeds.
        qWarning().noquote() << "[Cashbox] refresh failed: " + QString::fromUtf8(e.what());
    }
    // The screen can be destroyed during the awaits, so self is tested before any member is
    // touched. An empty read means the try block threw before a value was stored.
    if (!self || !read)
        co_return;
    // Only the newest refresh is shown: an older one finishing late would bring back stale figures.
    if (generation != generation_)
        co_return;
    figures_ = std::move(*read);
    loading_ = false;
    ++appliedRefreshes_;
    render();
    // Offers the reassign sheet by itself once per screen. The flag is set before the sheet opens,
    // so the refresh that follows a move, or a manager closing the sheet, does not bring it up
    // again. The zero timer lets this refresh finish first instead of waiting on the sheet.
    if (CashboxAccess::isManager() && !reassignOffered_ && _hasUnallocatedBalance()) {
        reassignOffered_ = true;
        QTimer::singleShot(0, this, [this] { startDetached(_openReassignUnallocatedSheet(), this); });
    }
}

// Takes the amount from the first Other row. With no such row the result is 0, which
// _hasUnallocatedBalance reads as nothing to move.
double CashboxScreen::_unallocatedAmount() const
{
    for (const DisplayedBankBalance &row : figures_.perBank)
        if (isOther(row))
            return row.opening;
    return 0;
}

bool CashboxScreen::_hasUnallocatedBalance() const
{
    return !Money::isZero(_unallocatedAmount());
}

// True when at least one row is neither legacy nor Other. _openDeleteBankSheet filters with the
// same condition, so the delete button appears just when that sheet has a bank to list; keep the
// two in step.
bool CashboxScreen::_hasActiveBanks() const
{
    for (const DisplayedBankBalance &row : figures_.perBank)
        if (!row.legacy && !isOther(row))
            return true;
    return false;
}

void CashboxScreen::setBanksExpanded(bool expanded)
{
    banksExpanded_ = expanded;
    render();
}

// Decides which entries the menu has. Editing the opening balance needs an opening count to exist;
// before the first count the list is just "transfers".
QStringList CashboxScreen::menuValues() const
{
    QStringList values;
    if (figures_.openingCountAt)
        values << QStringLiteral("edit_opening");
    values << QStringLiteral("transfers");
    return values;
}

// Fills the existing menu again from menuValues, so the entries follow the opening count and the
// language. menu_ must already exist; render creates it before calling.
void CashboxScreen::rebuildMenu()
{
    menu_->clear();
    for (const QString &value : menuValues()) {
        QAction *action = menu_->addAction(value == QLatin1String("edit_opening") ? QStringLiteral("تعديل الرصيد الافتتاحي")
                                                                                 : QStringLiteral("تحويلات"));
        action->setData(value);
        // The lambda copies the value, because the loop's reference ends with this iteration and
        // the click comes later.
        connect(action, &QAction::triggered, this, [this, value] { startDetached(_onMenu(value), this); });
    }
}

// Builds one line per account from figures_.perBank. For a manager the Other line is a button that
// opens the reassign sheet, and active accounts get a Visa switch; legacy accounts show their
// balance without one.
QWidget *CashboxScreen::_perBankList(QWidget *parent)
{
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("cashbox_per_bank"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    const bool manager = CashboxAccess::isManager();
    for (const DisplayedBankBalance &row : figures_.perBank) {
        const bool other = isOther(row);
        // An Other row with nothing in it is hidden, while a real account at zero stays listed.
        if (other && Money::isZero(row.opening))
            continue;
        // The key makes the object name distinct: Other gives "cashbox_bank_row_other", an account
        // uses its account id, and a row without one falls back to its bank id.
        const QString key = other ? QStringLiteral("other") : row.accountId.value_or(row.bankId);
        const bool reassignable = other && manager;
        QWidget *line = reassignable ? static_cast<QWidget *>(new QPushButton(list)) : new QWidget(list);
        line->setObjectName(QStringLiteral("cashbox_bank_row_") + key);
        auto *rowColumn = new QVBoxLayout(line);
        auto *head = new QHBoxLayout;
        auto *title = new QLabel(row.title, line);
        title->setObjectName(QStringLiteral("cashbox_bank_title"));
        head->addWidget(title);
        if (row.legacy)
            head->addWidget(CashboxWidgets::coloured(QStringLiteral("سابق"), ColorsManager::grayLight500(), line,
                                                     QStringLiteral("cashbox_bank_legacy")));
        if (reassignable)
            head->addWidget(new QLabel(QStringLiteral("⇄"), line));
        head->addStretch(1);
        head->addWidget(CashboxWidgets::balance(row.opening, true, QString(), line, QStringLiteral("cashbox_bank_balance")));
        rowColumn->addLayout(head);
        if (reassignable) {
            auto *button = static_cast<QPushButton *>(line);
            button->setFlat(true);
            // A push button takes its size from its own text, which is empty here, and not from
            // the layout placed inside it. Without a minimum height the title and balance could be
            // squeezed.
            button->setMinimumHeight(40);
            connect(button, &QPushButton::clicked, this, [this] { startDetached(_openReassignUnallocatedSheet(), this); });
        }
        if (manager && !other && !row.legacy) {
            auto *visa = new QHBoxLayout;
            visa->addWidget(new QLabel(QStringLiteral("💳"), line));
            visa->addWidget(new QLabel(tx(u"يقبل الدفع بالفيزا", u"Accepts Visa", u"Visa kabul ediyor"), line));
            visa->addStretch(1);
            auto *toggle = new QCheckBox(line);
            toggle->setObjectName(QStringLiteral("cashbox_visa_switch"));
            // The state is set before the signal is connected, so drawing a ticked switch does not
            // itself trigger a write.
            toggle->setChecked(row.accountId && figures_.visaAccountIds.contains(*row.accountId));
            const QString accountId = row.accountId.value_or(QString());
            connect(toggle, &QCheckBox::toggled, this,
                    [this, accountId](bool on) { startDetached(_toggleBankVisa(accountId, on), this); });
            visa->addWidget(toggle);
            rowColumn->addLayout(visa);
        }
        column->addWidget(line);
    }
    return list;
}

// Rebuilds the page from the current state. It shows one of three bodies, tested in this order: no
// organization, still loading, or the figures. Expansion and figures live in members because every
// widget made here is thrown away at the next call, as is anything else kept only in a widget.
void CashboxScreen::render()
{
    // Drops the previous page first; otherwise each redraw would stack another scaffold in the
    // layout. Widget pointers from an earlier render must not be used after this.
    clearLayout(outer_);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    const bool manager = CashboxAccess::isManager();
    // The figures are read from the local data: until the first download ends they are not whole.
    column->addWidget(new FirstDownloadNotice(content));
    if (!organizationId_) {
        auto *none = new QLabel(CashboxTexts::kNoPharmacy, content);
        none->setObjectName(QStringLiteral("cashbox_no_pharmacy"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    } else if (loading_) {
        column->addWidget(CashboxWidgets::spinner(content, QStringLiteral("cashbox_loading")), 0, Qt::AlignCenter);
    } else {
        // The banner needs both a missing opening count and a manager. The watch in the
        // constructor redraws when the count appears, so the banner goes away without a full
        // refresh.
        if (!figures_.openingCountAt && manager) {
            auto *text = new QLabel(QStringLiteral("احسب الكاش والأرصدة البنكية الفعلية اللحظة دي عشان الأرقام بعد كده تكون مظبوطة."));
            text->setWordWrap(true);
            QPushButton *start = nullptr;
            column->addWidget(banner(QStringLiteral("cashbox_primary_banner"),
                                     QStringLiteral("لازم تبدأ بجرد الصندوق الافتتاحي (رأس المال)"), text,
                                     QStringLiteral("ابدأ الجرد الافتتاحي"), &start, content));
            connect(start, &QPushButton::clicked, this, [this] { startDetached(_returnAndRefresh(kPrimaryRoute), this); });
        }
        if (_hasUnallocatedBalance() && manager) {
            auto *line = new QWidget;
            auto *lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(0, 0, 0, 0);
            lineRow->addWidget(new QLabel(QStringLiteral("الرصيد الحالي في «أخرى»: "), line));
            lineRow->addWidget(CashboxWidgets::balance(_unallocatedAmount(), true, QLatin1Char(' ') + CashboxTexts::kCurrencySign,
                                                       line, QStringLiteral("cashbox_other_banner_amount")));
            lineRow->addStretch(1);
            QPushButton *move = nullptr;
            column->addWidget(banner(QStringLiteral("cashbox_other_banner"), QStringLiteral("في رصيد بـ «أخرى» لازم تحوّله لبنك"),
                                     line, QStringLiteral("⇄ حوّل الرصيد لبنك الآن"), &move, content));
            connect(move, &QPushButton::clicked, this, [this] { startDetached(_openReassignUnallocatedSheet(), this); });
        }
        // The total: cash and bank; receivables stay out of it.
        const double total = figures_.expectedCash + figures_.expectedBank;
        auto *hero = new QFrame(content);
        hero->setObjectName(QStringLiteral("cashbox_total_hero"));
        // The QLabel rule reaches both labels in the hero, so the caption and the amount change
        // colour together.
        hero->setStyleSheet(QStringLiteral("QFrame#cashbox_total_hero{background:%1;border-radius:14px;} QLabel{color:%2;}")
                                .arg(CashboxLook::colorCss(ColorsManager::brandBlue()),
                                     Money::compare(total, 0) < 0 ? QStringLiteral("#FFC9C9") : QStringLiteral("white")));
        auto *heroColumn = new QVBoxLayout(hero);
        heroColumn->addWidget(new QLabel(tx(u"الإجمالي", u"Total", u"Toplam"), hero));
        // The sign is written separately and the amount formatted from its absolute value. Cash
        // 300 and bank -420 give a total of -120, shown as a minus sign followed by the formatted
        // 120, in the light red chosen above.
        auto *amount = new QLabel((Money::compare(total, 0) < 0 ? CashboxTexts::kMinus : QString()) + FinanceKit::shekel(std::fabs(total)), hero);
        amount->setObjectName(QStringLiteral("cashbox_total_amount"));
        QFont big = amount->font();
        big.setPixelSize(28);
        big.setBold(true);
        amount->setFont(big);
        heroColumn->addWidget(amount);
        column->addWidget(hero);

        CashboxKindCard::Args cash;
        cash.emoji = QStringLiteral("💵");
        cash.label = tx(u"كاش", u"Cash", u"Nakit");
        cash.amount = figures_.expectedCash;
        auto *cashCard = new CashboxKindCard(cash, content);
        cashCard->setObjectName(QStringLiteral("cashbox_cash_card"));
        column->addWidget(cashCard);

        // Created without a parent and handed to the bank card through Args below. It carries the
        // account list and, for a manager, the add and delete buttons.
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        if (!figures_.perBank.isEmpty())
            bodyColumn->addWidget(_perBankList(body));
        if (manager) {
            auto *add = new QPushButton(CashboxTexts::addAnotherBank(), body);
            add->setObjectName(QStringLiteral("cashbox_add_bank"));
            add->setFlat(true);
            connect(add, &QPushButton::clicked, this, [this] { startDetached(_openAddBankSheet(), this); });
            bodyColumn->addWidget(add, 0, Qt::AlignLeading);
            if (_hasActiveBanks()) {
                auto *remove = new QPushButton(QStringLiteral("⊖ حذف بنك"), body);
                remove->setObjectName(QStringLiteral("cashbox_delete_bank"));
                remove->setFlat(true);
                remove->setStyleSheet(QStringLiteral("color:%1;").arg(CashboxLook::colorCss(ColorsManager::errorRed())));
                connect(remove, &QPushButton::clicked, this, [this] { startDetached(_openDeleteBankSheet(), this); });
                bodyColumn->addWidget(remove, 0, Qt::AlignLeading);
            }
        }
        CashboxKindCard::Args bank;
        bank.emoji = QStringLiteral("🏦");
        bank.label = tx(u"بنكي", u"Bank", u"Banka");
        bank.amount = figures_.expectedBank;
        bank.body = body;
        bank.expanded = banksExpanded_;
        // The toggle is put off to the event loop because setBanksExpanded redraws the page and so
        // removes the card whose callback is still running. The timer is bound to the screen, so
        // it does not fire after the screen is gone.
        bank.onToggle = [this] { QTimer::singleShot(0, this, [this] { setBanksExpanded(!banksExpanded_); }); };
        auto *bankCard = new CashboxKindCard(bank, content);
        bankCard->setObjectName(QStringLiteral("cashbox_bank_card"));
        column->addWidget(bankCard);

        CashboxKindCard::Args credit;
        credit.emoji = QStringLiteral("🧾");
        credit.label = tx(u"بيع بالدين", u"Credit sales", u"Vadeli satış");
        credit.hint = tx(u"غير محسوب ضمن إجمالي الصندوق — للاطّلاع فقط", u"not counted in the cashbox total — for reference only",
                         u"kasa toplamına dahil değil — sadece bilgi için") +
                      QStringLiteral(" · ") + Receivables::note(CashboxService::kReceivablesCount);
        credit.amount = figures_.customerReceivables;
        // Coming back from the credit sales does not refresh.
        credit.onTap = [] { startDetached(openCreditSales()); };
        auto *creditCard = new CashboxKindCard(credit, content);
        creditCard->setObjectName(QStringLiteral("cashbox_credit_card"));
        column->addWidget(creditCard);
    }
    column->addStretch(1);
    scroll->setWidget(content);

    auto *history = new QToolButton;
    history->setObjectName(QStringLiteral("cashbox_history"));
    history->setText(QStringLiteral("🕘"));
    history->setToolTip(QStringLiteral("حركة الصندوق"));
    // Coming back from the general log does not refresh.
    connect(history, &QToolButton::clicked, this, [] { startDetached(openGeneralLog()); });
    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("cashbox_menu"));
    more->setText(QStringLiteral("⋮"));
    more->setPopupMode(QToolButton::InstantPopup);
    // The menu belongs to the screen and not to the rebuilt page, so one object serves every
    // redraw and menu() keeps returning the same pointer. Creating one per render would pile up
    // menus until the screen closes.
    if (!menu_)
        menu_ = new QMenu(this);
    rebuildMenu();
    more->setMenu(menu_);
    outer_->addWidget(new DesktopPageScaffold(tx(u"الصندوق", u"Cashbox", u"Kasa"), scroll, {history, more}, std::nullopt, nullptr,
                                              true));
}

void CashboxScreen::changeEvent(QEvent *event)
{
    // The screen holds nothing typed: it is drawn again from its figures in the new language.
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

// Opens a route, waits until that await ends, then refreshes, since the page visited may have
// changed the money. The refresh is detached, so the caller does not wait for it.
QCoro::Task<void> CashboxScreen::_returnAndRefresh(QString routeName)
{
    QPointer<CashboxScreen> self(this);
    co_await NavigationRoutes::jumpByRouteName(routeName);
    if (self && organizationId_)
        startDetached(_refresh(*organizationId_), this);
}

QCoro::Task<void> CashboxScreen::_onMenu(QString value)
{
    if (value == QLatin1String("edit_opening"))
        co_await _returnAndRefresh(kPrimaryRoute);
    else if (value == QLatin1String("transfers"))
        co_await _returnAndRefresh(QStringLiteral("/wallet_transfer_screen"));
}

// Changes the flag in figures_ first so the switch answers at once, then stores it, then
// refreshes. An empty account id, which the list passes for a row without an account, ends here
// with no write.
QCoro::Task<void> CashboxScreen::_toggleBankVisa(QString accountId, bool value)
{
    if (!organizationId_ || accountId.isEmpty())
        co_return;
    // A manager-only write: the role is read again at the moment of writing.
    if (!CashboxAccess::isManager())
        co_return;
    QPointer<CashboxScreen> self(this);
    if (value)
        figures_.visaAccountIds.insert(accountId);
    else
        figures_.visaAccountIds.remove(accountId);
    QTimer::singleShot(0, this, [this] { render(); }); // not inside the switch's own signal
    try {
        CashboxService cashbox;
        co_await cashbox.setBankAcceptsVisa(value, accountId, *organizationId_);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Cashbox] Visa flag not stored: " + QString::fromUtf8(e.what());
    }
    // Runs after a failed write as well: the refresh reads the stored flags again, so a change
    // that was not saved is taken back on screen.
    if (self)
        co_await _refresh(*organizationId_);
}

// Adds a bank and, if the opening count was already done, goes on to the count page, because the
// new account was not part of that count. Without an opening count it stops after the first
// refresh and the banner keeps asking for one.
QCoro::Task<void> CashboxScreen::_openAddBankSheet()
{
    if (!organizationId_ || !CashboxAccess::isManager())
        co_return;
    QPointer<CashboxScreen> self(this);
    const bool added = co_await AddBankSheet::open(this, *organizationId_, CashboxTexts::addAnotherBank());
    if (!added || !self)
        co_return;
    // Awaited, not detached, because the next test reads figures_.openingCountAt and should see
    // the refreshed value.
    co_await _refresh(*organizationId_);
    if (!self || !figures_.openingCountAt)
        co_return;
    co_await NavigationRoutes::jumpByRouteName(kPrimaryRoute);
    if (self)
        co_await _refresh(*organizationId_);
}

QCoro::Task<void> CashboxScreen::_maybeAutoOpenAddBank()
{
    if (!CashboxAccess::isManager())
        co_return;
    // Opens the bank card before the sheet, so the account list is already in view when the sheet
    // closes.
    banksExpanded_ = true;
    render();
    co_await _openAddBankSheet();
}

QCoro::Task<void> CashboxScreen::_openReassignUnallocatedSheet()
{
    // The balance is checked again although the callers checked it: the automatic offer arrives
    // through a timer, and another refresh may have cleared the amount in between.
    if (!organizationId_ || !_hasUnallocatedBalance() || !CashboxAccess::isManager())
        co_return;
    QPointer<CashboxScreen> self(this);
    const bool moved = co_await _ReassignUnallocatedSheet::open(this, *organizationId_, CashboxTexts::kCurrencySign,
                                                                _unallocatedAmount());
    if (moved && self)
        co_await _refresh(*organizationId_);
}

// Opens the delete sheet with the accounts that can be removed and the expected cash. It needs a
// known acting user as well as the manager role, and returns quietly when either is missing.
QCoro::Task<void> CashboxScreen::_openDeleteBankSheet()
{
    const std::optional<QString> acting = SessionContext::actingUserId();
    if (!organizationId_ || !acting || !CashboxAccess::isManager())
        co_return;
    QPointer<CashboxScreen> self(this);
    // Copies the rows, so a refresh that replaces figures_ while the sheet is open does not alter
    // its list. From an active bank, a legacy one and Other, just the active bank is passed.
    QList<DisplayedBankBalance> banks;
    for (const DisplayedBankBalance &row : figures_.perBank)
        if (!row.legacy && !isOther(row))
            banks << row;
    const bool removed = co_await _DeleteBankSheet::open(this, *organizationId_, *acting, banks, figures_.expectedCash);
    if (removed && self)
        co_await _refresh(*organizationId_);
}
