/*
 * Draws the balance sheet of one pharmacy as of a chosen moment and reloads it when the day
 * changes, the refresh button is pressed or a screen opened from a row closes. Data takes one
 * path: _load hands the copied pharmacy and moment to BalanceSheetService, the outcome lands in
 * state_, and render builds the page anew from that state. _Body turns the model into cards of
 * _Row values, and _RowTile makes a row with a route or a callback tappable. The reload travels
 * down from render through _Body and _Section to the tiles as a function that holds the screen by
 * QPointer. The layout in outer_ must exist before the first render or load.
 */
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"

#include "core/utils/local_iso.h"
#include "core/localization/retranslate_in_place.h"
#include "views/financial_department/screens/statements/statement_cents.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/helper/image_helper.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/layout_clear.h"
#include "services/money/receivables_count.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/statements/prepaid_expenses_sheet.h"
#include "views/financial_department/screens/statements/statement_parts.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kTitle = QStringLiteral("الميزانية العمومية");
// Shared by the contribution, withdrawal and partner rows, so they all lead to the same screen.
const QString kPartners = QStringLiteral("/partners_screen");
const QColor kOrange(0xF4, 0xA2, 0x61);
using _Row = BalanceSheetV2Screen::_Row;
using _Rows = BalanceSheetV2Screen::_Rows;
using _SectionTone = BalanceSheetV2Screen::_SectionTone;

// Decides whether an optional line is listed. The sign does not matter and the limit is half a
// cent: 0.004 is left out, while -0.01 is kept. Lines pushed without this test stay on the sheet
// even at zero.
bool material(double amount)
{
    return std::fabs(amount) > 0.005;
}

// The forward chevron of a row that opens a screen: the icon set's chevron, pointing left in a
// right-to-left layout.
class _ForwardChevron : public QWidget {
public:
    explicit _ForwardChevron(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("row_chevron"));
        setFixedSize(kSize, kSize);
    }

protected:
    // The icon is made on each paint, so it takes the text colour and layout direction the widget
    // has at that moment. The source picture points right and is mirrored horizontally for
    // right-to-left, which is the direction render sets on the frame around the sheet.
    void paintEvent(QPaintEvent *) override
    {
        QImage icon = ImageHelper::appSvgImage(QStringLiteral("chevron-right"), palette().color(QPalette::WindowText), kSize, kSize).toImage();
        if (layoutDirection() == Qt::RightToLeft)
            icon = icon.mirrored(true, false);
        QPainter(this).drawImage(0, 0, icon);
    }

private:
    static constexpr int kSize = 16;
};

// Shows the day of the model beside its state. A difference below one cent counts as balanced;
// otherwise the card gives the size of the gap without its sign, so -12.50 and 12.50 read the
// same.
QWidget *statusCard(const BalanceSheetModel &m, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("balance_status"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *line = new QHBoxLayout(card);
    line->addWidget(FinanceKit::label(QStringLiteral("كما في ") + m.asOf.date().toString(QStringLiteral("yyyy-MM-dd")), 13, QFont::Bold,
                                      QColor(), card, QStringLiteral("balance_as_of")),
                    1);
    // The same one-cent limit decides at the end of _Body whether the difference note appears.
    // Change both together, or the card could say balanced above a note that explains a gap.
    const bool balanced = std::fabs(m.difference) < 0.01;
    const QColor color = balanced ? StatementParts::green() : kOrange;
    QLabel *icon = ImageHelper::appSvgLabel(balanced ? QStringLiteral("tick") : QStringLiteral("warning-2"), color, 18, card);
    icon->setObjectName(QStringLiteral("balance_state_icon"));
    // The icon name is also kept as a property, since the label's object name is the same in both
    // states.
    icon->setProperty("icon", balanced ? QStringLiteral("tick") : QStringLiteral("warning-2"));
    line->addWidget(icon);
    const QString text = balanced ? QStringLiteral("متوازن") : QStringLiteral("فرق ") + CurrencyHelper::formatAmount(std::fabs(m.difference));
    line->addWidget(FinanceKit::label(text, 13, QFont::Bold, color, card, QStringLiteral("balance_state")));
    return card;
}

// A tinted note under the totals: the information icon at its start, then its text; its frame, icon
// and text are named after the note. Its Arabic text reads right to left in every language, whatever
// the window's direction: the icon at the right, the full stop at the end of the text.
QWidget *infoNote(const QString &name, const QString &message, QWidget *parent)
{
    auto *note = new QFrame(parent);
    note->setObjectName(name);
    note->setLayoutDirection(Qt::RightToLeft);
    StatementParts::tintBand(note, BalanceSheetV2Screen::_Section::_accent(_SectionTone::neutral), 0.08, 0.3);
    auto *line = new QHBoxLayout(note);
    QLabel *icon = ImageHelper::appSvgLabel(QStringLiteral("info-circle"), BalanceSheetV2Screen::_Section::_accent(_SectionTone::neutral),
                                            16, note);
    icon->setObjectName(name + QStringLiteral("_icon"));
    line->addWidget(icon, 0, Qt::AlignTop);
    QLabel *text = FinanceKit::label(message, 12, QFont::Normal, QColor(), note, name + QStringLiteral("_text"));
    // These notes run to several sentences, so the text wraps instead of forcing the sheet wider.
    text->setWordWrap(true);
    // Leading alignment follows the layout direction set on the note, so here it puts the text at
    // the right edge.
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    line->addWidget(text, 1);
    return note;
}

QWidget *declaredNote(double declared, QWidget *parent)
{
    return infoNote(QStringLiteral("declared_note"), BalanceSheetV2Screen::_declaredNote(declared), parent);
}

} // namespace

