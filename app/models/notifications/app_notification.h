#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One entry of the in-app notification feed, built from a row of the local `notifications` table.
class AppNotification {
public:
    // A text per language code, in the order the envelope gave them.
    using LangMap = QList<QPair<QString, QString>>;

    QString id;
    QString type = QStringLiteral("announcement");
    LangMap title;
    LangMap body;
    QVariantMap data;
    std::optional<QDateTime> readAt;
    std::optional<QDateTime> createdAt;

    static AppNotification fromMap(const QVariantMap &row);

    QString localizedTitle(const QString &languageCode) const { return _pick(title, languageCode); }
    QString localizedBody(const QString &languageCode) const { return _pick(body, languageCode); }
    std::optional<QString> senderName() const;
    bool isFromManager() const { return type == QLatin1String("staff_announcement"); }
    bool isFromAdmin() const;

    // A stored time: one without zone is read as UTC; the result is in local time.
    static std::optional<QDateTime> _toDate(const QVariant &value);
    static QString _pick(const LangMap &map, const QString &languageCode);

    bool operator==(const AppNotification &) const = default;
};
