/*
 * Builds the search rows of list screens and a labelled item chooser. Both search widgets get
 * their field from makeSearchField, so its look is set in one place. SearchWithScanner settles its
 * row once, in the constructor, while SearchHeader rebuilds its row from show and resize events
 * whenever the window crosses between the desktop and narrow layouts. The chooser sets its label
 * through retranslate(), at construction and again on a language change.
 */
#include "core/widgets/search_with_scanner.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/my_text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MyTextField *makeSearchField(const QString &hint, QWidget *parent)
{
    MyTextField::Args a;
    a.hintText = hint;
    a.keyboardType = TextKeyboard::search;
    a.prefixIcon = QStringLiteral("search-normal");
    a.prefixIconColor = ColorsManager::lightGray500();
    a.fillColor = ColorsManager::white();
    a.borderColor = ColorsManager::lightGray50();
    auto *field = new MyTextField(std::move(a), parent);
    field->setObjectName(QStringLiteral("search_field"));
    return field;
}

SearchWithScanner::SearchWithScanner(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchWithScanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    field_ = makeSearchField(args.hint, this);
    row->addWidget(field_, 1);
    // An empty callback leaves add_ null, so users of addButton() must check it; scanButton() is
    // likewise null when showScanner is off.
    if (args.onAdd) {
        row->addSpacing(10);
        add_ = new BtnWidget({.icon = QStringLiteral("add"), .bordered = true, .onTap = args.onAdd}, this);
        add_->setObjectName(QStringLiteral("search_add"));
        row->addWidget(add_);
    }
    if (args.showScanner) {
        row->addSpacing(10);
        scan_ = new BtnWidget({.icon = QStringLiteral("camera"), .bordered = true, .onTap = args.onScan}, this);
        scan_->setObjectName(QStringLiteral("search_scan"));
        row->addWidget(scan_);
    }
}

SearchHeader::SearchHeader(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("SearchHeader"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 0, 16, 0);
    row_->setSpacing(0);
    // Without a search field field_ stays null, and both layouts in relayout() skip it.
    if (args_.withSearchField)
        field_ = makeSearchField(args_.hint, this);
}

// The row is still empty after construction; the first show or resize event fills it.
void SearchHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

void SearchHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SearchHeader::relayout()
{
    const bool desktop = Responsive::isDesktop(this);
    // Resizes arrive often, so the row is rebuilt only when the layout kind changes. laidOut_ lets
    // the first pass through even for a narrow window, where desktop already equals the initial
    // false of desktop_.
    if (laidOut_ && desktop == desktop_)
        return;
    laidOut_ = true;
    desktop_ = desktop;
    // This deletes the layout items, including the old stretch, but not the widgets, which remain
    // children of the header and are added again below.
    while (row_->count() > 0)
        delete row_->takeAt(0);
    if (desktop) {
        // The picker is made at the first desktop layout and then kept, so its width comes from
        // the block size read at that moment and is not computed again on later resizes.
        if (!picker_) {
            SizeConfig::init(this);
            picker_ = new DesktopDropdownWrapper(QString::number(args_.pageSize), args_.onPageSize,
                                                 int(SizeConfig::blockSizeHorizontal * 15), false, this);
            picker_->setObjectName(QStringLiteral("search_page_size"));
        }
        if (field_)
            row_->addWidget(field_, 2);
        // Field and stretch share the spare width 2 to 1: 900 pixels beside the picker give the
        // field about 600. Without a field the stretch alone pushes the picker to the end of the
        // row.
        row_->addStretch(1);
        row_->addWidget(picker_);
        // Needed both after the hide() of a narrow layout and for a picker made while the header
        // is already visible, since such a child starts hidden.
        picker_->show();
    } else {
        // Out of the layout the picker would still be visible at its old place, so it is hidden;
        // keeping it avoids making a new one on the way back.
        if (picker_)
            picker_->hide();
        if (field_)
            row_->addWidget(field_, 1);
    }
}

CustomSelectCategoryWithScanner::CustomSelectCategoryWithScanner(QColor background, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomSelectCategoryWithScanner"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    label_ = new QLabel(this);
    StyleHelper::textAddsScreenStyle().applyTo(label_);
    column->addWidget(label_);
    CustomOneSelectDropdown::Options o;
    o.hint = tx(u"اختر النوع", u"Choose type", u"Tür seçin");
    o.iconSize = 18;
    o.containerBackgroundColor = background;
    // The one sample entry; choosing it changes nothing.
    dropdown_ = new CustomOneSelectDropdown([](const QString &) {}, {QStringLiteral("paracetmol 20 gm")}, std::nullopt,
                                            std::move(o), this);
    dropdown_->setObjectName(QStringLiteral("select_item_dropdown"));
    column->addWidget(dropdown_);
    retranslate();
}

void CustomSelectCategoryWithScanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CustomSelectCategoryWithScanner::retranslate()
{
    label_->setText(tx(u"اختر الصنف", u"Select item", u"Ürün Seç"));
}
