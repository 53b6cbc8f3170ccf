/*
 * Saves five environment variables, points them at folders made under a temporary directory, and
 * puts them back on destruction. The folder getters ask QStandardPaths at each call, so they
 * follow the variables.
 */
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
const char *const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
}

TempHome::TempHome()
{
    // An unset variable is kept as nullopt, apart from one set to empty, so the destructor knows
    // which to remove.
    for (const char *v : kVars)
        saved_[v] = qEnvironmentVariableIsSet(v) ? std::optional<QByteArray>(qgetenv(v)) : std::nullopt;
    const QString root = dir_.path();
    QDir(root).mkpath(QStringLiteral("Documents"));
    QDir(root).mkpath(QStringLiteral(".config"));
    QDir(root).mkpath(QStringLiteral(".local/share"));
    QDir(root).mkpath(QStringLiteral(".cache"));
    QDir(root).mkpath(QStringLiteral("runtime"));
    // 0700: the XDG rules want a runtime directory open to its owner alone.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
}

TempHome::~TempHome()
{
    for (const auto &[name, value] : saved_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TempHome::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TempHome::appData() const
{
    // Ends in the organization and application names, as in .local/share/Kavelo/Kavelo; the
    // constructor does not create that folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
