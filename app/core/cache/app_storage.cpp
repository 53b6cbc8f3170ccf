#include "core/cache/app_storage.h"

#include "core/database/database_key_manager.h"
#include "core/platform/secure_storage.h"
#include "core/utils/observable.h"
#include "core/utils/owner_only_file.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <optional>
#include <set>

namespace {

QString &mainName()
{
    static QString name = AppStorage::kDefaultBoxName;
    return name;
}

// Where the credential store is unavailable the protected keys of the main container live in an
// owner-only file beside the database key's fallback file, never in the settings file.
QJsonObject readSecretFile()
{
    QFile f(AppStorage::secretFallbackPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

void writeSecretFile(const QJsonObject &values)
{
    const QString path = AppStorage::secretFallbackPath();
    if (values.isEmpty()) {
        QFile::remove(path);
        return;
    }
    writeOwnerOnlyFile(path, QJsonDocument(values).toJson(QJsonDocument::Compact));
}

void setSecretFileValue(const QString &key, const std::optional<QString> &value)
{
    QJsonObject values = readSecretFile();
    if (value)
        values.insert(key, *value);
    else if (values.contains(key))
        values.remove(key);
    else
        return;
    writeSecretFile(values);
}

// Credential-store writes: one worker per key at a time, the newest value wins.
struct SecretQueue {
    std::map<QString, std::optional<QString>> pending;
    std::set<QString> running;
    ObservableBase idle; // changed() when the last worker finishes
};

SecretQueue &secretQueue()
{
    static SecretQueue *q = new SecretQueue; // outlives the application object
    return *q;
}

QCoro::Task<void> runSecretWorker(QString key)
{
    auto &q = secretQueue();
    while (q.pending.count(key)) {
        const std::optional<QString> value = q.pending[key];
        q.pending.erase(key);
        // A value the store cannot take goes to the owner-only file; once the store has it, or on
        // removal, the file forgets it.
        if (value) {
            const bool stored = co_await SecureStorage::write(key, *value);
            setSecretFileValue(key, stored ? std::nullopt : value);
        } else {
            co_await SecureStorage::remove(key);
            setSecretFileValue(key, std::nullopt);
        }
    }
    q.running.erase(key);
    if (q.running.empty())
        emit q.idle.changed();
}

void queueSecret(const QString &key, const std::optional<QString> &value)
{
    auto &q = secretQueue();
    q.pending[key] = value;
    if (q.running.count(key))
        return;
    q.running.insert(key);
    runSecretWorker(key);
}

} // namespace

const QStringList &AppStorage::protectedKeys()
{
    static const QStringList keys{QStringLiteral("token"), QStringLiteral("powerSyncToken")};
    return keys;
}

QCoro::Task<void> AppStorage::init(QString flavour)
{
    mainName() = QStringLiteral("kavelo_") + flavour;
    StorageBox main = StorageBox::open(mainName());
    std::set<QString> movedFromFile;
    for (const QString &key : protectedKeys()) {
        if (main.read(key))
            movedFromFile.insert(key);
    }
    main.protectKeys(protectedKeys(), queueSecret);
    const QJsonObject fallback = readSecretFile();
    for (const QString &key : protectedKeys()) {
        if (movedFromFile.count(key))
            continue;
        const SecureStorage::ReadResult r = co_await SecureStorage::read(key);
        std::optional<QString> value = r.available ? r.value : std::nullopt;
        if (!value && fallback.value(key).isString())
            value = fallback.value(key).toString();
        // A write made while the read was in flight is newer than the stored value.
        if (value && !main.read(key))
            main.hydrate(key, value->toStdString());
    }
}

QString AppStorage::secretFallbackPath()
{
    return QFileInfo(DatabaseKeyManager::_fallbackKeyPath()).dir().filePath(QStringLiteral(".") + mainName() + QStringLiteral("_tokens"));
}

QString AppStorage::boxName()
{
    return mainName();
}

StorageBox AppStorage::box()
{
    return StorageBox::open(mainName());
}

StorageBox AppStorage::defaultBox()
{
    return StorageBox::open(kDefaultBoxName);
}

QString AppStorage::scopedBoxName(const QString &base)
{
    return base + QStringLiteral("_") + mainName();
}

QCoro::Task<void> AppStorage::secretsSettled()
{
    auto &q = secretQueue();
    while (!q.running.empty())
        co_await qCoro(&q.idle, &ObservableBase::changed);
}

void AppStorage::resetForTests()
{
    StorageBox::closeAllForTests();
    mainName() = kDefaultBoxName;
}
