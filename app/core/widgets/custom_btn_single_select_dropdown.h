#pragma once

#include "core/widgets/custom_one_select_dropdown.h" // DropdownOverlay

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// One menu entry: a caption (also its identity), an optional icon, and either a selectable entry
// or an action with its own tap.
struct DropdownItem {
    QString name;
    std::optional<QString> icon;
    bool isAction = false;
    QVariant value;
    std::function<void()> onTap;
};

// A small icon button that opens a floating menu: a filter menu that marks the picked entry and
// stays open, or an action menu whose entries close it and run their action.
class CustomBtnSingleSelectDropdown : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<DropdownItem> items;
        std::optional<QString> selectedName;
        std::function<void(const QString &)> onChanged;
        bool isActionMenu = false;
        bool isPrint = false;
        std::optional<int> menuLeft;
        QColor iconColor, backgroundColor;
        std::function<QWidget *(std::function<void()> toggle)> buttonBuilder;
    };
    explicit CustomBtnSingleSelectDropdown(Args args, QWidget *parent = nullptr);
    ~CustomBtnSingleSelectDropdown() override;
    // The export menu of lists: "PDF File", "Excel File" and "Print", each handing its kind ("pdf",
    // "excel", "print") to `onExport`.
    static Args exportMenu(std::function<void(const QString &)> onExport);

    void toggleDropdown();
    void _showOverlay();
    void _removeOverlay();
    bool isOpen() const { return overlay_ != nullptr; }
    QWidget *menu() const;
    QWidget *trigger() const { return trigger_; }
    std::optional<QString> selectedName() const { return selected_; }
    void setMenuLeft(std::optional<int> left) { args_.menuLeft = left; }
    // The trigger's icon asset and caption, as the look picks them.
    QString triggerIcon() const;
    QString triggerCaption() const;

protected:
    void hideEvent(QHideEvent *) override;

private:
    void fillMenu();
    void markSelected();

    Args args_;
    std::optional<QString> selected_;
    QWidget *trigger_ = nullptr;
    QPointer<DropdownOverlay> overlay_;
    QVBoxLayout *entries_ = nullptr;
};

// The column chooser of tables: a trigger that opens a floating check list of the column names.
// The working selection starts as a copy of the given one, or of every option when none is
// given; a tick appends, an untick removes, and each change is stored under the table key (the
// shared header's per-table columns, "employee" without a key) and handed to the change action.
class CustomMultiSelectDropdown : public QWidget {
    Q_OBJECT
public:
    CustomMultiSelectDropdown(QStringList options, QStringList selected, std::function<void(const QStringList &)> onChanged,
                              std::optional<QString> tableKey = std::nullopt, QWidget *parent = nullptr);
    ~CustomMultiSelectDropdown() override;
    QStringList selected() const { return selected_; }
    const QString &key() const { return key_; }
    void toggle(const QString &option);
    void toggleDropdown();
    bool isOpen() const { return overlay_ != nullptr; }
    // The open panel (none while closed).
    QWidget *menu() const;
    // The chooser built again with these lists: the working selection starts over when either
    // differs from the lists last given.
    void reconfigure(QStringList options, QStringList selected);
    // Where a selection is stored under its key; installed by the application at start-up.
    using Store = std::function<void(const QString &key, const QStringList &selected)>;
    static Store &selectionStore();

    // Where the panel goes for a button at `button` (window coordinates) in a window of `window`
    // with the given safe-area insets.
    struct Placement {
        int left = 0;
        int top = 0;
        int width = 0;
        int heightLimit = 0;
        bool operator==(const Placement &) const = default;
    };
    static Placement placePanel(QRect button, QSize window, int topInset, int bottomInset, bool rtl);

private:
    void _initSelection();
    void _closePanel();
    void _fillRows();

    QString key_;
    QStringList options_;
    QStringList given_;
    QStringList selected_;
    std::function<void(const QStringList &)> onChanged_;
    QWidget *trigger_ = nullptr;
    QPointer<DropdownOverlay> overlay_;
    QVBoxLayout *rows_ = nullptr;
};

// The header bar of the stocktaking comparison: back, title, filter menu, columns, export, trailing.
class CustomNewHeaderActions : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QStringList columns;
        QStringList selectedColumns;
        std::function<void(const QStringList &)> onColumnsChanged;
        QList<DropdownItem> filterItems;
        std::optional<QString> selectedFilter;
        std::function<void(const QString &)> onFilterChanged;
        QString title;
        QWidget *trailing = nullptr;
        std::function<void(const QString &)> onExport;
        QString columnsKey = QStringLiteral("inventory_columns");
        std::function<void()> onBack;
    };
    explicit CustomNewHeaderActions(Args args, QWidget *parent = nullptr);
    CustomBtnSingleSelectDropdown *filterMenu() const { return filter_; }
    CustomBtnSingleSelectDropdown *exportMenu() const { return export_; }
    // Where the export menu's left edge goes for a window of this width and direction.
    static std::optional<int> exportMenuLeft(bool desktop, bool rtl, int windowWidth);

protected:
    bool eventFilter(QObject *, QEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void placeExportMenu();
    Args args_;
    QString selectedExport_;
    CustomBtnSingleSelectDropdown *filter_ = nullptr;
    CustomBtnSingleSelectDropdown *export_ = nullptr;
};
