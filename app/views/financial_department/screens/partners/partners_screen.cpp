/*
 * Draws the partners and capital page and runs its forms: adding, editing or deleting a partner,
 * paying capital in, withdrawing, browsing movements, and splitting shares or opening capital. The
 * constructor renders and starts _hydrate, which reads the balance sheet, partners and wallets,
 * stores them in the screen's members and calls render to pick a frame and build a fresh body.
 * Forms are separate widgets opened in sheets with copies of the data they need. A sheet closed
 * with true, or a history with a deletion, leads back through _hydrate, so figures come from a new
 * read. Two counters, generation_ and tilesGeneration_, make late work from an older load or body
 * drop out.
 */
#include "views/financial_department/screens/partners/partners_screen.h"

#include "core/utils/local_iso.h"
#include "core/localization/retranslate_in_place.h"

#include "core/error/state_errors.h"
#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/utils/settled_task.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "services/partners/organization_partners_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/partners/partners_parts.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/finance_movement_sheet.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"
#include "views/shell/desktop_layout.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace PartnersParts;

namespace {
const QString kTitle = QStringLiteral("الشركاء ورأس المال");
const QString kAddPartner = QStringLiteral("أضف شريك");
const QColor kAccent = QColor::fromRgba(0xFF3CC3DF);
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kGreen = QColor::fromRgba(0xFF6FD195);

// Fixed two decimals without a currency sign, so 12.5 becomes "12.50"; the confirmation rows of a
// movement use it.
QString two(double v)
{
    return QString::number(v, 'f', 2);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Profit withdrawal is the fallback: a row that is neither a contribution nor a capital withdrawal
// gets that label, so a new kind of movement needs its own test above the last return.
QString _movementLabel(const OrganizationPartnerContributionModel &m)
{
    if (m.isContribution())
        return QStringLiteral("رأس مال");
    if (m.isCapitalWithdrawal())
        return QStringLiteral("سحب رأس مال");
    return QStringLiteral("سحب أرباح");
}

// What a form's save switches while it runs: the saving flag and its button.
std::function<void(bool)> busyOf(bool *saving, QPushButton *button, QString idleText)
{
    // Holds raw pointers into the form, so it must not run once the form is destroyed. The idle
    // text is a copy, which lets the button get its own wording back after a failed save.
    return [saving, button, idleText](bool on) {
        *saving = on;
        button->setEnabled(!on);
        button->setText(on ? QStringLiteral("…") : idleText);
    };
}

QLabel *grey(const QString &text, QWidget *parent, const QString &name)
{
    QLabel *l = FinanceKit::label(text, 11, QFont::Normal, ColorsManager::grayLight500(), parent, name);
    return l;
}

// A new partner or the name, capacity and note of one.
class _PartnerForm : public QWidget {
public:
    // The type is read from the member existing_, not from the parameter, which has been moved
    // from by then. This works because existing_ is declared before _type; swapping the two
    // declarations would read an unset member.
    _PartnerForm(QString organizationId, std::optional<OrganizationPartnerModel> existing, bool first)
        : orgId_(std::move(organizationId)), existing_(std::move(existing)), first_(first),
          _type(existing_ ? existing_->type : QStringLiteral("partner"))
    {
        setObjectName(QStringLiteral("partner_form"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new FinanceFieldLabel(QStringLiteral("الاسم"), this));
        AppTextFormField::Options options;
        options.validator = FinanceKit::required;
        _nameController = new AppTextFormField(options, this);
        _nameController->setObjectName(QStringLiteral("partner_name_field"));
        // The error label is created here and handed back through nameError_; _submit passes it to
        // the check together with the field.
        column->addWidget(FinanceKit::withError(_nameController, QStringLiteral("partner_name_field"), &nameError_, this));
        column->addWidget(new FinanceFieldLabel(QStringLiteral("الصفة"), this));
        type_ = new QComboBox(this);
        type_->setObjectName(QStringLiteral("partner_type_field"));
        // The stored code travels as item data and the translated label is just what is shown, so
        // changing a label does not alter what gets saved.
        for (const char *t : {"owner", "partner", "investor", "mudarib"})
            type_->addItem(typeLabel(QString::fromLatin1(t)), QString::fromLatin1(t));
        if (type_->findData(_type) < 0)
            type_->addItem(typeLabel(_type), _type); // a capacity stored by another version stays choosable
        // The fallback item above guarantees a match, so the index is not -1 and the box does not
        // start blank.
        type_->setCurrentIndex(type_->findData(_type));
        column->addWidget(type_);
        mudarib_ = grey(QStringLiteral("المضارب بيشارك بجهده: ما بيتحمّل خسارة إلا على مال دفعه، ونسبته من الأرباح بتتحدد من «توزيع النسب» كنسبة متفق عليها."),
                        this, QStringLiteral("partner_mudarib_note"));
        column->addWidget(mudarib_);
        // Connected after the initial selection, so that selection does not fire the handler; the
        // direct setVisible call below sets the note's first state instead.
        connect(type_, &QComboBox::currentIndexChanged, this, [this] {
            _type = type_->currentData().toString();
            mudarib_->setVisible(_type == QLatin1String("mudarib"));
        });
        mudarib_->setVisible(_type == QLatin1String("mudarib"));
        column->addWidget(new FinanceFieldLabel(QStringLiteral("ملاحظة (اختياري)"), this));
        _notesController = FinanceKit::noteField(this, QStringLiteral("partner_note_field"));
        column->addWidget(_notesController);
        column->addWidget(grey(QStringLiteral("نسبة الأرباح افتراضياً حسب رأس مال كل شريك، وبتتعدّل من «توزيع النسب» إذا اتفقتوا على غيرها. الخسارة دايماً حسب رأس المال."),
                               this, QStringLiteral("partner_shares_hint")));
        submit_ = FinanceKit::wideButton(submitText(), this, QStringLiteral("partner_submit"));
        // A click handler cannot await, so the coroutine is started detached with the form as its
        // context.
        connect(submit_, &QPushButton::clicked, this, [this] { startDetached(_submit(), this); });
        column->addSpacing(8);
        column->addWidget(submit_);
        if (existing_) {
            _nameController->setText(existing_->name);
            _notesController->setPlainText(existing_->notes.value_or(QString()));
        }
    }

    bool _isEdit() const { return existing_.has_value(); }

    // Validates, checks permission, then hands the write to saveAndClose. Each failed check
    // returns before the service is called and leaves the form open with its input.
    QCoro::Task<void> _submit()
    {
        // A second click during a running save ends here; the flag is switched by the busy
        // callback, not in this method.
        if (saving_)
            co_return;
        if (!FinanceKit::check(_nameController, nameError_))
            co_return;
        if (!FinanceKit::allowedOrSnack(this))
            co_return;
        const QString name = _nameController->text().trimmed();
        const QString note = _notesController->toPlainText().trimmed();
        // Passed for both share arguments of createPartner. The first partner starts with 100 and
        // 100, one added later with 0 and 0, so adding someone does not push the stored total past
        // 100. Edits do not send it.
        const double share = first_ ? 100.0 : 0.0;
        const QString org = orgId_;
        const QString type = _type;
        const std::optional<QString> id = existing_ ? std::optional<QString>(existing_->id) : std::nullopt;
        // Captures copies and not the form, so the write does not depend on the widget. A
        // coroutine lambda reads its captures from the closure object, hence the named local,
        // which stays alive across the co_await below.
        const std::function<QCoro::Task<void>()> write = [id, name, note, org, type, share]() -> QCoro::Task<void> {
            // The two calls order their arguments differently: the organization comes last on
            // update but third on create. They are plain strings, so a swap would still compile.
            if (id)
                co_await partnersService().updatePartner(*id, name, note, type, org);
            else
                co_await partnersService().createPartner(name, note, org, type, share, share);
        };
        const std::function<void(bool)> busy = busyOf(&saving_, submit_, submitText());
        co_await FinanceKit::saveAndClose(this, write, busy);
    }

private:
    // Serves both as the button's first label and as the text restored after a save, which keeps
    // the two equal.
    QString submitText() const { return _isEdit() ? QStringLiteral("حفظ التعديل") : QStringLiteral("أضف"); }

    QString orgId_;
    std::optional<OrganizationPartnerModel> existing_;
    // True when the list was empty as the form was opened; it decides the starting shares in
    // _submit.
    bool first_;
    // The capacity code currently selected, kept in step by the combo box handler and read on
    // submit.
    QString _type;
    bool saving_ = false;
    AppTextFormField *_nameController = nullptr;
    QPlainTextEdit *_notesController = nullptr;
    QLabel *nameError_ = nullptr;
    QComboBox *type_ = nullptr;
    QLabel *mudarib_ = nullptr;
    QPushButton *submit_ = nullptr;
};

// Capital put in, or money taken out of the partner's profit or capital, against a wallet.
class _MovementForm : public QWidget {
public:
    // The direction is fixed for the life of the form by capitalIn. Withdrawals get the choice
    // between profit and capital and a line with the available amount; contributions get neither.
    _MovementForm(QString organizationId, QString actingUserId, OrganizationPartnerModel partner, std::optional<PartnerEquityLine> line,
                  bool capitalIn, QList<WalletOption> wallets)
        : orgId_(std::move(organizationId)), userId_(std::move(actingUserId)), partner_(std::move(partner)), line_(std::move(line)),
          in_(capitalIn), date_(Clock::now())
    {
        setObjectName(QStringLiteral("partner_movement_form"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // available_ is created in this branch alone and stays null for contributions, so
        // showAvailable must not be called for them.
        if (!_isIn()) {
            column->addWidget(new FinanceFieldLabel(QStringLiteral("السحب من"), this));
            auto *choices = new QHBoxLayout;
            // Profit comes first and starts checked, matching the default false of fromCapital_.
            // If one of the two changes, the other must follow, or the form would withdraw from a
            // source other than the one highlighted.
            for (const bool capital : {false, true}) {
                auto *b = new QPushButton(capital ? QStringLiteral("رأس المال") : QStringLiteral("الأرباح"), this);
                b->setObjectName(capital ? QStringLiteral("movement_from_capital") : QStringLiteral("movement_from_profit"));
                b->setCheckable(true);
                // Qt groups auto-exclusive buttons by parent, so both need the same parent for one
                // to release the other.
                b->setAutoExclusive(true);
                b->setChecked(!capital);
                // Switching the source changes both the caption and the figure, so the line is
                // redrawn right after the flag is set.
                connect(b, &QPushButton::clicked, this, [this, capital] {
                    fromCapital_ = capital;
                    showAvailable();
                });
                choices->addWidget(b, 1);
            }
            column->addLayout(choices);
            available_ = FinanceKit::label(QString(), 12, QFont::DemiBold, QColor(), this, QStringLiteral("movement_available"));
            column->addWidget(available_);
            showAvailable();
        }
        column->addWidget(new FinanceFieldLabel(QStringLiteral("المبلغ (₪)"), this));
        amount_ = CashboxWidgets::amountField(this, QStringLiteral("movement_amount"), FinanceKit::positiveAmount);
        column->addWidget(FinanceKit::withError(amount_, QStringLiteral("movement_amount"), &amountError_, this));
        // chosen_ and date_ are passed by address, so the shared fields work directly on this
        // form's members and _submit reads the result there. They therefore have to stay members
        // and not become locals.
        const FinanceKit::MovementFields fields = FinanceKit::movementFields(
            column, this, wallets, _isIn() ? QStringLiteral("لوين بدخل المبلغ؟") : QStringLiteral("من وين بيسحب؟"),
            _isIn() ? QStringLiteral("لوين بدخل؟") : QStringLiteral("من وين؟"), &chosen_, &date_, submitText(),
            [this] { startDetached(_submit(), this); });
        note_ = fields.note;
        submit_ = fields.submit;
    }

    bool _isIn() const { return in_; }

    // What the partner has to take from: none without an equity line; never below 0.
    std::optional<double> _available() const
    {
        // No line means the amount is unknown, which differs from zero: the label is hidden and no
        // excess is worked out, where a zero would mark the full withdrawal as debt.
        if (!line_)
            return std::nullopt;
        // The clamp keeps an overdrawn partner from showing a negative balance. With a remaining
        // share of -50, the available amount is 0 and a withdrawal of 30 counts as an excess of
        // 30, not 80.
        return std::max(0.0, fromCapital_ ? line_->capital : line_->remainingShare);
    }

    // Checks the input, shows a confirmation built from it, then records the movement. Taking more
    // than is available is not blocked; it adds a highlighted row to the confirmation.
    QCoro::Task<void> _submit()
    {
        // Also receives whether a wallet was picked, which the dereference of chosen_ further down
        // relies on.
        if (!FinanceKit::movementReady(this, saving_, amount_, amountError_, chosen_.has_value()))
            co_return;
        const double amount = FinanceKit::number(amount_->text()).value_or(0);
        const std::optional<double> available = _isIn() ? std::nullopt : _available();
        // With 200 available and 250 entered the excess is 50, shown as "50.00" in the highlighted
        // row. Contributions and partners without an equity line give 0.
        const double excess = available ? amount - *available : 0.0;
        // Amount and wallet are copied before the dialog opens, so the write uses the same values
        // the dialog lists.
        const WalletOption wallet = *chosen_;
        ConfirmDialogArgs args;
        args.message = _isIn() ? QStringLiteral("المبلغ رح يدخل على المحفظة ويزيد رأس مال الشريك.")
                       : fromCapital_
                           ? QStringLiteral("المبلغ رح يطلع من المحفظة وينزل من رأس مال الشريك — ونسبته من الأرباح بتنزل معه إذا النسب حسب رأس المال.")
                           : QStringLiteral("المبلغ رح يطلع من المحفظة وينزل من حصة الشريك من الأرباح. السحب مش مصروف — ما بينقّص الأرباح.");
        args.details << ConfirmDetail{QStringLiteral("الشريك"), partner_.name, false} << ConfirmDetail{QStringLiteral("المبلغ"), two(amount), false}
                     << ConfirmDetail{QStringLiteral("المحفظة"), wallet.label, false};
        if (available)
            args.details << ConfirmDetail{availableCaption(), two(*available), false};
        // Compared with the money tolerance and not with zero, so a rounding remainder from double
        // arithmetic does not announce a debt.
        if (Money::exceedsTolerance(excess))
            args.details << ConfirmDetail{QStringLiteral("أكبر بـ"), two(excess) + QStringLiteral(" — بيصير دَين على الشريك"), true};
        const QString title = _isIn() ? QStringLiteral("إضافة رأس مال")
                                      : (fromCapital_ ? QStringLiteral("سحب من رأس المال") : QStringLiteral("سحب من الأرباح"));
        const ConfirmKind kind = _isIn() ? ConfirmKind::info : ConfirmKind::warning;
        // Yields the id of the user the movement is recorded under; an empty result ends the
        // submit with nothing written.
        const std::optional<QString> acting = co_await FinanceKit::confirmActing(this, kind, title, args);
        if (!acting)
            co_return;
        const QString note = note_->toPlainText().trimmed();
        // A blank note is sent as no description and not as an empty string.
        const std::optional<QString> description = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        using Record = QCoro::Task<QString> (OrganizationPartnersService::*)(QString, QString, double, QDateTime, std::optional<QString>, QString,
                                                                             std::optional<QString>, std::optional<QString>, QString);
        // The three service methods share one signature, so the choice is made once as a member
        // pointer and a single call below serves them all. Changing the parameters of one of them
        // breaks the build here.
        const Record record = _isIn()        ? &OrganizationPartnersService::recordContribution
                              : fromCapital_ ? &OrganizationPartnersService::recordCapitalWithdrawal
                                             : &OrganizationPartnersService::recordWithdrawal;
        const QString org = orgId_;
        const QString partnerId = partner_.id;
        const QDateTime at = date_;
        const QString user = *acting;
        const std::function<QCoro::Task<void>()> write = [record, org, partnerId, amount, at, description, wallet, user]() -> QCoro::Task<void> {
            // The parentheses around the member pointer expression are required, since the call
            // operator binds tighter than .* does.
            co_await (partnersService().*record)(org, partnerId, amount, at, description, wallet.walletKind(), wallet.ledgerBankId(),
                                                 wallet.ledgerOrganizationBankId(), user);
        };
        const std::function<void(bool)> busy = busyOf(&saving_, submit_, submitText());
        co_await FinanceKit::saveAndClose(this, write, busy);
    }

private:
    QString submitText() const { return _isIn() ? QStringLiteral("سجّل رأس المال") : QStringLiteral("سجّل السحب"); }
    QString availableCaption() const { return fromCapital_ ? QStringLiteral("رأس ماله") : QStringLiteral("رصيده من الأرباح"); }
    // For withdrawals only, as it uses available_ unchecked. Without an equity line the label is
    // hidden and its old text left alone.
    void showAvailable()
    {
        const std::optional<double> a = _available();
        available_->setVisible(a.has_value());
        if (a)
            available_->setText(availableCaption() + QStringLiteral(": ") + FinanceKit::shekel(*a));
    }

    QString orgId_;
    QString userId_;
    OrganizationPartnerModel partner_;
    std::optional<PartnerEquityLine> line_;
    bool in_;
    // Starts at the moment the form is built, so an untouched date records the opening time and
    // not the time of saving.
    QDateTime date_;
    bool fromCapital_ = false;
    // Empty until a wallet is picked; movementReady is told so before _submit reads the value.
    std::optional<WalletOption> chosen_;
    bool saving_ = false;
    QLabel *available_ = nullptr;
    AppTextFormField *amount_ = nullptr;
    QLabel *amountError_ = nullptr;
    QPlainTextEdit *note_ = nullptr;
    QPushButton *submit_ = nullptr;
};

// One partner's latest movements, each deletable with its ledger row; every close reports the
// changed flag.
class _PartnerHistorySheet : public FinanceMovementSheet {
public:
    // The changed flag is shared with _openHistory, which reads it after the sheet has gone.
    _PartnerHistorySheet(QString organizationId, OrganizationPartnerModel partner, std::shared_ptr<bool> changed)
        : FinanceMovementSheet({QStringLiteral("partner_history"), QStringLiteral("ما في حركات لهذا الشريك"), 11, kRed}, std::move(changed)),
          orgId_(std::move(organizationId)), partner_(std::move(partner))
    {
        setObjectName(QStringLiteral("partner_history_sheet"));
        // Called here and not left to the base constructor, because virtual calls made while a
        // base is being constructed do not reach this class's overrides. The organization and
        // partner are already set at this point.
        start();
    }

    QCoro::Task<QList<FinanceMovementLine>> fetchLines() override
    {
        const QList<OrganizationPartnerContributionModel> rows = co_await partnersService().listContributions(orgId_, partner_.id);
        QList<FinanceMovementLine> lines;
        for (const OrganizationPartnerContributionModel &m : rows) {
            // Both kinds of withdrawal share the red upward arrow; the label in the parts tells
            // them apart.
            const bool in = m.isContribution();
            QStringList parts{_movementLabel(m), m.occurredAt.date().toString(QStringLiteral("yyyy-MM-dd"))};
            if (m.description && !m.description->isEmpty())
                parts << *m.description;
            // The delete action keeps its own copy of the row, since the list it came from is gone
            // once this coroutine returns.
            lines.append({in ? QStringLiteral("↓") : QStringLiteral("↑"), in ? kGreen : kRed, m.amount, parts,
                          [this, m] { startDetached(_delete(m), this); }});
        }
        co_return lines;
    }
    QString failureText(const std::exception &e) const override { return errorText(e); }

    // Takes the movement by value because the coroutine outlasts the callback that started it.
    QCoro::Task<void> _delete(OrganizationPartnerContributionModel movement)
    {
        QPointer<_PartnerHistorySheet> self(this);
        ConfirmDialogArgs args;
        args.message = QStringLiteral("رح تنشال من حقوق الشريك ومن الصندوق مع بعض.");
        args.details << ConfirmDetail{_movementLabel(movement), FinanceKit::shekel(movement.amount), false};
        const QString id = movement.id;
        const QString org = orgId_;
        const std::function<QCoro::Task<void>()> remove = [id, org]() -> QCoro::Task<void> {
            co_await partnersService().softDeleteContribution(id, org);
        };
        const std::function<QString(const std::exception &)> failureText = [](const std::exception &e) {
            return QStringLiteral("تعذر الحذف: ") + errorText(e);
        };
        // The order matters: the dialog and the deletion are awaited first, and the pointer is
        // tested afterwards, since the sheet may be closed in the meantime. deleted() is reached
        // only on a true result with the sheet still there.
        if (!co_await FinanceKit::confirmAndDelete(this, QStringLiteral("حذف الحركة؟"), args, remove, failureText) || !self)
            co_return;
        co_await deleted();
    }

private:
    QString orgId_;
    OrganizationPartnerModel partner_;
};
} // namespace

// Draws once before loading, so the page has content at once. A user without permission gets the
// denied panel and no read is started.
PartnersScreen::PartnersScreen(QWidget *parent) : QWidget(parent), frame_(FinanceKit::pageColumn(this, QStringLiteral("PartnersScreen")))
{
    markArabicInEveryLanguage(this);
    orgId_ = SessionContext::organizationId();
    render();
    if (FinanceKit::allowed())
        startDetached(_hydrate(), this);
}

// Empty both before a balance sheet has loaded and when the sheet has no line for this partner.
// Tiles and the movement form accept that as "no figures".
std::optional<PartnerEquityLine> PartnersScreen::_lineOf(const QString &partnerId) const
{
    if (!sheet_)
        return std::nullopt;
    for (const PartnerEquityLine &line : sheet_->partnerEquity.lines)
        if (line.input.partnerId == partnerId)
            return line;
    return std::nullopt;
}

// Loads the page data and redraws, on opening and after changes. It handles its own load errors
// with a snack bar, so callers are not told whether the read worked.
QCoro::Task<void> PartnersScreen::_hydrate()
{
    QPointer<PartnersScreen> self(this);
    // Clearing the loading flag matters here, as no read will follow to do it.
    if (!orgId_) {
        loading_ = false;
        render();
        co_return;
    }
    // Numbers this load. If a reload starts while load 1 is running, the counter becomes 2, and
    // load 1 finds the mismatch when it ends and leaves the members alone.
    const quint64 generation = ++generation_;
    loading_ = true;
    render();
    const QString org = *orgId_;
    std::optional<QString> failure;
    // Starts from the wallets already held, so a later reload keeps them and skips that read.
    QList<WalletOption> wallets = wallets_;
    QList<OrganizationPartnerModel> partners;
    BalanceSheetModel sheet;
    // The balance sheet (the longest read), the partners and, on the first load, the wallets side by
    // side; each awaited before the page is drawn.
    BalanceSheetService sheets;
    // QCoro tasks begin running when created, so the reads overlap and the wait is about that of
    // the slowest, not the sum. The service is declared before the task and so is destroyed after
    // it.
    QCoro::Task<BalanceSheetModel> sheetRead = sheets.compute(LocalIso::todayEnd(), org);
    QCoro::Task<QList<OrganizationPartnerModel>> partnersRead = partnersService().listPartners(org);
    std::optional<QCoro::Task<QList<WalletOption>>> walletsRead;
    if (wallets.isEmpty())
        walletsRead.emplace(loadWalletOptions(FinanceKit::cashLabel(), org));
    std::exception_ptr failed;
    // settle collects an error in failed instead of throwing, so the remaining tasks are still
    // awaited when one read fails.
    if (walletsRead)
        wallets = co_await settle(*walletsRead, failed);
    partners = co_await settle(partnersRead, failed);
    sheet = co_await settle(sheetRead, failed);
    try {
        // Rethrown just to get at the message, after the last of the reads has ended.
        if (failed)
            std::rethrow_exception(failed);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // a slower older load never replaces what a newer one shows
    if (!self || generation != generation_)
        co_return;
    // Reached by the newest load alone; an outdated one returns above and leaves the spinner for
    // its successor to clear.
    loading_ = false;
    ++loadsDone_;
    // The members are not touched on failure, so the page returns to the data of the last good
    // load with the error on top.
    if (failure) {
        render();
        startDetached(AppSnackBar::danger(QStringLiteral("تعذر التحميل: ") + *failure, std::nullopt, this), this);
        co_return;
    }
    // Stored together and right before drawing, so banners, notices and tiles come from the same
    // load.
    wallets_ = wallets;
    partners_ = partners;
    sheet_ = sheet;
    render();
}

void PartnersScreen::render()
{
    // What the frame carries: the title row's percent button while partners exist, the floating
    // button while a pharmacy is known.
    enum Frame { denied, noPharmacy, noPartners, withPartners };
    // Tested in order of precedence: permission first, then the organization, then the list.
    // During the first load the list is still empty, so the frame with the add button already
    // surrounds the spinner.
    const Frame kind = !FinanceKit::allowed() ? denied : !orgId_ ? noPharmacy : partners_.isEmpty() ? noPartners : withPartners;
    // The frame is rebuilt only when its kind changes, while the body is replaced on each render.
    // Adding the first partner moves noPartners to withPartners, which brings in the percent
    // button.
    if (!frame_.holds(kind))
        frame_.rebuild(kind, [this, kind](QWidget *host) {
            QPushButton *fab = nullptr;
            QList<QWidget *> actions;
            if (kind == noPartners || kind == withPartners) {
                fab = new QPushButton(QStringLiteral("👤+ ") + kAddPartner);
                fab->setObjectName(QStringLiteral("partners_add"));
                // The frame outlives many reloads, so its handlers go through the screen and read
                // the state at click time instead of capturing data.
                connect(fab, &QPushButton::clicked, this, [this] { startDetached(_openPartnerForm(), this); });
            }
            if (kind == withPartners) {
                auto *percent = new QToolButton;
                percent->setObjectName(QStringLiteral("partners_shares"));
                percent->setText(QStringLiteral("٪"));
                percent->setToolTip(QStringLiteral("توزيع النسب"));
                connect(percent, &QToolButton::clicked, this, [this] { startDetached(_openSharesEditor(), this); });
                actions << percent;
            }
            return static_cast<QWidget *>(new DesktopPageScaffold(kTitle, host, actions, std::nullopt, fab, true));
        });
    frame_.setBody(body(kind == denied, kind == noPharmacy));
}

// Builds a new body from the current members and returns it without a parent; render hands it to
// the frame.
QWidget *PartnersScreen::body(bool denied, bool noPharmacy)
{
    ++tilesGeneration_; // the slices of the body before stop
    // Cleared before the early returns, because the layout belongs to the old body and the denied,
    // missing and loading bodies create no new one.
    tilesColumn_ = nullptr;
    if (denied)
        return CashboxAccess::accessDeniedPanel(nullptr);
    if (noPharmacy)
        return FinanceKit::centred(QStringLiteral("لا توجد صيدلية محددة"), nullptr, QStringLiteral("partners_no_pharmacy"));
    if (loading_) {
        return FinanceKit::centredSpinner(nullptr, QStringLiteral("partners_loading"));
    }
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = CashboxWidgets::scrollingColumn(nullptr, &column);
    QWidget *content = scroll->widget();
    // False as well while there is no balance sheet, so code under this flag may read sheet_
    // freely.
    const bool custom = sheet_ && sheet_->partnerEquity.customProfitShares;
    const std::function<void()> openShares = [this] { startDetached(_openSharesEditor(), this); };
    if (sheet_) {
        column->addWidget(new FinanceTotalBanner(QStringLiteral("رأس المال"), FinanceKit::shekel(sheet_->capital), kAccent, content));
        // A loss smaller than the money tolerance still shows green, so a rounding remainder does
        // not turn the banner red.
        column->addWidget(new FinanceTotalBanner(QStringLiteral("الأرباح المحتجزة"), FinanceKit::shekel(sheet_->retainedEarnings),
                                                 sheet_->retainedEarnings >= -Money::kTolerance ? kGreen : kRed, content));
        if (Money::exceedsTolerance(sheet_->profitWithdrawn))
            column->addWidget(
                new FinanceTotalBanner(QStringLiteral("سحوبات من الأرباح"), FinanceKit::shekel(sheet_->profitWithdrawn), kRed, content));
        // Stays empty below two partners, where there is nothing to divide; the card receives the
        // empty function.
        std::function<void()> distribute;
        if (partners_.size() >= 2)
            distribute = [this] { startDetached(_openOpeningSplitEditor(), this); };
        column->addWidget(new _OpeningCapitalCard(sheet_->openingCapital, QStringLiteral("₪"), sheet_->partnerEquity.lines, distribute, content));
    }
    if (custom && !partners_.isEmpty()) {
        // Agreed shares are entered by hand and may miss 100. Shares of 60 and 30 sum to 90, which
        // raises the notice with "90.0"; a gap under 0.01 passes as rounding.
        double sum = 0;
        for (const OrganizationPartnerModel &p : partners_)
            sum += p.profitShare;
        if (std::fabs(sum - 100.0) >= 0.01)
            column->addWidget(new _Notice(QStringLiteral("مجموع نسب الأرباح المتفق عليها ") + QString::number(sum, 'f', 1) +
                                              QStringLiteral("٪ مش 100٪ — جزء من الأرباح ما رح ينوزّع على حدا."),
                                          openShares, QStringLiteral("partners_warning_a"), content));
    }
    if (sheet_ && !custom) {
        // When profit follows capital, a mudarib who paid none in earns nothing. One such partner
        // is enough for the notice, and several still give a single one.
        bool idleMudarib = false;
        for (const PartnerEquityLine &line : sheet_->partnerEquity.lines)
            if (line.input.type == QLatin1String("mudarib") && !Money::exceedsTolerance(line.capital))
                idleMudarib = true;
        if (idleMudarib)
            column->addWidget(new _Notice(QStringLiteral("النسب ماشية حسب رأس المال، والمضارب ما دفع رأس مال، فنسبته من الأرباح صفر. حدّد "
                                                         "النسب المتفق عليها من «توزيع النسب»."),
                                          openShares, QStringLiteral("partners_warning_b"), content));
    }
    // The absolute value catches both directions: equity left over and equity handed out beyond
    // what exists. The amount is shown with its sign, and the notice gets no action.
    if (sheet_ && std::fabs(sheet_->partnerEquity.unallocated) > 0.01)
        column->addWidget(new _Notice(FinanceKit::shekel(sheet_->partnerEquity.unallocated) +
                                          QStringLiteral(" من حقوق الملكية مش موزّعة على شريك — راجع توزيع النسب وتوزيع رأس المال الافتتاحي."),
                                      {}, QStringLiteral("partners_warning_c"), content));
    // The tiles have their own container, so slices added later land above the bottom spacing and
    // the stretch.
    auto *tiles = new QWidget(content);
    tiles->setObjectName(QStringLiteral("partners_tiles"));
    tilesColumn_ = new QVBoxLayout(tiles);
    tilesColumn_->setContentsMargins(0, 0, 0, 0);
    tilesColumn_->setSpacing(column->spacing());
    column->addWidget(tiles);
    column->addSpacing(90); // room under the last tile for the floating button
    column->addStretch(1);
    // Both values must be set before appendTiles runs: the count restarts for the new column, and
    // tilesAgreed_ carries the share mode to the slices that come later.
    tilesShown_ = 0;
    tilesAgreed_ = custom;
    appendTiles(tilesGeneration_);
    return scroll;
}

// Adds tiles a slice at a time so that a long list does not hold up the first paint. The first
// slice runs directly from body, the rest from a timer tied to the screen, which does not fire
// once the screen is destroyed.
void PartnersScreen::appendTiles(quint64 tilesGeneration)
{
    // A timer set for an earlier body arrives with an old number and stops, so tiles are not added
    // twice to the new column.
    if (tilesGeneration != tilesGeneration_ || !tilesColumn_)
        return;
    QWidget *host = tilesColumn_->parentWidget();
    // The minimum keeps the last slice inside the list. Were kFirstTiles 6 and kTileSlice 4, then
    // 13 partners would appear as 6, 10 and 13.
    const int last = std::min(int(partners_.size()), tilesShown_ + (tilesShown_ == 0 ? kFirstTiles : kTileSlice));
    for (; tilesShown_ < last; ++tilesShown_) {
        const OrganizationPartnerModel &p = partners_.at(tilesShown_);
        _PartnerTile::Actions a;
        // The actions copy the partner, although p is a reference, so they still work after a
        // reload has replaced partners_.
        a.addCapital = [this, p] { startDetached(_openMovementForm(true, p), this); };
        a.withdraw = [this, p] { startDetached(_openMovementForm(false, p), this); };
        a.history = [this, p] { startDetached(_openHistory(p), this); };
        a.edit = [this, p] { startDetached(_openPartnerForm(p), this); };
        a.remove = [this, p] { startDetached(_deletePartner(p), this); };
        tilesColumn_->addWidget(new _PartnerTile(p, _lineOf(p.id), tilesAgreed_, a, host));
    }
    // a chain of posted calls would keep the event loop's timers and input waiting behind it
    if (tilesShown_ < partners_.size())
        QTimer::singleShot(1, this, [this, tilesGeneration] { appendTiles(tilesGeneration); });
}

// The common end of the forms: a sheet closed without true changes nothing and causes no read.
// Builder and message are taken by value, as they are needed after the caller's own locals may be
// gone.
QCoro::Task<void> PartnersScreen::sheetThenReload(std::function<QWidget *()> builder, QString success)
{
    QPointer<PartnersScreen> self(this);
    const bool saved = co_await FinanceKit::sheetClosedWithTrue(this, builder);
    if (saved && self)
        co_await reloadAndSay(success);
}

// The message is shown after the reload, so it appears over the new figures. It confirms the save
// and not the read, which reports its own failure.
QCoro::Task<void> PartnersScreen::reloadAndSay(QString success)
{
    QPointer<PartnersScreen> self(this);
    co_await _hydrate();
    if (self)
        startDetached(AppSnackBar::success(success, std::nullopt, this), this);
}

QCoro::Task<void> PartnersScreen::_openPartnerForm(std::optional<OrganizationPartnerModel> existing)
{
    const std::optional<FinanceKit::FormOpener> opener = FinanceKit::formOpener(this, orgId_, false);
    if (!opener)
        co_return;
    const QString org = opener->organizationId;
    const bool edit = existing.has_value();
    // Decided when the form opens and not when it is saved; an edit does not count as first even
    // with a single partner.
    const bool first = !edit && partners_.isEmpty();
    const std::function<QWidget *()> builder = [org, existing, edit, first] {
        return static_cast<QWidget *>(
            new FinanceSheetShell(edit ? QStringLiteral("تعديل شريك") : kAddPartner, new _PartnerForm(org, existing, first)));
    };
    const QString success = edit ? QStringLiteral("تم حفظ التعديل") : QStringLiteral("تمت إضافة الشريك");
    co_await sheetThenReload(builder, success);
}

QCoro::Task<void> PartnersScreen::_openMovementForm(bool capitalIn, OrganizationPartnerModel partner)
{
    const std::optional<FinanceKit::FormOpener> opener = FinanceKit::formOpener(this, orgId_, true);
    if (!opener)
        co_return;
    const QString org = opener->organizationId;
    const QString user = opener->actingUserId;
    // The equity line and wallets are copies from the moment of opening, so the available amount
    // in the form does not follow a reload behind it.
    const std::optional<PartnerEquityLine> line = _lineOf(partner.id);
    const QList<WalletOption> wallets = wallets_;
    const QString title = (capitalIn ? QStringLiteral("رأس مال من ") : QStringLiteral("سحب لـ ")) + partner.name;
    const std::function<QWidget *()> builder = [org, user, partner, line, capitalIn, wallets, title] {
        return static_cast<QWidget *>(new FinanceSheetShell(title, new _MovementForm(org, user, partner, line, capitalIn, wallets)));
    };
    const QString success = capitalIn ? QStringLiteral("تم تسجيل رأس المال") : QStringLiteral("تم تسجيل السحب");
    co_await sheetThenReload(builder, success);
}

QCoro::Task<void> PartnersScreen::_openHistory(OrganizationPartnerModel partner)
{
    QPointer<PartnersScreen> self(this);
    if (!orgId_)
        co_return;
    const QString org = *orgId_;
    // Shared ownership lets the sheet and this coroutine hold the flag independently, so it can
    // still be read after the sheet is destroyed.
    auto changed = std::make_shared<bool>(false);
    const QString title = QStringLiteral("حركات ") + partner.name;
    const std::function<QWidget *()> builder = [org, partner, changed, title] {
        return static_cast<QWidget *>(new FinanceSheetShell(title, new _PartnerHistorySheet(org, partner, changed)));
    };
    co_await FinanceKit::sheetClosedWithTrue(this, builder);
    // however the log was closed, its result is whether something was deleted
    if (self && *changed)
        co_await _hydrate();
}

// Shared by both split editors, which differ in the widget that make builds and in the success
// text.
QCoro::Task<void> PartnersScreen::openEquityEditor(EquityEditor make, QString success)
{
    const std::optional<FinanceKit::FormOpener> opener = FinanceKit::formOpener(this, orgId_, false);
    if (!opener)
        co_return;
    const QString org = opener->organizationId;
    // Partners and equity are copied together, so the editor works on one consistent load. Without
    // a balance sheet it gets a default result.
    const QList<OrganizationPartnerModel> partners = partners_;
    const PartnerEquityResult equity = sheet_ ? sheet_->partnerEquity : PartnerEquityResult();
    const std::function<QWidget *()> builder = [make, org, partners, equity] { return make(org, partners, equity); };
    co_await sheetThenReload(builder, success);
}

// Not a coroutine itself: it returns the inner task. That works because openEquityEditor takes
// make by value; a reference parameter would dangle once this function returned.
QCoro::Task<void> PartnersScreen::_openSharesEditor()
{
    const EquityEditor make = [](QString org, QList<OrganizationPartnerModel> partners, PartnerEquityResult equity) {
        return static_cast<QWidget *>(new FinanceSheetShell(QStringLiteral("توزيع النسب"), new _SharesEditor(org, partners, equity)));
    };
    return openEquityEditor(make, QStringLiteral("تم حفظ توزيع النسب"));
}

QCoro::Task<void> PartnersScreen::_openOpeningSplitEditor()
{
    // Captured as a number when the editor is opened, so a reload does not shift the total while
    // it is being divided; it is 0 without a balance sheet.
    const double opening = sheet_ ? sheet_->openingCapital : 0.0;
    const EquityEditor make = [opening](QString org, QList<OrganizationPartnerModel> partners, PartnerEquityResult equity) {
        return static_cast<QWidget *>(
            new FinanceSheetShell(QStringLiteral("توزيع رأس المال الافتتاحي"), new _OpeningSplitEditor(org, partners, equity, opening)));
    };
    return openEquityEditor(make, QStringLiteral("تم حفظ توزيع رأس المال الافتتاحي"));
}

QCoro::Task<void> PartnersScreen::_deletePartner(OrganizationPartnerModel partner)
{
    QPointer<PartnersScreen> self(this);
    if (!orgId_)
        co_return;
    ConfirmDialogArgs args;
    args.message = QStringLiteral("بينشال من حسابات الشركاء وتوزيع النسب.");
    const QString title = QStringLiteral("حذف «") + partner.name + QStringLiteral("»؟");
    const QString org = *orgId_;
    const QString id = partner.id;
    const std::function<QCoro::Task<void>()> remove = [org, id]() -> QCoro::Task<void> {
        // The organization comes first here, while softDeleteContribution takes the id first. Both
        // are strings, so the compiler would not notice a swap.
        co_await partnersService().softDeletePartner(org, id);
    };
    const std::function<QString(const std::exception &)> failureText = [](const std::exception &e) {
        // The pointer form of dynamic_cast gives null for other exception types, which then fall
        // through to the general text.
        const auto *state = dynamic_cast<const StateError *>(&e);
        // This text is a contract with the service: if the code is renamed there, the user gets
        // the raw code instead of the hint to delete the movements first.
        if (state && state->message == QLatin1String("PARTNER_HAS_MOVEMENTS"))
            return QStringLiteral("ما بنقدر نحذف شريك إله حركات — احذف حركاته أولاً من «سجل الحركات»");
        return QStringLiteral("تعذر الحذف: ") + (state ? state->message : errorText(e));
    };
    if (!co_await FinanceKit::confirmAndDelete(this, title, args, remove, failureText) || !self)
        co_return;
    // The reload drops the partner's tile, and deleting the last partner also returns the frame to
    // the one without the percent button.
    co_await reloadAndSay(QStringLiteral("تم الحذف"));
}