QString BalanceSheetV2Screen::_receivablesNote()
{
    return Receivables::note(ReceivablesCount::netOfEveryCustomer);
}

// Tells why this figure can be lower than the one used for zakat. By the note's rule, 300 owed to
// one supplier and 100 prepaid to another give 200 here, while zakat counts the full 300.
QString BalanceSheetV2Screen::_payablesNote()
{
    return QStringLiteral("صافي أرصدة جميع الموردين حتى التاريخ بعد خصم ما دفع لهم مقدماً؛ "
                          "الزكاة تجمع المستحق للموردين الدائنين فقط");
}

// Puts the formatted amount inside the sentence, so the text must be made for each model. It also
// tells the reader that the amount is not part of the opening capital; _Body likewise shows it
// only as a note and adds it to no line.
QString BalanceSheetV2Screen::_declaredNote(double declared)
{
    return QStringLiteral("رأس مال مسجّل بدون حركة صندوق بقيمة ") + CurrencyHelper::formatAmount(declared) +
           QStringLiteral(" — للمقارنة فقط. «رأس المال الافتتاحي» محسوب من الجرد الابتدائي والأرصدة الافتتاحية، "
                          "ولا يُضاف هذا المبلغ إليه.");
}

// The second cause is one of timing. An unpaid expense of 300 for 30 days, looked at after 10
// days, stands at 300 in the liabilities but has lowered the profit by only 100, which leaves a
// gap of 200.
QString BalanceSheetV2Screen::_differenceNote()
{
    return QStringLiteral("الجانبان لا يتساويان: حركة مسجلة بطرف واحد، كذمة على زبون أو لمورد بلا فاتورة ولا دفعة، "
                          "أو مصروف جارٍ لم يُدفع يُحسب كاملاً في الخصوم ويُوزَّع على أيامه في الأرباح.");
}

// Given in Arabic, English and Turkish through tx, unlike the fixed Arabic of most texts here. The
// string is chosen when the row is built, so a language switch needs a new render to change it.
QString BalanceSheetV2Screen::_laterOpeningsNote()
{
    return tx(u"أرصدة افتتاحية مؤرخة بعد يوم فتح الدفاتر، كمورد أو زبون أضيف لاحقاً برصيده، كلٌّ بتاريخه؛ رأس المال الافتتاحي هو ما فُتحت به الدفاتر ولا يتغير بتاريخ الميزانية",
              u"Opening balances dated after the day the books opened, such as a supplier or customer added later with their balance, each at "
              u"its own date; the opening capital is what opened the books and does not change with the sheet's date",
              u"Defterlerin açıldığı günden sonra tarihlenen açılış bakiyeleri, örneğin sonradan bakiyesiyle eklenen bir tedarikçi veya müşteri, "
              u"her biri kendi tarihinde; açılış sermayesi defterleri açan tutardır ve bilanço tarihiyle değişmez");
}

QString BalanceSheetV2Screen::_inventoryNote()
{
    return FigureBases::note(BalanceSheetService::kStockValuation);
}

