#include "host_arguments.h"
#include "host_main.h"
#include "platform.h"

#include <QApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <shellapi.h>
#endif

int main(int argc, char **argv)
{
    HostPlatform::attachConsole();
    HostPlatform::initializeCom();

#if defined(Q_OS_WIN)
    std::vector<std::u16string> wide;
    {
        int n = 0;
        if (LPWSTR *list = CommandLineToArgvW(GetCommandLineW(), &n)) {
            for (int i = 0; i < n; ++i)
                wide.emplace_back(reinterpret_cast<const char16_t *>(list[i]));
            LocalFree(list);
        }
    }
    auto arguments = entryArgumentsFromUtf16(wide);
#else
    auto arguments = entryArgumentsFromBytes(argc, argv);
#endif

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kavelo"));
    QApplication::setOrganizationName(QStringLiteral("Kavelo"));
    QApplication::setApplicationVersion(QStringLiteral(KAVELO_VERSION_TEXT));

    const int code = runHost(QCoreApplication::applicationDirPath(), std::move(arguments));
    HostPlatform::uninitializeCom();
    return code;
}
