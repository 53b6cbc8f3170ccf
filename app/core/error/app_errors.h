#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

// The one reporter of errors that an operation catches and swallows. It never throws.
class AppErrors {
public:
    static void report(const std::exception &error, const QString &context, const QVariantMap &info = {},
                       const std::optional<QString> &stack = std::nullopt);
    static void report(const QString &error, const QString &context, const QVariantMap &info = {},
                       const std::optional<QString> &stack = std::nullopt);
};
