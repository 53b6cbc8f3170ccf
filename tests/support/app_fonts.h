#pragma once

#include "core/localization/app_language.h"
#include "core/styles/decoration.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

// Loads the bundled Cairo faces once (when fetched into third_party) and makes the application
// font use the interface's families, so screenshots look like the application.
inline void loadAppFontsForShots()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QDir dir(QStringLiteral(KAVELO_SOURCE_DIR "/third_party/fonts/cairo"));
    for (const QString &f : dir.entryList({QStringLiteral("*.ttf")}))
        QFontDatabase::addApplicationFont(dir.filePath(f));
    QFont font = QApplication::font();
    font.setFamilies(appFontFamilies());
    QApplication::setFont(font);
}

// A language and theme that screenshots are rendered in.
struct ShotLook {
    AppLanguage lang;
    bool dark;
    const char *name;
};

// build/tests/shots/<prefix><name>.png, the folder made when missing.
inline QString shotPath(const QString &name, const QString &prefix = QString())
{
    const QString dir = QStringLiteral(KAVELO_TEST_BINARY_DIR "/shots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + prefix + name + QStringLiteral(".png");
}
