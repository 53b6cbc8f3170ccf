// Nothing moves under the pointer and nothing stands at the wrong edge: the sign-in with its field
// messages and a refusal, the snack bar and the language screen, in Arabic and in English.

#include "core/forms/app_text_form_field.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "start_fixture.h"
#include "views/auth/login_screen.h"
#include "views/language/language_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace {

class LayoutGeometry : public StartFlowTest {
protected:
    void useLanguage(AppLanguage language)
    {
        activeLanguageObs().set(language);
        qApp->setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    void TearDown() override
    {
        AppSnackBar::setTiming({});
        qApp->setLayoutDirection(Qt::LeftToRight);
        StartFlowTest::TearDown();
    }
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(LayoutGeometry, SignInMessagesAndRefusalsMoveNothingAndTheSnackBarFollowsTheDirection)
{
    for (AppLanguage language : {AppLanguage::Arabic, AppLanguage::English}) {
        SCOPED_TRACE(language == AppLanguage::Arabic ? "ar" : "en");
        useLanguage(language);
        auto *screen = new LoginScreen();
        AppNavigator::clearAndShow("LoginScreen", screen);
        ASSERT_EVENTUALLY(screen->isVisible());
        settle();
        QWidget *email = find<AppTextFormField>("login_email");
        QWidget *password = find<AppTextFormField>("login_password");
        QWidget *submit = find<CustomButton>("login_submit");
        QWidget *toggle = find<QWidget>("login_password_toggle");
        ASSERT_TRUE(email && password && submit && toggle);
        const QRect emailAt = inWindow(email), passwordAt = inWindow(password), submitAt = inWindow(submit);
        EXPECT_GE(toggle->width(), 36); // the show-password toggle is not squashed
        EXPECT_GE(toggle->height(), 36);

        // Field messages take their reserved place.
        QCoro::waitFor(screen->submit());
        settle();
        ASSERT_TRUE(find<QLabel>("login_email_error")->isVisible());
        EXPECT_EQ(inWindow(email), emailAt);
        EXPECT_EQ(inWindow(password), passwordAt);
        EXPECT_EQ(inWindow(submit), submitAt);

        // A refusal from the server: the button keeps its place and width, the message is in the
        // interface's language and the bar is laid out in its direction. The bar stays until it is
        // swiped away, however slow the machine.
        AppSnackBar::setTiming({600000, 1, 1});
        type(email, kDemoManager);
        type(password, "wrong-password");
        QCoro::waitFor(screen->submit());
        ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
        settle();
        EXPECT_EQ(inWindow(submit), submitAt);
        EXPECT_EQ(inWindow(password), passwordAt);
        AppSnackBarView *bar = AppSnackBar::currentBar();
        const QString title = bar->title();
        EXPECT_EQ(title, language == AppLanguage::Arabic ? QString::fromUtf8("بيانات الدخول هذه غير مطابقة لسجلاتنا.")
                                                         : QStringLiteral("These credentials do not match our records."));
        QWidget *icon = bar->findChild<QWidget *>("snack_icon");
        QWidget *text = bar->findChild<QWidget *>("snack_title");
        ASSERT_TRUE(icon && text);
        if (language == AppLanguage::Arabic)
            EXPECT_GT(inWindow(icon).left(), inWindow(text).right()); // the icon at the right edge
        else
            EXPECT_LT(inWindow(icon).right(), inWindow(text).left());
        // The bar keeps its margins on both sides, whatever the direction.
        EXPECT_EQ(inWindow(bar).left() + inWindow(bar).right(), window.width() - 1);
        // Swiped up, the bar goes; it has gone before the next language.
        const int x = bar->width() / 2, y = bar->cardGeometry().center().y();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, y - 30));
        ASSERT_EVENTUALLY(AppSnackBar::currentBar() == nullptr && !AppSnackBar::isShowing());
    }
}

TEST_F(LayoutGeometry, PickingALanguageKeepsTheContinueButtonsWidth)
{
    useLanguage(AppLanguage::Arabic);
    auto *screen = new LanguageScreen();
    AppNavigator::clearAndShow("LanguageScreen", screen);
    ASSERT_EVENTUALLY(screen->isVisible());
    settle();
    auto *next = find<CustomButton>("language_continue");
    auto *dropdown = find<QComboBox>("language_dropdown");
    ASSERT_TRUE(next && dropdown);
    const QRect before = inWindow(next);
    EXPECT_GT(before.width(), window.width() / 2); // it fills the column
    const int english = dropdown->findData("en");
    dropdown->setCurrentIndex(english);
    emit dropdown->activated(english);
    ASSERT_EVENTUALLY(activeLanguageObs().get() == AppLanguage::English);
    settle();
    next = find<CustomButton>("language_continue");
    // The texts above it change language (and height a little); the button keeps its width and a
    // click where it was still lands on it.
    const QRect after = inWindow(next);
    EXPECT_EQ(after.width(), before.width());
    EXPECT_EQ(after.left(), before.left());
    EXPECT_TRUE(after.contains(before.center()));
}

// The language page's title and its subtitle stand centred on a wide window as soon as the page is
// shown, whether or not a language is picked first (it is built before it stands in the window: after
// a sign-out no language change comes to lay it out again), and at the start edge on a narrow one.
TEST_F(LayoutGeometry, TheLanguagePagesTitleIsCentredOnAWideWindowFromItsFirstShowing)
{
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic}) {
        useLanguage(language);
        for (const int width : {1600, 700}) {
            SCOPED_TRACE(testing::Message() << int(language) << " " << width);
            window.resize(width, 900);
            auto *screen = new LanguageScreen();
            AppNavigator::clearAndShow("LanguageScreen", screen);
            ASSERT_EVENTUALLY(screen->isVisible());
            settle();
            for (const char *name : {"language_title", "language_subtitle"}) {
                auto *label = find<QLabel>(name);
                ASSERT_NE(label, nullptr);
                const QRect shown = inWindow(label);
                if (width == 1600) {
                    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter) << name;
                    EXPECT_NEAR(shown.center().x(), window.width() / 2, 2) << name;
                } else {
                    EXPECT_FALSE(label->alignment() & Qt::AlignHCenter) << name;
                }
            }
        }
    }
}
