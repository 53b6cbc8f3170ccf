#include "core/cache/app_storage.h"

#include "core/platform/secure_storage.h"
#include "core/utils/observable.h"

#include <QCoroSignal>

#include <map>
#include <optional>
#include <set>

namespace {

QString &mainName()
{
    static QString name = AppStorage::kDefaultBoxName;
    return name;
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
        // When the store cannot be written the value stays in memory for this run only.
        if (value)
            co_await SecureStorage::write(key, *value);
        else
            co_await SecureStorage::remove(key);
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
    for (const QString &key : protectedKeys()) {
        if (movedFromFile.count(key))
            continue;
        const SecureStorage::ReadResult r = co_await SecureStorage::read(key);
        // A write made while the read was in flight is newer than the stored value.
        if (r.available && r.value && !main.read(key))
            main.hydrate(key, r.value->toStdString());
    }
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
