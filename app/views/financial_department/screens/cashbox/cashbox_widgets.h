#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QLayout;
class QProgressBar;
class QWidget;

// Small pieces the cash-box count views build their content from.
namespace CashboxWidgets {
// Removes every item of the layout, its widgets deleted later (nested layouts too).
void clearLayout(QLayout *layout);
// A busy indicator, at most 120 wide.
QProgressBar *spinner(QWidget *parent, const QString &name);
// A label in one colour.
QLabel *coloured(const QString &text, const QColor &color, QWidget *parent, const QString &name = {});
} // namespace CashboxWidgets
