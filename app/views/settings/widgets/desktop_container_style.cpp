/*
 * Puts a settings page's content on a card that is painted in the desktop form only: the
 * constructor registers margins for both forms, and the width callback sets decorated_, which
 * paintEvent tests first. scrolledSettingsContent() places that card in a scroll area. The
 * remaining functions build small form parts with fixed options, taking the notice's and the
 * e-mail field's texts through liveText so that they follow the language.
 */
#include "views/settings/widgets/desktop_container_style.h"

#include "core/styles/colors_manager.h"
#include "core/localization/app_language.h"
#include "core/utils/validators.h"
#include "core/widgets/icon_text.h"
#include "core/widgets/labeled_text_field.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QVBoxLayout>

DesktopContainerStyle::DesktopContainerStyle(QWidget *content, std::optional<double> horizontalPadding,
                                             std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), color_(color)
{
    setObjectName(QStringLiteral("DesktopContainerStyle"));
    auto *layout = new QVBoxLayout(this);
    // With the default of 24 the content starts 32 + 24 = 56 from each side and 64 from top and
    // bottom. A fraction is cut off: 10.7 becomes 10.
    const int side = int(horizontalPadding.value_or(24));
    // The outer margin of 32 plus the inner padding.
    settingsForms(this).margins(layout, QMargins(32 + side, 32 + 32, 32 + side, 32 + 32), QMargins()).on([this](bool desktop) {
        // paintEvent reads this flag, so a repaint has to follow each change of form.
        decorated_ = desktop;
        update();
    });
    // A null content leaves an empty card.
    if (content)
        layout->addWidget(content);
}

void DesktopContainerStyle::paintEvent(QPaintEvent *)
{
    if (!decorated_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 32 here is the outer part of the constructor's margins; changing only one of them shifts
    // the content against the card.
    const QRectF card = QRectF(rect()).adjusted(32, 32, -32, -32);
    const QColor fill = color_.value_or(palette().color(QPalette::Base));
    // An opaque card hides whatever lies under its inner part (inset by the corner radius): the
    // antialiased shadows and corners are drawn in the ring around it only and the inner part is
    // filled plainly, which is the same picture for much less work on a large page.
    const QRect inner = card.adjusted(16, 16, -16, -16).toAlignedRect().adjusted(1, 1, -1, -1);
    // A translucent fill lets the shadow show through, and a very small card has no inner part;
    // both are drawn in full without the clip.
    const bool opaque = fill.alpha() == 255 && inner.isValid();
    if (opaque)
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(inner)));
    // Four faint layers overlap near the card and thin out away from it. The shift of 2 makes the
    // shadow fall downwards: layer 4 reaches 4 beyond the sides, 2 above and 6 below.
    for (int i = 1; i <= 4; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 16 + i, 16 + i);
        p.fillPath(shadow, QColor(0, 0, 0, 6));
    }
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    p.fillPath(path, fill);
    p.setPen(QPen(ColorsManager::grayLight200(), 1));
    p.drawPath(path);
    if (opaque) {
        // The clip leaves out the inner part, so it must be off before that part can be filled.
        p.setClipping(false);
        p.fillRect(inner, fill);
    }
}

DesktopTitle::DesktopTitle(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("DesktopTitle"));
    QFont f = font();
    f.setPixelSize(20);
    f.setBold(true);
    setFont(f);
    // AlignLeading follows the layout direction, so the title sits at the right in Arabic.
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setWordWrap(true);
}

QWidget *scrolledSettingsContent(QWidget *content, QWidget *parent, std::optional<double> horizontalPadding)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("settings_scroll"));
    // The card takes the viewport's width instead of keeping its own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new DesktopContainerStyle(content, horizontalPadding, std::nullopt, scroll));
    return scroll;
}

QWidget *settingsNotice(LiveText text, const QColor &colour, QWidget *parent)
{
    IconText::Options options;
    options.iconWidth = options.iconHeight = 14;
    options.fontSize = 11;
    options.iconColor = colour;
    options.textAlignment = Qt::AlignLeading;
    options.rowAlignment = Qt::AlignLeading;
    // Created without a text; the liveText call below supplies it.
    auto *notice = new IconText({}, QString(), QStringLiteral("info-circle"), options, parent);
    liveText(notice->textLabel(), text);
    notice->textLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return notice;
}

CustomButton *settingsButton(const QString &text, const char *objectName, CustomButton::Callback onTap, QWidget *parent,
                             QColor colour)
{
    CustomButton::Args args;
    args.text = text;
    args.fullWidth = true;
    args.color = colour;
    args.onTap = std::move(onTap);
    auto *button = new CustomButton(args, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

LabeledTextField *settingsEmailField(LiveText label, const char *objectName, QWidget *parent)
{
    LabeledTextField::Args args;
    args.keyboardType = TextKeyboard::email;
    args.textInputAction = FormFocusAction::done;
    args.trackValidity = true;
    args.validator = [](const QString &t) { return validateEmail(t); };
    auto *field = new LabeledTextField(args, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    return liveText(field, label, LiveText{u"name@example.com", u"name@example.com", u"ornek@eczane.com.tr"});
}