// Picks the look from the row's flags: a sub-item gets size 12, opacity 0.7 and an indent of 16,
// against 13, 1.0 and 0 for others. The route and the callback are copied into the tile because
// the rows are locals of the _Body constructor and are gone by the time of a tap.
BalanceSheetV2Screen::_RowTile::_RowTile(const _Row &row, Reload reload, QWidget *parent)
    : StatementParts::AmountTile(row.label, row.amount,
                                 {row.subItem ? 12 : 13, row.total ? QFont::ExtraBold : QFont::Medium,
                                  row.total ? QFont::ExtraBold : QFont::DemiBold, row.subItem ? 0.7 : 1.0, row.subItem ? 16 : 0},
                                 parent),
      route_(row.route), reload_(std::move(reload)), opens_(row.opens)
{
    if (row.note)
        setToolTip(*row.note);
    // A tile that leads nowhere gets neither the hand cursor nor the chevron. That includes the
    // prepaid line when _Body was given no openPrepaid, since an empty function tests as false.
    if (!route_ && !opens_)
        return;
    setCursor(Qt::PointingHandCursor);
    line()->addWidget(new _ForwardChevron(this));
}

// Acts on release rather than on press, so a user can still cancel by dragging off the tile. A
// route takes precedence over the callback when a row has both.
void BalanceSheetV2Screen::_RowTile::mouseReleaseEvent(QMouseEvent *event)
{
    StatementParts::AmountTile::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (route_)
        startDetached(_open(*route_, reload_), this);
    else if (opens_)
        opens_(this);
}

// Route and reload are taken by value, so the coroutine frame holds its own copies across the wait
// instead of pointing into the tile. The reload comes second because the other screen may have
// changed the figures; an empty one is skipped.
QCoro::Task<void> BalanceSheetV2Screen::_RowTile::_open(QString route, Reload reload)
{
    co_await NavigationRoutes::jumpByRouteName(route);
    if (reload)
        co_await reload();
}

// The neutral case leaves the switch and meets the final return, so the function has a result on
// every path. The information notes take their tint from here too, which keeps them in step with
// the neutral sections.
QColor BalanceSheetV2Screen::_Section::_accent(_SectionTone tone)
{
    switch (tone) {
    case _SectionTone::positive:
        return StatementParts::green();
    case _SectionTone::negative:
        return StatementParts::red();
    case _SectionTone::neutral:
        break;
    }
    return QColor(0x3C, 0xC3, 0xDF);
}

BalanceSheetV2Screen::_Section::_Section(const QString &title, _SectionTone tone, const _Rows &rows, const QString &, Reload reload,
                                         QWidget *parent)
    : StatementParts::SectionCard(title, 14, _accent(tone), parent)
{
    // The parameter hides the card's own rows() method, hence the explicit this. Each tile
    // receives a copy of the same reload.
    for (const _Row &r : rows)
        this->rows()->addWidget(new _RowTile(r, reload, this));
}

// The colour goes into the band alone and not into the two labels. The three totals of a sheet
// share one object name, so the label property is what tells them apart.
BalanceSheetV2Screen::_GrandTotal::_GrandTotal(const QString &label, double amount, QColor color, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("grand_total"));
    setProperty("label", label);
    StatementParts::tintBand(this, color, 0.12, 0.4);
    auto *line = new QHBoxLayout(this);
    line->addWidget(FinanceKit::label(label, 14, QFont::Bold, QColor(), this, QStringLiteral("grand_label")), 1);
    line->addWidget(FinanceKit::label(CurrencyHelper::formatAmount(amount), 14, QFont::Bold, QColor(), this, QStringLiteral("grand_amount")));
}

