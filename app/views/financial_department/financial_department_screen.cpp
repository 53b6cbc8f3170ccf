/*
 * Builds the grid of cards that leads to the department's screens, each card carrying a title, a
 * route path and a coming-soon flag. cards() works the list out from the route table and from
 * whether zakat is available, and build() turns it into widgets. The page is never patched: a
 * session change or a language change clears it and runs build() again.
 */
#include "views/financial_department/financial_department_screen.h"

#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/widgets/layout_clear.h"
#include "views/shell/desktop_layout.h"
#include "views/ads/screens/drawer_items.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

FinancialDepartmentScreen::FinancialDepartmentScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FinancialDepartmentScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Needs the outer layout set just above, because build() clears and fills layout().
    build();
    // the zakat card follows the acting person (a terminal operator may change)
    connect(&SessionContext::state(), &ObservableBase::changed, this, [this] { build(); });
}

// Worked out anew on each call, so titles passed through tx, the coming-soon flag and the zakat
// card reflect the moment of the call. The order here is the order handed to the grid.
QList<DepartmentEntity> FinancialDepartmentScreen::cards()
{
    QList<DepartmentEntity> list{
        {tx(u"الصندوق", u"Cashbox", u"Kasa"), QStringLiteral("/cashbox_screen"), false},
        {QStringLiteral("فائض وعجز"), QStringLiteral("/profit_loss_screen"), false},
        // shown as coming soon until the income statement's screen is installed in the route table
        {QStringLiteral("قائمة الدخل"), QStringLiteral("/income_statement_screen"),
         !RouteTable::hasScreen(QStringLiteral("/income_statement_screen"))},
        {QStringLiteral("الميزانية العمومية"), QStringLiteral("/balance_sheet_v2_screen"), false},
        {QStringLiteral("دخل آخر"), QStringLiteral("/other_income_screen"), false},
        {QStringLiteral("ممتلكات الصيدلية"), QStringLiteral("/fixed_assets_screen"), false},
        {QStringLiteral("القروض"), QStringLiteral("/loans_screen"), false},
        {QStringLiteral("الشركاء ورأس المال"), QStringLiteral("/partners_screen"), false},
        {QStringLiteral("مكافأة موظف"), QStringLiteral("/employee_bonus_screen"), false},
        {QStringLiteral("سلف الموظفين"), QStringLiteral("/employee_advances_screen"), false},
    };
    // Appended last, so its coming and going does not move the other cards.
    if (zakatAvailable())
        list << DepartmentEntity{tx(u"حاسبة الزكاة", u"Zakat calculator", u"Zekat hesaplayıcı"), QStringLiteral("/zakat_screen"), false};
    return list;
}

void FinancialDepartmentScreen::build()
{
    // The old page has to go first; otherwise each rebuild would add another scaffold below the
    // previous one.
    clearLayout(layout());
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    auto *grid = new CustomGirdView(cards(), content);
    grid->setObjectName(QStringLiteral("financial_department_grid"));
    column->addWidget(grid);
    column->addStretch(1);
    scroll->setWidget(content);
    layout()->addWidget(new DesktopPageScaffold(tx(u"الدائرة المالية", u"Financial Department", u"Finans Departmanı"), scroll));
}

void FinancialDepartmentScreen::changeEvent(QEvent *event)
{
    // Titles are fixed when the cards are made, so a new language needs new cards.
    if (event->type() == QEvent::LanguageChange)
        build();
    QWidget::changeEvent(event);
}
