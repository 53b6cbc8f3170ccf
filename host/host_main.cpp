#include "host_main.h"

#include "engine_window.h"
#include "platform.h"
#include "window_metrics.h"

#include <QApplication>

int runHost(const QString &programDir, std::vector<std::string> arguments)
{
    engine::EngineProject project = engine::EngineProject::fromProgramDir(programDir);
    project.options.numbers[3] = 2;
    project.dartEntrypointArguments = std::move(arguments);

    auto window = std::make_unique<EngineWindow>(project);
    if (!window->create(QStringLiteral("Kavelo"), QPoint(WindowMetrics::kOriginX, WindowMetrics::kOriginY),
                        QSize(WindowMetrics::kWidth, WindowMetrics::kHeight)))
        return 1;
    window->setQuitOnClose(true);
    HostPlatform::installCloseKeyFilter(window.get());
    QApplication::setQuitOnLastWindowClosed(false);
    const int code = QApplication::exec();
    window.reset();
    return code == 0 ? 0 : code;
}
