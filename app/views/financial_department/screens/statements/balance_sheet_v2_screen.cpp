#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"

#include "core/helper/currency_helper.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/layout_clear.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/statements/statement_parts.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kTitle = QStringLiteral("الميزانية العمومية");
const QString kPartners = QStringLiteral("/partners_screen");
const QColor kCyan(0x3C, 0xC3, 0xDF);
const QColor kOrange(0xF4, 0xA2, 0x61);

// One line of a section: label, amount, total or component, and the screen it opens.
struct _Row {
    QString label;
    double amount = 0;
    bool total = false;
    QString route;
    bool subItem = false;
};

bool material(double amount)
{
    return std::fabs(amount) > 0.005;
}

QWidget *grandTotal(const QString &label, double amount, QColor color, QWidget *parent)
{
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("grand_total"));
    band->setProperty("label", label);
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.4);
    band->setStyleSheet(QStringLiteral("QFrame#grand_total{background:%1; border:1px solid %2; border-radius:8px;}")
                            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *line = new QHBoxLayout(band);
    line->addWidget(FinanceKit::label(label, 14, QFont::Bold, QColor(), band, QStringLiteral("grand_label")), 1);
    line->addWidget(FinanceKit::label(CurrencyHelper::formatAmount(amount), 14, QFont::Bold, QColor(), band, QStringLiteral("grand_amount")));
    return band;
}

QWidget *statusCard(const BalanceSheetModel &m, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("balance_status"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *line = new QHBoxLayout(card);
    line->addWidget(FinanceKit::label(QStringLiteral("كما في ") + m.asOf.date().toString(QStringLiteral("yyyy-MM-dd")), 13, QFont::Bold,
                                      QColor(), card, QStringLiteral("balance_as_of")),
                    1);
    const bool balanced = std::fabs(m.difference) < 0.01;
    const QString text = balanced ? QStringLiteral("✓ متوازن")
                                  : QStringLiteral("⚠ فرق ") + CurrencyHelper::formatAmount(std::fabs(m.difference));
    line->addWidget(FinanceKit::label(text, 13, QFont::Bold, balanced ? StatementParts::green() : kOrange, card,
                                      QStringLiteral("balance_state")));
    return card;
}

} // namespace

// The sheet: status, the sections in order, the grand totals and the note on declared capital.
QWidget *balanceSheetBody(const BalanceSheetModel &m, std::function<void(QString)> open)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = StatementParts::scrollingBody(&column);
    QWidget *content = scroll->widget();
    const auto section = [&](const QString &title, QColor accent, const QList<_Row> &rows) {
        QVBoxLayout *lines = nullptr;
        QWidget *card = StatementParts::sectionCard(title, accent, &lines, content);
        for (const _Row &r : rows) {
            std::function<void()> tap;
            if (!r.route.isEmpty())
                tap = [open, route = r.route] { open(route); };
            lines->addWidget(StatementParts::rowTile(r.label, r.amount, r.total, r.subItem, tap, card));
        }
        column->addWidget(card);
    };
    const QColor positive = StatementParts::green();
    const QColor negative = StatementParts::red();

    column->addWidget(statusCard(m, content));
    const double currentAssets = m.cash + m.bank + m.customerReceivables + m.employeeAdvances + m.chequesReceivable + m.inventoryValue;
    const double currentLiabilities = m.supplierPayables + m.chequesPayable + m.accruedExpenses;

    QList<_Row> assets{{QStringLiteral("النقد في الصندوق"), m.cash}, {QStringLiteral("أرصدة البنوك"), m.bank},
                       {QStringLiteral("مستحقات من الزبائن"), m.customerReceivables}};
    if (material(m.employeeAdvances))
        assets << _Row{QStringLiteral("سلف موظفين"), m.employeeAdvances, false, QStringLiteral("/employee_advances_screen")};
    if (material(m.chequesReceivable))
        assets << _Row{QStringLiteral("شيكات قيد التحصيل"), m.chequesReceivable};
    assets << _Row{QStringLiteral("قيمة المخزون"), m.inventoryValue} << _Row{QStringLiteral("مجموع الأصول المتداولة"), currentAssets, true};
    section(QStringLiteral("الأصول المتداولة"), positive, assets);
    section(QStringLiteral("الأصول الثابتة"), positive,
            {{QStringLiteral("ممتلكات الصيدلية"), m.fixedAssets, false, QStringLiteral("/fixed_assets_screen")},
             {QStringLiteral("مجموع الأصول الثابتة"), m.fixedAssets, true}});
    column->addWidget(grandTotal(QStringLiteral("مجموع الأصول"), m.totalAssets, positive, content));

    QList<_Row> liabilities{{QStringLiteral("ديون للموردين"), m.supplierPayables}};
    if (material(m.chequesPayable))
        liabilities << _Row{QStringLiteral("شيكات صادرة لم تُصرف"), m.chequesPayable};
    liabilities << _Row{QStringLiteral("مصاريف ورواتب مستحقة"), m.accruedExpenses}
                << _Row{QStringLiteral("مجموع الخصوم المتداولة"), currentLiabilities, true};
    section(QStringLiteral("الخصوم المتداولة"), negative, liabilities);
    section(QStringLiteral("الخصوم غير المتداولة"), negative,
            {{QStringLiteral("قروض"), m.loans, false, QStringLiteral("/loans_screen")},
             {QStringLiteral("مجموع الخصوم غير المتداولة"), m.loans, true}});
    column->addWidget(grandTotal(QStringLiteral("مجموع الخصوم"), m.totalLiabilities, negative, content));

    QList<_Row> equity{{QStringLiteral("رأس المال الافتتاحي"), m.openingCapital, true}};
    const QList<_Row> parts{{QStringLiteral("بضاعة افتتاحية"), m.openingStock, false, QString(), true},
                            {QStringLiteral("نقد افتتاحي"), m.openingCash, false, QString(), true},
                            {QStringLiteral("ذمم زبائن افتتاحية"), m.openingReceivables, false, QString(), true},
                            {QStringLiteral("− ذمم موردين افتتاحية"), -m.openingPayables, false, QString(), true},
                            {QStringLiteral("أصول ثابتة (مساهمة عينية)"), m.openingFixedAssets, false, QString(), true}};
    for (const _Row &r : parts)
        if (material(r.amount))
            equity << r;
    equity << _Row{QStringLiteral("مساهمات الشركاء"), m.contributed, false, kPartners};
    if (material(m.capitalWithdrawn))
        equity << _Row{QStringLiteral("سحب رأس مال"), -m.capitalWithdrawn, false, kPartners};
    equity << _Row{QStringLiteral("سحوبات أرباح"), -m.profitWithdrawn, false, kPartners}
           << _Row{QStringLiteral("أرباح محتجزة"), m.retainedEarnings} << _Row{QStringLiteral("مجموع حقوق الملكية"), m.totalEquity, true};
    section(QStringLiteral("حقوق الملكية"), kCyan, equity);

    if (!m.partnerEquity.lines.isEmpty()) {
        QList<_Row> partners;
        for (const PartnerEquityLine &line : m.partnerEquity.lines)
            partners << _Row{line.input.name, line.equity, false, kPartners};
        if (std::fabs(m.partnerEquity.unallocated) > 0.01)
            partners << _Row{QStringLiteral("غير موزّع على شريك"), m.partnerEquity.unallocated, false, kPartners};
        section(QStringLiteral("حسابات الشركاء"), kCyan, partners);
    }
    column->addWidget(grandTotal(QStringLiteral("مجموع الخصوم وحقوق الملكية"), m.totalLiabilities + m.totalEquity, kCyan, content));
    if (std::fabs(m.declared) > 0.01) {
        QLabel *note = FinanceKit::label(QStringLiteral("ⓘ رأس مال مسجّل بدون حركة صندوق بقيمة ") + CurrencyHelper::formatAmount(m.declared) +
                                             QStringLiteral(" — للمقارنة فقط. «رأس المال الافتتاحي» محسوب من الجرد الابتدائي والأرصدة "
                                                            "الافتتاحية، فما بينضاف فوقه."),
                                         12, QFont::Normal, QColor(), content, QStringLiteral("declared_note"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("background:rgba(60,195,223,20); border:1px solid rgba(60,195,223,77); padding:8px;"));
        column->addWidget(note);
    }
    column->addStretch(1);
    return scroll;
}

