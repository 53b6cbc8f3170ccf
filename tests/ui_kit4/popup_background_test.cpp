// Pop-ups keep their see-through background only where the screen composes translucent windows.

#include "core/styles/theme_manager.h"
#include "core/widgets/popup_background.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// The dark and light pixels of a part of the screen, once it shows a light background with some text
// on it or after a second of waiting: the server draws a window in its own time.
struct ScreenInk {
    int dark = 0;
    int light = 0;
    int total = 0;
};

ScreenInk inkOnScreen(const QRect &at)
{
    ScreenInk ink;
    for (int attempt = 0; attempt < 50; ++attempt) {
        QCoreApplication::processEvents();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
        ink = ScreenInk{0, 0, shot.width() * shot.height()};
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const int grey = qGray(shot.pixel(x, y));
                ink.dark += grey < 80;
                ink.light += grey > 180;
            }
        if (ink.light > ink.total / 2 && ink.dark > 50)
            break;
        QTest::qWait(20);
    }
    return ink;
}
} // namespace

TEST(PopupBackground, OnlyAnXServerWithoutCompositingTurnsPopUpsOpaque)
{
    struct Case {
        const char *platform;
        bool composing;
        bool allowed;
    };
    for (const Case c : {Case{"xcb", true, true}, Case{"xcb", false, false}, Case{"wayland", false, true},
                         Case{"windows", false, true}, Case{"cocoa", false, true}, Case{"offscreen", false, true}})
        EXPECT_EQ(PopupBackground::translucencyAllowed(QString::fromLatin1(c.platform), c.composing), c.allowed)
            << c.platform << (c.composing ? " composing" : "");
}

TEST(PopupBackground, APopUpPolishedOnAScreenThatDoesNotComposeIsOpaqueAndAPlainWindowIsLeftAlone)
{
    PopupBackground::install();
    for (const bool composing : {true, false}) {
        SCOPED_TRACE(composing ? "composing" : "not composing");
        PopupBackground::composingForTests() = [composing] { return composing; };
        // As the pharmacy menu and a style sheet's rounded menus and lists ask for it.
        QFrame popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        popup.setAttribute(Qt::WA_TranslucentBackground);
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        popup.ensurePolished();
        window.ensurePolished();
        EXPECT_EQ(popup.testAttribute(Qt::WA_TranslucentBackground), composing);
        EXPECT_EQ(popup.autoFillBackground(), !composing);
        EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground)); // not a pop-up
    }
    PopupBackground::composingForTests() = nullptr;
}

// On a plain X server (Xvfb, no compositing manager) a pop-up that asks for a see-through background is
// drawn opaque, and its item text can be found in the screen's pixels. The test starts Xvfb and runs
// itself again on it as the child below; without Xvfb it is skipped.
TEST(PopupBackgroundOnX, APopUpOnAServerWithoutCompositingShowsItsText)
{
    if (qEnvironmentVariableIsSet("KAVELO_POPUP_PIXELS_CHILD"))
        GTEST_SKIP() << "the child runs the pixel check";
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    int display = 0;
    QProcess server;
    for (int attempt = 0; attempt < 20 && server.state() != QProcess::Running; ++attempt) {
        display = 150 + int((QCoreApplication::applicationPid() + attempt * 7) % 700);
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
            continue;
        server.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server.waitForStarted(5000);
    }
    ASSERT_EQ(server.state(), QProcess::Running);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) && waited.elapsed() < 10'000)
        server.waitForFinished(50);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KAVELO_POPUP_PIXELS_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PopupBackgroundOnXChild.*")});
    const bool finished = child.waitForFinished(60'000);
    const QByteArray output = child.readAll();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
}

TEST(PopupBackgroundOnXChild, TheTextOfAnOpenedPopUpIsInTheScreensPixels)
{
    if (!qEnvironmentVariableIsSet("KAVELO_POPUP_PIXELS_CHILD"))
        GTEST_SKIP() << "runs on the X server that the test above starts";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_FALSE(PopupBackground::screenComposes());
    PopupBackground::install();
    QFrame popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup.setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(&popup);
    auto *item = new QLabel(QStringLiteral("English   Türkçe"), &popup);
    QFont font = item->font();
    font.setPixelSize(20);
    item->setFont(font);
    QPalette palette = popup.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    popup.setPalette(palette);
    column->addWidget(item);
    popup.setGeometry(40, 40, 300, 80);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    const ScreenInk ink = inkOnScreen(QRect(40, 40, 300, 80));
    EXPECT_GT(ink.light, ink.total / 2) << "the pop-up's background is not drawn";
    EXPECT_GT(ink.dark, 50) << "the item's text is not drawn";
    EXPECT_LT(ink.dark, ink.total / 4);
}

// A combo box's list under the application's theme (Fusion with the style sheet), as the language
// picker shows it: its items are read on the screen.
TEST(PopupBackgroundOnXChild, TheItemsOfAnOpenedComboBoxListAreInTheScreensPixels)
{
    if (!qEnvironmentVariableIsSet("KAVELO_POPUP_PIXELS_CHILD"))
        GTEST_SKIP() << "runs on the X server that the test above starts";
    ThemeManager::applyToApplication(false);
    PopupBackground::install();
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(20, 20, 300, 40);
    for (const char *item : {"English", "Turkish", "Arabic"})
        combo->addItem(QString::fromLatin1(item));
    QFont font = combo->font();
    font.setPixelSize(20);
    combo->setFont(font);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QWidget *list = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const ScreenInk ink = inkOnScreen(QRect(list->mapToGlobal(QPoint(0, 0)), list->size()));
    EXPECT_GT(ink.light, ink.total / 2) << "the list's background is not drawn";
    EXPECT_GT(ink.dark, 50) << "the items' text is not drawn";
    EXPECT_LT(ink.dark, ink.total / 4);
}
