// The party statement as the screens show it, the notes lookup, the purchase invoice keys and the
// report records read from query rows.

#include "clock_change_times.h"
#include "core/localization/app_localizations.h"
#include "models/reports/account_statement_model.h"
#include "models/reports/general_customer_report_models.h"
#include "models/reports/general_supplier_report_models.h"
#include "models/reports/party_statement.h"
#include "services/reports/party_statement_walk.h"
#include "services/reports/statement_notes.h"
#include "services/reports/supplier_statement_invoice_keys.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// The objects are function-local statics, so the returned reference stays valid after the call and
// statements may be built from it freely. The casts give the conditional one common type, since
// the three classes are distinct. A language that is neither Arabic nor English gets Turkish.
const AppLocalizations &l10n(AppLanguage language)
{
    static const AppLocalizationsAr ar;
    static const AppLocalizationsEn en;
    static const AppLocalizationsTr tr;
    return language == AppLanguage::Arabic ? static_cast<const AppLocalizations &>(ar)
           : language == AppLanguage::English ? static_cast<const AppLocalizations &>(en)
                                             : static_cast<const AppLocalizations &>(tr);
}

// Gives a statement with one row whose figures agree: opening 10 plus debit 100 makes the running
// and closing balance 110. Only the items, note and description vary, so a test can tie a changed
// result to one of these.
CustomerStatementData customerWith(QList<GeneralCustomerInvoiceItemModel> items, QString note = {}, QString description = {})
{
    CustomerStatementData data;
    data.accountName = QStringLiteral("Huda");
    data.openingBalance = 10;
    data.totalDebit = 100;
    data.closingBalance = 110;
    CustomerStatementRowModel row;
    row.description = description;
    row.debit = 100;
    row.running = 110;
    row.note = note;
    row.items = std::move(items);
    data.rows.append(row);
    return data;
}

// An invalid order id leaves the order_id column out of the row, while a null QString variant is
// still valid and is inserted as a null value. The two forms let a test cover a missing column and
// a null one.
syncdb::Row noteRow(QVariant orderId, QString key, QVariant notes)
{
    syncdb::Row row{{"created_key", key}, {"notes", notes}};
    if (orderId.isValid())
        row.insert("order_id", orderId);
    return row;
}

syncdb::Row invoiceRow(QString id, QString key, QString number)
{
    return {{"order_request_id", id}, {"created_key", key}, {"invoice_number", number}};
}

} // namespace

// The unit comes from the first count that is not zero, looking at boxes, then strips, then pills.
// The quantity text leaves out zero counts, so 2 boxes, 0 strips and 3 pills read "2/3 Pill" under
// the unit "Box". With all three at zero the unit is the general word and the quantity is "0".
TEST(PartyStatementModel, CustomerLinesTakeTheUnitOfTheFirstCountAndTheBreakdownOfTheLanguage)
{
    struct Case {
        double boxes, strips, pills;
        AppLanguage language;
        QString unit, quantity;
    };
    const Case cases[] = {
        {2, 0, 3, AppLanguage::English, "Box", "2/3 Pill"},
        {2, 0, 3, AppLanguage::Arabic, QStringLiteral(u"علبة"), QStringLiteral(u"2/3ح")},
        {0, 4, 0, AppLanguage::English, "Strip", "4 Strip"},
        {0, 1, 2, AppLanguage::Arabic, QStringLiteral(u"شريط"), QStringLiteral(u"1ش/2ح")},
        {0, 0, 5, AppLanguage::Turkish, "Tablet", "5 Tablet"},
        {0, 0, 0, AppLanguage::English, "Unit", "0"},
        {0, 0, 0, AppLanguage::Turkish, "Birim", "0"},
        {0, 0.5, 0, AppLanguage::Turkish, "Serit", "0.5 Serit"},
    };
    for (const Case &c : cases) {
        // The scope is renewed on each pass and matches the language given to l10n, so the unit
        // and the breakdown are expected in one language.
        LanguageScope scope(c.language);
        // The empty name must come out as "-". The total 7 is carried over as given: it stays the
        // same for every set of counts, so it is not worked out from quantity and price.
        const GeneralCustomerInvoiceItemModel line{"", c.boxes, c.strips, c.pills, 2.5, 7, 1};
        const PartyStatement statement = PartyStatement::fromCustomer(customerWith({line}), l10n(c.language));
        // Stops the test before first() is called on an empty list. The item is then read with
        // value(0), which gives a default item instead of failing when the row has none.
        ASSERT_EQ(statement.rows.size(), 1);
        const PartyStatementItem item = statement.rows.first().items.value(0);
        EXPECT_EQ(item.unit, c.unit) << c.boxes << "/" << c.strips << "/" << c.pills;
        EXPECT_EQ(item.quantity, c.quantity) << c.boxes << "/" << c.strips << "/" << c.pills;
        EXPECT_EQ(item.name, "-");
        EXPECT_EQ(item.price, 2.5);
        EXPECT_EQ(item.total, 7);
        EXPECT_EQ(item.discount, 1);
    }
}

