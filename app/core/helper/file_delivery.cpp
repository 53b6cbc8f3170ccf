#include "core/helper/file_delivery.h"

#include "core/platform/platform_channels.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {
const QString kUrlLauncherChannel = QStringLiteral("kavelo/url_launcher");
const QString kShareChannel = QStringLiteral("kavelo/share");
} // namespace

QCoro::Task<FileDeliveryResult> FileDelivery::openOrShare(QString type, QString path)
{
    if (!QFileInfo::exists(path))
        co_return FileDeliveryResult{false, false, QStringLiteral("File not found: ") + path};
    const QVariantMap openArgs{{QStringLiteral("url"), QUrl::fromLocalFile(path).toString()}};
    const auto opened = co_await PlatformChannels::invoke(kUrlLauncherChannel, QStringLiteral("launch"), openArgs);
    if (opened.isSuccess() && opened.value.toBool())
        co_return FileDeliveryResult{true, false, std::nullopt};
    const QVariantMap shareArgs{{QStringLiteral("paths"), QVariantList{path}},
                                {QStringLiteral("mimeTypes"), QVariantList{type}}};
    const auto shared = co_await PlatformChannels::invoke(kShareChannel, QStringLiteral("shareFiles"), shareArgs);
    if (shared.isSuccess())
        co_return FileDeliveryResult{true, true, std::nullopt};
    QString message = shared.kind == engine::MethodResponse::Kind::NotImplemented
                          ? QStringLiteral("Sharing is not available.")
                          : (shared.message.isEmpty() ? shared.code : shared.message);
    co_return FileDeliveryResult{false, false, message};
}
