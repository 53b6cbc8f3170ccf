#pragma once

#include "core/error/result.h"

#include <QByteArray>
#include <QString>

// A folder of the current user inside the system's temporary folder, readable and writable by that
// user only, for the files the application writes there before handing them to a viewer. A name
// that another user planted in the shared temporary folder (a link, a file, a folder of theirs) is
// refused rather than followed.
class PrivateTempFolder {
public:
    PrivateTempFolder() = delete;

    // The folder, created owner-only when missing; a failure when it cannot be made safe.
    static Result<QString> path();
    // Writes the bytes under that name in the folder, replacing a file of that name; the file's path.
    static Result<QString> write(const QString &fileName, const QByteArray &bytes);
};
