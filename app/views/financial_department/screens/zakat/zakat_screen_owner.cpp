/*
 * Lays out the owner's part of the zakat screen once, then refreshes it, and the branch and
 * customer figures, from the controller. _buildOwnerSection() creates the cards and calls
 * _buildVerdict(); the update methods then write the controller's current values into those
 * widgets, so building has to come first. User actions travel the other way: a handler passes the
 * change to the controller or starts a screen method such as _save(). The update methods
 * dereference controller_ without a test, and the branch and customer ones also dereference
 * figures(), so both must be present by then. The widgets sit in Qt's parent tree, which owns and
 * frees them.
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

// The owner's side of the zakat screen: the zakat year, the owner's figures, the verdict and the partners.

namespace {
using namespace ZakatBuild;
namespace T = ZakatTexts;
using ZakatTexts::dayText;
using ZakatTexts::hijriText;
using ZakatTexts::storedDay;
} // namespace

// Texts that depend on data start empty here and are filled by _updateOwner(), _updateVerdict()
// and _updatePartners(). The controller must already be set, because its date and branch names are
// read during the build, and outsideField_ and goldField_ must exist too, because they are handed
// to the money boxes.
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
    // The handler tests controller_ at click time and does not capture the local c, which would go
    // on pointing at the old object if the controller were replaced. It listens to clicked, which
    // setChecked() does not emit, so the refresh in _updateOwner() cannot call setCalendar()
    // again.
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
    // The field starts with the controller's date and its callback sends a picked day back there.
    // _updateOwner() later writes the controller's date into the field again, so the controller's
    // value is the one that counts.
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
    // _updateOwner() matches lines to branches by position: branchLines_.at(i) shows
    // branchNames().at(i). The list therefore starts empty and is filled in that same order; a
    // leftover entry at the front would put each branch's figures on the wrong line.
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
    // This call must follow the creation of verdictHost_, because it reads that container's layout
    // and hangs both verdict states inside it.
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
    // The two chips call the same method with opposite values. Which chip looks chosen is written
    // by _updatePartners() from splitByPartners(), so the pair follows the controller's state.
    connect(oneZakatChip_, &QPushButton::clicked, this, [this] { startDetached(_setSplit(false), this); });
    connect(splitChip_, &QPushButton::clicked, this, [this] { startDetached(_setSplit(true), this); });
    chipRow->addWidget(oneZakatChip_);
    chipRow->addWidget(splitChip_);
    chipRow->addStretch(1);
    partners->add(chips);
    // This label, the "no partners" hint and the partner rows stand for three exclusive states.
    // _updatePartners() shows at most one of them, and none while the split is off.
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
    // The stretch takes up spare height, so the widgets above stay packed at the top.
    owner->addStretch(1);
}

// Copies the branch figures into their lines. Most amounts come straight from figures(), but the
// collectible debts and the branch total are asked of the controller, so this method does no
// arithmetic of its own.
void ZakatScreen::_updateBranch()
{
    const ZakatController &c = *controller_;
    const ZakatBranchFigures &f = *c.figures();
    unpricedNotice_->setVisible(f.stock.unpricedCount > 0);
    unpricedNotice_->setText(T::unpriced(f.stock.unpricedCount));
    stockLine_->setValue(money(f.stock.stockValue));
    // One flag drives both the hint and the input box: with no expired items there is nothing to
    // count from, so the box for that amount disappears together with the hint.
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

// Shows the debtors that pass the controller's filter, up to its limit, and reuses row widgets
// between refreshes. "Any" looks at the full debt list, not the filtered one, so a search without
// matches still leaves the tools visible and the user can change the search.
void ZakatScreen::_updateCustomers()
{
    const ZakatController &c = *controller_;
    const bool any = !c.figures()->customerDebts.isEmpty();
    noCustomers_->setVisible(!any);
    customerTools_->setVisible(any);
    customerRows_->setVisible(any);
    const QList<ZakatCustomerDebt> matches = any ? c.filteredCustomers() : QList<ZakatCustomerDebt>();
    // With 45 matches and a limit of 20, shown is 20 and more is 25, so the button offers 25
    // further rows. With 12 matches shown is 12, more is 0 and the button is hidden.
    const qsizetype shown = std::min<qsizetype>(matches.size(), c.customerLimit());
    const qsizetype more = matches.size() - shown;
    showMore_->setVisible(any && more > 0);
    showMore_->setText(T::showMore(static_cast<int>(more)));
    // the rows are redrawn only when what they show changes
    QString key = QString::number(shown);
    // The key holds the row count, then each shown id with 1 for ticked or 0 for unticked. Two
    // rows, a ticked and b unticked, give "2|a1|b0". Order matters too, so a reordered list also
    // gives a new key.
    for (qsizetype i = 0; i < shown; ++i)
        key += QLatin1Char('|') + matches.at(i).customerId + (c.untickedCustomerIds().contains(matches.at(i).customerId) ? u'0' : u'1');
    if (key == customerRowsKey_)
        return;
    customerRowsKey_ = key;
    // the rows shown already take the new customers; only the missing ones are made, the surplus go
    auto *column = qobject_cast<QVBoxLayout *>(customerRows_->layout());
    // Deleting the row widget also deletes its tick box and labels, and Qt takes it out of the
    // layout. takeLast() drops the struct in the same step, so no list entry keeps pointers to
    // deleted widgets.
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
        // Rows are reused for other customers, so the id lives on the tick box as a property that
        // is rewritten here. The toggled handler reads it when the user clicks, and so reports the
        // customer shown at that moment.
        line.tick->setProperty("customerId", debt.customerId);
        {
            // setChecked() emits toggled when the state changes, which would send the controller's
            // own value back to it as if the user had clicked. The blocker prevents that, and the
            // braces end it right after the call so that real clicks get through.
            const QSignalBlocker quiet(line.tick);
            line.tick->setChecked(!c.untickedCustomerIds().contains(debt.customerId));
        }
        line.name->setText(debt.name);
        line.age->setText(_debtAge(debt.aging));
        line.balance->setText(money(debt.balance));
    }
}

// Makes one blank row without customer data. The caller adds it to the column and fills it in. The
// returned struct holds plain pointers; customerRows_ owns the row, and the row owns the rest.
ZakatScreen::_CustomerLine ZakatScreen::_customerLine()
{
    _CustomerLine line;
    line.row = new QWidget(customerRows_);
    auto *row = new QHBoxLayout(line.row);
    row->setContentsMargins(0, 0, 0, 0);
    line.tick = new QCheckBox(line.row);
    // The pointer is copied to a local so that the handler can capture the tick box itself.
    // Capturing line by reference would leave it pointing at a struct that is gone once this
    // method returns.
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

// Shows a branch's saved state, not its live figures: the name with the day of the snapshot and
// its amount, or the bare name with a dash if the branch has no snapshot. The dash keeps "not
// saved yet" apart from a saved amount of zero.
void ZakatScreen::_updateBranchRow(ZakatLine *line, const QString &id, const QString &name)
{
    const auto it = controller_->snapshots().constFind(id);
    // The iterator may be dereferenced only when this flag is true, which is why both lines below
    // test it first.
    const bool saved = it != controller_->snapshots().constEnd();
    line->setLabel(saved ? name + QStringLiteral(" · ") + storedDay(it->createdAt) : name);
    line->setValue(saved ? money(it->branchAmount) : QStringLiteral("—"));
}

// Refreshes the zakat year, the wealth card's branch lines and hints, and the save and payment
// controls. The verdict and the partners have update methods of their own.
void ZakatScreen::_updateOwner()
{
    const ZakatController &c = *controller_;
    hijriButton_->setChecked(c.calendar() == ZakatCalendar::hijri);
    gregorianButton_->setChecked(c.calendar() == ZakatCalendar::gregorian);
    dateField_->setValue(c.hawlDate());
    bothCalendars_->setText(T::bothCalendars(dayText(c.hawlDate()), hijriText(c.hawlDate())));
    lateNotice_->setVisible(c.isLate());

    // The lines were made at build time while the names are read now, so the loop stops at the
    // shorter list and never reads past the end of either.
    for (qsizetype i = 0; i < c.branchNames().size() && i < branchLines_.size(); ++i)
        _updateBranchRow(branchLines_.at(i), c.branchNames().at(i).first, c.branchNames().at(i).second);

    const std::optional<double> hint = c.goldPriceHint();
    goldHint_->setVisible(hint.has_value());
    goldHint_->setText(hint ? T::goldHint(money(*hint)) : QString());
    unsavedNotice_->setVisible(c.hasUnsavedChange());

    // While a save is running the button is disabled and shows an ellipsis, which keeps a second
    // click from starting another save.
    saveButton_->setEnabled(!c.isSaving());
    saveButton_->setText(c.isSaving() ? QStringLiteral("…") : T::save());
    const std::optional<ZakatSnapshot> latest = c.latestOfThisBranch();
    lastSaved_->setText(latest ? T::lastSaved(storedDay(latest->createdAt)) : T::noneSaved());
    // Paid needs a saved calculation for this branch, plus either an expense linked to it or a
    // zakat year the controller already counts as paid. Without a snapshot it is false, whatever
    // hawlPaid() says.
    const bool paid = latest && (latest->expenseId || c.hawlPaid());
    paymentRecorded_->setVisible(paid);
    // The button needs both an unpaid state and a snapshot that can be paid, so it never appears
    // beside the "payment recorded" hint. Both are hidden when nothing is paid and nothing is
    // payable.
    recordPayment_->setVisible(!paid && c.payableSnapshot().has_value());
    recordPayment_->setEnabled(!c.isRecordingPayment());
}

// Builds two sibling containers, one for "cannot judge yet" and one for the result.
// _updateVerdict() switches between them by visibility, so neither is rebuilt when the verdict
// changes.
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
    // The status label is new and has no style yet. An empty optional differs from both true and
    // false, so the next judged verdict is sure to set the colour; an old value equal to the new
    // verdict would skip it.
    reachedStyled_.reset();
}

// The verdict is one of two alternatives: a reason why no judgement is possible, or a judged
// result. Exactly one container is visible afterwards.
void ZakatScreen::_updateVerdict()
{
    const ZakatController &c = *controller_;
    // The verdict is kept in a local because get_if() returns a pointer into it, which must stay
    // valid through the whole block below.
    const ZakatVerdict verdict = c.verdict();
    const auto *cannot = std::get_if<ZakatCannotJudge>(&verdict);
    noVerdict_->setVisible(cannot != nullptr);
    verdict_->setVisible(cannot == nullptr);
    if (cannot) {
        // The verdict carries branch ids, so the names are looked up in branchNames(). An id
        // without an entry there adds no name, but the notice still appears, since its visibility
        // depends on the id list.
        QStringList names;
        for (const QString &id : cannot->missingBranches)
            for (const auto &[branchId, name] : c.branchNames())
                if (branchId == id)
                    names << name;
        missingBranches_->setVisible(!cannot->missingBranches.isEmpty());
        missingBranches_->setText(T::missingBranches(names.join(QStringLiteral("، "))));
        enterGold_->setVisible(cannot->goldMissing);
        // The result lines keep their old values here; that does not show, because their container
        // is hidden, and they are written again before the next judged verdict is seen.
        return;
    }
    const ZakatJudged &judged = std::get<ZakatJudged>(verdict);
    nisabLine_->setValue(money(judged.nisab));
    ownerTotalLine_->setValue(money(judged.ownerTotal));
    nisabStatus_->setText(judged.reached ? T::reached() : T::notReached());
    // The style sheet is set only when the outcome flips, so refreshes with the same outcome do
    // not make Qt restyle the label.
    if (reachedStyled_ != judged.reached) {
        reachedStyled_ = judged.reached;
        nisabStatus_->setStyleSheet(judged.reached ? QStringLiteral("color: %1;").arg(kGreen.name()) : QString());
    }
    // Nisab and total are shown for each judged result, but the due amount and the pharmacy's
    // share only once the nisab is reached.
    dueLine_->setVisible(judged.reached);
    shareLine_->setVisible(judged.reached);
    // An outside amount that was not entered counts as 0, so the hint stays away unless there
    // really is wealth outside the pharmacy.
    outsideNotRecorded_->setVisible(judged.reached && c.outsideWealth().value_or(0) > 0);
    eachBranch_->setVisible(judged.reached && c.branchNames().size() > 1);
    if (judged.reached) {
        dueLine_->setValue(money(judged.zakatAmount));
        shareLine_->setValue(money(c.pharmacyZakat()));
    }
}

// Creates one partner's row with empty amount and zakat hints. _updatePartners() finds those hints
// again by object name, so the name patterns in the two methods must stay the same.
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
    // value() gives a null pointer for a partner without a share field, and the row is then built
    // without an input box.
    if (AppTextFormField *field = shareFields_.value(partner.partnerId)) {
        auto *box = new ZakatMoneyBox(T::share(), field, std::nullopt, QString(), rowWidget);
        box->setMaximumWidth(140);
        row->addWidget(box);
    }
    return rowWidget;
}

// Works out which state the card is in, builds the rows the first time there is a list to show,
// then refreshes the amounts in them. Keeping the rows leaves the share fields in place while the
// user types.
void ZakatScreen::_updatePartners()
{
    const ZakatController &c = *controller_;
    oneZakatChip_->setChecked(!c.splitByPartners());
    splitChip_->setChecked(c.splitByPartners());
    const bool on = c.splitByPartners();
    const bool loading = on && c.partnersLoading();
    // Listed means the split is on, loading is over and the partner list is present and not empty.
    // Below the early return the list can therefore be dereferenced.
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
            // The fields have to leave the old rows before emptied() clears the column, since a
            // child widget is destroyed along with its parent. The screen holds them until
            // _partnerRow() places them again.
            field->hide();
            field->setParent(this);
        }
        QVBoxLayout *column = emptied(partnerRows_);
        for (const ZakatPartnerPrefill &partner : *c.partners())
            column->addWidget(_partnerRow(partner));
    }
    const std::optional<QList<ZakatPartnerShare>> split = c.partnerSplit();
    for (const ZakatPartnerPrefill &partner : *c.partners()) {
        // findChild() searches all levels, so it reaches the hints inside each row. A partner
        // without a built row has none and is skipped.
        auto *amount = partnerRows_->findChild<ZakatHint *>(QStringLiteral("zakat_partner_amount_") + partner.partnerId);
        auto *zakat = partnerRows_->findChild<ZakatHint *>(QStringLiteral("zakat_partner_zakat_") + partner.partnerId);
        if (!amount || !zakat)
            continue;
        std::optional<ZakatPartnerShare> mine;
        if (split)
            for (const ZakatPartnerShare &s : *split)
                if (s.partnerId == partner.partnerId)
                    mine = s;
        // Without a split, or without an entry for this partner, both hints are hidden. An entry
        // may also carry an amount but no zakat, and then only the amount is shown.
        amount->setVisible(mine.has_value());
        amount->setText(mine ? T::partnerAmount(money(mine->amount)) : QString());
        zakat->setVisible(mine && mine->zakat);
        zakat->setText(mine && mine->zakat ? T::partnerZakat(money(*mine->zakat)) : QString());
    }
}