TEST(PartyStatementModel, SupplierLinesFallBackToTheCostPriceOnlyWhenTheUnitPriceIsZero)
{
    LanguageScope scope(AppLanguage::English);
    SupplierStatementData data;
    SupplierStatementRowModel row;
    // Each item holds name, quantity, unit price, cost price and discount. The first has unit
    // price 0 and takes the cost price: 10 x 4.5 = 45. The second keeps its own 3, giving 6. The
    // third keeps -2, giving 1.25 x -2 = -2.5, because a negative price is not zero and must not
    // trigger the fallback.
    row.items = {{"Panadol", 10, 0, 4.5, 1}, {"Augmentin", 2, 3, 4.5, 0}, {"", 1.25, -2, 9, 0}};
    data.rows.append(row);
    const PartyStatement statement = PartyStatement::fromSupplier(data, l10n(AppLanguage::English));
    EXPECT_EQ(statement.kind, PartyStatementKind::supplier);
    const QList<PartyStatementItem> items = statement.rows.first().items;
    // The extra parentheses are needed: the preprocessor would otherwise split the braced value at
    // its commas and pass the macro too many arguments.
    EXPECT_EQ(items.at(0), (PartyStatementItem{"Panadol", "Unit", "10", 4.5, 45, 1}));
    EXPECT_EQ(items.at(1), (PartyStatementItem{"Augmentin", "Unit", "2", 3, 6, 0}));
    EXPECT_EQ(items.at(2), (PartyStatementItem{"-", "Unit", "1.25", -2, -2.5, 0}));
    // 45 + 6 - 2.5 = 48.5. The discount of 1 is summed separately and is not taken off this total.
    EXPECT_DOUBLE_EQ(statement.rows.first().itemsTotal(), 48.5);
    EXPECT_DOUBLE_EQ(statement.rows.first().itemsDiscount(), 1);
}

