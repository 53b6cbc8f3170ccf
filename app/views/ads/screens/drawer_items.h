#pragma once

#include "core/localization/app_language.h"

#include <QList>
#include <QString>

#include <optional>

// One navigation entry of the side drawer.
struct DrawerEntity {
    QString title;
    QString icon;
    QString iconFill;
    QString routeName;
    std::optional<QString> permission;
    bool multiStorageOnly = false;
    bool studentsOnly = false;
};

// The tile of a hub page is DepartmentEntity of the shared grid (core/widgets/custom_gird_view.h).

// The main entries for the language, as the current role allows them.
QList<DrawerEntity> getDrawerItems(AppLanguage language = activeLanguage());
// The settings entries.
QList<DrawerEntity> drawerSettingsList(AppLanguage language = activeLanguage());

bool manualInvoicesAvailable();
bool chainTransferAvailable();
bool zakatAvailable();

// Drops the entries whose pharmacy feature is off.
class OrgFeatureDrawerFilter {
public:
    OrgFeatureDrawerFilter() = delete;
    static QList<DrawerEntity> apply(const QList<DrawerEntity> &entries);
    // The two cached pharmacy flags shared by the shell and every drawer.
    static bool multiStorageEnabled;
    static bool studentsEnabled;
};
