#include "views/storages/storage_screen_kit.h"

#include "core/session/session_context.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"

#include <QLayout>
#include <QWidget>

#include <cmath>

namespace storage_kit {

QColor primary() { return (isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()).primary; }

QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel *tinted(const QString &text, const QColor &foreground, const QString &background, const QString &objectName,
               QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
                             .arg(foreground.name(), background));
    return label;
}

QString lineQty(double quantity)
{
    if (std::abs(quantity - std::round(quantity)) < 1e-9)
        return QString::number(static_cast<qint64>(std::llround(quantity)));
    return QString::number(quantity, 'f', 2);
}

std::optional<QString> currentOrganization()
{
    std::optional<QString> id = currentOrganizationIdFromCache();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

} // namespace storage_kit
