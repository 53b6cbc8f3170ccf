#include "pos_fixture.h"

#include "support/app_fonts.h"
#include "views/pos/widgets/daily_financial_matrix.h"
#include "views/pos/widgets/pos_header_section.h"

#include <QGuiApplication>

// Renders the screen with a draft and today's figures, and the daily matrix, in Arabic (right to
// left) and English, for people to look at: build/tests/shots/pos-*.png.
TEST_F(PosScreenTest, ScreenshotsInArabicAndEnglish)
{
    loadAppFontsForShots();
    signIn("manager", {});
    exec("INSERT INTO ledger_entries (id, organization_id, wallet_kind, kind, direction, amount, occurred_at, user_id) VALUES "
         "('l1', ?, 'cash', 'sale', 'in', 3400.5, '2026-03-05T09:00:00.000', ?), "
         "('l2', ?, 'bank', 'sale', 'in', 1250, '2026-03-05T09:10:00.000', ?)",
         {kOrg, kUser, kOrg, kUser});
    InvoiceTabData tab = tabWith("2");
    tab.invoiceDate = "2026-03-01";
    tab.invoiceItems << line("Panadol 500", "25.00") << line("Augmentin 1g", "90.50");
    storeDraft(false, {tabWith("1"), tab}, 1);
    for (const ShotLook &look : {ShotLook{AppLanguage::Arabic, false, "ar-light"}, ShotLook{AppLanguage::English, false, "en-light"}}) {
        LanguageScope language(look.lang);
        QGuiApplication::setLayoutDirection(look.lang == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        openPos();
        ASSERT_EVENTUALLY(screen->header()->bankText() == "1,250");
        window.grab().save(shotPath(QStringLiteral("pos-screen-") + look.name));
        startDetached(showDailyFinancialMatrix(screen));
        ASSERT_EVENTUALLY(window.findChild<DailyFinancialMatrix *>() && !window.findChild<DailyFinancialMatrix *>()->loading());
        QCoreApplication::processEvents();
        window.grab().save(shotPath(QStringLiteral("pos-matrix-") + look.name));
        closeScreen();
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
