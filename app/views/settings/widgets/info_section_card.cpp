/*
 * Assembles an information page in a fixed order: infoPageBody() makes the content with its column
 * and heading, the page adds rows such as infoText() and infoSectionCard() to the column, and
 * setInfoPage() closes it and hands the content to the settings frame. Rows added to the column
 * after that would land below the closing stretch.
 */
#include "views/settings/widgets/info_section_card.h"

#include "core/utils/width_forms.h"
#include "core/widgets/wrapped_label.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel *infoText(const QString &text, int size, int weight, const QColor &colour, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    // An invalid colour keeps the style's own text colour; its name() would read as black.
    if (colour.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

QLabel *infoText(WidthForms &forms, const QString &text, int desktopSize, int narrowSize, int weight, const QColor &colour,
                 QWidget *parent)
{
    QLabel *label = infoText(text, narrowSize, weight, colour, parent);
    forms.pixelSize(label, desktopSize, narrowSize);
    return label;
}

// The caller gets the card's column through the second argument, which must not be null.
QWidget *infoSectionCard(QWidget *parent, QVBoxLayout **column)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("info_section"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The rule names the card's object name so that the border does not spread to the widgets
    // inside.
    card->setStyleSheet(QStringLiteral("#info_section { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"));
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(16, 14, 16, 14);
    (*column)->setSpacing(8);
    return card;
}

InfoPageBody infoPageBody(const QString &title)
{
    InfoPageBody body;
    // The content has no parent until setInfoPage() places it in a page.
    body.content = new QWidget;
    body.column = new QVBoxLayout(body.content);
    body.column->setSpacing(12);
    body.forms = &settingsForms(body.content);
    auto *heading = new DesktopTitle(title, body.content);
    body.column->addWidget(heading);
    body.forms->sides(body.column, 0, 16, 0, 16).desktopOnly(heading);
    return body;
}

void setInfoPage(QWidget *page, const QString &title, bool inSettingsPane, const InfoPageBody &body)
{
    // Takes up the spare height, so that short pages keep their rows at the top.
    body.column->addStretch(1);
    SettingsPageFrame::Args frame;
    frame.title = title;
    frame.inSettingsPane = inSettingsPane;
    setSettingsPage(page, frame, body.content);
}
