/*
 * Delivers a file by asking the platform to open it and falls back to sharing when that does not
 * succeed. Both routes are awaited platform calls, and the result tells which one worked or why
 * neither did.
 */
#include "core/helper/file_delivery.h"

#include "core/platform/platform_channels.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {
const QString kUrlLauncherChannel = QStringLiteral("kavelo/url_launcher");
const QString kShareChannel = QStringLiteral("kavelo/share");
} // namespace

QCoro::Task<FileDeliveryResult> FileDelivery::openOrShare(QString mimeType, QString path)
{
    // Checked first, so a missing file is reported as such and neither platform call is made.
    if (!QFileInfo::exists(path))
        co_return FileDeliveryResult{false, false, QStringLiteral("File not found: ") + path};
    QVariantMap args;
    args.insert(QStringLiteral("url"), QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
    const engine::MethodResponse opened = co_await PlatformChannels::invoke(kUrlLauncherChannel,
                                                                            QStringLiteral("launch"), args);
    // The call must succeed and also answer true; an answer of false leads to sharing as well.
    if (opened.isSuccess() && opened.value.toBool())
        co_return FileDeliveryResult{true, false, std::nullopt};
    co_return co_await _share(path, mimeType);
}

QCoro::Task<FileDeliveryResult> FileDelivery::_share(QString path, QString mimeType)
{
    QVariantMap args;
    args.insert(QStringLiteral("paths"), QVariantList{path});
    args.insert(QStringLiteral("mimeTypes"), QVariantList{mimeType});
    const engine::MethodResponse shared = co_await PlatformChannels::invoke(kShareChannel,
                                                                            QStringLiteral("shareFiles"), args);
    // Unlike the launch above, success of the call alone counts here; its returned value is not
    // read.
    if (shared.isSuccess())
        co_return FileDeliveryResult{true, true, std::nullopt};
    // The reason is the platform's message, else its error code, else a fixed text, so a failure
    // never carries an empty message.
    QString message = shared.message.isEmpty() ? shared.code : shared.message;
    if (message.isEmpty())
        message = QStringLiteral("Sharing is not available");
    co_return FileDeliveryResult{false, false, message};
}
