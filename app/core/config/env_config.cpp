/*
 * Loads KEY=value settings from a bundled file into one process-wide map and answers typed
 * questions from it. load picks the file by flavour, loadFile reads and parse splits it, and the
 * getters look their key up through text or flag, with a fallback for a missing key. Looking up a
 * key before a successful load throws EnvNotInitializedError. The PowerSync address is the
 * exception: a value in the settings container is preferred to the map.
 */
#include "core/config/env_config.h"

#include "core/cache/app_storage.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace {

// loaded is kept apart from values because a file holding only comments loads successfully with an
// empty map.
struct EnvState {
    QMap<QString, QString> values;
    bool loaded = false;
};

EnvState &state()
{
    static EnvState s;
    return s;
}

const QMap<QString, QString> &values()
{
    if (!state().loaded)
        throw EnvNotInitializedError("The environment file has not been loaded");
    return state().values;
}

// The fallback stands in only for a key that is missing. A line such as APP_NAME= stores an empty
// value, and that is what is returned.
QString text(const char *key, const QString &fallback)
{
    const auto &map = values();
    const auto it = map.find(QLatin1String(key));
    return it == map.end() ? fallback : it.value();
}

// Only the word true counts, in any letter case; 1, yes and a missing key are all false.
bool flag(const char *key)
{
    return text(key, QString()).toLower() == QLatin1String("true");
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Never fails: lines that are not assignments are skipped, and a key given twice keeps its last
// value.
QMap<QString, QString> EnvConfig::parse(const QString &text)
{
    QMap<QString, QString> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Accepts shell style lines: "export A=1" yields key A with value 1.
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // Drops lines without an equals sign and lines with nothing before it. Only the first sign
        // splits, so A=b=c gives A the value b=c.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The size check keeps a lone quote character from being taken as both the opening and the
        // closing one.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        } else {
            // A comment needs a space before the hash: "a #b" becomes a, while a#b stays whole.
            // Inside matching quotes the hash is kept.
            const int hash = value.indexOf(QLatin1String(" #"));
            if (hash >= 0)
                value = value.left(hash).trimmed();
        }
        out.insert(key, value);
    }
    return out;
}

void EnvConfig::loadFile(const QString &path)
{
    // Cleared before the file is opened, so a failed reload leaves the state not loaded and does
    // not keep serving the former values.
    state().values.clear();
    state().loaded = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EnvFileNotFoundError("Environment file not found: " + path.toStdString());
    const QString content = QString::fromUtf8(file.readAll());
    if (content.trimmed().isEmpty())
        throw EnvEmptyFileError("Environment file is empty: " + path.toStdString());
    state().values = parse(content);
    state().loaded = true;
}

