#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// The information pages' parts: a wrapped text line, and a white rounded card with a column inside.
QLabel *infoText(const QString &text, int size, int weight, const QColor &colour, QWidget *parent);
// The weight is a font weight (400, 600, 700), never a bold flag.
QLabel *infoText(const QString &text, int size, bool bold, const QColor &colour, QWidget *parent) = delete;
QWidget *infoSectionCard(QWidget *parent, QVBoxLayout **column);
// The grey of the pages' body texts.
inline const QColor kInfoGrey = QColor::fromRgba(0xFF8E8E93);