// Builds the sheet once from a finished model and has no way to update it; new figures need a new
// _Body. Assets come first, then liabilities, equity, the partners when there are some, and last
// the notes.
BalanceSheetV2Screen::_Body::_Body(const BalanceSheetModel &exact, const QString &currency, Reload reload, QWidget *parent,
                                   std::function<void(QWidget *)> openPrepaid)
    : QScrollArea(parent)
{
    // Every total is the sum of the lines as shown, to the cent.
    const BalanceSheetModel m = StatementCents::shown(exact);
    QVBoxLayout *column = StatementParts::scrollingBody(this);
    QWidget *content = widget();
    const auto section = [&](const QString &title, _SectionTone tone, const _Rows &rows) {
        column->addWidget(new _Section(title, tone, rows, currency, reload, content));
    };
    const auto grandTotal = [&](const QString &label, double amount, _SectionTone tone) {
        column->addWidget(new _GrandTotal(label, amount, _Section::_accent(tone), content));
    };
    // The subtotals are added up here from the rounded lines, including those too small to be
    // listed. Cash 100.25, bank 50.00, customers 20.50 and stock 300.00 with the rest at zero give
    // 470.75. A new current line must be added both to this sum and to the rows below.
    const double currentAssets =
        m.cash + m.bank + m.customerReceivables + m.employeeAdvances + m.chequesReceivable + m.inventoryValue + m.prepaidExpenses;
    const double currentLiabilities = m.supplierPayables + m.chequesPayable + m.accruedExpenses;

    column->addWidget(statusCard(m, content));

    // Cash, bank and customer receivables are listed even at zero, so the reader sees that the
    // figure is nil rather than left out.
    _Rows assets{{QStringLiteral("النقد في الصندوق"), m.cash}, {QStringLiteral("أرصدة البنوك"), m.bank},
                       {QStringLiteral("مستحقات من الزبائن"), m.customerReceivables, false, std::nullopt, false, _receivablesNote()}};
    if (material(m.employeeAdvances))
        assets.push_back(_Row{QStringLiteral("سلف موظفين"), m.employeeAdvances, false, QStringLiteral("/employee_advances_screen")});
    if (material(m.chequesReceivable))
        assets.push_back(_Row{QStringLiteral("شيكات قيد التحصيل"), m.chequesReceivable});
    assets.push_back(_Row{QStringLiteral("قيمة المخزون"), m.inventoryValue, false, std::nullopt, false, _inventoryNote()});
    if (material(m.prepaidExpenses)) {
        _Row prepaid{QStringLiteral("مصاريف مدفوعة مقدماً"), m.prepaidExpenses, false, std::nullopt, false,
                     QStringLiteral("ما دُفع من مصاريف عن أيام بعد التاريخ؛ الأرباح تحسبه يوماً بيوم")};
        // The _Row constructor has no parameter for the callback, so it is set afterwards. It is
        // the one field of a _Row that is not const, and the row has no route, which would take
        // precedence on a tap.
        prepaid.opens = openPrepaid;
        assets.push_back(std::move(prepaid));
    }
    assets.push_back(_Row{QStringLiteral("مجموع الأصول المتداولة"), currentAssets, true});
    section(QStringLiteral("الأصول المتداولة"), _SectionTone::positive, assets);
    // The section has a single line, so the line and its total carry the same figure; only the
    // line has the route.
    section(QStringLiteral("الأصول الثابتة"), _SectionTone::positive,
            {{QStringLiteral("ممتلكات الصيدلية"), m.fixedAssets, false, QStringLiteral("/fixed_assets_screen")},
             {QStringLiteral("مجموع الأصول الثابتة"), m.fixedAssets, true}});
    grandTotal(QStringLiteral("مجموع الأصول"), m.totalAssets, _SectionTone::positive);

    _Rows liabilities{{QStringLiteral("ديون للموردين"), m.supplierPayables, false, std::nullopt, false, _payablesNote()}};
    if (material(m.chequesPayable))
        liabilities.push_back(_Row{QStringLiteral("شيكات صادرة لم تُصرف"), m.chequesPayable});
    liabilities.push_back(_Row{QStringLiteral("مصاريف ورواتب مستحقة"), m.accruedExpenses});
    liabilities.push_back(_Row{QStringLiteral("مجموع الخصوم المتداولة"), currentLiabilities, true});
    section(QStringLiteral("الخصوم المتداولة"), _SectionTone::negative, liabilities);
    section(QStringLiteral("الخصوم غير المتداولة"), _SectionTone::negative,
            {{QStringLiteral("قروض"), m.loans, false, QStringLiteral("/loans_screen")},
             {QStringLiteral("مجموع الخصوم غير المتداولة"), m.loans, true}});
    grandTotal(QStringLiteral("مجموع الخصوم"), m.totalLiabilities, _SectionTone::negative);

    // The opening capital's components are tested before the supplier payables are negated.
    _Rows equity{{QStringLiteral("رأس المال الافتتاحي"), m.openingCapital, true}};
    // Each pair holds the value to test and the row to show. Opening payables reduce the capital,
    // so 150 owed to suppliers at the start is listed as -150, while components that are nil are
    // dropped by the loop.
    const std::pair<double, _Row> parts[] = {
        {m.openingStock, {QStringLiteral("بضاعة افتتاحية"), m.openingStock, false, std::nullopt, true}},
        {m.openingCash, {QStringLiteral("نقد افتتاحي"), m.openingCash, false, std::nullopt, true}},
        {m.openingReceivables, {QStringLiteral("ذمم زبائن افتتاحية"), m.openingReceivables, false, std::nullopt, true}},
        {m.openingPayables, {QStringLiteral("− ذمم موردين افتتاحية"), -m.openingPayables, false, std::nullopt, true}},
        {m.openingFixedAssets, {QStringLiteral("أصول ثابتة (مساهمة عينية)"), m.openingFixedAssets, false, std::nullopt, true}}};
    for (const auto &[tested, row] : parts)
        if (material(tested))
            equity.push_back(row);
    if (material(m.laterOpenings))
        equity.push_back(_Row{QStringLiteral("أرصدة افتتاحية بعد فتح الدفاتر"), m.laterOpenings, false, std::nullopt, false, _laterOpeningsNote()});
    equity.push_back(_Row{QStringLiteral("مساهمات الشركاء"), m.contributed, false, kPartners});
    // Withdrawals are held as positive amounts in the model and negated for display: 200 taken out
    // appears as -200. Capital withdrawals are listed only when there are some, profit withdrawals
    // on every sheet.
    if (material(m.capitalWithdrawn))
        equity.push_back(_Row{QStringLiteral("سحب رأس مال"), -m.capitalWithdrawn, false, kPartners});
    equity.push_back(_Row{QStringLiteral("سحوبات أرباح"), -m.profitWithdrawn, false, kPartners});
    equity.push_back(_Row{QStringLiteral("أرباح محتجزة"), m.retainedEarnings});
    equity.push_back(_Row{QStringLiteral("مجموع حقوق الملكية"), m.totalEquity, true});
    section(QStringLiteral("حقوق الملكية"), _SectionTone::neutral, equity);

    // Without partner lines the whole section is left out, including a possible unallocated
    // remainder. With them, a remainder above one cent in either direction gets a line of its own,
    // so the partner rows do not hide it.
    if (!m.partnerEquity.lines.isEmpty()) {
        _Rows partners;
        for (const PartnerEquityLine &line : m.partnerEquity.lines)
            partners.push_back(_Row{line.input.name, line.equity, false, kPartners});
        if (std::fabs(m.partnerEquity.unallocated) > 0.01)
            partners.push_back(_Row{QStringLiteral("غير موزّع على شريك"), m.partnerEquity.unallocated, false, kPartners});
        section(QStringLiteral("حسابات الشركاء"), _SectionTone::neutral, partners);
    }
    // Meant to be compared with the total assets above; a gap between the two sides is what the
    // status card and the difference note report.
    grandTotal(QStringLiteral("مجموع الخصوم وحقوق الملكية"), m.totalLiabilities + m.totalEquity, _SectionTone::neutral);
    if (std::fabs(m.declared) > 0.01)
        column->addWidget(declaredNote(m.declared, content));
    if (std::fabs(m.difference) >= 0.01)
        column->addWidget(infoNote(QStringLiteral("difference_note"), _differenceNote(), content));
    column->addStretch(1);
}

