/*
 * Writes a swallowed error to the warning log and hands it to FirebaseConfig. The exception
 * overload only turns what() into text and passes it to the string overload, where the reporting
 * happens. Each body sits in a catch-all, so a throw while reporting ends here.
 */
#include "core/error/app_errors.h"

#include "core/config/firebase_config.h"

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
        // Crash reporting records nothing unless it is set up and switched on.
        FirebaseConfig::log(context);
        for (auto it = info.constBegin(); it != info.constEnd(); ++it)
            FirebaseConfig::setCustomKey(it.key(), it.value());
        FirebaseConfig::recordError(error, stack.value_or(QStringLiteral("(no stack)")));
    } catch (...) {
    }
}
