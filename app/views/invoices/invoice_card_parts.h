#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The pieces the billing history's cards are drawn with. They take their colours from palettes and
// paint their own frames: a style sheet per label, pill and button would cost a parse and a polish
// each, for thirty cards at a time. The texts every card repeats (its symbols, pills and buttons)
// are measured once a process.
namespace InvoiceCardParts {

inline const QColor kGreen = QColor::fromRgba(0xFF07BD74);
inline const QColor kRed = QColor::fromRgba(0xFFF75555);
inline const QColor kOrange = QColor::fromRgba(0xFFF59E0B);

QColor primaryColor();

// A label of the pixel size and weight, in the colour when it is valid; `repeated` for a text that
// repeats from card to card (measured once).
QLabel *label(const QString &text, int px, bool bold, const QColor &color, QWidget *parent, const QString &name = {},
              bool repeated = false);
// A label on a rounded tint of its own colour.
QWidget *pill(const QString &text, const QColor &color, QWidget *parent, const QString &name);
// The card's rounded frame: a 1.5-pixel border over its background (none when invalid).
QFrame *cardFrame(const QColor &border, const QColor &background);
// A flat button outlined in its text colour.
QPushButton *outlineButton(const QString &text, const QColor &color, QWidget *parent);
// An icon of the set, drawn at the given size in the colour.
QLabel *iconLabel(const QString &icon, int px, const QColor &color, QWidget *parent);
// _infoChip: a 14-pixel icon and a 12-pixel text in the secondary text colour.
QWidget *infoChip(const QString &icon, const QString &text, QWidget *parent, const QString &name);
// An amount as every screen writes it: two decimals and the pharmacy's currency symbol.
QString totalText(const QVariant &total);
int intOf(const QVariant &v);

} // namespace InvoiceCardParts