BalanceSheetV2Screen::BalanceSheetV2Screen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BalanceSheetV2Screen"));
    setLayoutDirection(Qt::RightToLeft);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    orgId_ = SessionContext::organizationId();
    asOf_ = Clock::now();
    render();
    startDetached(_load(), this);
}

void BalanceSheetV2Screen::setAsOfDay(QDate day)
{
    asOf_ = QDateTime(day, QTime(23, 59, 59), Qt::LocalTime);
    startDetached(_load(), this);
}

void BalanceSheetV2Screen::pickDate()
{
    QPointer<BalanceSheetV2Screen> self(this);
    auto shown = CustomCalenderWidget::showDialog(this, asOf_.date(), QDate(2020, 1, 1), Clock::now().date().addDays(1), QColor(), true);
    QCoro::connect(std::move(shown), this, [self](std::optional<QDate> picked) {
        if (self && picked && picked->isValid())
            self->setAsOfDay(*picked);
    });
}

QCoro::Task<void> BalanceSheetV2Screen::_load()
{
    QPointer<BalanceSheetV2Screen> self(this);
    if (!orgId_ || !CashboxAccess::hasPermission(QStringLiteral("financial"))) {
        state_.loading = false;
        render();
        co_return;
    }
    const QString org = *orgId_;
    const QDateTime asOf = asOf_;
    const std::function<QCoro::Task<BalanceSheetModel>()> compute = [org, asOf]() { return BalanceSheetService().compute(asOf, org); };
    const std::function<void()> redraw = [this] { render(); };
    co_await StatementParts::loadLatest<BalanceSheetModel>(self.data(), &state_, compute, redraw);
}

QCoro::Task<void> BalanceSheetV2Screen::_openAndReload(QString route)
{
    QPointer<BalanceSheetV2Screen> self(this);
    co_await NavigationRoutes::jumpByRouteName(route);
    if (self)
        co_await self->_load();
}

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
        content = balanceSheetBody(*state_.model, [self](QString route) {
            if (self)
                startDetached(self->_openAndReload(route), self.data());
        });
    } else {
        content = new QWidget;
    }
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    if (orgId_) {
        auto *bar = new QHBoxLayout;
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
    column->addWidget(content, 1);
    outer_->addWidget(FinanceKit::page(kTitle, frame));
}
