/*
 * Wraps CustomOneSelectDropdown in two ready-made forms: one with a title above a party list, the
 * other a page-size choice set in a row. Each constructor fills an Options record and hands it
 * over with the callbacks, and the inner drop-down does the opening, picking and closing.
 */
#include "core/widgets/custom_labeled_drop_down.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CustomLabeledDropDown::CustomLabeledDropDown(Args args, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty title counts as none. The result is kept in title_ so that titleText() returns what
    // the label was given.
    title_ = args.title.isEmpty() ? tx(u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç") : args.title;
    auto *title = new QLabel(title_, this);
    title->setObjectName(QStringLiteral("labeled_dropdown_title"));
    StyleHelper::textAddsScreenStyle().applyTo(title);
    column->addWidget(title);
    column->addSpacing(16);
    QString value = args.selected;
    // The first non-empty text wins: selected, then placeholder, then the default. It is passed on
    // as a value, not as a hint, so the box draws a placeholder in the normal text colour.
    if (value.isEmpty())
        value = args.placeholder;
    if (value.isEmpty())
        value = tx(u"المورد 1", u"Supplier 1", u"Tedarikçi 1");
    CustomOneSelectDropdown::Options o;
    o.subTitles = args.subTitles;
    // An unset option means an order list of suppliers, so the rows get the repeat icon and a
    // subtitle line.
    o.isOrder = args.isOrder.value_or(true);
    o.userType = args.userType.value_or(UserType::supplier);
    o.containerBackgroundColor = ColorsManager::white();
    o.searchable = args.searchable;
    o.searchHint = args.searchHint;
    o.searchKeys = args.searchKeys;
    o.badges = args.badges;
    o.onIndexChanged = args.onIndexChanged;
    dropdown_ = new CustomOneSelectDropdown(args.onChanged, args.items, value, std::move(o), this);
    column->addWidget(dropdown_);
}

QString CustomLabeledDropDown::titleText() const
{
    return title_;
}

DesktopDropdownWrapper::DesktopDropdownWrapper(QString title, std::function<void(const QString &)> onSelect,
                                               std::optional<int> maxWidth, bool isStartWrapperDx, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    CustomOneSelectDropdown::Options o;
    o.maxWidth = maxWidth;
    // A set width does two things in the drop-down: it is the gap between arrow and text, and it
    // turns on the sideways shift of the open list.
    o.width = 4;
    o.isDesktopDx = true;
    o.isStartWrapperDx = isStartWrapperDx;
    // The title goes in as the current value, so a title of "20" also marks the row 20 as
    // selected.
    dropdown_ = new CustomOneSelectDropdown(std::move(onSelect), {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100")},
                                            std::move(title), std::move(o), this);
    dropdown_->setObjectName(QStringLiteral("page_size_dropdown"));
    row->addStretch();
    row->addWidget(dropdown_);
}
