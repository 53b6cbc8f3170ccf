#include "core/cache/storage_box.h"

#include "core/error/app_errors.h"
#include "core/utils/json_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <map>
#include <set>

struct StorageBox::Data {
    QString name;
    QString path;
    Json values = Json::object();
    std::set<QString> protectedKeys;
    SecretHook hook;
    bool dirty = false;
    bool scheduled = false;

    ~Data() { save(); }

    Json persistedForm() const
    {
        Json out = Json::object();
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!protectedKeys.count(QString::fromStdString(it.key())))
                out[it.key()] = it.value();
        }
        return out;
    }

    void save()
    {
        scheduled = false;
        if (!dirty)
            return;
        dirty = false;
        const QByteArray text = QByteArray::fromStdString(persistedForm().dump(-1, ' ', false, Json::error_handler_t::replace));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The main file first, then its copy: each is replaced atomically, so a crash leaves at
        // least one of them whole.
        for (const QString &target : {path + QStringLiteral(".gs"), path + QStringLiteral(".bak")}) {
            // Owner-only: the settings name the signed-in user and their pharmacy. The new file takes
            // the mode of the temporary one, so an older, wider file is narrowed here as well.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
                file.write(text) != text.size() || !file.commit()) {
                AppErrors::report(QStringLiteral("Settings file could not be written: ") + target, QStringLiteral("StorageBox.save"));
            }
        }
    }
};

namespace {

std::map<QString, std::shared_ptr<StorageBox::Data>> &openBoxes()
{
    static std::map<QString, std::shared_ptr<StorageBox::Data>> boxes;
    return boxes;
}

std::optional<StorageBox::Json> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto parsed = JsonQt::parse(file.readAll());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

void scheduleSave(const std::shared_ptr<StorageBox::Data> &d)
{
    d->dirty = true;
    if (d->scheduled)
        return;
    d->scheduled = true;
    static bool quitHooked = false;
    if (!quitHooked && QCoreApplication::instance()) {
        quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                         [] { StorageBox::flushAll(); });
    }
    std::weak_ptr<StorageBox::Data> weak = d;
    if (QCoreApplication::instance()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
            if (auto box = weak.lock())
                box->save();
        });
    } else {
        d->save();
    }
}

} // namespace

QString StorageBox::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

StorageBox StorageBox::open(const QString &name)
{
    auto &boxes = openBoxes();
    auto found = boxes.find(name);
    if (found != boxes.end())
        return StorageBox(found->second);

    auto d = std::make_shared<Data>();
    d->name = name;
    d->path = QDir(folder()).filePath(name);
    if (auto main = readFile(d->path + QStringLiteral(".gs"))) {
        d->values = std::move(*main);
    } else if (auto backup = readFile(d->path + QStringLiteral(".bak"))) {
        d->values = std::move(*backup);
        // Put the restored content back into the main file.
        scheduleSave(d);
    }
    boxes.emplace(name, d);
    return StorageBox(d);
}

void StorageBox::flushAll()
{
    for (auto &[name, d] : openBoxes())
        d->save();
}

void StorageBox::closeAllForTests()
{
    for (auto &[name, d] : openBoxes())
        d->dirty = false;
    openBoxes().clear();
}

QString StorageBox::name() const
{
    return d_->name;
}

std::optional<StorageBox::Json> StorageBox::read(const QString &key) const
{
    const auto it = d_->values.find(key.toStdString());
    if (it == d_->values.end())
        return std::nullopt;
    return *it;
}

bool StorageBox::hasData(const QString &key) const
{
    const auto it = d_->values.find(key.toStdString());
    return it != d_->values.end() && !it->is_null();
}

void StorageBox::write(const QString &key, Json value)
{
    d_->values[key.toStdString()] = std::move(value);
    if (isProtected(key)) {
        if (d_->hook) {
            const Json &v = d_->values[key.toStdString()];
            d_->hook(key, v.is_null() ? std::nullopt : std::optional<QString>(JsonQt::textForm(v)));
        }
        return;
    }
    scheduleSave(d_);
}

void StorageBox::remove(const QString &key)
{
    const bool removed = d_->values.erase(key.toStdString()) > 0;
    if (isProtected(key)) {
        // Also when memory holds nothing: the store may keep a value it could not hand over at start.
        if (d_->hook)
            d_->hook(key, std::nullopt);
        return;
    }
    if (removed)
        scheduleSave(d_);
}

QStringList StorageBox::keys() const
{
    QStringList out;
    for (auto it = d_->values.begin(); it != d_->values.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}

void StorageBox::flush()
{
    d_->save();
}

QString StorageBox::filePath() const
{
    return d_->path + QStringLiteral(".gs");
}

QString StorageBox::backupPath() const
{
    return d_->path + QStringLiteral(".bak");
}

void StorageBox::protectKeys(const QStringList &keys, SecretHook hook)
{
    d_->hook = std::move(hook);
    bool inFile = false;
    for (const QString &key : keys) {
        d_->protectedKeys.insert(key);
        const auto it = d_->values.find(key.toStdString());
        if (it != d_->values.end()) {
            inFile = true;
            if (d_->hook)
                d_->hook(key, it->is_null() ? std::nullopt : std::optional<QString>(JsonQt::textForm(*it)));
        }
    }
    // A file written by an earlier version still holds the secret: rewrite it without.
    if (inFile)
        scheduleSave(d_);
}

bool StorageBox::isProtected(const QString &key) const
{
    return d_->protectedKeys.count(key) > 0;
}

void StorageBox::hydrate(const QString &key, Json value)
{
    d_->values[key.toStdString()] = std::move(value);
}
