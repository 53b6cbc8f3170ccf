// Renders the dialog kinds and snack bar types in Arabic/light and English/dark for people to
// look at (build/tests/shots/); only the geometry that is fixed is asserted.
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/modal_layer.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/app_fonts.h"
#include "support/eventually.h"

namespace {


using Look = ShotLook;

// Gives dialogs and bars a titled page to lie over. Texts and colours are read once, in the
// constructor, so language and dark mode must be set before a Page is built; SetUp() does that.
struct Page : QWidget {
    Page()
    {
        resize(1280, 720);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ColorsManager::backgroundLightWhiteColor());
        setPalette(pal);
        auto *col = new QVBoxLayout(this);
        auto *title = new QLabel(tx(u"البنوك", u"Banks", u"Bankalar"), this);
        title->setFont(appFont(22, 700));
        QPalette tp = title->palette();
        tp.setColor(QPalette::WindowText, ColorsManager::blackLight900());
        title->setPalette(tp);
        col->addWidget(title);
        // AlignLeading follows the layout direction, so the button sits on the right in Arabic and
        // on the left in English.
        col->addWidget(new CustomButton({tx(u"إضافة بنك", u"Add Bank", u"Banka Ekle"), [] {}}, this), 0, Qt::AlignLeading);
        col->addStretch(1);
    }
};


// Runs each test once per Look. Language, layout direction and dark mode are process-wide, so
// SetUp() puts the Look in place and TearDown() takes it out again for whatever runs next.
class Screenshots : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        loadAppFontsForShots();
        activeLanguageObs().set(GetParam().lang);
        QGuiApplication::setLayoutDirection(GetParam().lang == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setIsDarkMode(GetParam().dark);
    }
    // GoogleTest calls this after a failed ASSERT as well, so a Look does not leak into later
    // tests.
    void TearDown() override
    {
        setIsDarkMode(false);
        activeLanguageObs().set(AppLanguage::Arabic);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppSnackBar::setTiming({});
    }
};

} // namespace

TEST_P(Screenshots, ConfirmationDialogKinds)
{
    const bool ar = GetParam().lang == AppLanguage::Arabic;
    for (ConfirmKind kind : {ConfirmKind::info, ConfirmKind::warning, ConfirmKind::danger}) {
        Page page;
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        ConfirmDialogArgs args;
        args.message = ar ? QStringLiteral("سيتم حذف البنك وكل حركاته.") : QStringLiteral("The bank and all its movements will be deleted.");
        // Each kind shows more than the one before: info has the message alone, warning adds the
        // details, danger also the note and the check label.
        if (kind != ConfirmKind::info)
            args.details = {{ar ? QStringLiteral("الرصيد") : QStringLiteral("Balance"), QStringLiteral("1,250.00"), false},
                            {ar ? QStringLiteral("العجز") : QStringLiteral("Shortfall"), QStringLiteral("35.50"), true}};
        if (kind == ConfirmKind::danger) {
            args.warningNote = ar ? QStringLiteral("لا يمكن التراجع عن هذه العملية.") : QStringLiteral("This cannot be undone.");
            args.confirmCheckLabel = ar ? QStringLiteral("أفهم أن هذا الحذف نهائي.") : QStringLiteral("I understand that this deletion is final.");
        }
        // Captured by reference, so the callback has to run before this iteration ends; the wait
        // at the bottom of the loop is there for that too.
        bool done = false;
        QCoro::connect(AppConfirmDialog::show(&page, kind, ar ? QStringLiteral("حذف البنك؟") : QStringLiteral("Delete the bank?"), args), &page,
                       [&done](bool) { done = true; });
        auto *body = page.findChild<ConfirmDialogBody *>(QStringLiteral("confirm_dialog"));
        ASSERT_TRUE(body);
        EXPECT_LE(body->width(), 440);
        EXPECT_TRUE(page.rect().contains(body->geometry()));
        // toString() gives "ConfirmKind.danger"; the part after the dot leads to a name such as
        // confirm-danger-ar-light.
        const QString kindName = toString(kind).section(QLatin1Char('.'), 1);
        EXPECT_TRUE(page.grab().save(shotPath(QStringLiteral("confirm-%1-%2").arg(kindName, QString::fromLatin1(GetParam().name)))));
        // Escape ends every kind the same way, so the loop needs no button and need not tick the
        // check of the danger kind.
        QTest::keyClick(body, Qt::Key_Escape);
        ASSERT_EVENTUALLY(done);
    }
}

TEST_P(Screenshots, SnackBarTypes)
{
    // Long enough that no bar runs out before its picture is taken; closeNow() ends each one
    // instead.
    AppSnackBar::setTiming({60000, 0, 60000});
    const bool ar = GetParam().lang == AppLanguage::Arabic;
    for (AppSnackBarType type : {AppSnackBarType::success, AppSnackBarType::warning, AppSnackBarType::danger, AppSnackBarType::info}) {
        Page page;
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        AppSnackBar::show(&page, ar ? QStringLiteral("تم حفظ الدفع بنجاح") : QStringLiteral("Payment saved successfully"), type,
                          ar ? QStringLiteral("رقم الفاتورة 1024") : QStringLiteral("Invoice number 1024"));
        QCoreApplication::processEvents();
        AppSnackBarView *bar = AppSnackBar::currentBar();
        ASSERT_TRUE(bar);
        // Holds in both layout directions: the left margin is 16 in Arabic too.
        EXPECT_EQ(bar->cardGeometry().topLeft(), QPoint(16, 12));
        EXPECT_TRUE(page.grab().save(shotPath(QStringLiteral("snack-%1-%2").arg(typeName(type), QString::fromLatin1(GetParam().name)))));
        // Ends the bar by hand, before its page is destroyed and the next type is shown.
        bar->closeNow();
    }
    ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
}

// GoogleTest names may hold only letters, digits and underscores, so the character at index 2 is
// swapped: "ar-light" becomes "ar_light". A new Look needs a two-letter prefix for this to hit its
// dash.
INSTANTIATE_TEST_SUITE_P(Looks, Screenshots,
                         ::testing::Values(Look{AppLanguage::Arabic, false, "ar-light"}, Look{AppLanguage::English, true, "en-dark"}),
                         [](const auto &info) { return std::string(info.param.name).replace(2, 1, "_"); });
