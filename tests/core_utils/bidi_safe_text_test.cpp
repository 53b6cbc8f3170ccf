/*
 * Checks the preparation of text for PDF pages. bidiSafe splits characters that stand for several
 * code points, bidiSafeFor also puts right-to-left text into visual order when the page runs left
 * to right, and two small queries tell the direction of a text and whether it holds right-to-left
 * letters.
 */
#include "qt_printers.h"
#include "core/utils/bidi_safe_text.h"

#include <gtest/gtest.h>

namespace {
QString u(const char16_t *s) { return QString::fromUtf16(s); }
} // namespace

TEST(BidiSafe, DecomposesCharactersWithSeveralCodePoints)
{
    struct Case { QString in, out; };
    const Case cases[] = {
        {u(u"À"), u(u"A\u0300")},
        {u(u"¼"), u(u"1\u20444")},
        {u(u"ﬁle"), u(u"file")},                 // ligature, compatibility mapping
        {u(u"\u00A0"), u(u"\u00A0")},            // mapping to one code point is not applied
        {u(u"\u01D5"), u(u"U\u0308\u0304")},     // nested mapping is decomposed fully
        {u(u"\uFEFB"), u(u"\u0644\u0627")},      // lam-alef presentation form
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bidiSafe(c.in), c.out) << c.in.toStdString();
        // A second pass must change nothing, so text that has already been treated can go through
        // again.
        EXPECT_EQ(bidiSafe(bidiSafe(c.in)), bidiSafe(c.in)) << c.in.toStdString();
    }
}

TEST(BidiSafe, ReturnsTheSameTextWhenNothingChanges)
{
    const QString text = QStringLiteral("Invoice 12 – total");
    // Compares buffer addresses, not contents: unchanged text must come back sharing the same
    // data, and an equal copy would fail.
    EXPECT_EQ(bidiSafe(text).constData(), text.constData());
    const QString arabic = u(u"فاتورة");
    EXPECT_EQ(bidiSafe(arabic).constData(), arabic.constData());
}

TEST(BidiSafeFor, ReordersOnlyRightToLeftTextOnLeftToRightPages)
{
    // The flag tells whether the page runs right to left; false means left to right.
    const QString latin = QStringLiteral("Total 12.50");
    EXPECT_EQ(bidiSafeFor(latin, false), latin);

    const QString arabic = u(u"\u0628\u064A\u0639");   // بيع
    // The three letters come out in reverse, ready to be drawn from the left. On a right-to-left
    // page they stay in logical order.
    EXPECT_EQ(bidiSafeFor(arabic, false), u(u"\u0639\u064A\u0628"));
    EXPECT_EQ(bidiSafeFor(arabic, true), arabic);

    // Digits keep their own order inside right-to-left text.
    EXPECT_EQ(bidiSafeFor(u(u"\u0628\u0639 12"), false), u(u"12 \u0639\u0628"));
    // Each line is reordered on its own.
    EXPECT_EQ(bidiSafeFor(u(u"\u0628\u0639\n\u0644\u0627"), false), u(u"\u0639\u0628\n\u0627\u0644"));
}

TEST(PdfTextDirection, FollowsTheFirstStrongLetter)
{
    struct Case { QString text; PdfTextDirection dir; };
    // Digits, blanks and brackets are skipped until a letter decides. "123 بيع" is right-to-left,
    // but in "Panadol بيع" the Latin P comes first.
    const Case cases[] = {
        {u(u"123 \u0628\u064A\u0639"), PdfTextDirection::RightToLeft},
        {u(u"Panadol \u0628\u064A\u0639"), PdfTextDirection::None},
        {u(u"\u00C9t\u00E9 \u0628"), PdfTextDirection::None},
        {QStringLiteral("12 - 5 %"), PdfTextDirection::None},
        {QString(), PdfTextDirection::None},
        {u(u"(\u05E9\u05DC\u05D5\u05DD)"), PdfTextDirection::RightToLeft},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pdfTextDirectionOf(c.text), c.dir) << c.text.toStdString();
}

TEST(HasRtlText, FindsRightToLeftLettersAnywhere)
{
    EXPECT_TRUE(hasRtlText(u(u"abc \u0628")));
    // Presentation forms, Arabic here and Hebrew on the next line, lie outside the basic letter
    // blocks and must count as well.
    EXPECT_TRUE(hasRtlText(u(u"\uFEFB")));
    EXPECT_TRUE(hasRtlText(u(u"\uFB1D")));
    EXPECT_FALSE(hasRtlText(QStringLiteral("abc 123")));
    EXPECT_FALSE(hasRtlText(QString()));
}
