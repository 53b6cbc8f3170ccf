// Pop-ups keep their see-through background only where the screen composes translucent windows.

#include "bindings/registry.h"
#include "controllers/language/language_controller.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/popup_background.h"
#include "support/language_scope.h"
#include "views/language/language_screen.h"
#include "views/reports/widgets/report_export_menu_button.h"
#include "views/reports/widgets/report_menus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QToolTip>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

// On a plain X server (Xvfb, no compositing manager) every kind of pop-up the application opens
// shows its items: the test starts Xvfb and runs this program again on it, with the xcb platform, as
// the child whose cases are registered below. Without Xvfb it is skipped.
TEST(PopupBackgroundOnX, APopUpOnAServerWithoutCompositingShowsItsText)
{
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
                            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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
    const bool finished = child.waitForFinished(120'000);
    const QByteArray output = child.readAll();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The child ran its cases on the X server: none of them passed over its check.
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

namespace {

// What an opened pop-up shows on the screen against what it paints itself (its own grab, laid on
// white where it leaves its background see-through, as a screen that composes would show it): the
// share of its pixels the screen shows alike, and how many pixels of text it paints (those far
// from its most common colour).
struct PopupOnScreen {
    double alike = 0;
    int textPixels = 0;
    QSize size;
};

PopupOnScreen popupOnScreen(QWidget *popup)
{
    PopupOnScreen out;
    QImage painted(popup->size() * popup->devicePixelRatioF(), QImage::Format_ARGB32);
    painted.fill(Qt::white);
    {
        QPainter p(&painted);
        p.drawPixmap(0, 0, popup->grab());
    }
    painted = painted.scaled(popup->size());
    QHash<QRgb, int> counts;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            ++counts[painted.pixel(x, y) & 0xFFFFFF];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground, -1))
            ground = it.key();
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    const QPoint at = popup->mapToGlobal(QPoint(0, 0));
    for (int attempt = 0; attempt < 50; ++attempt) {
        QCoreApplication::processEvents();
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), popup->width(), popup->height()).toImage();
        int same = 0, text = 0;
        const int w = std::min(shown.width(), painted.width()), h = std::min(shown.height(), painted.height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                same += distance(shown.pixel(x, y), painted.pixel(x, y)) < 60;
                text += distance(painted.pixel(x, y), ground) > 200;
            }
        out = PopupOnScreen{painted.width() * painted.height() > 0 ? double(same) / (painted.width() * painted.height()) : 0, text,
                            shown.size()};
        if (out.alike > 0.9)
            break;
        QTest::qWait(20); // the server draws a window in its own time
    }
    return out;
}

// The pop-up window opened last: a combo box's list, a menu or a tooltip.
QWidget *shownPopup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            return w;
    return nullptr;
}

void expectReadable(QWidget *popup, const char *what)
{
    ASSERT_NE(popup, nullptr) << what;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup)) << what;
    const PopupOnScreen seen = popupOnScreen(popup);
    EXPECT_GT(seen.textPixels, 30) << what << ": its items paint no text";
    EXPECT_GT(seen.alike, 0.9) << what << ": the screen does not show what it paints (" << seen.size.width() << "x"
                               << seen.size.height() << ")";
}

QFont big(QFont f)
{
    f.setPixelSize(20);
    return f;
}

// The pop-ups of the application's own screens, in its theme (light and dark) and both directions,
// as the running program shows them: the language picker (a combo box with a style sheet of its own
// set again at every language change), the share menu of the reports, a report's sort menu, a
// tooltip, and a date picker over the window.
class PopupPixelsCase : public ::testing::Test {
public:
    explicit PopupPixelsCase(std::function<void()> body) : body_(std::move(body)) {}
    void TestBody() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        EXPECT_FALSE(PopupBackground::screenComposes());
        PopupBackground::install();
        body_();
    }
    void TearDown() override
    {
        setIsDarkMode(false);
        ThemeManager::applyToApplication(false);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Registry::install(nullptr);
    }

private:
    std::function<void()> body_;
};

void bareFramePopup()
{
    QFrame popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup.setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(&popup);
    auto *item = new QLabel(QStringLiteral("English   Türkçe"), &popup);
    item->setFont(big(item->font()));
    QPalette palette = popup.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    popup.setPalette(palette);
    column->addWidget(item);
    popup.setGeometry(40, 40, 300, 80);
    popup.show();
    expectReadable(&popup, "a translucent frame");
}

// The check itself: a pop-up left see-through on this server (as where the screen is taken to
// compose) comes out black, and the check says so.
void aSeeThroughPopupIsCaught()
{
    PopupBackground::composingForTests() = [] { return true; };
    QFrame popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup.setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(&popup);
    auto *item = new QLabel(QStringLiteral("English   Türkçe"), &popup);
    item->setFont(big(item->font()));
    column->addWidget(item);
    popup.setGeometry(40, 40, 300, 80);
    popup.show();
    PopupBackground::composingForTests() = nullptr;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_LT(popupOnScreen(&popup).alike, 0.9);
}