TEST(PartyStatementModel, RowsCarryTheirFiguresADescriptionNeverEmptyAndTheNotesFlag)
{
    LanguageScope scope(AppLanguage::English);
    const GeneralCustomerInvoiceItemModel a{"A", 1, 0, 0, 60, 60, 2};
    const GeneralCustomerInvoiceItemModel b{"B", 1, 0, 0, 40, 40, 3};
    const PartyStatement quiet = PartyStatement::fromCustomer(customerWith({a, b}), l10n(AppLanguage::English));
    EXPECT_EQ(quiet.kind, PartyStatementKind::customer);
    EXPECT_EQ(quiet.accountName, "Huda");
    EXPECT_EQ(quiet.openingBalance, 10);
    EXPECT_EQ(quiet.totalDebit, 100);
    EXPECT_EQ(quiet.closingBalance, 110);
    // The flag speaks for the whole statement; here the single row has an empty note, so it stays
    // false.
    EXPECT_FALSE(quiet.hasNotes);
    const PartyStatementRow &row = quiet.rows.first();
    EXPECT_EQ(row.description, "-");
    EXPECT_EQ(row.running, 110);
    EXPECT_TRUE(row.hasItems());
    // Items total 60 + 40 = 100, less discounts 2 + 3, leaves 95. A row without items gives 0.
    EXPECT_DOUBLE_EQ(row.itemsNet(), 95);
    EXPECT_EQ(PartyStatementRow{}.itemsNet(), 0);
    EXPECT_FALSE(PartyStatementRow{}.hasItems());

    // The stored description loses its ids and is reworded into the reader's language.
    const QString stored = QStringLiteral(u"فاتورة بيع 3f2b1c4d-1111-2222-3333-444455556666");
    const PartyStatement noted = PartyStatement::fromCustomer(customerWith({}, "call first", stored), l10n(AppLanguage::English));
    EXPECT_TRUE(noted.hasNotes);
    EXPECT_EQ(noted.rows.first().note, "call first");
    // The expected text is built in the same order, cleaning first and then localizing. Since it
    // uses the helpers themselves, it could not show an id that cleaning left in place; the next
    // check looks for that directly.
    EXPECT_EQ(noted.rows.first().description, TransactionDescriptionHelper::localize(TransactionDescriptionHelper::clean(stored)));
    EXPECT_FALSE(noted.rows.first().description.contains("3f2b1c4d"));
}

TEST(PartyStatementModel, EmptyOnlyWithoutRowsAndWithBothBalancesZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int rows;
        double opening, closing;
        bool empty;
    };
    // A balance of NaN does not equal zero, so such a statement counts as not empty, whichever of
    // the two balances holds it. One row is enough to make a statement not empty even when both
    // balances are zero.
    const Case cases[] = {{0, 0, 0, true}, {0, 5, 5, false}, {0, 0, -3, false}, {1, 0, 0, false}, {0, nan, 0, false}, {0, 0, nan, false}};
    for (const Case &c : cases) {
        PartyStatement statement = PartyStatement::empty(PartyStatementKind::supplier);
        statement.openingBalance = c.opening;
        statement.closingBalance = c.closing;
        for (int i = 0; i < c.rows; ++i)
            statement.rows.append(PartyStatementRow{});
        EXPECT_EQ(statement.isEmpty(), c.empty) << c.rows << " " << c.opening << " " << c.closing;
    }
    // A supplier statement converted from empty data must also count as empty, so the conversion
    // may add no rows and no balance of its own.
    EXPECT_TRUE(PartyStatement::fromSupplier(SupplierStatementData::empty(), l10n(AppLanguage::English)).isEmpty());
    EXPECT_EQ(PartyStatement::empty(PartyStatementKind::supplier).kind, PartyStatementKind::supplier);
}

TEST(PartyStatementModel, TextFormsOfTheKinds)
{
    EXPECT_EQ(partyStatementKindName(PartyStatementKind::customer), "PartyStatementKind.customer");
    EXPECT_EQ(partyStatementKindName(PartyStatementKind::supplier), "PartyStatementKind.supplier");
    EXPECT_EQ(accountStatementEntityTypeName(AccountStatementEntityType::employee), "AccountStatementEntityType.employee");
    EXPECT_EQ(customerListSortName(CustomerListSort::balanceDesc), "CustomerListSort.balanceDesc");
    EXPECT_EQ(customerListSortName(CustomerListSort::balanceAsc), "CustomerListSort.balanceAsc");
    EXPECT_EQ(customerListSortName(CustomerListSort::nameAsc), "CustomerListSort.nameAsc");
    EXPECT_EQ(AccountStatementData::empty, AccountStatementData{});
}

