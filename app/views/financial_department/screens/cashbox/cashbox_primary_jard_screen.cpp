/*
 * Draws the page where a manager enters the opening amount of each money box, or corrects those
 * amounts once a count is stored. The constructor picks the organization, draws the page and
 * starts _hydrate, which reads the boxes and the stored count and hands _settle over to redraw.
 * The form reports typed amounts into _values, and _save turns them into a new session or into
 * changes to the stored one. _hasExisting selects between the two, while _loading and _saving
 * decide what is drawn and whether the start button works.
 */
#include "views/financial_department/screens/cashbox/cashbox_primary_jard_screen.h"

#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "views/shell/desktop_layout.h"
#include "services/money/cashbox_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/cashbox/jard_box_form.h"
#include "views/financial_department/widgets/add_bank_sheet.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {
const QString kPrefillLabel = QStringLiteral("الرصيد الافتتاحي الحالي");

QString pageTitle(bool editing)
{
    if (editing)
        return QStringLiteral("تعديل الرصيد الافتتاحي");
    return tx(u"جرد الصندوق الافتتاحي (رأس المال)", u"Opening Cashbox Count (Capital)", u"Açılış Kasa Sayımı (Sermaye)");
}
} // namespace

CashboxPrimaryJardScreen::CashboxPrimaryJardScreen(bool fromWizard, QWidget *parent) : QWidget(parent), fromWizard_(fromWizard)
{
    setObjectName(QStringLiteral("CashboxPrimaryJardScreen"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    _orgId = SessionContext::organizationId();
    // A blank id is turned into none here, so the rest of the class only has to test _orgId for
    // presence.
    if (_orgId && _orgId->trimmed().isEmpty())
        _orgId.reset();
    // Without an organization no load is started, so nothing later would clear _loading.
    if (!_orgId)
        _loading = false;
    render();
    if (_orgId)
        startDetached(_hydrate(*_orgId), this);
}

// Rebuilds the whole page from the members. The order of the tests matters: missing rights win
// over a missing organization, that wins over a running load, and only the last branch creates the
// form and the start button.
void CashboxPrimaryJardScreen::render()
{
    clearLayout(outer_);
    // Both pointers lead into the page just cleared. They stay null in every branch but the last,
    // so code that runs after a redraw has to test them.
    form_ = nullptr;
    start_ = nullptr;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    const bool manager = CashboxAccess::isManager();
    if (!manager) {
        column->addWidget(CashboxAccess::accessDeniedPanel(content));
    } else if (!_orgId) {
        auto *none = new QLabel(CashboxTexts::kNoPharmacy, content);
        none->setObjectName(QStringLiteral("cashbox_no_pharmacy"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    } else if (_loading) {
        column->addWidget(CashboxWidgets::spinner(content, QStringLiteral("primary_jard_loading")), 0, Qt::AlignCenter);
    } else {
        auto *panel = new QFrame(content);
        panel->setObjectName(QStringLiteral("primary_jard_info"));
        auto *panelColumn = new QVBoxLayout(panel);
        auto *heading = new QLabel(tx(u"كم عندك الآن؟", u"How much do you have now?", u"Su an ne kadarin var?"), panel);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        panelColumn->addWidget(heading);
        auto *text = new QLabel(tx(u"عشان نبدأ صح، احكيلنا كم كاش وكم بكل بنك بتستخدمه.",
                                   u"To start right, tell us how much cash and how much in each bank you use.",
                                   u"Doğru başlamak için nakdini ve her banka bakiyeni gir."),
                                panel);
        text->setWordWrap(true);
        panelColumn->addWidget(text);
        column->addWidget(panel);
        std::optional<QString> prefillLabel;
        if (_hasExisting)
            prefillLabel = kPrefillLabel;
        // The callback replaces _values as a whole, so a box absent from the snapshot is absent
        // from _values too. _prefill keeps the loaded amounts apart from the typed ones, which
        // lets _confirmValueFor compare them.
        form_ = new JardBoxForm(_boxes, false, [this](const CashboxAmounts &snapshot) { _values = snapshot; }, _prefill,
                                prefillLabel, content);
        column->addWidget(form_);
        auto *addBank = new QPushButton(CashboxTexts::addAnotherBank(), content);
        addBank->setObjectName(QStringLiteral("primary_jard_add_bank"));
        addBank->setFlat(true);
        connect(addBank, &QPushButton::clicked, this, [this] { startDetached(_addBank(), this); });
        column->addWidget(addBank, 0, Qt::AlignLeading);
        start_ = new QPushButton(QStringLiteral("✓ ") + tx(u"ابدأ", u"Start", u"Basla"), content);
        start_->setObjectName(QStringLiteral("primary_jard_start"));
        // A redraw during a save creates a new button, which has to start disabled as well.
        start_->setEnabled(!_saving);
        connect(start_, &QPushButton::clicked, this, [this] { startDetached(_save(), this); });
        column->addWidget(start_);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer_->addWidget(new DesktopPageScaffold(pageTitle(_hasExisting), scroll, {}, std::nullopt, nullptr,
                                              _hasExisting || fromWizard_ || !manager));
}

// The id is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<void> CashboxPrimaryJardScreen::_hydrate(QString organizationId)
{
    QPointer<CashboxPrimaryJardScreen> self(this);
    // The lambda's captures live in the function object, not in the coroutine it starts, so the
    // object is kept in this frame until finishLoad has been awaited.
    const std::function<QCoro::Task<void>()> read = [this, self, organizationId]() -> QCoro::Task<void> {
        const QList<CashboxBox> boxes = co_await _counts.resolveBoxes(organizationId);
        const std::optional<CashboxCountWithLines> existing = co_await _counts.getPrimarySession(organizationId);
        if (!self)
            co_return;
        // With no stored count, whatever an earlier load left is dropped, since _addBank runs this
        // load again on the same page.
        if (!existing) {
            _boxes = boxes;
            _hasExisting = false;
            _prefill.reset();
            _lineIds.clear();
        } else {
            CashboxService cashbox;
            const QList<SetupBankRow> setup = co_await cashbox.setupBankRows(organizationId);
            if (!self)
                co_return;
            // Keyed by pivotId and looked up below with a box's organizationBankId.
            QHash<QString, double> setupOpening;
            for (const SetupBankRow &row : setup)
                setupOpening.insert(row.pivotId, row.opening);
            CashboxAmounts prefill;
            QHash<QString, QString> lineIds;
            QSet<int> matched;
            for (const CashboxBox &box : boxes) {
                const QString boxAccount = box.organizationBankId.value_or(QString());
                int found = -1;
                for (int i = 0; i < existing->lines.size() && found < 0; ++i) {
                    const CashboxCountLineModel &line = existing->lines.at(i);
                    // A line without an id is passed over, because _save could not address it in
                    // an update.
                    if (!line.id || matched.contains(i))
                        continue;
                    const QString lineAccount = line.organizationBankId.value_or(QString());
                    // The test for an empty account keeps a box without an account from matching
                    // every line that has none, such as a cash box taking a bank line.
                    const bool sameAccount = !boxAccount.isEmpty() && lineAccount == boxAccount;
                    const bool bothCash = box.isCash() && line.walletKind == QLatin1String("cash");
                    // A bank line stored without an account is matched by its bank alone. The box
                    // must have a bankId, otherwise two absent ids would compare as equal.
                    const bool legacyBank = box.walletKind == QLatin1String("bank") && box.bankId && lineAccount.isEmpty() &&
                                            line.walletKind == QLatin1String("bank") && line.bankId == box.bankId;
                    if (sameAccount || bothCash || legacyBank)
                        found = i;
                }
                // A matched box gets an amount and a line id. A bank account without a line gets
                // an amount only, and the missing id is what makes _save add it instead of
                // updating it. Any other unmatched box gets neither.
                if (found >= 0) {
                    matched.insert(found);
                    prefill.insert(box.key(), existing->lines.at(found).countedAmount);
                    lineIds.insert(box.key(), *existing->lines.at(found).id);
                } else if (box.walletKind == QLatin1String("bank") && !boxAccount.isEmpty()) {
                    // An account added after the opening count starts at its setup opening balance.
                    prefill.insert(box.key(), setupOpening.value(boxAccount, 0));
                }
            }
            // The results were collected in locals and are assigned together after the last wait,
            // so a failure while reading the setup rows leaves the earlier state whole.
            _hasExisting = true;
            _boxes = boxes;
            _prefill = prefill;
            _lineIds = lineIds;
        }
    };
    const std::function<void()> settle = [this] { _settle(); };
    co_await CashboxWidgets::finishLoad(this, read, settle);
}

void CashboxPrimaryJardScreen::_settle()
{
    // Cleared before the redraw, because render would otherwise show the spinner again.
    _loading = false;
    render();
}
QCoro::Task<void> CashboxPrimaryJardScreen::_addBank()
{
    if (!_orgId)
        co_return;
    QPointer<CashboxPrimaryJardScreen> self(this);
    const bool added = co_await AddBankSheet::open(this, *_orgId, CashboxTexts::addAnotherBank());
    if (!added || !self)
        co_return;
    // Drawing the spinner first removes the form and its start button, so nothing can be submitted
    // for the old box list while the new one is read.
    _loading = true;
    render();
    co_await _hydrate(*_orgId);
}

// Text for one box in the confirmation. With 500 loaded and 650 typed it gives both formatted
// amounts with an arrow between them; with 500 typed again it gives one amount. A box missing from
// _values counts as 0.
QString CashboxPrimaryJardScreen::_confirmValueFor(const CashboxBox &box) const
{
    const double amount = _values.value(box.key(), 0);
    const QString shown = CurrencyHelper::formatAmount(amount);
    if (_prefill && _prefill->contains(box.key())) {
        const double before = _prefill->value(box.key());
        if (before != amount)
            return CurrencyHelper::formatAmount(before) + QStringLiteral(" ← ") + shown;
    }
    return shown;
}

QCoro::Task<void> CashboxPrimaryJardScreen::_save()
{
    if (!_orgId || !SessionContext::actingUserId() || _boxes.isEmpty() || _saving)
        co_return;
    QPointer<CashboxPrimaryJardScreen> self(this);
    ConfirmDialogArgs args;
    args.message = tx(u"هذه الأرقام تُعرِّف رأس المال الافتتاحي للصيدلية وتتأسس عليها كل التقارير المالية.",
                      u"These figures define the pharmacy's opening capital and every financial report builds on them.",
                      u"Bu rakamlar eczanenin açılış sermayesini tanımlar ve tüm mali raporlar bunlara dayanır.");
    // A first count lists every box, unanswered ones as 0. A correction lists only boxes with a
    // value, the same ones the write below sends.
    for (const CashboxBox &box : _boxes)
        if (!_hasExisting || _values.contains(box.key()))
            args.details << ConfirmDetail{box.label, _confirmValueFor(box), false};
    const bool confirmed = co_await AppConfirmDialog::show(
        this, ConfirmKind::danger, tx(u"اعتماد الأرصدة الافتتاحية", u"Confirm opening balances", u"Açılış bakiyelerini onayla"), args);
    if (!confirmed || !self)
        co_return;
    // Read again after the dialog: the operator of a shared terminal may have changed meanwhile.
    const std::optional<QString> acting = SessionContext::actingUserId();
    if (!CashboxAccess::isManager() || !acting) {
        startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), this), this);
        co_return;
    }
    // The member covers buttons created by a later render, and the call below covers the one on
    // screen now.
    _saving = true;
    if (start_)
        start_->setEnabled(false);
    const QString organizationId = *_orgId;
    const QString actingUser = *acting;
    const std::function<QCoro::Task<void>()> write = [this, organizationId, actingUser]() -> QCoro::Task<void> {
        // Say cash has line L1, bank A has line L2 and bank B has none, with values 100, 200 and
        // 50. Then lineUpdates holds L1 with 100 and L2 with 200, while B goes into addedBoxes
        // with 50 in addedAmounts.
        if (_hasExisting) {
            QHash<QString, double> lineUpdates;
            CashboxAmounts addedAmounts;
            QList<CashboxBox> addedBoxes;
            for (const CashboxBox &box : _boxes) {
                const QString key = box.key();
                // A box without a value is left out of the update altogether, not sent as 0.
                if (!_values.contains(key))
                    continue;
                if (_lineIds.contains(key)) {
                    lineUpdates.insert(_lineIds.value(key), _values.value(key));
                } else {
                    addedBoxes << box;
                    addedAmounts.insert(key, _values.value(key));
                }
            }
            co_await _counts.updatePrimarySession(lineUpdates, addedAmounts, addedBoxes, organizationId, actingUser);
        } else {
            co_await _counts.saveSession(_boxes, _values, true, std::nullopt, organizationId, actingUser);
        }
    };
    const std::function<void()> leaveBusy = [this] {
        _saving = false;
        // The page may have been redrawn without a start button while the write was running.
        if (start_)
            start_->setEnabled(true);
    };
    co_await CashboxWidgets::finishSave(this, write, leaveBusy, CashboxTexts::balanceAdjusted(), QVariant(true));
}
