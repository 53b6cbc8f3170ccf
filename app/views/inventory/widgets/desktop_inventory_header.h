#pragma once

#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "views/inventory/inventory_view_type.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class CustomMultiSelectDropdown;

// "Confirm Inventory" (no action, dimmed) and "Inventory Report" (opens the counting screen for the
// view, without a stocktaking).
class InventoryBtns : public QWidget {
    Q_OBJECT
public:
    explicit InventoryBtns(InventoryViewType viewType, QWidget *parent = nullptr);
};

// The desktop row above the stocktaking list: the two buttons at the start; the employee filter,
// the column chooser, the export menu and the trailing part at the end.
class DesktopInventoryHeader : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QStringList columns;
        QStringList selectedColumns;
        std::function<void(const QStringList &)> onColumnsChanged;
        QList<DropdownItem> employeeItems;
        QString selectedEmployee;
        std::function<void(const QString &)> onEmployeeSelected;
        QWidget *trailing = nullptr;
        InventoryViewType viewType = InventoryViewType::all;
        std::function<void(const QString &)> onExport;
    };
    explicit DesktopInventoryHeader(Args args, QWidget *parent = nullptr);

    CustomBtnSingleSelectDropdown *employeeFilter() const { return filter_; }
    CustomMultiSelectDropdown *columnChooser() const { return columns_; }
    CustomBtnSingleSelectDropdown *exportMenu() const { return export_; }

private:
    Args args_;
    CustomBtnSingleSelectDropdown *filter_ = nullptr;
    CustomMultiSelectDropdown *columns_ = nullptr;
    CustomBtnSingleSelectDropdown *export_ = nullptr;
};
