// A return started from the invoice it returns, in the program scripts/run starts: signed in as the
// demo manager, the point of sale's billing history lists the demo's sales; a click where an invoice
// card's "↩ Return" is drawn (inside the card) opens the point of sale in refund mode for that
// invoice, not the card's details sheet.
#include "running_program.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using xserver::RunningProgram;

class ReturnFromInvoiceOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_ = std::make_unique<RunningProgram>();
        const QString why = program_->unavailable();
        if (!why.isEmpty()) {
            // A run that requires Xvfb (scripts/test sets KAVELO_REQUIRE_XVFB) fails rather than skips,
            // but for a build of the production flavour, which has no stand-in to talk to.
            if (!why.contains(QLatin1String("pharmacy server")) && !qEnvironmentVariableIsEmpty("KAVELO_REQUIRE_XVFB"))
                FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
    }
    void TearDown() override { program_.reset(); }

    // Clicks the middle of the shown control named so, waiting for it first.
    void clickShown(const QString &name, const char *step, int ms = 30'000, bool buttonsOnly = true)
    {
        const QRect at = program_->waitForShown(name, ms, buttonsOnly);
        ASSERT_FALSE(at.isEmpty()) << step << ": no shown control named \"" << name.toStdString() << "\"; "
                                   << program_->shot(QString::fromLatin1(step)) << "\nshown:\n" << program_->described();
        program_->x().click(at.center());
    }

    // Clicks the control named so until the one named next shows (a pop-up closing may take the
    // first click), as a user clicks again.
    void clickUntilShown(const QString &name, const QString &next, const char *step, int tries = 5)
    {
        for (int i = 0; i < tries; ++i) {
            clickShown(name, step, 30'000, false);
            if (HasFatalFailure())
                return;
            if (!program_->waitForShown(next, 5000, false).isEmpty())
                return;
        }
        FAIL() << step << ": \"" << next.toStdString() << "\" never showed; " << program_->shot(QString::fromLatin1(step)) << "\nshown:\n"
               << program_->described();
    }

    std::unique_ptr<RunningProgram> program_;
};

} // namespace

TEST_F(ReturnFromInvoiceOnScreen, AClickOnAnInvoiceCardsReturnOpensThePointOfSaleInRefundModeForThatInvoice)
{
    ASSERT_TRUE(program_->start(QSize(1600, 1000))) << program_->error().toStdString() << "; " << program_->shot("start") << "\n"
                                                    << program_->output();
    using xserver::AccessibleTree;
    // The sign-in form: its first field takes the e-mail, Tab the password, Enter signs in.
    std::vector<QRect> fields;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(fields = program_->tree().shownOfRoles(program_->application(), {AccessibleTree::kEntry, AccessibleTree::kText, AccessibleTree::kPasswordText})).empty(); }, 30'000))
        << program_->shot("sign-in") << "\n" << program_->described();
    program_->x().click(fields.front().center());
    program_->x().type(QString::fromLatin1(RunningProgram::kDemoManager));
    program_->x().tap(xserver::kKeyTab);
    program_->x().type(QString::fromLatin1(RunningProgram::kDemoPassword));
    program_->x().tap(xserver::kKeyReturn);
    // The language page, in the program's first language (Arabic): Continue.
    clickShown(QStringLiteral("استمر"), "language-page", 60'000, false);
    if (HasFatalFailure())
        return;
    // The pharmacy page: the demo pharmacy, Continue.
    clickShown(QStringLiteral("Kavelo Demo Pharmacy"), "pharmacy-page", 60'000, false);
    if (HasFatalFailure())
        return;
    clickShown(QStringLiteral("استمر"), "pharmacy-page-continue", 10'000, false);
    if (HasFatalFailure())
        return;
    // The rail's Point of Sale, once the pharmacy's data is in.
    clickShown(QStringLiteral("نقطة البيع"), "home", 120'000, false);
    if (HasFatalFailure())
        return;
    // The point of sale opens its item search; Escape closes it, then the clock opens the billing history.
    ASSERT_FALSE(program_->waitForShown(QStringLiteral("time"), 60'000, false).isEmpty()) << program_->shot("pos") << "\n" << program_->described();
    program_->x().tap(xserver::kKeyEscape);
    clickUntilShown(QStringLiteral("time"), QStringLiteral("سجل الفواتير"), "pos");
    if (HasFatalFailure())
        return;
    // The first invoice card inside the window: its Return, and its date on the same line.
    const QRect window = program_->mainWindow();
    QRect ret;
    QString date;
    const QRegularExpression dated(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\s+\\d{2}:\\d{2}$"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ret = {};
            date.clear();
            const auto shown = program_->tree().named(program_->application());
            for (const auto &c : shown)
                if (c.role == AccessibleTree::kPushButton && c.name == QStringLiteral("↩ مردود") && window.contains(c.rect))
                    for (const auto &d : shown)
                        if (dated.match(d.name).hasMatch() && qAbs(d.rect.center().y() - c.rect.center().y()) < 6) {
                            ret = c.rect;
                            date = d.name.simplified();
                            return true;
                        }
            return false;
        },
        60'000 * kaveloTimeScale()))
        << "no invoice card with its Return and date; " << program_->shot("billing-history") << "\n" << program_->described();
    program_->x().click(ret.center());

    // The point of sale in refund mode, for that invoice; not the card's details.
    const QString refundOf = QStringLiteral("مردود من فاتورة بتاريخ");
    QString header;
    const bool refund = QTest::qWaitFor(
        [&] {
            for (const auto &c : program_->tree().named(program_->application()))
                if (c.name.contains(refundOf) && window.contains(c.rect.center())) {
                    header = c.name;
                    return true;
                }
            return false;
        },
        20'000 * kaveloTimeScale());
    EXPECT_TRUE(refund) << "the Return at " << ret.x() << "," << ret.y() << " opened no refund; " << program_->shot("after-return") << "\nshown:\n"
                        << program_->described();
    // The header names the source invoice's date, between direction isolates.
    QString shownDate = header.mid(header.indexOf(refundOf) + refundOf.size());
    shownDate.remove(QChar(0x2066)).remove(QChar(0x2069));
    if (refund)
        EXPECT_EQ(shownDate.simplified().toStdString(), date.toStdString()) << header.toStdString();
    EXPECT_TRUE(program_->waitForShown(QStringLiteral("تفاصيل الفاتورة"), 1000, false).isEmpty())
        << "the card's details opened; " << program_->shot("after-return-details");
}
