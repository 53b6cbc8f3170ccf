#include "core/widgets/search_with_scanner.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_labeled_drop_down.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QLineEdit *makeSearchField(QLineEdit *controller, const QString &hint, QWidget *parent)
{
    QLineEdit *field = controller ? controller : new QLineEdit(parent);
    field->setParent(parent);
    field->setObjectName(QStringLiteral("search_field"));
    field->setPlaceholderText(hint);
    field->setMinimumHeight(46);
    field->addAction(QIcon(ImageHelper::appSvgImage(QStringLiteral("search-normal"), ColorsManager::lightGray500(), 20, 20)),
                     QLineEdit::LeadingPosition);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px;"
                                        " padding: 0 8px; font-size: 14px; }")
                             .arg(ColorsManager::white().name(QColor::HexArgb), ColorsManager::lightGray50().name(QColor::HexArgb)));
    return field;
}

SearchWithScanner::SearchWithScanner(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchWithScanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    field_ = makeSearchField(args.controller, args.hint, this);
    row->addWidget(field_, 1);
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
    if (args_.controller)
        field_ = makeSearchField(args_.controller, args_.hint, this);
}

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
    if (laidOut_ && desktop == desktop_)
        return;
    laidOut_ = true;
    desktop_ = desktop;
    while (row_->count() > 0)
        delete row_->takeAt(0);
    if (desktop) {
        if (!picker_) {
            SizeConfig::init(this);
            picker_ = new DesktopDropdownWrapper(QString::number(args_.pageSize), args_.onPageSize,
                                                 int(SizeConfig::blockSizeHorizontal * 15), false, this);
            picker_->setObjectName(QStringLiteral("search_page_size"));
        }
        if (field_)
            row_->addWidget(field_, 2);
        row_->addStretch(1);
        row_->addWidget(picker_);
        picker_->show();
    } else {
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
    label_->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    column->addWidget(label_);
    dropdown_ = new QComboBox(this);
    dropdown_->setObjectName(QStringLiteral("select_item_dropdown"));
    dropdown_->setIconSize(QSize(18, 18));
    dropdown_->addItem(QStringLiteral("paracetmol 20 gm"));
    dropdown_->setCurrentIndex(-1);
    dropdown_->setStyleSheet(QStringLiteral("QComboBox { background: %1; border-radius: 8px; padding: 10px; }")
                                 .arg(background.name(QColor::HexArgb)));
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
    dropdown_->setPlaceholderText(tx(u"اختر النوع", u"Choose type", u"Tür seçin"));
}
