/*
 * Exercises a set of independent helpers, from cart rows, ordered ids and lenient parsing to
 * images, file delivery and a confirm dialog. Several depend on process-wide state: the clock, the
 * active language and the platform messenger. A test that replaces one of these has to put it
 * back, because later tests in the same process see it too. The asynchronous tests turn the event
 * loop until a coroutine has stored its result, and only then look at it.
 */
#include "core/localization/counted_unit.h"
#include "qt_printers.h"
#include "core/helper/file_delivery.h"
#include "core/helper/financial_summary_bus.h"
#include "core/helper/image_helper.h"
#include "core/helper/product_creation_confirm.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/platform/platform_channels.h"
#include "core/utils/charts_calculate_bottom.h"
#include "core/utils/clock.h"
#include "core/utils/line_order_ids.h"
#include "core/utils/model_utils.h"
#include "core/utils/pos_auto_add.h"
#include "engine/method_channel.h"
#include "support/temp_home.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Builds a cart row as a list of label and value maps; a cell is found by its label, not by its
// position.
QVariantList row(const QString &id, const QString &boxes)
{
    return {QVariantMap{{"label", PosAutoAdd::productIdLabel}, {"value", id}},
            QVariantMap{{"label", QStringLiteral("Number of Boxes")}, {"value", boxes}}};
}
} // namespace

TEST(PosAutoAdd, FindsTheCartRowAndIncrementsItsBoxes)
{
    // The first row has no id cell and the second has an id cell without a value. Both must be
    // passed over without shifting the index, so p-7 is found at 2.
    const QList<QVariantList> rows{
        {QVariantMap{{"label", QStringLiteral("Name")}, {"value", QStringLiteral("x")}}},
        {QVariantMap{{"label", PosAutoAdd::productIdLabel}, {"value", QVariant()}}},
        row(QStringLiteral(" p-7 "), QStringLiteral("2")),
        row(QStringLiteral("p-9"), QStringLiteral("2.5")),
    };
    EXPECT_EQ(PosAutoAdd::findRow(rows, QStringLiteral("p-7")), 2);
    // Spaces are ignored on both sides: in the stored " p-7 " above and in the id searched for
    // here.
    EXPECT_EQ(PosAutoAdd::findRow(rows, QStringLiteral("  p-9 ")), 3);
    EXPECT_EQ(PosAutoAdd::findRow(rows, QStringLiteral("p-1")), -1);
    // A missing id matches nothing, not even the row whose own id value is missing.
    EXPECT_EQ(PosAutoAdd::findRow(rows, std::nullopt), -1);
    EXPECT_EQ(PosAutoAdd::findRow({}, QStringLiteral("p-7")), -1);
    EXPECT_EQ(PosAutoAdd::_cell(rows[3], QStringLiteral("Number of Boxes")), QStringLiteral("2.5"));
    EXPECT_EQ(PosAutoAdd::_cell(rows[0], QStringLiteral("Number of Boxes")), std::nullopt);

    EXPECT_EQ(PosAutoAdd::incrementBox(QStringLiteral("2")), QStringLiteral("3"));
    // The sum goes back to text in the editable form, so a fraction gets two decimals. Empty,
    // unreadable or missing text counts as 0 boxes and gives 1.
    EXPECT_EQ(PosAutoAdd::incrementBox(QStringLiteral("2.5")), QStringLiteral("3.50"));
    EXPECT_EQ(PosAutoAdd::incrementBox(QStringLiteral("")), QStringLiteral("1"));
    EXPECT_EQ(PosAutoAdd::incrementBox(QStringLiteral("abc")), QStringLiteral("1"));
    EXPECT_EQ(PosAutoAdd::incrementBox(std::nullopt), QStringLiteral("1"));
}