// The layout, pharmacy and moment are set first because both calls at the end read them, and _load
// can draw at once when there is no pharmacy or permission. The pharmacy is read only here, so
// later reloads stay with the same one.
BalanceSheetV2Screen::BalanceSheetV2Screen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BalanceSheetV2Screen"));
    markArabicInEveryLanguage(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    orgId_ = SessionContext::organizationId();
    asOf_ = LocalIso::todayEnd();
    render();
    startDetached(_load(), this);
}

// The moment is stored before the load starts, since _load copies it on entry. The day is taken as
// given; pickDate is the caller that filters out an invalid one.
void BalanceSheetV2Screen::setAsOfDay(QDate day)
{
    asOf_ = LocalIso::dayEnd(day);
    startDetached(_load(), this);
}

// Offers days from 1 January 2020 up to tomorrow, so on 10 March the last choice is 11 March. The
// answer comes later through a callback, which checks that the screen still exists and that a
// valid day was picked; a cancelled dialog changes nothing.
void BalanceSheetV2Screen::pickDate()
{
    QPointer<BalanceSheetV2Screen> self(this);
    auto shown = CustomCalenderWidget::showDialog(this, asOf_.date(), QDate(2020, 1, 1), Clock::now().date().addDays(1), QColor(), true);
    QCoro::connect(std::move(shown), this, [self](std::optional<QDate> picked) {
        if (self && picked && picked->isValid())
            self->setAsOfDay(*picked);
    });
}