// A note is filed under its order id when there is one, and under its created key otherwise; a
// null order id counts as none. For a repeated order the later row wins, so o-1 ends with
// "second".
TEST(StatementNotesLookup, KeysNotesByOrderElseByCreatedKeySkippingBlanks)
{
    const StatementNotes notes = StatementNotes::fromRows({
        noteRow("o-1", "", "  first  "),
        noteRow("o-1", "", "second"),
        noteRow(QVariant(), "2024-03-01 10:00:00", "payment"),
        noteRow(QVariant(QMetaType::fromType<QString>()), "2024-03-02 10:00:00", "null order"),
        noteRow("o-2", "", "   "),
        noteRow("", "", "nowhere"),
        noteRow(QVariant(), "2024-03-03 10:00:00", QVariant(QMetaType::fromType<QString>())),
    });
    // The order o-2 is absent because its note is only spaces. The note "nowhere" has neither an
    // order nor a key to be filed under, and the null note is dropped although its key is good.
    EXPECT_EQ(notes.byOrder, (QHash<QString, QString>{{"o-1", "second"}}));
    EXPECT_EQ(notes.byKey, (QHash<QString, QString>{{"2024-03-01 10:00:00", "payment"}, {"2024-03-02 10:00:00", "null order"}}));
    EXPECT_FALSE(notes.isEmpty());
    EXPECT_TRUE(StatementNotes::fromRows({}).isEmpty());
}

