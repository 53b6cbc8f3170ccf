#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>

namespace HostPlatform {
namespace {
bool g_altF4 = false;

class CloseKeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        MSG *msg = static_cast<MSG *>(message);
        if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE
            && (GetKeyState(VK_MENU) & 0x8000)) {
            *result = 0;
            return true; // swallowed: Alt+F4 leaves the window open
        }
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) {
            for (QWidget *w : QApplication::topLevelWidgets())
                applyTitleBarTheme(w);
        }
        return false;
    }
};
} // namespace

void attachConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        if (AllocConsole()) {
            FILE *unused = nullptr;
            if (freopen_s(&unused, "CONOUT$", "w", stdout))
                _dup2(_fileno(stdout), 1);
            if (freopen_s(&unused, "CONOUT$", "w", stderr))
                _dup2(_fileno(stdout), 2);
            std::ios::sync_with_stdio();
        }
    }
}

void initializeCom() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
void uninitializeCom() { CoUninitialize(); }

void applyTitleBarTheme(QWidget *window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return;
    BOOL dark = light == 0;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), 20, &dark, sizeof(dark));
}

void installCloseKeyFilter(QWidget *)
{
    static CloseKeyFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

bool closeRequestIsAltF4() { return false; }

} // namespace HostPlatform
