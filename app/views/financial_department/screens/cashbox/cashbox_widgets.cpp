#include "views/financial_department/screens/cashbox/cashbox_widgets.h"

#include "views/financial_department/screens/cashbox/cashbox_texts.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>

namespace CashboxWidgets {

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

QProgressBar *spinner(QWidget *parent, const QString &name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 0);
    bar->setMaximumWidth(120);
    bar->setTextVisible(false);
    return bar;
}

QLabel *coloured(const QString &text, const QColor &color, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(CashboxLook::colorCss(color)));
    return label;
}

} // namespace CashboxWidgets