// Without a pharmacy or the financial permission no query is made; the loading flag is cleared so
// that render can show the reason.
QCoro::Task<void> BalanceSheetV2Screen::_load()
{
    QPointer<BalanceSheetV2Screen> self(this);
    if (!orgId_ || !CashboxAccess::hasPermission(QStringLiteral("financial"))) {
        state_.loading = false;
        render();
        co_return;
    }
    // Copies keep one computation on one pharmacy and one moment, even if another day is picked
    // while it runs.
    const QString org = *orgId_;
    const QDateTime asOf = asOf_;
    const std::function<QCoro::Task<BalanceSheetModel>()> compute = [org, asOf]() { return BalanceSheetService().compute(asOf, org); };
    const std::function<void()> redraw = [this] { render(); };
    co_await StatementParts::loadLatest<BalanceSheetModel>(self.data(), &state_, compute, redraw);
}

// Static and given a QPointer because a tile calls it after another screen closes, when this one
// may be gone. In that case it ends without doing anything.
QCoro::Task<void> BalanceSheetV2Screen::_reloadIfShown(QPointer<BalanceSheetV2Screen> self)
{
    if (self)
        co_await self->_load();
}

// Replaces the whole page, so no widget below outer_ may be kept from one call to the next. The
// order of the tests matters: missing permission hides everything else, loading hides an earlier
// result, and an error is shown in place of an older model.
void BalanceSheetV2Screen::render()
{
    clearLayout(outer_);
    QWidget *content = nullptr;
    QList<QWidget *> actions;
    if (!CashboxAccess::hasPermission(QStringLiteral("financial"))) {
        content = CashboxAccess::accessDeniedPanel(nullptr);
    } else if (!orgId_) {
        content = StatementParts::noPharmacy(nullptr);
    } else if (state_.loading) {
        content = StatementParts::loading(nullptr);
    } else if (state_.error) {
        content = StatementParts::failed(*state_.error, nullptr);
    } else if (state_.model) {
        QPointer<BalanceSheetV2Screen> self(this);
        const QString org = *orgId_;
        // The prepaid list takes the moment of the model on screen rather than asOf_, so the list
        // and the figure it explains refer to the same time.
        const QDateTime asOf = state_.model->asOf;
        const auto openPrepaid = [org, asOf](QWidget *over) { startDetached(PrepaidExpensesSheet::show(over, org, asOf), over); };
        content = new _Body(*state_.model, QStringLiteral("₪"), [self] { return _reloadIfShown(self); }, nullptr, openPrepaid);
    } else {
        content = new QWidget;
    }
    // The statement's Arabic body reads right to left in every language; the page around it (the
    // shell's header, the title row) follows the active language like every other page.
    auto *frame = new QWidget;
    frame->setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    // The bar depends only on a known pharmacy, so the day can be changed and the sheet refreshed
    // while it loads or after it has failed.
    if (orgId_) {
        auto *bar = new QHBoxLayout;
        // In line with the page's title, clear of the window's edge.
        bar->setContentsMargins(24, 0, 24, 0);
        auto *calendar = new QToolButton(frame);
        calendar->setObjectName(QStringLiteral("balance_pick_date"));
        calendar->setText(QStringLiteral("📅"));
        calendar->setToolTip(QStringLiteral("تاريخ التقرير"));
        connect(calendar, &QToolButton::clicked, this, [this] { pickDate(); });
        QWidget *refresh = StatementParts::refreshButton(frame, [this] { startDetached(_load(), this); });
        bar->addStretch(1);
        bar->addWidget(refresh);
        bar->addWidget(calendar);
        column->addLayout(bar);
    }
    // The content was made without a parent; adding it to the column gives it to the frame. The
    // stretch factor lets it fill the height below the bar.
    column->addWidget(content, 1);
    outer_->addWidget(FinanceKit::page(kTitle, frame));
}

// Draws again from the state already held, with no new query, then passes the event on to the base
// class.
void BalanceSheetV2Screen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}