// A combo box's list of its own under the application's theme (Fusion with the style sheet).
void bareComboList()
{
    ThemeManager::applyToApplication(false);
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(20, 20, 300, 40);
    for (const char *item : {"English", "Turkish", "Arabic"})
        combo->addItem(QString::fromLatin1(item));
    combo->setFont(big(combo->font()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    expectReadable(combo->view()->window(), "a combo box's list");
}

void languagePicker(bool dark, AppLanguage language)
{
    setIsDarkMode(dark);
    ThemeManager::applyToApplication(dark);
    LanguageScope scope{language};
    QGuiApplication::setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    Registry registry;
    registry.lazy<LanguageController>([](Registry &) {
        SettingsAccess settings; // nothing stored, nothing kept
        settings.read = [](const QString &) { return std::optional<QVariant>(); };
        settings.write = [](QString, QVariant) -> QCoro::Task<void> { co_return; };
        return std::make_unique<LanguageController>(settings);
    });
    Registry::install(&registry);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *screen = new LanguageScreen;
    column->addWidget(screen);
    window.setGeometry(100, 100, 1200, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *picker = screen->findChild<QComboBox *>(QStringLiteral("language_dropdown"));
    ASSERT_NE(picker, nullptr);
    picker->showPopup();
    expectReadable(picker->view()->window(), "the language list");
    // A language chosen rebuilds the screen (its style sheet again); the list opened after reads too.
    picker->hidePopup();
    const int other = picker->findData(language == AppLanguage::English ? QStringLiteral("tr") : QStringLiteral("en"));
    picker->setCurrentIndex(other);
    emit picker->activated(other);
    QTest::qWait(50);
    picker->showPopup();
    expectReadable(picker->view()->window(), "the language list after a choice");
    picker->hidePopup();
}

void shareMenu(bool dark)
{
    setIsDarkMode(dark);
    ThemeManager::applyToApplication(dark);
    QWidget window;
    auto *button = new ReportExportMenuButton({QStringLiteral("Name")}, {}, {}, [](QString) -> QCoro::Task<void> { co_return; }, false,
                                              44, 12, &window);
    button->move(300, 200);
    window.setGeometry(100, 100, 900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    button->openMenu();
    expectReadable(button->exportMenu(), "the share menu");
    button->exportMenu()->hide();

    QStringList orders{QStringLiteral("Newest first"), QStringLiteral("Highest total")};
    auto *sort = new ReportSortMenuButton<QString>(orders, orders.first(), [](const QString &o) { return o; }, {}, &window);
    sort->move(400, 200);
    sort->show();
    QTest::mouseClick(sort, Qt::LeftButton);
    expectReadable(shownPopup(), "a report's sort menu");
    if (QWidget *open = shownPopup())
        open->hide();
}

void tooltip(bool dark)
{
    setIsDarkMode(dark);
    ThemeManager::applyToApplication(dark);
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolTip::setFont(big(QToolTip::font()));
    QToolTip::showText(window.mapToGlobal(QPoint(200, 200)), QStringLiteral("Customer 10: 16,601.00"), &window);
    QWidget *tip = nullptr;
    for (int i = 0; i < 100 && !(tip = shownPopup()); ++i)
        QTest::qWait(10);
    expectReadable(tip, "a tooltip");
    QToolTip::hideText();
}

void datePicker()
{
    QWidget window;
    window.setGeometry(100, 100, 1200, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto shown = CustomCalenderWidget::showDialog(&window, QDate(2026, 12, 14), QDate(2020, 1, 1), QDate(2027, 1, 1));
    CustomCalenderWidget *calendar = nullptr;
    for (int i = 0; i < 100 && !(calendar = window.findChild<CustomCalenderWidget *>()); ++i)
        QTest::qWait(10);
    ASSERT_NE(calendar, nullptr);
    QTest::qWait(50);
    expectReadable(calendar, "the date picker");
    ModalLayer::close(calendar);
}

const bool registered = [] {
    if (!qEnvironmentVariableIsSet("KAVELO_POPUP_PIXELS_CHILD"))
        return false;
    const QList<std::pair<const char *, std::function<void()>>> cases{
        {"ATranslucentFrame", bareFramePopup},
        {"ASeeThroughPopUpIsCaughtByTheCheck", aSeeThroughPopupIsCaught},
        {"ABareComboBoxList", bareComboList},
        {"TheLanguageListInEnglish", [] { languagePicker(false, AppLanguage::English); }},
        {"TheLanguageListInArabic", [] { languagePicker(false, AppLanguage::Arabic); }},
        {"TheLanguageListInTheDarkTheme", [] { languagePicker(true, AppLanguage::Turkish); }},
        {"TheShareAndSortMenus", [] { shareMenu(false); }},
        {"TheShareAndSortMenusInTheDarkTheme", [] { shareMenu(true); }},
        {"ATooltip", [] { tooltip(false); }},
        {"ATooltipInTheDarkTheme", [] { tooltip(true); }},
        {"TheDatePicker", datePicker},
    };
    for (const auto &[name, body] : cases)
        ::testing::RegisterTest("PopupBackgroundOnXChild", name, nullptr, nullptr, __FILE__, __LINE__,
                                [body = body]() -> ::testing::Test * { return new PopupPixelsCase(body); });
    return true;
}();

} // namespace