QCoro::Task<void> EnvConfig::load(QString flavour)
{
    // Any flavour other than the exact text production gets the development file.
    const bool production = flavour == QLatin1String("production");
    loadFile(QStringLiteral(":/assets/") + (production ? QStringLiteral(".env.production") : QStringLiteral(".env.dev")));
    // The development flavour talks to a stand-in server wherever the one who started it put it (a
    // test's stand-in on ports of its own): KAVELO_DEV_API_BASE_URL and KAVELO_DEV_POWERSYNC_URL, each
    // an http(s) address, replace the file's. The production flavour never reads them.
    if (!production) {
        for (const auto &[variable, key] : {std::pair{"KAVELO_DEV_API_BASE_URL", "API_BASE_URL"},
                                            std::pair{"KAVELO_DEV_POWERSYNC_URL", "POWERSYNC_URL"}}) {
            const QString value = qEnvironmentVariable(variable).trimmed();
            // An unset variable gives a URL without a host, which fails the test below and leaves
            // the file's value in place.
            const QUrl url(value, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
                state().values.insert(QString::fromLatin1(key), value);
        }
    }
    co_return;
}

bool EnvConfig::isLoaded()
{
    return state().loaded;
}

void EnvConfig::resetForTests()
{
    state() = EnvState{};
}

QString EnvConfig::apiBaseUrl()
{
    return text("API_BASE_URL", kProductionApiBaseUrl);
}

// The stored endpoint wins over both the file and the KAVELO_DEV_POWERSYNC_URL override. It is
// looked up on each call, so a newly stored address takes effect the next time this is asked.
QString EnvConfig::powerSyncUrl()
{
    try {
        const auto stored = AppStorage::box().read(QStringLiteral("powerSyncEndpoint"));
        if (stored && stored->is_string() && !stored->get<std::string>().empty())
            return QString::fromStdString(stored->get<std::string>());
    } catch (...) {
        // an unreadable stored endpoint counts as absent
    }
    // Outside the try block, so the exception for an environment that is not loaded still reaches
    // the caller.
    return text("POWERSYNC_URL", kProductionPowerSyncUrl);
}

QString EnvConfig::databaseName()
{
    return text("DATABASE_NAME", QStringLiteral("kavelopowersync.db"));
}

QString EnvConfig::appName()
{
    return text("APP_NAME", QStringLiteral("Kavelo"));
}

QString EnvConfig::whatsAppBaseUrl()
{
    return text("WHATSAPP_BASE_URL", QStringLiteral("https://wa.me/"));
}

QString EnvConfig::supportWhatsAppNumber()
{
    return text("SUPPORT_WHATSAPP_NUMBER", QString());
}

QString EnvConfig::supportWhatsAppNumberNarrow()
{
    return text("SUPPORT_WHATSAPP_NUMBER_NARROW", QString());
}

QString EnvConfig::facebookUrl()
{
    return text("FACEBOOK_URL", QStringLiteral("https://www.facebook.com/"));
}

QString EnvConfig::xUrl()
{
    return text("X_URL", QStringLiteral("https://x.com/"));
}

QString EnvConfig::instagramUrl()
{
    return text("INSTAGRAM_URL", QStringLiteral("https://www.instagram.com/"));
}

QString EnvConfig::linkedInUrl()
{
    return text("LINKEDIN_URL", QStringLiteral("https://www.linkedin.com/"));
}

// Returns the address only if it is strictly valid http or https with a host; otherwise a null
// string, so callers need no check of their own for a malformed value.
QString EnvConfig::defaultPharmacyLogoUrl()
{
    const QString value = text("DEFAULT_PHARMACY_LOGO_URL", QString()).trimmed();
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return value;
}

QString EnvConfig::pendingUserPasswordHash()
{
    return text("PENDING_USER_PASSWORD_HASH", QString());
}

QString EnvConfig::appEnvironment()
{
    return text("APP_ENVIRONMENT", QStringLiteral("development"));
}

bool EnvConfig::enableLogging() { return flag("ENABLE_LOGGING"); }
bool EnvConfig::enableCrashlytics() { return flag("ENABLE_CRASHLYTICS"); }
bool EnvConfig::enableAnalytics() { return flag("ENABLE_ANALYTICS"); }
bool EnvConfig::enableSync() { return flag("ENABLE_SYNC"); }
bool EnvConfig::enableOfflineMode() { return flag("ENABLE_OFFLINE_MODE"); }
bool EnvConfig::debugMode() { return flag("DEBUG_MODE"); }

// Goes by APP_ENVIRONMENT in the loaded file, not by the flavour given to load. Without that key
// the environment reads as development, so isDev is true and this is false.
bool EnvConfig::isProduction()
{
    return appEnvironment() == QLatin1String("production");
}

bool EnvConfig::isDev()
{
    const QString env = appEnvironment();
    return env == QLatin1String("dev") || env == QLatin1String("development");
}

// Silent unless ENABLE_LOGGING is true. It still needs a loaded environment, since that flag is
// itself looked up in the map.
void EnvConfig::printConfig()
{
    if (!enableLogging())
        return;
    qInfo().noquote() << "=== Environment Configuration ===";
    qInfo().noquote() << "Environment: " + appEnvironment();
    qInfo().noquote() << "App Name: " + appName();
    qInfo().noquote() << "API Base URL: " + apiBaseUrl();
    qInfo().noquote() << "Database: " + databaseName();
    qInfo().noquote() << "Logging: " + boolText(enableLogging());
    qInfo().noquote() << "Crashlytics: " + boolText(enableCrashlytics());
    qInfo().noquote() << "Analytics: " + boolText(enableAnalytics());
    qInfo().noquote() << "Offline Mode: " + boolText(enableOfflineMode());
    qInfo().noquote() << "Sync Enabled: " + boolText(enableSync());
    qInfo().noquote() << "Debug Mode: " + boolText(debugMode());
    qInfo().noquote() << QString(32, QLatin1Char('='));
}
