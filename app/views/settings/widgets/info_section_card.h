#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;
class WidthForms;

// The information pages' parts: a wrapped text line, and a white rounded card with a column inside.
QLabel *infoText(const QString &text, int size, int weight, const QColor &colour, QWidget *parent);
// The weight is a font weight (400, 600, 700), never a bold flag.
QLabel *infoText(const QString &text, int size, bool bold, const QColor &colour, QWidget *parent) = delete;
// The same text at one size on desktop-wide windows and another on narrower ones.
QLabel *infoText(WidthForms &forms, const QString &text, int desktopSize, int narrowSize, int weight, const QColor &colour,
                 QWidget *parent);
QWidget *infoSectionCard(QWidget *parent, QVBoxLayout **column);
// An information page's body: the content widget with its column, whose first row is the page's title
// (shown on desktop-wide windows only), and the width forms of the page.
struct InfoPageBody {
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
    WidthForms *forms = nullptr;
};
InfoPageBody infoPageBody(const QString &title);
// Sets the body's content as the page's settings page under the title, ending the column.
void setInfoPage(QWidget *page, const QString &title, bool inSettingsPane, const InfoPageBody &body);
// The grey of the pages' body texts.
inline const QColor kInfoGrey = QColor::fromRgba(0xFF8E8E93);
