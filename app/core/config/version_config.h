#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The installed version, build number and code-patch number.
class VersionConfig {
public:
    struct PackageInfo {
        QString appName;
        QString packageName;
        QString version;
        QString buildNumber;
    };

    static inline const QString kPlaceholderPackageName = QStringLiteral("app.kavelo.desktop");

    // Reads the package information of the installed program, then the code-patch number.
    static QCoro::Task<void> initialize();
    static bool isInitialized();
    static std::optional<PackageInfo> packageInfo();
    static std::optional<int> patchNumber();

    static QString fullVersion(); // "2.0.7 (8)"; "1.0.0 (1)" before initialisation
    static QString label();       // "V 2.0.7 (8)", then " · patch 3" when a patch is known
    // The patch header value: the number as text, "0" without a patch.
    static QString patchHeaderValue();
    static void printVersionInfo();

    // Tests and the entry set what the platform would report.
    static void setForTests(std::optional<PackageInfo> info, std::optional<int> patch);
};
