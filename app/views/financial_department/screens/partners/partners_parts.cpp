/*
 * Builds the pieces of the partners page: partner tiles, the opening capital card, a warning strip
 * and two percentage editors. The display pieces lay out the figures and callbacks they are given
 * and keep no state of their own. Both editors hold one percent field per partner, found by
 * partner id; an edit calls refresh(), which adds up the fields and updates the badge and the save
 * button. Saving copies the values into a write function for FinanceKit::saveAndClose(). Equity
 * lines carry ratios as fractions of 1, while the fields hold percents, so values are multiplied
 * by 100 on the way in.
 */
#include "views/financial_department/screens/partners/partners_parts.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "services/partners/organization_partners_service.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace PartnersParts {

namespace {
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kCyan = QColor::fromRgba(0xFF3CC3DF);
const QColor kOrange = QColor::fromRgba(0xFFF4A261);
const QColor kGreen = QColor::fromRgba(0xFF6FD195);
// How far a sum of percents may lie from 100, not counting the limit itself: 99.995 passes and
// 99.9 does not. An exact comparison would fail on the rounding of added doubles.
constexpr double kShareTolerance = 0.01;

QLabel *grey(const QString &text, QWidget *parent, const QString &name)
{
    return FinanceKit::label(text, 11, QFont::Normal, ColorsManager::grayLight500(), parent, name);
}

QString tinted(const QColor &color, double fill, double border)
{
    // Fill and border share a colour but not an alpha, so each gets its own copy. HexArgb keeps
    // the alpha in the name; the plain name() would drop it and paint both solid.
    QColor f = color;
    f.setAlphaF(fill);
    QColor b = color;
    b.setAlphaF(border);
    return QStringLiteral("background:%1; border:1px solid %2; border-radius:8px;").arg(f.name(QColor::HexArgb), b.name(QColor::HexArgb));
}

QPushButton *choice(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    // Auto-exclusive buttons with the same parent uncheck each other, so the two modes need no
    // button group as long as both are created under one parent.
    b->setAutoExclusive(true);
    return b;
}

// The name in bold (three fifths) and the given part (two fifths) on one row.
QWidget *shareRow(const QString &title, QWidget *subtitle, QWidget *right, const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->addWidget(FinanceKit::nameLabel(title, 13, QFont::Bold, QColor(), row, QStringLiteral("share_row_name")));
    if (subtitle)
        texts->addWidget(subtitle);
    line->addLayout(texts, 3);
    line->addWidget(right, 2);
    return row;
}
} // namespace

OrganizationPartnersService &partnersService()
{
    // Both conditions matter: a registry may exist without this service being registered in it,
    // and then the standalone one below is used.
    if (Registry::hasInstance() && Registry::instance().isRegistered<OrganizationPartnersService>())
        return Registry::instance().get<OrganizationPartnersService>();
    // Static because a reference to it is returned; it is created on the first call that gets this
    // far and shared by later ones.
    static OrganizationPartnersService standalone; // the service keeps no state
    return standalone;
}

QString _pct(double ratio)
{
    return QString::number(ratio * 100.0, 'f', 1) + QStringLiteral("٪");
}

QString typeLabel(const QString &type)
{
    if (type == QLatin1String("owner"))
        return QStringLiteral("مالك");
    if (type == QLatin1String("partner"))
        return QStringLiteral("شريك");
    if (type == QLatin1String("investor"))
        return QStringLiteral("ممول");
    if (type == QLatin1String("mudarib"))
        return QStringLiteral("مضارب");
    return type;
}

QString shareText(double percent)
{
    const double whole = std::round(percent);
    // Multiplying a fraction by 100 can leave a tiny remainder: 0.07 becomes 7.000000000000001,
    // which rounds to 7, differs by less than 1e-9 and shows as "7", not "7.00". A value of 33.333
    // is not near a whole number and shows as "33.33".
    if (std::fabs(percent - whole) < 1e-9)
        return QString::number(qint64(whole));
    return QString::number(percent, 'f', 2);
}

double shareValue(const QString &text)
{
    // A cleared field therefore counts as 0 in the editors' sums and is saved as 0, rather than
    // stopping the save with an error.
    return FinanceKit::number(text).value_or(0);
}

