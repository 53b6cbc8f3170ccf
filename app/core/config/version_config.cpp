/*
 * Splits the version text fixed at build time into version and build number, keeps the result for
 * the whole program and formats it for display and for the patch header. Until initialize() or
 * setForTests() has stored something, the formatting functions answer with built-in defaults.
 */
#include "core/config/version_config.h"

#include <QCoreApplication>

#ifndef KAVELO_VERSION_TEXT
#define KAVELO_VERSION_TEXT "1.0.0+1"
#endif

namespace {
std::optional<VersionConfig::PackageInfo> &info()
{
    static std::optional<VersionConfig::PackageInfo> i;
    return i;
}
std::optional<int> &patch()
{
    static std::optional<int> p;
    return p;
}

QString versionOr()
{
    // The default covers both a missing package record and a record with an empty version.
    return info() && !info()->version.isEmpty() ? info()->version : QStringLiteral("1.0.0");
}
QString buildOr()
{
    return info() && !info()->buildNumber.isEmpty() ? info()->buildNumber : QStringLiteral("1");
}
} // namespace

QCoro::Task<void> VersionConfig::initialize()
{
    // The version text is fixed at build time as "<version>+<build>".
    const QString text = QStringLiteral(KAVELO_VERSION_TEXT);
    // For "2.0.7+8" the sign is at index 5: the first 5 characters give "2.0.7" and the text from
    // index 6 gives "8". Without a sign the whole text is the version and the build number stays
    // empty, which buildOr() shows as "1".
    const int plus = text.indexOf(QLatin1Char('+'));
    PackageInfo p;
    p.appName = QStringLiteral("Kavelo");
    p.packageName = kPlaceholderPackageName;
    p.version = plus < 0 ? text : text.left(plus);
    p.buildNumber = plus < 0 ? QString() : text.mid(plus + 1);
    info() = p;
    // No code-patch mechanism is installed on this platform: the number stays absent.
    patch().reset();
    co_return;
}

bool VersionConfig::isInitialized()
{
    return info().has_value();
}

std::optional<VersionConfig::PackageInfo> VersionConfig::packageInfo()
{
    return info();
}

std::optional<int> VersionConfig::patchNumber()
{
    return patch();
}

QString VersionConfig::fullVersion()
{
    return versionOr() + QStringLiteral(" (") + buildOr() + QStringLiteral(")");
}

QString VersionConfig::label()
{
    QString out = QStringLiteral("V ") + fullVersion();
    if (patch())
        out += QStringLiteral(" · patch ") + QString::number(*patch());
    return out;
}

QString VersionConfig::patchHeaderValue()
{
    // An absent patch is sent as "0", whereas label() leaves it out.
    return patch() ? QString::number(*patch()) : QStringLiteral("0");
}

void VersionConfig::printVersionInfo()
{
    qInfo().noquote() << "=== Version Information ===";
    qInfo().noquote() << "App Name: " + (info() && !info()->appName.isEmpty() ? info()->appName : QStringLiteral("Kavelo"));
    qInfo().noquote() << "Package Name: "
            + (info() && !info()->packageName.isEmpty() ? info()->packageName : kPlaceholderPackageName);
    qInfo().noquote() << "Version: " + versionOr();
    qInfo().noquote() << "Build Number: " + buildOr();
    qInfo().noquote() << "Full Version: " + fullVersion();
    qInfo().noquote() << QString(26, QLatin1Char('='));
}

void VersionConfig::setForTests(std::optional<PackageInfo> i, std::optional<int> p)
{
    // An absent record makes isInitialized() false again.
    info() = std::move(i);
    patch() = p;
}
