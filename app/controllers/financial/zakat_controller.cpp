/*
 * Works out the zakat of one branch, judges it together with the saved amounts of the other listed
 * branches, saves the outcome as a snapshot and records its payment. load() brings in the branch
 * figures and the latest snapshots, the setters lay the form's values over them, and the derived
 * getters compute from both whenever they are called. save() and recordPayment() read the
 * snapshots again after writing. Coroutines keep the service alive through a shared pointer and
 * check a QPointer after an await before they touch members again.
 */
#include "controllers/financial/zakat_controller.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/utils/local_iso.h"
#include "core/session/session_context.h"
#include "core/utils/arabic_search.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/expenses_service.h"

#include <QHash>

#include <cmath>

namespace {
QDate today()
{
    return Clock::now().date();
}

// The hawl date as the service takes it: local midnight of the day.
QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

bool sessionAllowsZakat()
{
    // Both conditions must hold: a manager on a shared terminal is refused as well.
    const SessionState &s = SessionContext::current();
    return s.roleType == QStringLiteral("manager") && !s.sharedTerminal;
}
} // namespace

// expenses_ has to be created before service_, which is built on the object it points to.
// hawlDate_ starts at today and stands until the first successful load may replace it.
ZakatController::ZakatController(BranchNames branchNames, QString organizationId, QString actingUserId, QObject *parent)
    : QObject(parent), availability(sessionAllowsZakat), organizationId_(std::move(organizationId)),
      actingUserId_(std::move(actingUserId)), branchNames_(std::move(branchNames)), expenses_(std::make_shared<ExpensesService>()),
      service_(std::make_shared<ZakatService>(*expenses_)), hawlDate_(today())
{
}

ZakatController::~ZakatController() = default;

std::unique_ptr<ZakatController> ZakatController::forCurrentSession()
{
    // Checked before get() is called. The caller must expect null here, and also when forSession
    // lacks an organization or an acting user.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        return nullptr;
    AuthController &auth = Registry::instance().get<AuthController>();
    const std::optional<User> user = auth.getCurrentUser();
    const QList<Roles> roles = user && user->roles ? *user->roles : QList<Roles>();
    return forSession(auth.currentOrganizationId(), auth.actingUserId(), roles);
}

std::unique_ptr<ZakatController> ZakatController::forSession(std::optional<QString> organizationId, std::optional<QString> actingUserId,
                                                             const QList<Roles> &roles)
{
    if (!organizationId || !actingUserId)
        return nullptr;
    QHash<QString, QString> names;
    for (const Roles &role : roles)
        if (role.organization && role.organization->id)
            names.insert(*role.organization->id, role.organization->name.value_or(QString()));
    BranchNames branches;
    // This branch goes first and is skipped in the loop below. With this branch B and managed
    // branches A, B and C the order is B, A, C. A branch whose name is not in the roles gets an
    // empty one.
    branches.append({*organizationId, names.value(*organizationId)});
    for (const QString &id : ZakatService::managedOrganizationIds(roles)) {
        if (id == *organizationId)
            continue;
        branches.append({id, names.value(id)});
    }
    return std::make_unique<ZakatController>(branches, *organizationId, *actingUserId);
}

bool ZakatController::_available() const
{
    // An empty availability function allows everything; the constructor installs the session
    // check.
    return !availability || availability();
}

// ---- loading -------------------------------------------------------------------------------------------

QCoro::Task<ZakatController::_Saved> ZakatController::_readSnapshots()
{
    // Only locals are used after the first await, so the controller may be destroyed meanwhile.
    // The result is returned, not assigned, so that the caller can first check that it is still
    // wanted.
    std::shared_ptr<ZakatService> service = service_;
    const QString organizationId = organizationId_;
    QStringList ids;
    for (const auto &[id, name] : branchNames_)
        ids << id;
    _Saved saved;
    saved.snapshots = co_await service->latestSnapshots(ids);
    // Whether the hawl is paid is asked for the date of this branch's own latest snapshot, and not
    // at all if it has none.
    const auto mine = saved.snapshots.constFind(organizationId);
    if (mine != saved.snapshots.constEnd())
        saved.hawlPaid = co_await service->isHawlPaid(organizationId, mine->hawlDate);
    co_return saved;
}

void ZakatController::_assignSaved(const _Saved &saved)
{
    snapshots_ = saved.snapshots;
    hawlPaid_ = saved.hawlPaid;
}