TEST(LineOrderIds, AscendingVersionSevenIds)
{
    EXPECT_TRUE(LineOrderIds::ascending(0).isEmpty());
    const QDateTime fixed = QDateTime::fromMSecsSinceEpoch(1'750'000'000'123);
    // With the clock held at one instant, time alone cannot order the ids. The three must carry
    // that instant plus 0, 1 and 2 ms.
    Clock::setNowForTesting([fixed] { return fixed; });
    const QStringList ids = LineOrderIds::ascending(3);
    // Released before the last check below, which expects an id made afterwards to sort behind the
    // held ones.
    Clock::setNowForTesting(nullptr);
    ASSERT_EQ(ids.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QUuid id = QUuid::fromString(ids[i]);
        EXPECT_EQ(int(id.variant()), int(QUuid::DCE));
        // Character 14 is the version digit only in the text form without braces: 8 digits, a
        // dash, 4 digits, a dash, then the version.
        EXPECT_EQ(ids[i][14], QLatin1Char('7'));
        EXPECT_EQ(UuidV7::timestampMs(id), fixed.toMSecsSinceEpoch() + i);
    }
    // The ids have to sort as plain text in the order they were made, so sorting must change
    // nothing.
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(sorted, ids);
    EXPECT_LT(ids.last(), LineOrderIds::ascending(1).first());
}

TEST(FinancialSummaryBus, TickRaisesByOne)
{
    int notified = 0;
    // The tick outlives this test, so the connection is bound to a local context. It is destroyed
    // before notified, and the lambda can never write to a dead counter.
    QObject context;
    QObject::connect(&FinancialSummaryBus::tick(), &ObservableBase::changed, &context, [&] { ++notified; });
    // The counter is shared by the whole process, so only its growth is checked, not its value.
    const int before = FinancialSummaryBus::tick().get();
    FinancialSummaryBus::notifyChanged();
    FinancialSummaryBus::notifyChanged();
    EXPECT_EQ(FinancialSummaryBus::tick().get(), before + 2);
    EXPECT_EQ(notified, 2);
}

TEST(ChartsBottom, LabelWidthAndHeight)
{
    EXPECT_DOUBLE_EQ(chartLabelWidth(800), 96);
    EXPECT_DOUBLE_EQ(chartLabelWidth(300), 40);
    // The width jumps just past 1000: 1000 gives 100, while 1001 gives 150.
    EXPECT_DOUBLE_EQ(chartLabelWidth(1001), 150);
    EXPECT_DOUBLE_EQ(chartLabelWidth(1000), 100);
    QFont font;
    // A size in pixels keeps the measured text height independent of the screen's resolution.
    font.setPixelSize(12);
    // Without labels the last argument alone decides the height.
    EXPECT_DOUBLE_EQ(calculateResponsiveBottomSize(800, font, {}, 14), 14);
    const double one = calculateResponsiveBottomSize(800, font, {QStringLiteral("Mon")});
    const double many = calculateResponsiveBottomSize(300, font, {QStringLiteral("Paracetamol 500 mg tablets box of twenty")});
    EXPECT_GT(one, 12);
    EXPECT_GT(many, one);
    // The 12 is taken off both sides as the part that does not grow with the lines, and the 1
    // leaves a pixel of slack.
    EXPECT_LE(many - 12, 3 * (one - 12) + 1); // at most three lines
}