AppTextFormField *_percentField(const QString &label, std::function<void(const QString &)> onChange, QWidget *parent, const QString &name)
{
    AppTextFormField *field = CashboxWidgets::amountField(parent, name);
    field->setPlaceholderText(label);
    // A placeholder disappears once the field holds text, so the tooltip keeps the label within
    // reach.
    field->setToolTip(label);
    // Connected before the field is returned, so a caller that then sets the first text already
    // triggers onChange. With the field as context, the connection ends when the field is
    // destroyed.
    QObject::connect(field, &QLineEdit::textChanged, field, [onChange](const QString &text) {
        if (onChange)
            onChange(text);
    });
    return field;
}

void _setSumBadge(QLabel *badge, bool ok, const QString &text)
{
    const QColor color = ok ? kGreen : kOrange;
    badge->setText((ok ? QStringLiteral("✔ ") : QStringLiteral("⚠ ")) + text);
    // The state and the text without its mark are also kept as properties, so they can be read
    // back without taking the label or its style sheet apart.
    badge->setProperty("ok", ok);
    badge->setProperty("sumText", text);
    badge->setStyleSheet(tinted(color, 0.10, 0.10) + QStringLiteral(" padding:6px; font-weight:700; color:%1;").arg(color.name()));
}

QLabel *_sumBadge(bool ok, const QString &text, QWidget *parent, const QString &name)
{
    auto *badge = new QLabel(parent);
    badge->setObjectName(name);
    _setSumBadge(badge, ok, text);
    return badge;
}

QString saveFailureText(const std::exception &e)
{
    const QString message = QString::fromUtf8(e.what());
    // Tests the run-time type, so classes derived from std::invalid_argument also show their
    // message alone.
    if (dynamic_cast<const std::invalid_argument *>(&e))
        return message;
    return QStringLiteral("تعذر الحفظ: ") + message;
}

// The amount is turned into text once, here; a changed figure needs a new _Stat.
_Stat::_Stat(const QString &label, double amount, QColor color, bool emphasis, const QString &name, QWidget *parent)
    : FinanceStat(label, CurrencyHelper::formatAmount(amount), color, emphasis, name, parent)
{
}

// The tile is filled from its arguments and has no way to update, so new figures mean a new tile.
// Without an equity line the head and the two buttons are still built, and just the ratios and
// figures are left out.
_PartnerTile::_PartnerTile(const OrganizationPartnerModel &partner, const std::optional<PartnerEquityLine> &line, bool agreedShares,
                           Actions actions, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("partner_tile_") + partner.id);
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(FinanceKit::nameLabel(partner.name, 14, QFont::Bold, QColor(), this, QStringLiteral("partner_name")), 1);
    QLabel *badge = FinanceKit::label(typeLabel(partner.type), 11, QFont::Bold, kCyan, this, QStringLiteral("partner_type"));
    badge->setWordWrap(false);
    badge->setStyleSheet(tinted(kCyan, 0.12, 0.4) + QStringLiteral(" padding:2px 8px;"));
    head->addWidget(badge);
    auto *more = new QToolButton(this);
    more->setObjectName(QStringLiteral("partner_menu"));
    more->setText(QStringLiteral("⋮"));
    // The button makes its menu of these actions when it is pressed: twenty tiles make no menu each.
    more->setPopupMode(QToolButton::InstantPopup);
    // Each entry holds the menu text, then the object name and the callback to run.
    const QList<std::pair<QString, std::pair<QString, std::function<void()>>>> entries{
        {QStringLiteral("سجل الحركات"), {QStringLiteral("partner_history"), actions.history}},
        {QStringLiteral("تعديل"), {QStringLiteral("partner_edit"), actions.edit}},
        {QStringLiteral("حذف"), {QStringLiteral("partner_delete"), actions.remove}}};
    for (const auto &entry : entries) {
        auto *action = new QAction(entry.first, more);
        action->setObjectName(entry.second.first);
        more->addAction(action);
        // Copied for the lambda, because the entries list ends with the constructor while the
        // action lives on. An empty callback leaves the menu item in place but without effect.
        const std::function<void()> run = entry.second.second;
        connect(action, &QAction::triggered, this, [run] {
            if (run)
                run();
        });
    }
    head->addWidget(more);
    column->addLayout(head);
    if (line) {
        // Only the profit ratio depends on agreedShares; losses are labelled by capital either
        // way. Ratios of 0.6 and 0.25 read "60.0٪" for profit and "25.0٪" for loss.
        const QString ratios = QStringLiteral("الأرباح ") + _pct(line->profitRatio) + QStringLiteral(" (") +
                               (agreedShares ? QStringLiteral("متفق عليها") : QStringLiteral("حسب رأس المال")) + QStringLiteral(") · الخسائر ") +
                               _pct(line->lossRatio) + QStringLiteral(" (حسب رأس المال)");
        column->addWidget(grey(ratios, this, QStringLiteral("partner_ratios")));
        auto *figures = new QHBoxLayout;
        const QColor normal = palette().color(QPalette::WindowText);
        // Comparing with the negative tolerance keeps zero, and a rounding remainder just below
        // it, green; a real loss turns red.
        const QColor shareColor = line->resultShare >= -Money::kTolerance ? kGreen : kRed;
        figures->addWidget(new _Stat(QStringLiteral("رأس المال"), line->capital, normal, false, QStringLiteral("partner_stat_capital"), this), 1);
        figures->addWidget(new _Stat(QStringLiteral("حصته من الأرباح"), line->resultShare, shareColor, false, QStringLiteral("partner_stat_share"), this), 1);
        figures->addWidget(new _Stat(QStringLiteral("سحب"), line->input.profitWithdrawn, kRed, false, QStringLiteral("partner_stat_withdrawn"), this), 1);
        // The balance is the one figure of the four drawn with emphasis.
        figures->addWidget(new _Stat(QStringLiteral("الرصيد"), line->equity, normal, true, QStringLiteral("partner_stat_equity"), this), 1);
        column->addLayout(figures);
    }
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("+ أضف رأس مال"), this);
    add->setObjectName(QStringLiteral("partner_add_capital"));
    add->setFlat(true);
    // The callback is copied on its own, so the click handler does not depend on the actions
    // argument, which is gone once the constructor ends.
    const std::function<void()> addCapital = actions.addCapital;
    connect(add, &QPushButton::clicked, this, [addCapital] {
        if (addCapital)
            addCapital();
    });
    auto *withdraw = new QPushButton(QStringLiteral("- سحب"), this);
    withdraw->setObjectName(QStringLiteral("partner_withdraw"));
    withdraw->setFlat(true);
    withdraw->setStyleSheet(QStringLiteral("color:%1;").arg(kRed.name()));
    const std::function<void()> out = actions.withdraw;
    connect(withdraw, &QPushButton::clicked, this, [out] {
        if (out)
            out();
    });
    buttons->addWidget(add, 1);
    buttons->addWidget(withdraw, 1);
    column->addLayout(buttons);
}

