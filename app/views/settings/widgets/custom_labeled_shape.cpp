/*
 * Builds a titled card from a list of row descriptions, placing a divider between neighbours. A
 * row ends in a switch or an arrow, and is wrapped in a tappable that runs the action of the item
 * unless its toggle value is true. The rows are built once in the constructor from the stored
 * items.
 */
#include "views/settings/widgets/custom_labeled_shape.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_tappable.h"
#include "views/employees/widgets/toggle_btn.h"
#include "views/settings/widgets/settings_bottom_actions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The icon depends on the active language, not on the layout direction of the widget; the
// constructor reads it once per navigation row.
QString CustomLabeledShape::arrowIcon()
{
    return activeLanguage() == AppLanguage::Arabic ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left");
}

CustomLabeledShape::CustomLabeledShape(QString label, QList<SettingsRowItem> items, QWidget *parent)
    : QWidget(parent), items_(std::move(items))
{
    setObjectName(QStringLiteral("CustomLabeledShape"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(6);
    auto *title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("labeled_shape_title"));
    column->addWidget(title);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("labeled_shape_card"));
    card->setStyleSheet(QStringLiteral("QFrame#labeled_shape_card { border: 1px solid rgba(142,142,147,0.3); border-radius: 12px; }"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 4, 12, 4);
    rows->setSpacing(0);
    const QColor primary = QColor::fromRgba(0xFF0277BF);
    for (int i = 0; i < items_.size(); ++i) {
        // Reads items_ and not the parameter items, which was moved from in the initialiser list.
        const SettingsRowItem &item = items_.at(i);
        if (i > 0) {
            auto *line = new QFrame(card);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: rgba(142,142,147,0.3);"));
            rows->addWidget(line);
        }
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 8, 0, 8);
        row->addWidget(settingsIconCircle(item.icon, inner));
        auto *name = new QLabel(item.name, inner);
        name->setObjectName(QStringLiteral("labeled_shape_row_text"));
        row->addWidget(name, 1);
        if (item.isToggle) {
            // A missing toggle value counts as off, and a missing action is replaced by an empty
            // one so the switch has something it can call.
            auto *toggle = new ToggleBtn(item.toggleValue.value_or(false), item.onTap ? item.onTap : [] {}, primary,
                                         std::nullopt, inner);
            toggle->setObjectName(QStringLiteral("labeled_shape_toggle"));
            row->addWidget(toggle);
        } else {
            auto *arrow = new QLabel(inner);
            arrow->setObjectName(QStringLiteral("labeled_shape_arrow"));
            // Keeps the icon name readable on the label, since the pixmap itself no longer tells
            // which arrow it shows.
            arrow->setProperty("icon", arrowIcon());
            arrow->setPixmap(ImageHelper::appSvgImage(arrowIcon(), primary, 10, 10));
            row->addWidget(arrow);
        }
        // Depends on the value alone, not on isToggle: true removes the row action, while false or
        // no value keeps it. A toggle row that is off therefore reacts to its switch and to a tap
        // on the row.
        const bool ownTap = !(item.toggleValue.value_or(false));
        auto *tappable = new AppTappable(inner, ownTap && item.onTap ? item.onTap : AppTappable::Callback(), {}, card);
        // Unnamed items get a name from their position, so the third row becomes
        // labeled_shape_row_2.
        tappable->setObjectName(item.objectName.isEmpty() ? QStringLiteral("labeled_shape_row_%1").arg(i) : item.objectName);
        rows->addWidget(tappable);
    }
    column->addWidget(card);
}
