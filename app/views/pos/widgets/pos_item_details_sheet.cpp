/*
 * Shows one cart line in full: the item's name, a column chooser, and a label and value line for
 * each chosen column the row holds. The row is a copy taken at opening, so later changes to the
 * cart don't reach it. A choice in the dropdown first rebuilds the list and is then reported to
 * the owner. The same widget serves a draggable sheet, where the list scrolls, and a plain
 * container, where it stands at its full height.
 */
#include "views/pos/widgets/pos_item_details_sheet.h"
#include "core/localization/retranslate_in_place.h"

#include "core/styles/colors_manager.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using C = PosCartRow::Column;
} // namespace

// --- ItemDetailsSheet ---

ItemDetailsSheet::ItemDetailsSheet(CartRow row, QList<QString> visibleColumns, QList<QString> columnOptions,
                                   std::function<void(const QList<QString> &)> onColumnsChanged, bool inSheet, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), _selected(std::move(visibleColumns)), onColumnsChanged_(std::move(onColumnsChanged))
{
    setObjectName(QStringLiteral("pos_item_details"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, inSheet ? 12 : 16, 16, 16);
    if (inSheet) {
        column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
        column->addSpacing(16);
    }
    auto *header = new QHBoxLayout;
    auto *name = new QLabel(_val(PosCartRow::title(C::item)), this);
    name->setObjectName(QStringLiteral("pos_item_details_name"));
    markShowsData(name);
    QFont f = name->font();
    f.setBold(true);
    f.setPixelSize(16);
    name->setFont(f);
    name->setWordWrap(true);
    header->addWidget(name, 1);
    // The list is updated before the owner is told, so it already shows the new choice when
    // onColumnsChanged_ runs. The callback is optional.
    auto *chooser = new CustomMultiSelectDropdown(
        QStringList(columnOptions), QStringList(_selected),
        [this](const QStringList &chosen) {
            setSelected(chosen);
            if (onColumnsChanged_)
                onColumnsChanged_(chosen);
        },
        std::nullopt, this);
    chooser->setObjectName(QStringLiteral("pos_item_details_columns"));
    header->addWidget(chooser);
    column->addLayout(header);
    column->addSpacing(12);
    column->addWidget(new CustomDivider(std::nullopt, this));
    column->addSpacing(8);
    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    // Made without a parent because the scroll area takes ownership of it in setWidget. The
    // stretch below the list keeps a few lines at the top instead of spreading them over the
    // height.
    if (inSheet) {
        // The list fills the rest of the sheet and scrolls in it.
        auto *lines = new QWidget;
        auto *linesColumn = new QVBoxLayout(lines);
        linesColumn->setContentsMargins(0, 0, 0, 0);
        linesColumn->addLayout(list_);
        linesColumn->addStretch(1);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("pos_item_details_scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(lines);
        column->addWidget(scroll, 1);
    } else {
        column->addLayout(list_);
        column->addStretch(1);
    }
    // Needs list_ to exist, so it comes after both branches.
    _content();
}

// The first cell with the label decides, even when it is empty: an empty value and a missing label
// both give "--".
QString ItemDetailsSheet::_val(const QString &label) const
{
    for (const CartCell &cell : row_)
        if (cell.label == label)
            return cell.value.isEmpty() ? QStringLiteral("--") : cell.value;
    return QStringLiteral("--");
}

// Doesn't call onColumnsChanged_, so code that sets the selection from outside gets no notice
// back.
void ItemDetailsSheet::setSelected(const QList<QString> &selected)
{
    _selected = selected;
    _content();
}

// The order is that of the row's cells, not the order of choosing: cells A, B, C with C and A
// selected list A, then C. Labels starting with two underscores are left out even if selected, and
// selected labels the row lacks are skipped.
QStringList ItemDetailsSheet::listedLabels() const
{
    QStringList out;
    for (const CartCell &cell : row_)
        if (_selected.contains(cell.label) && !cell.label.startsWith(QLatin1String("__")))
            out << cell.label;
    return out;
}

void ItemDetailsSheet::_content()
{
    // takeAt hands over the layout item but deleting it leaves its widget alive, so both are
    // deleted, the widget first while the item can still name it. The chooser sits in the header
    // and not in this list, so it survives a rebuild started from its own callback.
    while (QLayoutItem *item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList labels = listedLabels();
    for (int i = 0; i < labels.size(); ++i) {
        // Dividers go only between lines: three labels give two dividers, and one label gives
        // none.
        if (i > 0)
            list_->addWidget(new CustomDivider(std::nullopt, this));
        // The parent given here is provisional; adding the line to list_ moves it under the widget
        // that holds the layout, which in a sheet is the scrolled one.
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("pos_item_details_line"));
        auto *l = new QHBoxLayout(line);
        l->setContentsMargins(0, 10, 0, 10);
        auto *label = new QLabel(labels[i], line);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(ColorsManager::grayLight400().name()));
        auto *value = new QLabel(_val(labels[i]), line);
        value->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
        l->addWidget(label);
        l->addStretch(1);
        l->addWidget(value);
        list_->addWidget(line);
    }
}

void ItemDetailsSheet::show(QWidget *context, CartRow row, QList<QString> visibleColumns, QList<QString> columnOptions,
                            std::function<void(const QList<QString> &)> onColumnsChanged)
{
    AppSheet::Options options;
    options.maxWidth = 650;
    options.maxHeight = 700;
    options.cornerRadius = 20;
    options.draggable = DraggableSheetSizes{0.55, 0.35, 0.9};
    // The builder owns its captured values, since it may run after this function's parameters are
    // gone. It copies them into the widget rather than moving them, so each run starts from the
    // same data. Its argument decides which of the two layouts is built.
    AppSheet::open(
        context,
        [row = std::move(row), visibleColumns = std::move(visibleColumns), columnOptions = std::move(columnOptions),
         onColumnsChanged = std::move(onColumnsChanged)](bool inSheet) -> QWidget * {
            return new ItemDetailsSheet(row, visibleColumns, columnOptions, onColumnsChanged, inSheet);
        },
        std::move(options));
}
