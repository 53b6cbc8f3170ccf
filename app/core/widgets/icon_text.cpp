/*
 * Builds an icon label and a wrapping text label in one row and hands that row to the tappable
 * base as its child. The settings are read only during construction; the labels stay reachable
 * through the accessors for later changes.
 */
#include "core/widgets/icon_text.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"

#include <QHBoxLayout>
#include <QLabel>

IconText::IconText(Callback onTap, QString text, QString iconName, QWidget *parent)
    : IconText(std::move(onTap), std::move(text), std::move(iconName), Options{}, parent)
{
}

// The base starts with a null child because the row is created with this object as its parent;
// setChild() passes it on once it is filled. The strings are moved into the members, so the body
// must read text_ and iconName_, not the parameters.
IconText::IconText(Callback onTap, QString text, QString iconName, Options options, QWidget *parent)
    : AppTappable(nullptr, std::move(onTap), {}, parent), text_(std::move(text)), iconName_(std::move(iconName))
{
    setObjectName(QStringLiteral("IconText"));
    setAccessibleName(text_);
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The cast drops the fraction: a gap of 5.8 becomes 5.
    layout->setSpacing(int(options.gap.value_or(ScreenUtil::w(5))));

    iconLabel_ = new QLabel(row);
    iconLabel_->setObjectName(QStringLiteral("icon_text_icon"));
    iconLabel_->setFixedSize(options.iconWidth, options.iconHeight);
    // The height goes before the width here, the reverse of setFixedSize() above.
    iconLabel_->setPixmap(ImageHelper::appSvgImage(iconName_,
                                                   options.iconColor.value_or(ColorsManager::darkGray()),
                                                   options.iconHeight, options.iconWidth));

    textLabel_ = new QLabel(text_, row);
    textLabel_->setObjectName(QStringLiteral("icon_text_text"));
    textLabel_->setWordWrap(true);
    textLabel_->setFont(appFont(options.fontSize.value_or(kSmallBodySize), options.fontWeight));
    textLabel_->setAlignment(options.textAlignment | Qt::AlignVCenter);
    textLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    if (options.rowAlignment & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignTrailing))
        layout->addStretch();
    layout->addWidget(iconLabel_, 0, Qt::AlignVCenter);
    layout->addWidget(textLabel_, 1, Qt::AlignVCenter);
    if (options.rowAlignment & (Qt::AlignHCenter | Qt::AlignLeft | Qt::AlignLeading))
        layout->addStretch();
    setChild(row);
}
