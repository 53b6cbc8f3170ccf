#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The colours the order request screens mark amounts with.
namespace OrderColors {
inline QColor green() { return QColor::fromRgba(0xFF07BD74); }
inline QColor red() { return QColor::fromRgba(0xFFF75555); }
inline QColor blue() { return QColor::fromRgba(0xFF0277BF); }
} // namespace OrderColors

// One label and value row of a details sheet.
struct _DetailRow {
    QString label;
    QString value;
    std::optional<QColor> valueColor;
};

// The details sheet of a request or a line: a bold heading, a divider, the rows separated by thin
// lines (label at the start in grey, value at the end), and an optional full-width button. The
// drag handle comes first in a bottom sheet.
QWidget *buildOrderDetailsPanel(bool inSheet, const QString &heading, const QList<_DetailRow> &rows,
                                const QString &buttonText = QString(), std::function<void(QWidget *panel)> onButton = {});
// Shows such a panel: a dialog of at most maxWidth × maxHeight on desktop, a bottom sheet otherwise.
void openOrderDetails(QWidget *context, std::function<QWidget *(bool inSheet)> build, int maxHeight);
// A money amount with exactly two decimals and no currency.
QString money2(double value);

class QEvent;
// On a language change, hides and drops the page's frame and gives true: the page then builds it
// again in the new language. Any other event gives false and changes nothing.
bool dropFrameOnLanguageChange(QEvent *event, QWidget *&frame);
