#pragma once

#include <QByteArray>
#include <QString>

// Writes a file that only the current user can read or write, replacing what it held. The file is
// created owner-only, so its content is never readable by others, not even for a moment. False when
// it could not be written.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data);