TEST(ModelUtils, TolerantReaders)
{
    EXPECT_EQ(ModelUtils::parseInt(QStringLiteral("12")), 12);
    EXPECT_EQ(ModelUtils::parseInt(12.0), 12);
    // Numbers are cut toward zero, but a text must itself be an integer: 12.0 gives 12, while
    // "12.0" gives 0.
    EXPECT_EQ(ModelUtils::parseInt(-3.9), -3);
    EXPECT_EQ(ModelUtils::parseInt(QStringLiteral("12.0")), 0);
    EXPECT_EQ(ModelUtils::parseInt(QVariant()), 0);
    EXPECT_EQ(ModelUtils::parseInt(QVariantList{}), 0);
    EXPECT_DOUBLE_EQ(ModelUtils::parseDouble(QStringLiteral("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(ModelUtils::parseDouble(7), 7);
    EXPECT_DOUBLE_EQ(ModelUtils::parseDouble(QStringLiteral("x")), 0);
    // A bool does not count as a number here, although QVariant itself would convert true to 1.
    EXPECT_DOUBLE_EQ(ModelUtils::parseDouble(true), 0);
    EXPECT_EQ(ModelUtils::parseDate(QStringLiteral("2025-03-04T10:00:00"))->date(), QDate(2025, 3, 4));
    EXPECT_EQ(ModelUtils::parseDate(QStringLiteral("2025-03-04"))->date(), QDate(2025, 3, 4));
    EXPECT_EQ(ModelUtils::parseDate(QStringLiteral("04/03/2025")), std::nullopt);
    EXPECT_EQ(ModelUtils::parseDate(5), std::nullopt);

    // The stored form is read as Qt's ISO reader reads it, invalid dates and times included.
    for (const char *text : {"2024-03-01T09:05:07.123", "2024-02-29T23:59:59.999", "2023-02-29T10:00:00.000",
                             "2024-03-01T24:00:00.000", "2024-13-01T10:00:00.000", " 2024-03-01T09:05:07.123 ",
                             "2024-03-01T09:05:07.12Z", "2024-03-01", "2023-02-29", "2024-3-01"}) {
        const QString t = QString::fromLatin1(text);
        // Qt supplies the expected value in three steps: with milliseconds, without them, then as
        // a bare date at midnight. So "2024-03-01" is expected as 00:00 that day, and "2023-02-29"
        // as nothing, because no step finds a valid date.
        QDateTime expected = QDateTime::fromString(t.trimmed(), Qt::ISODateWithMs);
        if (!expected.isValid())
            expected = QDateTime::fromString(t.trimmed(), Qt::ISODate);
        if (!expected.isValid() && QDate::fromString(t.trimmed(), Qt::ISODate).isValid())
            expected = QDateTime(QDate::fromString(t.trimmed(), Qt::ISODate), QTime(0, 0));
        const std::optional<QDateTime> read = ModelUtils::parseDate(t);
        EXPECT_EQ(read.has_value(), expected.isValid()) << text;
        if (read && expected.isValid()) {
            EXPECT_EQ(*read, expected) << text;
            // QDateTime's equality compares instants, so a UTC value and a local one can be equal.
            // The time spec is therefore checked apart, which matters for the text ending in Z.
            EXPECT_EQ(read->timeSpec(), expected.timeSpec()) << text;
        }
    }

    // The text is trimmed before it is measured. Eight characters stay whole by default, and the
    // ninth makes it eight plus an ellipsis.
    EXPECT_EQ(truncateChars(QStringLiteral("  Abcdefgh ")), QStringLiteral("Abcdefgh"));
    EXPECT_EQ(truncateChars(QStringLiteral("Abcdefghi")), QStringLiteral(u"Abcdefgh…"));
}

TEST(ImageHelper, TintsSvgIcons)
{
    // An unknown icon still gives a pixmap of the requested size, fully transparent, so layouts
    // keep their space. The height comes before the width in the arguments.
    const QPixmap missing = ImageHelper::appSvgImage(QStringLiteral("no-such-icon"), QColor(Qt::red), 10, 20);
    EXPECT_EQ(missing.size(), QSize(20, 10));
    EXPECT_EQ(missing.toImage().pixelColor(5, 5).alpha(), 0);
    // The test owns the returned label and frees it. An ftp address gives a filled box at once, so
    // the pixel can be read without waiting.
    const std::unique_ptr<QLabel> cached(
        ImageHelper::appCacheImage(QUrl(QStringLiteral("ftp://x/y.png")), Qt::KeepAspectRatio, 8, 8, true));
    const QImage box = cached->pixmap().toImage();
    EXPECT_EQ(box.pixelColor(4, 4), QColor::fromRgba(0xFF2E3640));
}

class FileDeliveryTest : public TempHomeTest {};

TEST_F(FileDeliveryTest, OpensOrSharesAndReportsMissingFiles)
{
    // Declared before the channels, so it is destroyed after them.
    engine::BinaryMessenger messenger;
    PlatformChannels::setMessenger(&messenger);
    // Captured by reference: flipping it later changes the launcher's answer without a new
    // handler.
    bool launchAnswer = true;
    int shares = 0;
    engine::MethodChannel launcher(&messenger, QStringLiteral("kavelo/url_launcher"));
    launcher.setMethodCallHandler([&](const engine::MethodCall &, engine::MethodResult result) { result.success(launchAnswer); });
    engine::MethodChannel share(&messenger, QStringLiteral("kavelo/share"));
    share.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodResult result) {
        ++shares;
        EXPECT_EQ(call.arguments.toMap().value("paths").toList().value(0).toString().endsWith("r.pdf"), true);
        result.success(QStringLiteral("opened_folder"));
    });

    // Runs one delivery to its end, turning the event loop for about 3 seconds at most (300 × 10
    // ms).
    auto run = [](QString type, QString path) {
        // Shared with the coroutine, so one that ends after the wait was given up still has a
        // place to write.
        auto result = std::make_shared<std::optional<FileDeliveryResult>>();
        // The lambda captures nothing and takes its values as parameters, because those are copied
        // into the coroutine frame. Captures would die with this temporary lambda at the first
        // suspension.
        [](auto out, QString t, QString p) -> QCoro::Task<void> {
            *out = co_await FileDelivery::openOrShare(t, p);
        }(result, type, path);
        for (int i = 0; i < 300 && !result->has_value(); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(result->has_value());
        // The default result keeps a timeout a plain test failure instead of a read of an empty
        // optional.
        return result->value_or(FileDeliveryResult{});
    };

    const QString missing = QDir::home().filePath(QStringLiteral("nope.pdf"));
    FileDeliveryResult r = run(QStringLiteral("application/pdf"), missing);
    EXPECT_FALSE(r.delivered);
    EXPECT_EQ(r.message, QStringLiteral("File not found: ") + missing);
    // The missing file is reported before sharing is tried.
    EXPECT_EQ(shares, 0);

    const QString path = QDir::home().filePath(QStringLiteral("r.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    r = run(QStringLiteral("application/pdf"), path);
    EXPECT_TRUE(r.delivered);
    EXPECT_FALSE(r.shared);

    // When the launcher answers false, delivery falls back to sharing, and the result is both
    // delivered and shared.
    launchAnswer = false;
    r = run(QStringLiteral("application/pdf"), path);
    EXPECT_TRUE(r.delivered);
    EXPECT_TRUE(r.shared);
    EXPECT_EQ(shares, 1);

    // launchAnswer is still false, so this run reaches the share handler again, and the text of
    // its error becomes the result's message.
    share.setMethodCallHandler([](const engine::MethodCall &, engine::MethodResult result) {
        result.error(QStringLiteral("unavailable"), QStringLiteral("No file manager could be opened."));
    });
    r = run(QStringLiteral("application/pdf"), path);
    EXPECT_FALSE(r.delivered);
    EXPECT_EQ(r.message, QStringLiteral("No file manager could be opened."));
    // The global pointer must be cleared before the local messenger it points to is destroyed.
    PlatformChannels::setMessenger(nullptr);
}

TEST(ConfirmCreateNewProduct, TrueOnlyForCreate)
{
    activeLanguageObs().set(AppLanguage::English);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (bool create : {true, false}) {
        std::optional<bool> result;
        QCoro::connect(confirmCreateNewProduct(&window), &window, [&result](bool r) { result = r; });
        // No event loop turn lies between the call and this lookup, so the dialog has to be built
        // before the coroutine first suspends.
        auto *body = window.findChild<ConfirmDialogBody *>(QStringLiteral("confirm_dialog"));
        ASSERT_NE(body, nullptr);
        QStringList texts;
        for (auto *label : body->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Create a new product?"))) << texts.join('|').toStdString();
        body->finish(create);
        ASSERT_EVENTUALLY(result.has_value());
        EXPECT_EQ(*result, create);
        // The old dialog must be gone before the next round, or findChild could return the
        // finished body.
        ASSERT_EVENTUALLY(!window.findChild<ConfirmDialogBody *>(QStringLiteral("confirm_dialog")));
    }
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(CountedUnit, TheUnitReadsRightForEveryCountInEachLanguage)
{
    // English uses the singular for 1 alone, so 0 takes the plural.
    const struct {
        AppLanguage language;
        qint64 count;
        QString expected;
    } cases[] = {
        {AppLanguage::English, 0, QStringLiteral("0 Invoices")},   {AppLanguage::English, 1, QStringLiteral("1 Invoice")},
        {AppLanguage::English, 2, QStringLiteral("2 Invoices")},   {AppLanguage::English, 324, QStringLiteral("324 Invoices")},
        {AppLanguage::Arabic, 324, QStringLiteral("324 فاتورة")}, {AppLanguage::Turkish, 324, QStringLiteral("324 Fatura")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countedUnit(c.language, c.count, u"فاتورة", u"Invoice", u"Invoices", u"Fatura"), c.expected) << c.count;
}
