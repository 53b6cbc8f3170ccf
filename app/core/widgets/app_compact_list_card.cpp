/*
 * Lays out a list row from its Args once, in the constructor, and paints the card's frame behind
 * it. The title column, stat cells, action chips and chevron follow one another in a single
 * horizontal layout. The muted flag is kept after construction and decides the border colour,
 * while the fading lives in a graphics effect that opacity() reads back.
 */
#include "core/widgets/app_compact_list_card.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/tinted_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kRed = QColor::fromRgba(0xFFF75555);

ClampedLabel *line(const QString &text, const TextStyle &style, const QString &name, QWidget *parent)
{
    auto *label = new ClampedLabel(text, 1, parent);
    label->setObjectName(name);
    label->setTextStyle(style);
    return label;
}

} // namespace

// The base gets no body widget, since the card carries its own layout. Only onTap is moved out of
// args for it, so the other fields can still be read below.
AppCompactListCard::AppCompactListCard(Args args, QWidget *parent)
    : AppTappable(nullptr, std::move(args.onTap), {}, parent), muted_(args.muted)
{
    setObjectName(QStringLiteral("AppCompactListCard"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    // 6 above and below the card, 14 by 12 inside it.
    row->setContentsMargins(14, 6 + 12, 14, 6 + 12);
    row->setSpacing(0);

    auto *titleArea = new QVBoxLayout;
    titleArea->setSpacing(0);
    // This stretch and its twin after the subtitle keep the text centred vertically when the row
    // is taller than its text.
    titleArea->addStretch(1);
    if (muted_ && args.mutedLabel && !args.mutedLabel->isEmpty()) {
        auto *pill = new TintedLabel(*args.mutedLabel, withOpacity(kRed, 0.15), -1, this);
        pill->setObjectName(QStringLiteral("compact_card_muted_label"));
        pill->setContentsMargins(8, 1, 8, 1);
        TextStyle{kRed, 10, 700}.applyTo(pill);
        titleArea->addWidget(pill, 0, Qt::AlignLeading);
        titleArea->addSpacing(6);
    }
    titleArea->addWidget(line(args.title, TextStyle{ColorsManager::blackLight900(), 13, 700}, QStringLiteral("compact_card_title"), this));
    if (args.subtitle && !args.subtitle->isEmpty()) {
        titleArea->addSpacing(2);
        titleArea->addWidget(line(*args.subtitle, TextStyle{ColorsManager::grayLight400(), 11}, QStringLiteral("compact_card_subtitle"), this));
    }
    titleArea->addStretch(1);
    // The stretch factors share out the width: with the default 3 and two stats the ratio is
    // 3:2:2, as each stat cell is added with 2.
    row->addLayout(titleArea, args.titleFlex);

    int index = 0;
    for (const AppCompactStat &stat : args.stats) {
        auto *cell = new QWidget(this);
        // The cells are numbered by position, compact_stat_0 first, while the labels inside them
        // share their names and must be looked up within a cell.
        cell->setObjectName(QStringLiteral("compact_stat_%1").arg(index++));
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(6, 0, 6, 0);
        column->setSpacing(0);
        column->addStretch(1);
        column->addWidget(line(stat.label, TextStyle{ColorsManager::grayLight400(), 9}, QStringLiteral("compact_stat_label"), cell));
        column->addWidget(line(stat.value, TextStyle{stat.valueColor.value_or(ColorsManager::blackLight900()), 12, 700},
                               QStringLiteral("compact_stat_value"), cell));
        column->addStretch(1);
        row->addWidget(cell, 2);
    }
    if (!args.actions.isEmpty()) {
        row->addSpacing(4);
        auto *actions = new QWidget(this);
        actions->setObjectName(QStringLiteral("compact_card_actions"));
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(0);
        // Adding a chip to the layout makes it a child of the actions widget, which deletes it
        // along with the card. The pointers must not be null or deleted elsewhere.
        for (QWidget *action : args.actions)
            actionRow->addWidget(action);
        row->addWidget(actions);
        row->addSpacing(6);
    }
    if (args.showChevron) {
        QLabel *chevron = ImageHelper::appSvgLabel(QStringLiteral("chevron-right"), ColorsManager::grayLight400(), 16, this, true);
        chevron->setObjectName(QStringLiteral("compact_card_chevron"));
        row->addWidget(chevron);
    }
    if (muted_) {
        // The effect fades the whole card including its children, and setGraphicsEffect takes
        // ownership of it.
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.6);
        setGraphicsEffect(fade);
    }
}

QColor AppCompactListCard::borderColor() const { return muted_ ? kRed : ColorsManager::lightGray50(); }

// Reads the effect itself and not the flag, so a card without one reports 1.0.
qreal AppCompactListCard::opacity() const
{
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    return fade ? fade->opacity() : 1.0;
}

void AppCompactListCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 6 matches the 6 in the layout margins above and below. Change both together, or
    // the content no longer sits 12 inside the frame.
    StyleHelper::listCardDecoration(borderColor()).paint(p, QRectF(rect()).adjusted(0, 6, 0, -6), layoutDirection());
}