_OpeningCapitalCard::_OpeningCapitalCard(double openingCapital, const QString &currency, const QList<PartnerEquityLine> &lines,
                                         std::function<void()> onDistribute, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("opening_capital_card"));
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    auto *texts = new QVBoxLayout;
    texts->addWidget(FinanceKit::label(QStringLiteral("رأس المال الافتتاحي: ") + CurrencyHelper::formatAmount(openingCapital, false, false) +
                                           QLatin1Char(' ') + currency,
                                       13, QFont::Bold, QColor(), this, QStringLiteral("opening_capital_amount")));
    QStringList holders;
    // The share is a fraction, so the limit equals 0.005 percent: partners with nothing, or with
    // just a rounding remainder, are left out, and 0.25 is listed as "25.0٪". If nobody is left,
    // the line says the capital is not assigned to anyone.
    for (const PartnerEquityLine &line : lines)
        if (line.openingShare > 0.00005)
            holders << line.input.name + QLatin1Char(' ') + _pct(line.openingShare);
    texts->addWidget(grey(QStringLiteral("من الجرد الابتدائي والأرصدة الافتتاحية — ") +
                              (holders.isEmpty() ? QStringLiteral("مش موزّع على حدا") : holders.join(QStringLiteral(" · "))),
                          this, QStringLiteral("opening_capital_holders")));
    row->addLayout(texts, 1);
    // The callback is tested here, once, so the click handler can call it directly; without one
    // there is no button at all.
    if (onDistribute) {
        auto *distribute = new QPushButton(QStringLiteral("وزّع"), this);
        distribute->setObjectName(QStringLiteral("opening_capital_distribute"));
        distribute->setFlat(true);
        connect(distribute, &QPushButton::clicked, this, [onDistribute] { onDistribute(); });
        row->addWidget(distribute);
    }
}

