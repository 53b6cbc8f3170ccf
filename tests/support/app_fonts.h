#pragma once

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
