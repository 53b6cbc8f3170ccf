#pragma once

#include <QCoroTask>
#include <QString>

// Which build flavour runs: "production" or "dev". The source text is fixed when the build is made
// (KAVELO_FLAVOR, "production" by default).
class FlavorConfig {
public:
    // Trimmed and lower-cased, "prod" and "production" give "production"; everything else "dev".
    static QString normalize(const QString &source);

    static QString source();
    static void setSource(QString source); // the entry arguments and tests may choose another flavour

    static QString flavor(); // the normalised source
    static QCoro::Task<QString> resolveFlavor();
    static QCoro::Task<bool> resolveIsPlayStoreBuild();
    static bool isStoreBuild() { return false; }
};
