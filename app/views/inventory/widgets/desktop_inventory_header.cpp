/*
 * Lays out the controls above the stocktaking list and passes what the user does with them on to
 * callbacks. InventoryBtns can stand alone and reaches the counting screen through the function
 * that openTransitionInventoryScreen() returns; DesktopInventoryHeader embeds it and adds the
 * dropdowns. The header keeps its Args for its whole life, because the employee filter's handler
 * looks up its callback there when a choice is made.
 */
#include "views/inventory/widgets/desktop_inventory_header.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>

InventoryBtns::InventoryBtns(InventoryViewType viewType, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inventory_btns"));
    // Read once at construction: on a desktop width the buttons keep their natural size (stretch
    // 0), otherwise they share the row equally (stretch 1).
    const bool wide = Responsive::isDesktop(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    const QString primary = ColorsManager::brandBlue().name();
    // An action-less button is drawn at 40 % and does nothing.
    auto *confirm = new QPushButton(tx(u"اعتماد الجرد", u"Confirm Inventory", u"Envanteri Onayla"), this);
    confirm->setObjectName(QStringLiteral("header_confirm_inventory"));
    confirm->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:8px;padding:8px 18px;}")
                               .arg(primary));
    auto *dim = new QGraphicsOpacityEffect(confirm);
    dim->setOpacity(0.4);
    confirm->setGraphicsEffect(dim);
    auto *report = new QPushButton(QStringLiteral("⇪ ") + tx(u"كشف الجرد", u"Inventory Report", u"Envanter Raporu"), this);
    report->setObjectName(QStringLiteral("header_inventory_report"));
    report->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;background:transparent;border:1px solid %1;border-radius:8px;padding:8px 18px;}")
            .arg(primary));
    connect(report, &QPushButton::clicked, this, [viewType] {
        // The opener is tested before it is called, so a click does nothing while none is set.
        // viewType is captured by value because the constructor's parameter is gone by the time of
        // the click.
        if (openTransitionInventoryScreen())
            openTransitionInventoryScreen()(viewType, std::nullopt, std::nullopt);
    });
    row->addWidget(confirm, wide ? 0 : 1);
    row->addWidget(report, wide ? 0 : 1);
}

DesktopInventoryHeader::DesktopInventoryHeader(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("desktop_inventory_header"));
    const bool desktop = Responsive::isDesktop(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(6);
    row->addWidget(new InventoryBtns(args_.viewType, this));
    row->addStretch(1);

    CustomBtnSingleSelectDropdown::Args f;
    // Read from args_ and not from args, which the initializer list has already moved from.
    f.items = args_.employeeItems;
    // An empty name leaves selectedName unset, so the dropdown is told of no selection instead of
    // a blank one.
    if (!args_.selectedEmployee.isEmpty())
        f.selectedName = args_.selectedEmployee;
    f.onChanged = [this](const QString &label) {
        if (args_.onEmployeeSelected)
            args_.onEmployeeSelected(label);
    };
    filter_ = new CustomBtnSingleSelectDropdown(std::move(f), this);
    filter_->setObjectName(QStringLiteral("inventory_employee_filter"));
    row->addWidget(filter_);

    columns_ = new CustomMultiSelectDropdown(args_.columns, args_.selectedColumns, args_.onColumnsChanged,
                                             QStringLiteral("inventory_main_columns"), this);
    row->addWidget(columns_);

    export_ = new CustomBtnSingleSelectDropdown(CustomBtnSingleSelectDropdown::exportMenu(args_.onExport), this);
    export_->setObjectName(QStringLiteral("inventory_export"));
    row->addWidget(export_);
    if (desktop)
        row->addSpacing(8);
    if (args_.trailing) {
        // The header becomes the parent of the caller's widget and so deletes it along with its
        // other children.
        args_.trailing->setParent(this);
        row->addWidget(args_.trailing);
    }
}