_Notice::_Notice(const QString &text, std::function<void()> onFix, const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    // The rule names this frame by its object name because QLabel is also a QFrame: a plain QFrame
    // rule would draw the box around the labels inside too. The name must therefore be usable as a
    // style sheet id.
    setStyleSheet(QStringLiteral("QFrame#%1{%2}").arg(name, tinted(kOrange, 0.10, 0.30)));
    auto *row = new QHBoxLayout(this);
    row->addWidget(FinanceKit::label(QStringLiteral("⚠"), 16, QFont::Bold, kOrange, this));
    row->addWidget(FinanceKit::label(text, 12, QFont::Normal, QColor(), this, QStringLiteral("notice_text")), 1);
    if (onFix) {
        auto *fix = new QPushButton(QStringLiteral("صحّح"), this);
        fix->setObjectName(QStringLiteral("notice_fix"));
        fix->setFlat(true);
        connect(fix, &QPushButton::clicked, this, [onFix] { onFix(); });
        row->addWidget(fix);
    }
}

// _custom is read from the member equity_, since the argument has been moved from by then. This
// relies on equity_ being declared before _custom in the class, because members are initialized in
// the order of declaration.
_SharesEditor::_SharesEditor(QString organizationId, QList<OrganizationPartnerModel> partners, PartnerEquityResult equity)
    : orgId_(std::move(organizationId)), partners_(std::move(partners)), equity_(std::move(equity)), _custom(equity_.customProfitShares)
{
    setObjectName(QStringLiteral("shares_editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *modes = new QHBoxLayout;
    byCapital_ = choice(QStringLiteral("حسب رأس المال"), QStringLiteral("shares_by_capital"), this);
    agreed_ = choice(QStringLiteral("متفق عليها"), QStringLiteral("shares_agreed"), this);
    (_custom ? agreed_ : byCapital_)->setChecked(true);
    // Listens to clicked, which setChecked() does not emit, so choosing the starting mode above
    // does not run refresh().
    connect(byCapital_, &QPushButton::clicked, this, [this] {
        _custom = false;
        refresh();
    });
    connect(agreed_, &QPushButton::clicked, this, [this] {
        _custom = true;
        refresh();
    });
    modes->addWidget(byCapital_, 1);
    modes->addWidget(agreed_, 1);
    column->addLayout(modes);
    explanation_ = grey(QString(), this, QStringLiteral("shares_explanation"));
    column->addWidget(explanation_);
    for (int i = 0; i < partners_.size(); ++i) {
        const OrganizationPartnerModel &p = partners_.at(i);
        // A partner may have no equity line; the loss ratio and the share by capital then show a
        // dash.
        const std::optional<PartnerEquityLine> line = _line(p.id);
        QLabel *subtitle = grey(typeLabel(p.type) + QStringLiteral(" · الخسائر ") + (line ? _pct(line->lossRatio) : QStringLiteral("—")), this,
                                QStringLiteral("share_row_subtitle"));
        auto *right = new QWidget(this);
        auto *stack = new QVBoxLayout(right);
        stack->setContentsMargins(0, 0, 0, 0);
        AppTextFormField *field = _percentField(QStringLiteral("أرباح ٪"), [this](const QString &) { refresh(); }, right,
                                                QStringLiteral("share_field_") + p.id);
        // Changing the text fires textChanged and so calls refresh() while later fields do not
        // exist yet; its test of badge_ makes it return at once. The stored profit share is
        // already a percent and is not multiplied.
        field->setText(shareText(p.profitShare));
        _profit.insert(p.id, field);
        stack->addWidget(field);
        QLabel *capital = FinanceKit::label(QStringLiteral("أرباح ") + _capitalShare(p.id), 12, QFont::DemiBold, QColor(), right,
                                            QStringLiteral("share_capital_") + p.id);
        stack->addWidget(capital);
        // Each row holds both the field and the capital label, and refresh() shows the one that
        // fits the mode. Typed percentages therefore survive a switch to the other mode and back.
        agreedOnly_ << field;
        capitalOnly_ << capital;
        column->addWidget(shareRow(p.name, subtitle, right, QStringLiteral("share_row_%1").arg(i), this));
    }
    // Created after all rows, because a set badge_ is what lets refresh() run in full. refresh()
    // then also uses save_, so no field may change between this line and the creation of save_.
    badge_ = _sumBadge(true, QString(), this, QStringLiteral("shares_sum"));
    column->addWidget(badge_);
    save_ = FinanceKit::wideButton(QStringLiteral("حفظ"), this, QStringLiteral("shares_save"));
    connect(save_, &QPushButton::clicked, this, [this] { startDetached(_submit(), this); });
    column->addSpacing(8);
    column->addWidget(save_);
    // The first full pass: it hides the widgets of the other mode, writes the explanation and sets
    // the save button for the starting sum.
    refresh();
}

// Searches the lines in order and returns a copy of the first match, or nothing for a partner
// without a line.
std::optional<PartnerEquityLine> _SharesEditor::_line(const QString &partnerId) const
{
    for (const PartnerEquityLine &l : equity_.lines)
        if (l.input.partnerId == partnerId)
            return l;
    return std::nullopt;
}

QString _SharesEditor::_capitalShare(const QString &partnerId) const
{
    // The loss ratio stands in for the profit share here because losses follow capital, which is
    // also how profit is split in this mode. profitRatio could hold the agreed share instead.
    const std::optional<PartnerEquityLine> line = _line(partnerId);
    return line ? _pct(line->lossRatio) : QStringLiteral("—");
}

double _SharesEditor::_sum() const
{
    double sum = 0;
    // Each partner must already have a field: value() gives a null pointer for an unknown id, and
    // it is used without a test. The fields are added up in both modes, even while hidden.
    for (const OrganizationPartnerModel &p : partners_)
        sum += shareValue(_profit.value(p.id)->text());
    return sum;
}

void _SharesEditor::refresh()
{
    if (!badge_) // still being built
        return;
    const double sum = _sum();
    // The sum counts only in agreed mode: 60 and 30 block the save there, 60 and 40 allow it. By
    // capital the typed values are not saved, so any sum will do.
    const bool ok = !_custom || std::fabs(sum - 100.0) < kShareTolerance;
    explanation_->setText(_custom ? QStringLiteral("نسب الأرباح زي ما اتفقتوا، ومجموعها لازم يطلع 100٪. الخسارة بتضل حسب رأس المال، والمضارب ما "
                                                   "بيتحمّل خسارة إلا على مال دفعه.")
                                  : QStringLiteral("كل شريك بياخد من الأرباح بقدر رأس ماله، وبيتحمّل الخسارة بنفس النسبة. المضارب اللي ما دفع رأس "
                                                   "مال نسبته صفر."));
    for (QWidget *w : agreedOnly_)
        w->setVisible(_custom);
    for (QWidget *w : capitalOnly_)
        w->setVisible(!_custom);
    _setSumBadge(badge_, ok, QStringLiteral("الأرباح ") + QString::number(sum, 'f', 1) + QStringLiteral("٪"));
    badge_->setVisible(_custom);
    // Both conditions are needed: editing a field during a save calls refresh() too, and a valid
    // sum alone would enable the button again.
    save_->setEnabled(!saving_ && ok);
    save_->setText(saving_ ? QStringLiteral("…") : QStringLiteral("حفظ"));
}

QCoro::Task<void> _SharesEditor::_submit()
{
    // The sum is not tested in this method; refresh() keeps that rule by leaving the save button
    // disabled until the sum fits.
    if (saving_)
        co_return;
    if (!FinanceKit::allowedOrSnack(this))
        co_return;
    const QString org = orgId_;
    // The mode and the percentages are copied before anything is awaited, so edits made during the
    // save do not change what is written.
    const bool custom = _custom;
    OrganizationPartnersService::Shares shares;
    for (const OrganizationPartnerModel &p : partners_)
        shares.insert(p.id, shareValue(_profit.value(p.id)->text()));
    // By capital, just the organization is passed and the collected percentages go unused; the
    // agreed mode sends one percentage per partner id.
    const std::function<QCoro::Task<void>()> write = [org, custom, shares]() -> QCoro::Task<void> {
        if (custom)
            co_await partnersService().saveShares(org, shares);
        else
            co_await partnersService().useCapitalShares(org);
    };
    // Goes through refresh() instead of setting the button directly, so after a failed save the
    // button comes back according to the current sum.
    const std::function<void(bool)> busy = [this](bool on) {
        saving_ = on;
        refresh();
    };
    co_await FinanceKit::saveAndClose(this, write, busy, saveFailureText);
}

// The equity result and the opening capital are needed just to fill the form, so unlike in the
// shares editor they are not kept as members.
_OpeningSplitEditor::_OpeningSplitEditor(QString organizationId, QList<OrganizationPartnerModel> partners, PartnerEquityResult equity,
                                         double openingCapital)
    : orgId_(std::move(organizationId)), partners_(std::move(partners))
{
    setObjectName(QStringLiteral("opening_split_editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grey(QStringLiteral("رأس المال الافتتاحي ") + FinanceKit::shekel(openingCapital) +
                               QStringLiteral(" محسوب من الجرد الابتدائي والنقد والأرصدة الافتتاحية. حدّد قديش منه لكل شريك. الافتراضي: كله للمالك."),
                           this, QStringLiteral("opening_split_explanation")));
    for (int i = 0; i < partners_.size(); ++i) {
        const OrganizationPartnerModel &p = partners_.at(i);
        // Stays 0 for a partner without an equity line. A fraction of 0.25 becomes 25 and shows as
        // "25".
        double share = 0;
        for (const PartnerEquityLine &l : equity.lines)
            if (l.input.partnerId == p.id)
                share = l.openingShare * 100.0;
        AppTextFormField *field = _percentField(QStringLiteral("٪"), [this](const QString &) { refresh(); }, this,
                                                QStringLiteral("opening_field_") + p.id);
        // As in the shares editor, this already calls refresh(), which returns early because
        // badge_ is still null.
        field->setText(shareText(share));
        _share.insert(p.id, field);
        column->addWidget(shareRow(p.name + QStringLiteral(" · ") + typeLabel(p.type), nullptr, field, QStringLiteral("opening_row_%1").arg(i), this));
    }
    badge_ = _sumBadge(true, QString(), this, QStringLiteral("opening_sum"));
    column->addWidget(badge_);
    save_ = FinanceKit::wideButton(QStringLiteral("حفظ التوزيع"), this, QStringLiteral("opening_save"));
    connect(save_, &QPushButton::clicked, this, [this] { startDetached(_save(false), this); });
    column->addSpacing(8);
    column->addWidget(save_);
    // The way back to the default is offered only when a split has been saved. Otherwise reset_
    // stays null, which is why refresh() tests it.
    if (equity.openingSharesSet) {
        reset_ = new QPushButton(QStringLiteral("رجّع للافتراضي (كله للمالك)"), this);
        reset_->setObjectName(QStringLiteral("opening_reset"));
        reset_->setFlat(true);
        connect(reset_, &QPushButton::clicked, this, [this] { startDetached(_save(true), this); });
        column->addWidget(reset_);
    }
    refresh();
}

double _OpeningSplitEditor::_sum() const
{
    double sum = 0;
    // Relies on the constructor having made a field for each partner, since a missing id would
    // give a null pointer.
    for (const OrganizationPartnerModel &p : partners_)
        sum += shareValue(_share.value(p.id)->text());
    return sum;
}

void _OpeningSplitEditor::refresh()
{
    if (!badge_) // still being built
        return;
    const double sum = _sum();
    // There is no second mode here, so the sum must fit for every save of a split: 50, 30 and 20
    // pass, while 50 and 30 keep the button disabled.
    const bool ok = std::fabs(sum - 100.0) < kShareTolerance;
    _setSumBadge(badge_, ok, QStringLiteral("المجموع ") + QString::number(sum, 'f', 1) + QStringLiteral("٪"));
    save_->setEnabled(!saving_ && ok);
    save_->setText(saving_ ? QStringLiteral("…") : QStringLiteral("حفظ التوزيع"));
    // Resetting sends no percentages, so it depends on a running save but not on the sum.
    if (reset_)
        reset_->setEnabled(!saving_);
}

QCoro::Task<void> _OpeningSplitEditor::_save(bool reset)
{
    if (saving_)
        co_return;
    if (!FinanceKit::allowedOrSnack(this))
        co_return;
    const QString org = orgId_;
    // No value means a reset, and a filled map means a split to store. The two stay distinct, so a
    // reset is not the same as saving zeros.
    std::optional<OrganizationPartnersService::Shares> shares;
    if (!reset) {
        // The optional needs a map inside before the loop inserts through it; using -> on an empty
        // optional is undefined.
        shares = OrganizationPartnersService::Shares();
        for (const OrganizationPartnerModel &p : partners_)
            shares->insert(p.id, shareValue(_share.value(p.id)->text()));
    }
    // Captures copies, so the write reads neither the fields nor the editor while it runs.
    const std::function<QCoro::Task<void>()> write = [org, shares]() -> QCoro::Task<void> {
        co_await partnersService().saveOpeningCapitalShares(org, shares);
    };
    const std::function<void(bool)> busy = [this](bool on) {
        saving_ = on;
        refresh();
    };
    // A failed save is worded by saveFailureText, the same as in the shares editor.
    co_await FinanceKit::saveAndClose(this, write, busy, saveFailureText);
}

} // namespace PartnersParts