void ZakatController::_setFigures(ZakatBranchFigures figures)
{
    // One folded name per debt, in the same order: filteredCustomers pairs the two lists by index.
    // The names are built before figures is moved from.
    foldedNames_.clear();
    foldedNames_.reserve(figures.customerDebts.size());
    for (const ZakatCustomerDebt &debt : figures.customerDebts)
        foldedNames_ << ArabicSearch::normalizeTerm(debt.name);
    figures_ = std::move(figures);
}

void ZakatController::_applyHawlDefault()
{
    if (hawlDefaultApplied_)
        return;
    // Runs once, so a later reload does not overwrite a date or calendar chosen in the form. The
    // flag is set even when no snapshot exists.
    hawlDefaultApplied_ = true;
    const std::optional<ZakatSnapshot> latest = latestOfThisBranch();
    if (!latest)
        return;
    if (latest->calendar == QLatin1String("gregorian"))
        calendar_ = ZakatCalendar::gregorian;
    const std::optional<QDateTime> next = RowValues::parseIsoLocal(QStringView(latest->nextHawlDate));
    const std::optional<QDateTime> hawl = RowValues::parseIsoLocal(QStringView(latest->hawlDate));
    // If the saved next hawl date is today or earlier, the form opens on that new hawl; if it is
    // tomorrow or later, it stays on the hawl already saved. When neither date can be parsed,
    // today remains.
    if (next && next->date() <= today())
        hawlDate_ = next->date();
    else if (hawl)
        hawlDate_ = hawl->date();
}

QCoro::Task<void> ZakatController::load()
{
    QPointer<ZakatController> self(this);
    std::shared_ptr<ZakatService> service = service_;
    // Each load takes the next number. If load 2 starts while load 1 is waiting, load 1 finds 2 in
    // loadGeneration_ and stops without assigning anything more.
    const quint64 generation = ++loadGeneration_;
    isLoading_ = true;
    emit changed();
    try {
        ZakatBranchFigures figures = co_await service->loadBranchFigures(organizationId_, LocalIso::todayEnd());
        // A newer load owns the state from here on.
        if (!self || generation != loadGeneration_)
            co_return;
        // Assigned before the snapshots are read, so the new figures are kept even if that read
        // throws.
        _setFigures(std::move(figures));
        const _Saved saved = co_await _readSnapshots();
        if (!self || generation != loadGeneration_)
            co_return;
        _assignSaved(saved);
        _applyHawlDefault();
    } catch (const std::exception &) {
        // what was assigned stays: a failed reload keeps the previous figures
    }
    // Repeated here because an exception skips the checks above. An overtaken load must not clear
    // the loading flag of the newer one.
    if (!self || generation != loadGeneration_)
        co_return;
    isLoading_ = false;
    emit changed();
}

// ---- writes ----------------------------------------------------------------------------------------------

QCoro::Task<ZakatSaveOutcome> ZakatController::save()
{
    if (!figures_)
        co_return ZakatSaveOutcome::failed;
    // A split counts only when it is switched on and partners were loaded. Shares that do not
    // balance end the save before the flag is set or anything is written.
    const bool splitInForce = splitByPartners_ && partners_ && !partners_->isEmpty();
    if (splitInForce && !sharesBalanced())
        co_return ZakatSaveOutcome::sharesOff;
    QPointer<ZakatController> self(this);
    std::shared_ptr<ZakatService> service = service_;
    isSaving_ = true;
    emit changed();
    bool ok = false;
    try {
        // Asked again at the moment of writing. Throwing inside the try sends a refusal down the
        // same path as a failed write, which also resets isSaving_.
        if (!_available())
            throw std::runtime_error("zakat is not available to the acting user");
        const ZakatBranchInputs inputs = branchInputs();
        const double amount = ZakatCalculator::branchAmount(inputs);
        // The other branches enter with their saved amounts and this one with the amount just
        // computed. With saved amounts of 1000 here and 3000 elsewhere and a new amount of 1500,
        // the verdict is judged on 1500 and 3000.
        ZakatBranchAmounts amounts = latestBranchAmounts();
        for (auto &[id, value] : amounts)
            if (id == organizationId_)
                value = amount;
        const ZakatVerdict verdict = ZakatCalculator::verdict(calendar_, goldPrice_, amounts, outsideWealth_);
        std::optional<ZakatJudged> judged;
        if (const auto *j = std::get_if<ZakatJudged>(&verdict))
            judged = *j;
        // Each debt goes into exactly one list, so the snapshot records the whole selection.
        QStringList ticked, unticked;
        for (const ZakatCustomerDebt &debt : figures_->customerDebts)
            (unticked_.contains(debt.customerId) ? unticked : ticked) << debt.customerId;
        std::optional<QList<ZakatPartnerShare>> split;
        if (splitInForce) {
            std::optional<double> zakat;
            // A positive amount of 2000 at a rate of 0.025 gives 50, and a negative amount gives
            // 0. Without a verdict that is reached, zakat stays empty, which is distinct from 0.
            if (judged && judged->reached)
                zakat = amount > 0 ? judged->rate * amount : 0.0;
            split = ZakatCalculator::partnerSplit(zakat, partnerShares_, amount);
        }
        // Copied to locals before the await, so that the call does not depend on members if the
        // controller is destroyed while it runs.
        const QDateTime hawl = dayStart(hawlDate_);
        const std::optional<double> outside = outsideWealth_;
        const ZakatStockFigures stock = figures_->stock;
        const QString organizationId = organizationId_;
        const QString user = actingUserId_;
        const ZakatCalendar calendar = calendar_;
        co_await service->saveSnapshot(calendar, user, hawl, inputs, judged, Clock::now(), organizationId, outside, split, stock,
                                       ticked, unticked);
        // The snapshot is already written at this point, so the outcome is saved even though there
        // is no state left to update.
        if (!self)
            co_return ZakatSaveOutcome::saved;
        const _Saved saved = co_await _readSnapshots();
        if (!self)
            co_return ZakatSaveOutcome::saved;
        _assignSaved(saved);
        ok = true;
    } catch (const std::exception &) {
        ok = false;
    }
    if (!self)
        co_return ok ? ZakatSaveOutcome::saved : ZakatSaveOutcome::failed;
    isSaving_ = false;
    emit changed();
    co_return ok ? ZakatSaveOutcome::saved : ZakatSaveOutcome::failed;
}

