/*
 * Provides a per-user folder under the system's temporary path and writes files into it. After
 * checking the name, write has path create or check the folder anew on each call, and only then
 * opens the file. Failures of either step come back in the Result, with the name or path in the
 * message.
 */
#include "core/utils/private_temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

Result<QString> PrivateTempFolder::path()
{
#ifdef Q_OS_UNIX
    const QString folder = QDir::tempPath() + QStringLiteral("/kavelo-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return UnexpectedFailure(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + folder);
    struct stat info {};
    // lstat: a link is judged itself, never the place it points to.
    if (::lstat(native.constData(), &info) != 0)
        return UnexpectedFailure(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + folder);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return UnexpectedFailure(QStringLiteral("The temporary folder is not the user's own: ") + folder);
    // Permissions for group or others are taken away from a folder that already existed: 0755
    // becomes 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return UnexpectedFailure(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + folder);
    return folder;
#else
    // Elsewhere the temporary folder is already the user's own.
    const QString folder = QDir::tempPath() + QStringLiteral("/kavelo");
    if (!QDir().mkpath(folder))
        return UnexpectedFailure(QStringLiteral("The temporary folder could not be created: ") + folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
#endif
}

Result<QString> PrivateTempFolder::write(const QString &fileName, const QByteArray &bytes)
{
    // A separator or dot name could point outside the folder or at a directory, so it is refused
    // before anything is created.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return UnexpectedFailure(QStringLiteral("Not a file name: ") + fileName);
    const Result<QString> folder = path();
    if (!folder)
        return folder.failure();
    const QString target = folder.value() + QLatin1Char('/') + fileName;
    // A link of that name is removed, not written through.
    if (QFileInfo(target).isSymLink())
        QFile::remove(target);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return UnexpectedFailure(file.errorString() + QStringLiteral(": ") + target);
    // QFile buffers what it writes, so a full disk may show only at the flush; without that check
    // an incomplete file could be reported as success.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return UnexpectedFailure(file.errorString() + QStringLiteral(": ") + target);
    file.close();
    return target;
}
