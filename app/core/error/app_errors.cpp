#include "core/error/app_errors.h"

#include <QDebug>

void AppErrors::report(const std::exception &error, const QString &context, const QVariantMap &info,
                       const std::optional<QString> &stack)
{
    try {
        report(QString::fromUtf8(error.what()), context, info, stack);
    } catch (...) {
    }
}

void AppErrors::report(const QString &error, const QString &context, const QVariantMap &info,
                       const std::optional<QString> &stack)
{
    try {
        qWarning().noquote() << context << ":" << error;
        // Crash reporting joins here once the cloud services exist on this platform.
        Q_UNUSED(info);
        Q_UNUSED(stack);
    } catch (...) {
    }
}