// Without an order id the lookup tries the key itself and its neighbours one second away. For
// 10:00:00 there are notes at 09:59:59 and 10:00:01, and the earlier one wins. For 12:00:00 the
// nearest note is two seconds off, so nothing is found.
TEST(StatementNotesLookup, NoteForPrefersTheSameSecondThenTheOneBeforeThenTheOneAfter)
{
    StatementNotes notes;
    notes.byKey = {{"2024-03-01 09:59:59", "before"}, {"2024-03-01 10:00:01", "after"}, {"2024-03-01 12:00:02", "two away"},
                   {"2024-02-29 23:59:59", "leap night"}, {"2024-03-05 08:00:00", "payment"}};
    notes.byOrder = {{"o-1", "order"}};
    struct Case {
        QString key;
        std::optional<QString> orderId;
        QString note;
    };
    // The neighbour is found by time arithmetic, not by editing the text: one second before
    // midnight on March 1, 2024 is 23:59:59 on February 29. An order id that is present but empty
    // counts as no order and falls back to the key. A key that is not a time gives an empty note.
    const Case cases[] = {
        {"2024-03-01 10:00:00", std::nullopt, "before"},
        {"2024-03-01 10:00:02", std::nullopt, "after"},
        {"2024-03-01 12:00:00", std::nullopt, ""},
        {"2024-03-01 00:00:00", std::nullopt, "leap night"},
        {"2024-03-05 08:00:00", std::nullopt, "payment"},
        {"2024-03-05 08:00:00", QString("o-1"), "order"},
        // An order without a note of its own gets none, even with a payment note under its key.
        {"2024-03-05 08:00:00", QString("o-9"), ""},
        {"2024-03-05 08:00:00", QString(""), "payment"},
        {"", std::nullopt, ""},
        {"not a time", std::nullopt, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(notes.noteFor(c.key, c.orderId), c.note) << c.key.toStdString();
}

// The extra day keeps notes just across an edge within reach, such as one at 23:59:59 on February
// 29 for a line at midnight on March 1. The upper bound is April 2 at midnight, which takes in the
// whole of April 1.
TEST(StatementNotesLookup, BoundsReachOneDayBeyondThePeriod)
{
    // An open side still gets a text bound: the empty string sorts before every other text, and
    // "9999" sorts after ordinary timestamps with earlier four-digit years.
    EXPECT_EQ(StatementNotes::fromBound(std::nullopt), "");
    EXPECT_EQ(StatementNotes::toBound(std::nullopt), "9999");
    const StatementPeriod march = StatementPeriod::of(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(StatementNotes::fromBound(march.start), "2024-02-29T00:00:00.000");
    EXPECT_EQ(StatementNotes::toBound(march.end), "2024-04-02T00:00:00.000");
    // The created key has whole seconds and a space in place of the T. Text that does not parse is
    // handed back unchanged.
    EXPECT_EQ(statementCreatedKey("2024-03-01T10:00:00.123"), "2024-03-01 10:00:00");
    EXPECT_EQ(statementCreatedKey("bad"), "bad");
}

// INV-7 stands on three rows, one of them only after trimming, so it points to no invoice. The key
// of March 4 is on two rows and is dropped even though both belong to r-4: rows are counted, not
// distinct ids. INV-8 still resolves, as the second r-4 row has a blank number.
TEST(SupplierInvoiceKeys, KeysAndNumbersOfMoreThanOneRowResolveToNothing)
{
    const SupplierStatementInvoiceKeys keys = resolveSupplierStatementInvoiceKeys({
        invoiceRow("r-1", "2024-03-01 10:00:00", "INV-7"),
        invoiceRow("r-2", "2024-03-02 10:00:00", "INV-7"),
        invoiceRow("r-3", "2024-03-03 10:00:00", " INV-7 "),
        invoiceRow("r-4", "2024-03-04 10:00:00", "INV-8"),
        invoiceRow("r-4", "2024-03-04 10:00:00", ""),
        invoiceRow("r-5", " 2024-03-05 10:00:00 ", "INV-9"),
        invoiceRow("  ", "2024-03-06 10:00:00", "INV-10"),
    });
    // INV-10 is missing here, and its created key is missing below, because a row with a blank id
    // has nothing to resolve to.
    EXPECT_EQ(keys.byInvoiceNumber, (QHash<QString, QString>{{"INV-8", "r-4"}, {"INV-9", "r-5"}}));
    EXPECT_EQ(keys.byCreatedKey, (QHash<QString, QString>{{"2024-03-01 10:00:00", "r-1"},
                                                          {"2024-03-02 10:00:00", "r-2"},
                                                          {"2024-03-03 10:00:00", "r-3"},
                                                          {"2024-03-05 10:00:00", "r-5"}}));
    EXPECT_EQ(resolveSupplierStatementInvoiceKeys({}), SupplierStatementInvoiceKeys{});
}

// With 100 and 10 the figure is either 90 or 110. The change is debit minus credit in the customer
// and employee ledgers and credit minus debit in the supplier ledger. Within the employee ledger,
// supplier entries use the opposite columns: a credit lands under debit and raises the balance. An
// unknown type acts as a credit for customers and suppliers, but an employee's customer entry then
// gives 90 instead of 110.
TEST(StatementWalkEffects, EachLedgerAndTypeHasItsColumnAndSign)
{
    struct Case {
        StatementLedger ledger;
        QString source, type;
        StatementEffect effect;
    };
    const Case cases[] = {
        {StatementLedger::customer, "", "debit", {90, 0, 90}},
        {StatementLedger::customer, "", "credit", {0, 110, -110}},
        {StatementLedger::customer, "", "", {0, 110, -110}},
        {StatementLedger::supplier, "", "debit", {110, 0, -110}},
        {StatementLedger::supplier, "", "credit", {0, 110, 110}},
        {StatementLedger::supplier, "", "refund", {0, 110, 110}},
        {StatementLedger::employee, "customer", "debit", {90, 0, 90}},
        {StatementLedger::employee, "customer", "credit", {0, 110, -110}},
        {StatementLedger::employee, "customer", "other", {0, 90, -90}},
        {StatementLedger::employee, "supplier", "credit", {110, 0, 110}},
        {StatementLedger::employee, "supplier", "debit", {0, 110, -110}},
    };
    for (const Case &c : cases) {
        const StatementEffect e = statementEffect(c.ledger, c.source, c.type, 100, 10);
        EXPECT_EQ(std::tuple(e.debit, e.credit, e.change), std::tuple(c.effect.debit, c.effect.credit, c.effect.change))
            << int(c.ledger) << " " << c.source.toStdString() << " " << c.type.toStdString();
    }
}

// A stored time as a date-time in local time: one with a zone converted, one without taken as the
// local wall clock; none when it does not parse or the clock never shows it.
std::optional<QDateTime> localDateTimeOf(const QString &text)
{
    const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(QStringView(text));
    if (!parts)
        return std::nullopt;
    // The parsed fields show the clock of the zone named in the text, so they cannot be used as
    // local time: 10:00 at +03:00 is 07:00 UTC and must be converted first.
    if (parts->hasZone)
        return RowValues::parseIsoLocal(QStringView(text));
    const QDateTime at(QDate(parts->year, parts->month, parts->day), QTime(parts->hour, parts->minute, parts->second, parts->msec),
                       Qt::LocalTime);
    // A day that does not exist, such as February 30, makes an invalid QDate and with it an
    // invalid date-time, which is reported as no date.
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

TEST(StatementWalkEffects, ListedDatesAreTheLocalDateTimesOfTheStoredTimesAcrossClockChanges)
{
    ZoneScope zones;
    for (const char *zone : kClockChangeZones) {
        // The zone must be set before the steps and the expected times are computed, because the
        // same text without a zone names a different instant in each zone.
        zones.set(zone);
        // The list mixes unreadable text, an impossible day, times with a zone and wall times near
        // clock changes. In central European time 02:30 on 2024-03-31 is skipped, and in São Paulo
        // 23:30 on 2019-02-16 happens twice.
        QStringList texts{"", "garbage", "2024-02-30T10:00:00.000", "2024-03-31T10:00:00+03:00", "2024-03-31T10:00:00Z",
                          "2018-11-04T00:30:00.000", "2019-02-16T23:30:00.000", "2024-03-31 02:30:00"};
        texts << clockChangeTimes();
        syncdb::RowGrid grid;
        // The cells are one flat list, row after row, so the six values appended for each text
        // must follow the order of these columns.
        grid.columns = QStringList{"amount", "discount", "transaction_type", "description", "is_visa", "created_at"};
        for (const QString &text : texts)
            grid.cells << 1.0 << 0.0 << QStringLiteral("debit") << QString() << 0 << text;
        const QList<StatementStep> steps = statementSteps(grid, StatementLedger::customer, StatementPeriod());
        // A time that cannot be read leaves the date empty but does not drop the row. The equal
        // sizes also make it possible to match steps and texts by index below.
        ASSERT_EQ(steps.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const std::optional<QDateTime> expected = localDateTimeOf(texts.at(i));
            const std::optional<QDateTime> &date = steps.at(i).line.date;
            ASSERT_EQ(date.has_value(), expected.has_value()) << zone << " " << texts.at(i).toStdString();
            if (!date)
                continue;
            // The instant alone does not settle it, since the same instant can be shown on another
            // zone's clock, and the date and time alone do not either, since a repeated hour shows
            // the same clock for two instants. All three are compared.
            ASSERT_EQ(date->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch()) << zone << " " << texts.at(i).toStdString();
            ASSERT_EQ(date->date(), expected->date()) << zone << " " << texts.at(i).toStdString();
            ASSERT_EQ(date->time(), expected->time()) << zone << " " << texts.at(i).toStdString();
        }
    }
}

// 801 ids make batches of 400, 400 and 1. The second starts at "400" and the last holds only
// "800", so no id is lost or repeated at the joins. No ids give no batches, not one empty batch.
TEST(StatementWalkEffects, ItemIdsAreBatchedByFourHundred)
{
    QStringList ids;
    for (int i = 0; i < 801; ++i)
        ids << QString::number(i);
    const QList<QStringList> batches = statementItemBatches(ids);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches.at(0).size(), 400);
    EXPECT_EQ(batches.at(1).first(), "400");
    EXPECT_EQ(batches.at(2), QStringList{"800"});
    EXPECT_TRUE(statementItemBatches({}).isEmpty());
    // The first occurrence sets the order, so "b" stays ahead of "a"; missing and empty ids are
    // left out.
    EXPECT_EQ(distinctIds({QString("b"), std::nullopt, QString("a"), QString("b"), QString("")}), (QStringList{"b", "a"}));
    // Of two ids in the text the first is returned, with its letter case as written.
    EXPECT_EQ(firstRecordId("pay ABCDEF01-2345-6789-abcd-ef0123456789 and 11111111-2222-3333-4444-555555555555"),
              std::optional<QString>("ABCDEF01-2345-6789-abcd-ef0123456789"));
    EXPECT_EQ(firstRecordId("no id 1234"), std::nullopt);
}

// The display name is the customer name, then the nickname, then the id, skipping blank ones and
// trimming the result. Numbers stored as text are read, null or missing figures become 0, and
// dates that are empty or unreadable stay unset.
TEST(ReportRecords, CustomerRowsReadTrimmedDatesAndFallBackForNames)
{
    const GeneralCustomerReportModel full = GeneralCustomerReportModel::fromMap(
        {{"customer_id", "c-1"}, {"customer_name", "  "}, {"nickname", " abu ali "}, {"mobile_1", "059"},
         {"balance", "12.5"}, {"max_balance_limit", QVariant()}, {"creation_date", " 2024-03-01T10:00:00.000 "},
         {"last_movement_time", ""}, {"last_payment_time", "garbage"}});
    EXPECT_EQ(full.displayName(), "abu ali");
    EXPECT_EQ(full.avatarLetter(), "A");
    EXPECT_EQ(full.mobile2, "");
    EXPECT_EQ(full.balance, 12.5);
    EXPECT_EQ(full.maxBalanceLimit, 0);
    // Must hold before the date is dereferenced on the next line. A time without a zone is read as
    // local, which is what the two-argument QDateTime there gives.
    ASSERT_TRUE(full.creationDate);
    EXPECT_EQ(*full.creationDate, QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    EXPECT_FALSE(full.lastMovementTime);
    EXPECT_FALSE(full.lastPaymentTime);
    EXPECT_EQ(GeneralCustomerReportModel::fromMap({{"customer_id", "c-2"}}).displayName(), "c-2");
    // With no name, nickname or id to take a letter from, the avatar falls back to a fixed "C";
    // the supplier list item below falls back to "S".
    EXPECT_EQ(GeneralCustomerReportModel::fromMap({}).avatarLetter(), "C");

    EXPECT_EQ((SupplierListItemModel{"s-1", " omar ", 0, 0}).displayName(), "omar");
    EXPECT_EQ((SupplierListItemModel{"s-1", " omar ", 0, 0}).avatarLetter(), "O");
    EXPECT_EQ((SupplierListItemModel{"s-1", "", 0, 0}).displayName(), "s-1");
    EXPECT_EQ((SupplierListItemModel{"", " ", 0, 0}).avatarLetter(), "S");
    EXPECT_EQ((SupplierPurchasePointModel{"s-2", "", 3}).displayName(), "s-2");
    // "120" is read as a number, "x" becomes 0 and the missing fourth figure is 0 too, so a bad
    // value does not stop the other fields from being read.
    EXPECT_EQ(GeneralSupplierSummaryModel::fromMap({{"total_purchase_value", "120"}, {"total_payments", 35},
                                                    {"total_discounts", "x"}}),
              (GeneralSupplierSummaryModel{120, 35, 0, 0}));
    EXPECT_EQ(GeneralSupplierSummaryModel::zero, GeneralSupplierSummaryModel{});
    EXPECT_EQ(GeneralSupplierInvoiceItemModel::fromMap({{"item_name", QVariant()}, {"quantity", "3"}, {"cost_price", 2.5}}),
              (GeneralSupplierInvoiceItemModel{"", 3, 0, 2.5, 0}));
    EXPECT_EQ(GeneralCustomerInvoiceItemModel::fromMap({{"item_name", "Panadol"}, {"packs_quantity", 1}, {"line_amount", "9.5"},
                                                        {"bonus", 4}}),
              (GeneralCustomerInvoiceItemModel{"Panadol", 1, 0, 0, 0, 9.5, 0}));
    EXPECT_EQ(CustomerSalesPointModel::fromMap({{"customer_id", QVariant()}, {"net_sales", QVariant()}}),
              (CustomerSalesPointModel{"", "", 0}));
}
