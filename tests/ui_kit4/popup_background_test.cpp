// Pop-ups keep their see-through background only where the screen composes translucent windows.

#include "bindings/registry.h"
#include "controllers/language/language_controller.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/popup_background.h"
#include "support/language_scope.h"
#include "support/x_server.h"
#include "views/language/language_screen.h"
#include "views/reports/widgets/report_export_menu_button.h"
#include "views/reports/widgets/report_menus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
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
    KAVELO_RUN_CHILD_ON_XVFB("KAVELO_POPUP_PIXELS_CHILD", "PopupBackgroundOnXChild.*", QSize(1600, 1000), 120'000);
}

namespace {

// The pop-up window opened last: a combo box's list, a menu or a tooltip.
QWidget *shownPopup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            return w;
    return nullptr;
}

void expectReadable(QWidget *popup, const char *what) { xserver::expectReadableOnScreen(popup, what); }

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
    EXPECT_LT(xserver::compareWithScreen(&popup).alike, 0.9);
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
