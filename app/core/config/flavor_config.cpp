/*
 * Keeps the flavour's source text and derives the flavour from it at each request, so a call of
 * setSource() takes effect with the next flavor() or resolveFlavor().
 */
#include "core/config/flavor_config.h"

#ifndef KAVELO_FLAVOR
#define KAVELO_FLAVOR "production"
#endif

namespace {
QString &sourceText()
{
    static QString text = QStringLiteral(KAVELO_FLAVOR);
    return text;
}
} // namespace

QString FlavorConfig::normalize(const QString &source)
{
    // " PROD " gives "production"; an empty or misspelt text gives "dev".
    const QString s = source.trimmed().toLower();
    if (s == QLatin1String("prod") || s == QLatin1String("production"))
        return QStringLiteral("production");
    return QStringLiteral("dev");
}

QString FlavorConfig::source()
{
    return sourceText();
}

void FlavorConfig::setSource(QString source)
{
    sourceText() = std::move(source);
}

QString FlavorConfig::flavor()
{
    return normalize(sourceText());
}

QCoro::Task<QString> FlavorConfig::resolveFlavor()
{
    co_return flavor();
}

QCoro::Task<bool> FlavorConfig::resolveIsPlayStoreBuild()
{
    co_return false;
}