QCoro::Task<ZakatPaymentOutcome> ZakatController::recordPayment(QString expenseName, ZakatSnapshot snapshot, QString walletId)
{
    QPointer<ZakatController> self(this);
    std::shared_ptr<ZakatService> service = service_;
    // Held beside the service, because the service was built on this object and the payment may
    // outlast the controller.
    std::shared_ptr<ExpensesService> expenses = expenses_;
    isRecordingPayment_ = true;
    emit changed();
    std::optional<ZakatPaymentOutcome> outcome;
    try {
        if (!_available())
            throw std::runtime_error("zakat is not available to the acting user");
        outcome = co_await service->recordPayment(expenseName, Clock::now(), snapshot.id, actingUserId_, walletId);
        // The snapshots are read again so that payableSnapshot() sees the recorded payment.
        // Without the controller this is skipped and the outcome is still returned.
        if (self) {
            const _Saved saved = co_await _readSnapshots();
            if (self)
                _assignSaved(saved);
        }
    } catch (const std::exception &) {
        outcome = ZakatPaymentOutcome::failed;
    }
    if (self) {
        isRecordingPayment_ = false;
        emit changed();
    }
    co_return outcome.value_or(ZakatPaymentOutcome::failed);
}

QCoro::Task<ExpenseAccrualWindow> ZakatController::paymentWindow(ZakatSnapshot snapshot)
{
    std::shared_ptr<ZakatService> service = service_;
    co_return co_await service->paymentWindow(snapshot);
}

QCoro::Task<void> ZakatController::setSplitByPartners(bool on)
{
    QPointer<ZakatController> self(this);
    std::shared_ptr<ZakatService> service = service_;
    splitByPartners_ = on;
    emit changed();
    // The partners are read on the first switch to on. Later switches reuse the list and keep the
    // shares edited so far.
    if (!on || partners_)
        co_return;
    partnersLoading_ = true;
    emit changed();
    std::optional<QList<ZakatPartnerPrefill>> loaded;
    try {
        loaded = co_await service->loadPartners(organizationId_, LocalIso::todayEnd());
    } catch (const std::exception &) {
        loaded.reset();
    }
    if (!self)
        co_return;
    if (loaded) {
        partners_ = *loaded;
        partnerShares_.clear();
        for (const ZakatPartnerPrefill &p : *loaded)
            partnerShares_.append({p.partnerId, p.sharePercent});
    } else {
        // An empty list marks the read as done, and save() then treats the split as not in force.
        partners_ = QList<ZakatPartnerPrefill>();
    }
    partnersLoading_ = false;
    emit changed();
}

// ---- setters -------------------------------------------------------------------------------------------

