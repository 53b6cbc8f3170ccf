// Planted findings for the sanitizer build's own checks (bench/test_script_checks_test.sh), never a test
// of the suite: each mode is a fault the sanitizer run must report and fail on, or Qt's own pattern it
// must let through.
//   sanitizer_probe leak        64 bytes allocated and left unreachable at exit: the leak check must fail
//   sanitizer_probe qt-tag      a private signal of Qt awaited through QCoro (Qt binds a reference to
//                               its missing tag argument): must pass under scripts/ubsan.supp
//   sanitizer_probe own-tag     a reference of our own bound to null, in a function whose name holds
//                               "QPrivateSignal": no suppression may hide it
#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace probe {

struct QPrivateSignal {
    int unused = 0;
};

void *volatile kept = nullptr;

int sizeOf(const QPrivateSignal &tag) { return int(sizeof(tag)); }

// A null reference bound in a function of ours named after the tag type.
template <typename Tag>
int relayTag(Tag *tag)
{
    return sizeOf(*tag);
}

QCoro::Task<int> awaitTimeout()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await qCoro(&timer, &QTimer::timeout);
    co_return 0;
}

} // namespace probe

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "leak") == 0) {
        probe::kept = std::malloc(64);
        std::memset(probe::kept, 1, 64);
        probe::kept = nullptr;
        return 0;
    }
    if (std::strcmp(mode, "own-tag") == 0) {
        probe::QPrivateSignal *volatile none = nullptr;
        return probe::relayTag<probe::QPrivateSignal>(none) == 0 ? 0 : 0;
    }
    if (std::strcmp(mode, "qt-tag") == 0) {
        QCoreApplication app(argc, argv);
        int result = 1;
        QTimer::singleShot(0, &app, [&] {
            [](int &into) -> QCoro::Task<> {
                into = co_await probe::awaitTimeout();
                QCoreApplication::quit();
            }(result);
        });
        QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(2); });
        const int code = app.exec();
        return code != 0 ? code : result;
    }
    std::fprintf(stderr, "sanitizer_probe leak|qt-tag|own-tag\n");
    return 2;
}
