#include "repositories/_shared/sql_fragments.h"

#include "core/cache/cache_controller.h"
#include "core/utils/json_qt.h"

#include <QDebug>

QVariantMap selectedRoleFromCache()
{
    try {
        const auto stored = CacheController().getterRaw(cacheKeyName(CacheKeys::selectedRole));
        if (!stored || stored->is_null())
            return {};
        JsonQt::Json value = *stored;
        if (value.is_string()) {
            auto decoded = JsonQt::parse(QString::fromStdString(value.get<std::string>()));
            if (!decoded)
                return {};
            value = *decoded;
        }
        if (!value.is_object())
            return {};
        return JsonQt::toVariant(value).toMap();
    } catch (...) {
        return {};
    }
}

std::optional<QString> currentOrganizationIdFromCache()
{
    try {
        const QVariant organization = selectedRoleFromCache().value(QStringLiteral("organization"));
        if (organization.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariant id = organization.toMap().value(QStringLiteral("id"));
        if (!id.isValid() || id.isNull())
            return std::nullopt;
        QString text;
        if (id.typeId() == QMetaType::Double) {
            const double d = id.toDouble();
            text = d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        } else if (id.canConvert<QString>()) {
            text = id.toString();
        } else {
            return std::nullopt;
        }
        text = text.trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

std::function<int(const Result<int> &)> emitOnError(QString label)
{
    return [label](const Result<int> &event) {
        if (event.isRight())
            return event.value();
        qWarning().noquote() << label + QLatin1Char(' ') + event.failure().message();
        return 0;
    };
}
