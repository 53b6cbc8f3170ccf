#include "pos_fixture.h"

#include "support/app_fonts.h"
#include "views/pos/widgets/daily_financial_matrix.h"
#include "views/pos/widgets/pos_header_section.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include "views/pos/widgets/pos_cell_label.h"
#include "views/pos/widgets/pos_invoice_section.h"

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

// At the smallest and a large window, in the three languages, the cart card's heads and figures and
// the tab strip stand whole: a head fits its two lines (smaller when it must, with a tooltip), the
// price box is as wide as its figure and the scroll bar never covers the tab chips.
TEST_F(PosScreenTest, CartCardLabelsAndTheTabStripStandWholeInEveryLanguage)
{
    loadAppFontsForShots();
    InvoiceTabData tab = tabWith("2");
    tab.invoiceItems << CartRow{{"Item", "Amoxicillin 250 mg Tablets"}, {"Number of Boxes", "12"}, {"Number of Strips", "3"},
                                {"Number of Pills", "4"}, {"Price", "301.0"}, {"Amount", "3612.00"}};
    QList<InvoiceTabData> tabs;
    for (int i = 0; i < 11; ++i)
        tabs << (i == 0 ? tab : tabWith("1")); // enough tabs for the strip to scroll
    // The window at its smallest and at a large size, alone and with the shell's drawer taking its
    // width beside the point of sale.
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const int drawer : {0, 260})
        for (const AppLanguage lang : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " drawer " << drawer << " " << int(lang));
            window.layout()->setContentsMargins(lang == AppLanguage::Arabic ? 0 : drawer, 0, lang == AppLanguage::Arabic ? drawer : 0, 0);
            storeDraft(false, tabs, 0);
            LanguageScope language(lang);
            QGuiApplication::setLayoutDirection(lang == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
            window.resize(size);
            openPos();
            ASSERT_EVENTUALLY(child<QLineEdit>("pos_line_price") && child<QLineEdit>("pos_line_price")->isVisible());
            QCoreApplication::processEvents();
            int heads = 0;
            for (PosCellLabel *head : window.findChildren<PosCellLabel *>()) {
                if (!head->isVisible())
                    continue;
                ++heads;
                const QRect room = head->contentsRect();
                const QRect needed =
                    head->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10'000), Qt::TextWordWrap | Qt::AlignHCenter, head->text());
                EXPECT_LE(needed.width(), room.width()) << head->text().toStdString();
                EXPECT_LE(needed.height(), room.height()) << head->text().toStdString();
            }
            EXPECT_GE(heads, 5);
            QLineEdit *price = child<QLineEdit>("pos_line_price");
            EXPECT_EQ(price->text(), "301.0");
            EXPECT_GE(price->width(), price->fontMetrics().horizontalAdvance(price->text()) + 4);
            for (auto *strip : window.findChildren<QScrollArea *>("list_view_numbers_scroll")) {
                if (!strip->isVisible())
                    continue;
                for (QWidget *chip : strip->widget()->findChildren<QWidget *>(QRegularExpression("^tab_number_"))) {
                    if (!chip->isVisible())
                        continue;
                    EXPECT_LE(chip->mapTo(strip->viewport(), QPoint(0, chip->height())).y(), strip->viewport()->height())
                        << chip->objectName().toStdString();
                }
            }
            closeScreen();
        }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    window.layout()->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 720);
}
