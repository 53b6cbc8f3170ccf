#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <functional>

class QLayout;
class OrganizationProductsService;

// Small pieces the catalogue's sheets share.
namespace SheetParts {

// The catalogue service of the registry (a service of its own when none is registered).
OrganizationProductsService &productsService();

// A label in a colour, an optional weight and size (0 keeps the font's size).
QLabel *label(const QString &text, const QString &objectName, QColor color = QColor(), int weight = -1, int pixelSize = 0,
              QWidget *parent = nullptr);
void setColor(QLabel *label, QColor color);
QColor colorOf(const QLabel *label);

// A rounded bordered card; its layout is the returned frame's QVBoxLayout.
QFrame *card(const QString &objectName, QColor background, QColor border, QWidget *parent = nullptr);
// A tinted box holding one wrapped text.
QFrame *noticeBox(const QString &objectName, const QString &glyph, const QString &text, QColor color, QWidget *parent = nullptr);
// The sheet header's close button.
QWidget *closeButton(const QString &objectName, std::function<void()> onClose, QWidget *parent = nullptr);
// A thin horizontal rule.
QFrame *divider(QWidget *parent = nullptr);

} // namespace SheetParts
