/*
 * Checks the texts shown for money movements and bank accounts. TransactionDescriptionHelper is
 * tested most: clean, which takes record ids out of a description, is compared with a small table
 * and then, over thousands of generated texts, with a second version written as regular
 * expressions. localize is run under several languages, which LanguageGuard switches through the
 * global activeLanguageObs(). The badge and account tests use no guard, so the badge labels are
 * expected in Arabic, the language that each guard leaves behind.
 */
#include "qt_printers.h"
#include "core/helper/bank_account_label.h"
#include "core/helper/ledger_kind_helper.h"
#include "core/helper/transaction_description_helper.h"
#include "core/localization/app_language.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <iterator>

namespace {
// Reads up to the terminating null, so a literal passed here must not contain one.
QString u(const char16_t *s) { return QString::fromUtf16(s); }
// Switches the global language for one scope. The destructor sets Arabic and not the language
// found before, so guards are not to be nested: after an inner one ends, the rest of the outer
// scope would run in Arabic.
struct LanguageGuard {
    explicit LanguageGuard(AppLanguage l) { activeLanguageObs().set(l); }
    ~LanguageGuard() { activeLanguageObs().set(AppLanguage::Arabic); }
};
const QString kId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");
} // namespace

TEST(TransactionDescriptionHelper, CleansRecordIds)
{
    struct Case { QString in, out; };
    // An id that is the whole text is kept, since nothing else would be left to show. Otherwise
    // the id goes together with the reference word or sign left dangling at the end. Without an id
    // the text comes back untouched, with its double blanks and trailing # in place.
    const Case cases[] = {
        {kId, kId},
        {QStringLiteral("Invoice ") + kId + QStringLiteral(" #"), QStringLiteral("Invoice")},
        {u(u"فاتورة بيع رقم ") + kId, u(u"فاتورة بيع")},
        {QStringLiteral("Payment  no. ") + kId, QStringLiteral("Payment")},
        {QStringLiteral("Refund - ") + kId + QStringLiteral("  for   ") + kId.toUpper(), QStringLiteral("Refund - for")},
        {QStringLiteral("No id here  #"), QStringLiteral("No id here  #")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransactionDescriptionHelper::clean(c.in), c.out) << c.in.toStdString();
}

// Compiled once and shared by the two functions below, so both agree on what an id is. The pattern
// has no word boundaries: in an id with an extra a in front, the match starts at index 1.
const QRegularExpression &idPattern()
{
    static const QRegularExpression id(QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    return id;
}

// Gives the index of the first id or -1, the same convention that findRecordId is held to.
qsizetype idByPattern(const QString &text)
{
    const QRegularExpressionMatch m = idPattern().match(text);
    return m.hasMatch() ? m.capturedStart() : -1;
}

// The cleaning written with the patterns alone, as the helper's texts are to come out.
QString cleanedByPatterns(const QString &description)
{
    const QRegularExpression &id = idPattern();
    // Without the Unicode properties option, \s covers ASCII blanks only, while trimmed() also
    // strips blanks such as U+00A0. The two are therefore not interchangeable here.
    static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    // Separators, at most one reference word, then separators up to the end: "Refund - no. #"
    // becomes "Refund". Each part is optional, so the pattern also matches with length zero when
    // there is nothing to cut.
    static const QRegularExpression dangling(QStringLiteral(u"[\\s\\-:#]*(?:رقم|no\\.?|#)?[\\s\\-:#]*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (description.isEmpty() || !id.match(description).hasMatch())
        return description;
    QString text = description;
    // The id is replaced by a blank and not by nothing, so that the words on either side do not
    // join; the next step folds the doubled blanks this leaves.
    text.replace(id, QStringLiteral(" "));
    text.replace(blanks, QStringLiteral(" "));
    // Trimming comes before the dangling match because a trailing U+00A0, which \s does not cover,
    // would hide the reference word from a pattern tied to the end.
    text = text.trimmed();
    const QRegularExpressionMatch m = dangling.match(text);
    if (m.hasMatch())
        text.remove(m.capturedStart(), m.capturedLength());
    // Cutting the tail can uncover another such blank, hence the second trim.
    text = text.trimmed();
    // A text made up of nothing but ids and separators falls back to the trimmed original, so a
    // description is not shown blank.
    return text.isEmpty() ? description.trimmed() : text;
}

TEST(TransactionDescriptionHelper, CleansEveryTextAsThePatternsDo)
{
    // Texts made of pieces that the patterns treat apart: ids (whole, cut, in capitals, run
    // together), blanks of ASCII and beyond, separators and the reference words at the end.
    const QString pieces[] = {kId, kId.toUpper(), kId.left(35), QStringLiteral("a") + kId, QStringLiteral(" "),
                              QStringLiteral("  "), QStringLiteral("\t"), QStringLiteral("\n"), u(u"\u00a0"), u(u"\u0085"),
                              u(u"\u2003"), QStringLiteral("-"), QStringLiteral(":"), QStringLiteral("#"), QStringLiteral("no."),
                              QStringLiteral("No"), u(u"رقم"), QStringLiteral("Casino"), QStringLiteral("Invoice"), u(u"فاتورة"),
                              QStringLiteral("."), QStringLiteral("x")};
    const int count = int(std::size(pieces));
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    quint32 seed = 12345;
    // A linear congruential generator that wraps at 32 bits. The lowest eight bits are dropped,
    // because the low bits of such a generator repeat after short periods.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int n = 0; n < 4000; ++n) {
        QString text;
        const int parts = 1 + int(next() % 7);
        for (int k = 0; k < parts; ++k)
            text += pieces[next() % count];
        // ASSERT stops at the first text that differs, which keeps one wrong rule from printing
        // thousands of failures.
        ASSERT_EQ(TransactionDescriptionHelper::clean(text), cleanedByPatterns(text)) << text.toStdString();
        ASSERT_EQ(TransactionDescriptionHelper::findRecordId(text), idByPattern(text)) << text.toStdString();
    }
}

TEST(TransactionDescriptionHelper, LocalizesKnownDescriptions)
{
    struct Case { AppLanguage lang; QString in, out; };
    // The stored words may be in any of the three languages, whichever one is shown. After a
    // payment word the method is translated too, and a trailing dash with nothing behind it is
    // dropped. The Arabic for "Pay a bill" is matched as a whole and not read as a payment plus a
    // method. Matching is not loose throughout: "opening credit" in small letters stays as it is.
    const Case cases[] = {
        {AppLanguage::English, u(u"دفع cash - INV-12"), QStringLiteral("Payment - cash - INV-12")},
        {AppLanguage::Turkish, u(u"دفع cash - INV-12"), u(u"Ödeme - peşin - INV-12")},
        {AppLanguage::Arabic, QStringLiteral("to push cheque -"), u(u"الدفع - شيك")},
        {AppLanguage::English, QStringLiteral("itmek BANK -  x\ny "), QStringLiteral("Payment - Bank - x\ny")},
        {AppLanguage::Arabic, QStringLiteral("sales return #15"), u(u"مردود بيع #15")},
        {AppLanguage::English, u(u"Ödeme İadesi 7"), QStringLiteral("Payment Refund 7")},
        {AppLanguage::Turkish, QStringLiteral("Payment Return  x"), u(u"Ödeme İadesi  x")},
        {AppLanguage::English, u(u"فاتورة بيع 3"), QStringLiteral("Bill of sale 3")},
        {AppLanguage::English, u(u"دفع فاتورة"), QStringLiteral("Pay a bill")},
        {AppLanguage::Turkish, u(u"رصيد افتتاحي / Opening credit"), u(u"Açılış kredisi / Açılış kredisi")},
        {AppLanguage::English, QStringLiteral("opening credit"), QStringLiteral("opening credit")},
        {AppLanguage::English, QStringLiteral("Sale"), QStringLiteral("Sale")},
        {AppLanguage::English, QString(), QString()},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so the language is back to Arabic before the next one.
        LanguageGuard lang(c.lang);
        EXPECT_EQ(TransactionDescriptionHelper::localize(c.in), c.out) << c.in.toStdString();
    }
}

// A movement carried in with the opening position is stored with a bracketed opening note before
// its own words; the reader sees the movement in the language shown, without the note, and a text
// a person typed keeps its words.
TEST(TransactionDescriptionHelper, AnOpeningNoteIsNotShownAndTheMovementFollowsTheLanguage)
{
    struct Case { AppLanguage lang; QString in, out; };
    // A note with nothing after it is itself the text to show, so it loses its brackets and is
    // translated. Only the known opening note is removed; another bracketed word such as [note]
    // stays.
    const Case cases[] = {
        {AppLanguage::English, u(u"[رصيد افتتاحي] فاتورة بيع"), QStringLiteral("Bill of sale")},
        {AppLanguage::English, u(u"[رصيد افتتاحي] دفع cash - "), QStringLiteral("Payment - cash")},
        {AppLanguage::Arabic, QStringLiteral("[Opening credit] Bill of sale"), u(u"فاتورة بيع")},
        {AppLanguage::Turkish, u(u"[رصيد افتتاحي] مردود بيع 4"), u(u"Satış İadesi 4")},
        {AppLanguage::English, u(u"[رصيد افتتاحي]"), QStringLiteral("Opening credit")},
        {AppLanguage::English, u(u"[رصيد افتتاحي] أدوية الشهر"), u(u"أدوية الشهر")},
        {AppLanguage::English, QStringLiteral("[note] Bill of sale"), QStringLiteral("[note] Bill of sale")},
    };
    for (const Case &c : cases) {
        LanguageGuard lang(c.lang);
        EXPECT_EQ(TransactionDescriptionHelper::localize(c.in), c.out) << c.in.toStdString();
    }
}

TEST(LedgerKindHelper, BadgesByKind)
{
    EXPECT_EQ(LedgerKindHelper::badge(QStringLiteral("sale")).color, QColor::fromRgba(0xFF2E7D32));
    EXPECT_EQ(LedgerKindHelper::badge(QStringLiteral("sale")).label, u(u"بيع"));
    EXPECT_EQ(LedgerKindHelper::badge(QStringLiteral("employee_advance")).color, QColor::fromRgba(0xFF6A1B9A));
    EXPECT_EQ(LedgerKindHelper::badge(QStringLiteral("count_adjustment")).label, u(u"جرد"));
    // Kinds are compared with their case, so SALE is unknown and gets the label for other
    // movements.
    EXPECT_EQ(LedgerKindHelper::badge(QStringLiteral("SALE")).label, u(u"حركة أخرى"));
    EXPECT_EQ(LedgerKindHelper::badge(std::nullopt).color, QColor::fromRgba(0xFF666666));
}

TEST(BankAccountLabel, NamesAndSubtitles)
{
    // Up to nine characters are shown in full, while ten are cut to the last four. Blanks around
    // the number are trimmed before counting, and a blank number gives no value.
    EXPECT_EQ(BankAccountLabel::maskAccountNumber(QStringLiteral("123456789")), QStringLiteral("123456789"));
    EXPECT_EQ(BankAccountLabel::maskAccountNumber(QStringLiteral(" 1234567890 ")), QStringLiteral("****7890"));
    EXPECT_EQ(BankAccountLabel::maskAccountNumber(QStringLiteral("  ")), std::nullopt);
    // The account's own name, the second argument, wins over the holder's unless it is blank.
    EXPECT_EQ(BankAccountLabel::accountName(QStringLiteral(" Ali "), QStringLiteral(" Main ")), QStringLiteral("Main"));
    EXPECT_EQ(BankAccountLabel::accountName(QStringLiteral(" Ali "), QStringLiteral(" ")), QStringLiteral("Ali"));
    EXPECT_EQ(BankAccountLabel::accountName(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(BankAccountLabel::displayName(QStringLiteral("Ali"), QStringLiteral(" Ziraat "), QStringLiteral("Main")),
              u(u"Ziraat — Main"));
    // With one part missing, the other stands alone with no dash beside it.
    EXPECT_EQ(BankAccountLabel::displayName(std::nullopt, QStringLiteral("Ziraat"), std::nullopt), QStringLiteral("Ziraat"));
    EXPECT_EQ(BankAccountLabel::displayName(QStringLiteral("Ali"), QString(), std::nullopt), QStringLiteral("Ali"));
    EXPECT_EQ(BankAccountLabel::subtitle(QStringLiteral("Ali"), QStringLiteral("TR1234567890"), std::nullopt),
              u(u"Ali · ****7890"));
    // With no parts at all the subtitle is an empty string, whereas accountName gives no value.
    EXPECT_EQ(BankAccountLabel::subtitle(std::nullopt, std::nullopt, std::nullopt), QString());
}