std::optional<double> ZakatController::parseBox(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void ZakatController::_setOptional(std::optional<double> &field, const QString &text)
{
    field = parseBox(text);
    emit changed();
}

void ZakatController::setGoldPrice(const QString &text) { _setOptional(goldPrice_, text); }
void ZakatController::setOutsideWealth(const QString &text) { _setOptional(outsideWealth_, text); }
void ZakatController::setStagnant(const QString &text) { _setOptional(stagnant_, text); }
void ZakatController::setExpiredCounted(const QString &text) { _setOptional(expiredCounted_, text); }
void ZakatController::setReceived(const QString &text) { _setOptional(received_, text); }

void ZakatController::setCash(const QString &text)
{
    // An emptied or unreadable box becomes 0 and not "no value", because branchInputs() falls back
    // to the loaded cash when cash_ is empty. The bank box works the same way.
    cash_ = parseBox(text).value_or(0.0);
    emit changed();
}

void ZakatController::setBank(const QString &text)
{
    bank_ = parseBox(text).value_or(0.0);
    emit changed();
}

void ZakatController::setCustomerTicked(const QString &customerId, bool ticked)
{
    // The exceptions are stored, not the ticks, so a customer who first appears after a reload
    // starts out ticked.
    if (ticked)
        unticked_.remove(customerId);
    else
        unticked_.insert(customerId);
    emit changed();
}

void ZakatController::setAllTicked(bool ticked)
{
    // Covers all matches of the current search, including those beyond customerLimit_. Customers
    // outside the search keep their state.
    for (const ZakatCustomerDebt &debt : filteredCustomers()) {
        if (ticked)
            unticked_.remove(debt.customerId);
        else
            unticked_.insert(debt.customerId);
    }
    emit changed();
}

void ZakatController::setCustomerQuery(const QString &text)
{
    customerQuery_ = text;
    // A new search starts again at one page, whatever showMoreCustomers had added.
    customerLimit_ = kCustomerPage;
    emit changed();
}

void ZakatController::showMoreCustomers()
{
    customerLimit_ += kCustomerPage;
    emit changed();
}

void ZakatController::setHawlDate(const QDate &date)
{
    hawlDate_ = date;
    emit changed();
}

void ZakatController::setCalendar(ZakatCalendar calendar)
{
    calendar_ = calendar;
    emit changed();
}

void ZakatController::setPartnerShare(const QString &partnerId, const QString &text)
{
    const double value = parseBox(text).value_or(0.0);
    // The binding is a reference, so the share is changed in place and the partners keep their
    // order. An unknown partner is appended after the loop.
    for (auto &[id, percent] : partnerShares_) {
        if (id == partnerId) {
            percent = value;
            emit changed();
            return;
        }
    }
    partnerShares_.append({partnerId, value});
    emit changed();
}

// ---- derived ---------------------------------------------------------------------------------------------

double ZakatController::branchZakatOf(const ZakatSnapshot &snapshot)
{
    // branchZakat() can throw; such a snapshot counts as 0, and payableSnapshot() therefore does
    // not offer it for payment.
    try {
        return snapshot.branchZakat();
    } catch (const std::exception &) {
        return 0;
    }
}

std::optional<ZakatSnapshot> ZakatController::latestOfThisBranch() const
{
    const auto it = snapshots_.constFind(organizationId_);
    if (it == snapshots_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<double> ZakatController::_savedAmountOfThisBranch() const
{
    const std::optional<ZakatSnapshot> latest = latestOfThisBranch();
    if (!latest)
        return std::nullopt;
    return latest->branchAmount;
}

ZakatBranchAmounts ZakatController::latestBranchAmounts() const
{
    ZakatBranchAmounts amounts;
    for (const auto &[id, name] : branchNames_) {
        const auto it = snapshots_.constFind(id);
        // A branch without a snapshot is passed on with no amount, so the calculator can tell it
        // from a branch saved with 0.
        amounts.append({id, it == snapshots_.constEnd() ? std::nullopt : std::optional<double>(it->branchAmount)});
    }
    return amounts;
}

ZakatBranchInputs ZakatController::branchInputs() const
{
    ZakatBranchInputs in;
    in.stockAtPublicPrice = figures_ ? figures_->stock.stockValue : 0.0;
    in.expiredCounted = expiredCounted_;
    in.stagnantStock = stagnant_;
    // A typed value wins, even 0; then the loaded figure; then 0 before the first load.
    in.cash = cash_ ? *cash_ : (figures_ ? figures_->cash : 0.0);
    in.bank = bank_ ? *bank_ : (figures_ ? figures_->bank : 0.0);
    in.collectibleDebts = collectibleDebts();
    in.uncollectibleReceived = received_;
    in.supplierDues = figures_ ? figures_->supplierDues : 0.0;
    in.supplierDebits = figures_ ? figures_->supplierDebits : 0.0;
    return in;
}

double ZakatController::branchAmount() const
{
    return ZakatCalculator::branchAmount(branchInputs());
}

double ZakatController::collectibleDebts() const
{
    return figures_ ? ZakatCalculator::collectibleDebts(figures_->customerDebts, unticked_) : 0.0;
}

bool ZakatController::sharesBalanced() const
{
    QList<double> percentages;
    for (const auto &[id, percent] : partnerShares_)
        percentages << percent;
    return ZakatCalculator::sharesBalanced(percentages);
}

double ZakatController::sharesSum() const
{
    double sum = 0;
    for (const auto &[id, percent] : partnerShares_)
        sum += percent;
    return sum;
}

ZakatVerdict ZakatController::verdict() const
{
    // Judges the saved amounts, so edits to this branch's form do not show here until save().
    // Calendar, gold price and outside wealth are taken live from the form.
    return ZakatCalculator::verdict(calendar_, goldPrice_, latestBranchAmounts(), outsideWealth_);
}

double ZakatController::pharmacyZakat() const
{
    // An unpaid snapshot fixes the figure at what was saved, so editing the gold price does not
    // move the sum to be paid.
    if (const std::optional<ZakatSnapshot> payable = payableSnapshot())
        return branchZakatOf(*payable);
    const ZakatVerdict v = verdict();
    if (const auto *judged = std::get_if<ZakatJudged>(&v); judged && judged->reached) {
        const double saved = _savedAmountOfThisBranch().value_or(0.0);
        // A saved amount of 4000 at a rate of 0.025 gives 100; a negative or missing amount gives
        // 0.
        return saved > 0 ? saved * judged->rate : 0.0;
    }
    return 0;
}

std::optional<ZakatSnapshot> ZakatController::payableSnapshot() const
{
    const std::optional<ZakatSnapshot> latest = latestOfThisBranch();
    // Two signs of payment are checked: an expense linked to this snapshot, and hawlPaid_, which
    // was asked for the snapshot's hawl date.
    if (!latest || latest->expenseId || hawlPaid_)
        return std::nullopt;
    if (!Money::isPositive(branchZakatOf(*latest)))
        return std::nullopt;
    return latest;
}

std::optional<QList<ZakatPartnerShare>> ZakatController::partnerSplit() const
{
    const std::optional<double> saved = _savedAmountOfThisBranch();
    if (!saved)
        return std::nullopt;
    // Left empty unless the verdict is reached, so the calculator still receives the saved amount
    // and the shares but no zakat to divide.
    std::optional<double> zakat;
    const ZakatVerdict v = verdict();
    if (const auto *judged = std::get_if<ZakatJudged>(&v); judged && judged->reached)
        zakat = pharmacyZakat();
    return ZakatCalculator::partnerSplit(zakat, partnerShares_, *saved);
}

bool ZakatController::hasUnsavedChange() const
{
    const std::optional<double> saved = _savedAmountOfThisBranch();
    // False until figures are loaded and a snapshot exists. Money::equals is used because the
    // amounts are doubles built from sums.
    return figures_ && saved && !Money::equals(*saved, branchAmount());
}

std::optional<double> ZakatController::goldPriceHint() const
{
    // The price saved for this branch comes first, then the first one found in the order of
    // branchNames_.
    if (const std::optional<ZakatSnapshot> latest = latestOfThisBranch(); latest && latest->goldPrice)
        return latest->goldPrice;
    for (const auto &[id, name] : branchNames_) {
        const auto it = snapshots_.constFind(id);
        if (it != snapshots_.constEnd() && it->goldPrice)
            return it->goldPrice;
    }
    return std::nullopt;
}

bool ZakatController::isLate() const
{
    return ZakatCalculator::isLate(dayStart(hawlDate_), Clock::now());
}

QList<ZakatCustomerDebt> ZakatController::filteredCustomers() const
{
    if (!figures_)
        return {};
    const QString query = ArabicSearch::normalizeTerm(customerQuery_);
    // With nothing to search for, the full list is returned in its loaded order.
    if (query.isEmpty())
        return figures_->customerDebts;
    QList<ZakatCustomerDebt> matches;
    for (qsizetype i = 0; i < figures_->customerDebts.size(); ++i)
        if (foldedNames_.at(i).contains(query))
            matches << figures_->customerDebts.at(i);
    return matches;
}
