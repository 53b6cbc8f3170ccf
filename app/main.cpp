// The application's entry functions, called by the engine once the host has started it.
#include "bindings/app_startup.h"
#include "bindings/registry.h"
#include "core/platform/platform_channels.h"
#include "core/utils/heap_tuning.h"
#include "engine/app_host.h"
#include "views/my_app.h"

#include <QCoreApplication>
#include <QDebug>

#include <functional>
#include <utility>

#if defined(_WIN32)
#define KAVELO_APP_EXPORT extern "C" __declspec(dllexport)
#else
#define KAVELO_APP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
// The application-side plugin facades, each registered in its own guard: a failure is printed and
// the next one is tried. The facades reach the host's plugins through the platform channels.
void registerFacade(const char *facility, const std::function<void()> &registration)
{
    try {
        registration();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("⚠️ Registering %1 failed: %2").arg(QLatin1String(facility), QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("⚠️ Registering %1 failed").arg(QLatin1String(facility));
    }
}
} // namespace

KAVELO_APP_EXPORT void kavelo_app_register_plugins(engine::AppHost *host)
{
    PlatformChannels::setMessenger(host->messenger());
    registerFacade("file selection", [] {});
    registerFacade("secure storage", [] {});
    registerFacade("image picking", [] {});
    registerFacade("opening files", [] {});
    registerFacade("package information", [] {});
    registerFacade("file-system paths", [] {});
    registerFacade("sharing", [] {});
    registerFacade("opening links", [] {});
}

KAVELO_APP_EXPORT void kavelo_app_main(engine::AppHost *host)
{
    HeapTuning::mergeFreedBlocksAtOnce();
    PlatformChannels::setMessenger(host->messenger());
    // The registry and the start-up live for the whole process.
    static Registry *registry = new Registry;
    Registry::install(registry);
    static AppStartup *startup = new AppStartup(AppStartup::standard());
    QCoro::connect(startup->run(host, *registry), QCoreApplication::instance(), [](MyApp *) {});
}
