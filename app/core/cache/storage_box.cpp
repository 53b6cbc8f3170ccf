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
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// The main file first, then its copy: each is replaced atomically, so a crash leaves at least one of
// them whole. Owner-only: the settings name the signed-in user and their pharmacy; the new file takes
// the mode of the temporary one, so an older, wider file is narrowed as well. The failed targets.
QStringList writeSettingsFiles(const QString &path, const QByteArray &text)
{
    QStringList failed;
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (const QString &target : {path + QStringLiteral(".gs"), path + QStringLiteral(".bak")}) {
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(text) != text.size() || !file.commit())
            failed << target;
    }
    return failed;
}

void reportFailed(const QStringList &targets)
{
    for (const QString &target : targets)
        AppErrors::report(QStringLiteral("Settings file could not be written: ") + target, QStringLiteral("StorageBox.save"));
}

// The text of a settings file.
QByteArray settingsText(const StorageBox::Json &values)
{
    return QByteArray::fromStdString(values.dump(-1, ' ', false, StorageBox::Json::error_handler_t::replace));
}

// Writes settings files off the UI thread, one file set at a time in the order they were handed
// over; a newer content for a container replaces one still waiting (the latest content wins). The
// content is turned into text on the writer thread too: a large draft takes milliseconds.
// Never destroyed: containers still save while the program ends.
class SettingsWriter {
public:
    static SettingsWriter &instance()
    {
        static SettingsWriter *writer = new SettingsWriter;
        return *writer;
    }
    void post(const QString &path, StorageBox::Json values)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pending_.count(path))
                order_.push_back(path);
            pending_[path] = std::move(values);
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }
    // Returns once every content handed over has been written. With a path, a content of that
    // container still waiting is dropped first (the caller writes a newer one itself).
    void drain(const QString &dropPath = QString())
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!dropPath.isEmpty() && pending_.erase(dropPath))
            order_.erase(std::remove(order_.begin(), order_.end(), dropPath), order_.end());
        idle_.wait(lock, [this] { return order_.empty() && !writing_; });
    }

private:
    void run()
    {
        for (;;) {
            QString path;
            StorageBox::Json values;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !order_.empty(); });
                path = order_.front();
                order_.pop_front();
                values = std::move(pending_[path]);
                pending_.erase(path);
                writing_ = true;
            }
            const QStringList failed = writeSettingsFiles(path, settingsText(values));
            if (!failed.isEmpty() && QCoreApplication::instance())
                QMetaObject::invokeMethod(QCoreApplication::instance(), [failed] { reportFailed(failed); }, Qt::QueuedConnection);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                writing_ = false;
            }
            idle_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<QString, StorageBox::Json> pending_;
    std::deque<QString> order_;
    bool writing_ = false;
    std::thread thread_;
};

} // namespace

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

    // Writes the files now (flushes, quitting); in the background, the writer thread writes them.
    void save(bool inBackground = false)
    {
        scheduled = false;
        if (!dirty) {
            if (!inBackground)
                SettingsWriter::instance().drain();
            return;
        }
        dirty = false;
        if (inBackground) {
            SettingsWriter::instance().post(path, persistedForm());
            return;
        }
        SettingsWriter::instance().drain(path);
        reportFailed(writeSettingsFiles(path, settingsText(persistedForm())));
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
        // Once per event-loop turn, written off the UI thread.
        QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
            if (auto box = weak.lock())
                box->save(true);
        });
    } else {
        d->save();
    }
}

} // namespace

QString StorageBox::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString StorageBox::legacyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

namespace {

// Older versions kept the files in the user's documents folder. While the data folder holds neither
// file of the container, the older ones are moved there: copied first, removed once the copy is whole,
// so that a failed move leaves them where they were and they are read from there.
std::optional<QString> adoptLegacyFiles(const QString &name)
{
    const QString legacy = QDir(StorageBox::legacyFolder()).filePath(name);
    const QString path = QDir(StorageBox::folder()).filePath(name);
    const QStringList extensions{QStringLiteral(".gs"), QStringLiteral(".bak")};
    if (QDir::cleanPath(legacy) == QDir::cleanPath(path))
        return std::nullopt;
    const auto anyOf = [&](const QString &base) {
        return std::any_of(extensions.begin(), extensions.end(), [&](const QString &ext) { return QFile::exists(base + ext); });
    };
    if (anyOf(path) || !anyOf(legacy))
        return std::nullopt;
    QDir().mkpath(StorageBox::folder());
    QStringList present;
    for (const QString &ext : extensions)
        if (QFile::exists(legacy + ext))
            present << ext;
    const bool copied = std::all_of(present.begin(), present.end(), [&](const QString &ext) {
        return QFile::copy(legacy + ext, path + ext) &&
               QFile::setPermissions(path + ext, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    for (const QString &ext : present)
        QFile::remove(copied ? legacy + ext : path + ext);
    if (copied)
        return std::nullopt;
    // Not moved: read where they are; the next save writes the data folder's files.
    return legacy;
}

} // namespace

StorageBox StorageBox::open(const QString &name)
{
    auto &boxes = openBoxes();
    auto found = boxes.find(name);
    if (found != boxes.end())
        return StorageBox(found->second);

    auto d = std::make_shared<Data>();
    d->name = name;
    d->path = QDir(folder()).filePath(name);
    const std::optional<QString> unmoved = adoptLegacyFiles(name);
    const QString readFrom = unmoved.value_or(d->path);
    if (auto main = readFile(readFrom + QStringLiteral(".gs"))) {
        d->values = std::move(*main);
        if (unmoved)
            scheduleSave(d);
    } else if (auto backup = readFile(readFrom + QStringLiteral(".bak"))) {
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
    SettingsWriter::instance().drain(); // what earlier turns saved is on disk, as after a restart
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

QFuture<void> StorageBox::flushInBackground()
{
    d_->save(true);
    return QtConcurrent::run([] { SettingsWriter::instance().drain(); });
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
