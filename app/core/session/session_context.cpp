/*
 * Keeps the session record in one static Observable, next to a counter that tells one session from
 * the next. clear and setSharedTerminal go through publish, which compares the old and new record
 * before setting it. The stored role in the cache serves as the source of the organisation id
 * while none is published.
 */
#include "core/session/session_context.h"

#include "core/cache/cache_controller.h"
#include "core/utils/json_qt.h"

Observable<SessionState> &SessionContext::state()
{
    static Observable<SessionState> holder;
    return holder;
}

namespace {
quint64 &generationCounter()
{
    static quint64 counter = 1;
    return counter;
}
} // namespace

quint64 SessionContext::generation() { return generationCounter(); }

void SessionContext::publish(SessionState value)
{
    const SessionState &before = current();
    // Only these two fields start a new generation. A changed role, permission list or operator
    // keeps it, so work under way stays current; going from a user to none counts as a change.
    if (before.userId != value.userId || before.organizationId != value.organizationId)
        ++generationCounter();
    state().set(std::move(value));
}

std::optional<QString> SessionContext::actingUserId()
{
    const SessionState &s = current();
    // An empty operator id counts as no operator. The sharedTerminal flag is not consulted.
    if (s.operatorUserId && !s.operatorUserId->isEmpty())
        return s.operatorUserId;
    return s.userId;
}

std::optional<QString> SessionContext::actingUserName()
{
    const SessionState &s = current();
    if (s.operatorUserId && !s.operatorUserId->isEmpty() && s.operatorName)
        return s.operatorName;
    return s.userName;
}

bool SessionContext::roleGrants(const QString &key)
{
    const SessionState &s = current();
    if (!s.roleType)
        return false;
    if (*s.roleType == QLatin1String("manager"))
        return true;
    if (*s.roleType == QLatin1String("student"))
        return false;
    return s.permissions.contains(key);
}

void SessionContext::setSharedTerminal(bool on)
{
    // Starts from a copy of the whole record, so the user and organisation stay equal and publish
    // does not move the generation.
    SessionState next = current();
    next.sharedTerminal = on;
    publish(std::move(next));
}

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
    if (const std::optional<QString> &published = SessionContext::current().organizationId)
        return published;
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
            // A whole number loses its fraction, so 42.0 gives "42"; 42.5 stays "42.5". Seventeen
            // significant digits are enough to tell any two doubles apart.
            text = d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        } else if (id.canConvert<QString>()) {
            text = id.toString();
        } else {
            return std::nullopt;
        }
        // An id made only of spaces counts as none.
        text = text.trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}
