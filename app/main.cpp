// The application's entry functions, called by the engine once the host has started it.
#include "core/platform/platform_channels.h"
#include "engine/app_host.h"

#include <QLabel>

#if defined(_WIN32)
#define KAVELO_APP_EXPORT extern "C" __declspec(dllexport)
#else
#define KAVELO_APP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KAVELO_APP_EXPORT void kavelo_app_main(engine::AppHost *host)
{
    PlatformChannels::setMessenger(host->messenger());
    auto *root = new QLabel(QStringLiteral("Kavelo"));
    root->setObjectName(QStringLiteral("app_root"));
    root->setAlignment(Qt::AlignCenter);
    host->setRootWidget(root);
}
