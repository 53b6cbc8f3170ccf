/*
 * Checks that Arabic-aware search folds text the same way in its two halves: normalizeTerm works
 * on a QString in memory, fold and foldFor build an SQL expression that does the work inside
 * SQLite. A search folds the stored column in SQL and the typed term in memory, then compares them
 * with LIKE, so any difference between the halves would lose matches. The tests first fix what the
 * in-memory half gives, then hold the SQL half against it, and last compare the shorter folding
 * for one term with the full one.
 */
#include "qt_printers.h"
#include "core/utils/arabic_search.h"

#include "syncdb/connection.h"

#include <sqlcipher/sqlite3.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// Evaluates fold(?) in an in-memory database with the local database's own SQL functions, the term
// bound as a parameter.
class SqlFold {
public:
    // Opens the in-memory database through the program's own connection class, because the fold
    // expression may need the SQL functions it registers. The raw handle is borrowed: connection_
    // owns it, and nothing here closes it.
    SqlFold()
    {
        connection_.openPlain(QStringLiteral(":memory:"), true);
        db_ = connection_.handle();
    }
    QString eval(const QString &value) const
    {
        // fold takes an SQL expression, not a value. Given "?", it returns an expression with the
        // parameter inside, and the text is bound afterwards.
        const QByteArray sql = (QStringLiteral("SELECT ") + ArabicSearch::fold(QStringLiteral("?"))).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        // A failed prepare is recorded but does not stop the method. The statement then stays
        // null, no row comes back and the result is empty.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        const QByteArray bound = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the statement does not depend on the
        // life of the local buffer.
        sqlite3_bind_text(stmt, 1, bound.constData(), bound.size(), SQLITE_TRANSIENT);
        QString result;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        // The column text belongs to the statement, so it has to be copied into the QString before
        // this call.
        sqlite3_finalize(stmt);
        return result;
    }
    // With forTerm, through the folding limited to that term.
    bool likeMatches(const QString &stored, const QString &term, bool forTerm = false) const
    {
        // foldFor must get the term already normalized, since that is the form the pattern below
        // is made of.
        const QString folded = forTerm ? ArabicSearch::foldFor(QStringLiteral("?"), ArabicSearch::normalizeTerm(term))
                                       : ArabicSearch::fold(QStringLiteral("?"));
        // Each bare "?" gets its own number. The folding therefore has to use its argument exactly
        // once, or index 2 would no longer be the LIKE pattern.
        const QByteArray sql = (QStringLiteral("SELECT ") + folded + QStringLiteral(" LIKE ?")).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr);
        const QByteArray a = stored.toUtf8();
        // The percent signs make this a substring search. Only the term is folded here; the stored
        // text is bound raw and folded by the SQL.
        const QByteArray b = (QLatin1Char('%') + ArabicSearch::normalizeTerm(term) + QLatin1Char('%')).toUtf8();
        sqlite3_bind_text(stmt, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
        // LIKE yields 1, 0 or NULL, and only 1 counts as a match.
        bool match = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
        sqlite3_finalize(stmt);
        return match;
    }

    // Names of a small table found by a customer-search style query over two folded columns.
    QStringList search(const QString &term) const
    {
        // The table is created once and emptied on each call, so several searches on one object do
        // not pile up rows.
        sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS c(name TEXT, phone TEXT)", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "DELETE FROM c", nullptr, nullptr, nullptr);
        const QByteArray rows = QStringLiteral(u"INSERT INTO c VALUES('أحمد الصيدلي', '٠٥٥'), ('Mehmet İnce', '0532'), ('سارة', '')").toUtf8();
        sqlite3_exec(db_, rows.constData(), nullptr, nullptr, nullptr);
        // Both conditions use ?1, so a single bind serves name and phone. The folding is applied
        // to the columns in the query; the rows themselves keep their original spelling, which is
        // what the result returns.
        const QByteArray sql = (QStringLiteral("SELECT name FROM c WHERE (1 = 1 AND (") + ArabicSearch::fold(QStringLiteral("c.name"))
                                + QStringLiteral(" LIKE ?1 OR ") + ArabicSearch::fold(QStringLiteral("phone"))
                                + QStringLiteral(" LIKE ?1)) ORDER BY ") + ArabicSearch::fold(QStringLiteral("name"))).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        const QByteArray pattern = (QLatin1Char('%') + ArabicSearch::normalizeTerm(term) + QLatin1Char('%')).toUtf8();
        sqlite3_bind_text(stmt, 1, pattern.constData(), pattern.size(), SQLITE_TRANSIENT);
        QStringList names;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return names;
    }

private:
    syncdb::Connection connection_;
    sqlite3 *db_ = nullptr;
};

} // namespace

TEST(ArabicSearch, FoldsSpellingVariantsTogether)
{
    struct Case { QString in, out; };
    // Alef forms become the bare alef, final ة becomes ه and ى becomes ي; vowel marks, the
    // stretching stroke and direction marks vanish. Both Turkish i letters end as a plain "i",
    // also when the dot is a separate code point. A term of nothing but marks and blanks ends
    // empty, and QString() compares equal to any empty string. The last row shows that Persian
    // digits are left alone.
    const Case cases[] = {
        {u(u"أحمد"), u(u"احمد")},
        {u(u"إسلام آمنة ٱلله"), u(u"اسلام امنه الله")},
        {u(u"مستشفى"), u(u"مستشفي")},
        {u(u"صيدليّة"), u(u"صيدليه")},
        {u(u"بـــنـادول"), u(u"بنادول")},
        {u(u"مُحَمَّدٌ"), u(u"محمد")},
        {u(u"٠١٢٣٤٥٦٧٨٩"), u(u"0123456789")},
        {u(u"İSTANBUL ılaç"), u(u"istanbul ilaç")},
        {u(u"I\u0307ZMIR"), u(u"izmir")},
        {u(u"ŞĞÇÖÜ"), u(u"şğçöü")},
        {u(u"É é"), u(u"é é")},
        {u(u"panadol\u00A0"), u(u"panadol")},
        {u(u"\u200Eabc\u200F\u200B"), u(u"abc")},
        {u(u"  \u064E\u0651\u0640\u200F "), QString()},
        {u(u"۱۲"), u(u"۱۲")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ArabicSearch::normalizeTerm(c.in), c.out) << c.in.toStdString();
}

TEST(ArabicSearch, SqlFoldGivesTheSameTextAsTheInMemoryFold)
{
    SqlFold sql;
    // Here only agreement counts, not a particular result. None of the samples has blanks at its
    // ends, so trimming is not compared.
    const QString samples[] = {
        u(u"أحمد إبراهيم"), u(u"مُسْتَشْفَى الشِّفَاءِ"), u(u"صيدلية ٱلنور ١٢"), u(u"İLAÇ ılık Şeker"),
        u(u"PANADOL Extra"), u(u"i\u0307\u0307x"), u(u"a\u00A0b\u200Ec"), u(u"بـــنـادول"), u(u"É"),
    };
    for (const QString &s : samples)
        EXPECT_EQ(sql.eval(s), ArabicSearch::normalizeTerm(s)) << s.toStdString();

    EXPECT_TRUE(sql.likeMatches(u(u"صيدليّة الأمل"), u(u"صيدليه الامل")));
    EXPECT_TRUE(sql.likeMatches(u(u"Room 12"), u(u"١٢")));
    EXPECT_TRUE(sql.likeMatches(u(u"غرفة ١٢"), u(u"12")));
    EXPECT_TRUE(sql.likeMatches(u(u"ilaç"), u(u"İLAÇ")));
    EXPECT_TRUE(sql.likeMatches(u(u"école"), u(u"École")));
    // The stored name folds to "احمد الصيدلي", which contains the term, yet the name comes back
    // with its hamza.
    EXPECT_EQ(sql.search(u(u"احمد")), QStringList{u(u"أحمد الصيدلي")});
    // Found through the phone column: "٠٥٥" folds to "055", while "0532" does not contain it.
    EXPECT_EQ(sql.search(QStringLiteral("055")), QStringList{u(u"أحمد الصيدلي")});
    EXPECT_EQ(sql.search(QStringLiteral("INCE")), QStringList{QStringLiteral(u"Mehmet İnce")});
    // The final letter ۀ is not folded to the plain ه, so nothing is found. The next line types
    // the plain letter and finds the name.
    EXPECT_EQ(sql.search(u(u"سارۀ")), QStringList{});
    EXPECT_EQ(sql.search(u(u"ساره")), QStringList{u(u"سارة")});
    // Pins the number of nested replacements in the full folding. The last test compares against
    // the same 37, so a changed set of replacements means changing both.
    EXPECT_EQ(ArabicSearch::fold(QStringLiteral("name")).count(QStringLiteral("REPLACE(")), 37);
}

// Every script lower-cases alike in both halves, so a name is found when typed as stored, in capitals
// or in small letters.
TEST(ArabicSearch, BothHalvesFoldEveryScriptAndCapitalAlike)
{
    SqlFold sql;
    struct Case { QString stored, term; };
    // The pairs cover letters outside ASCII and even outside the basic plane, where a letter is
    // two UTF-16 units (the Deseret row). ß stays ß and is not spelled out as "ss".
    const Case cases[] = {
        {u(u"Émile Zola"), u(u"Émile")},
        {u(u"Émile Zola"), u(u"ÉMILE ZOLA")},
        {u(u"école"), u(u"École")},
        {u(u"ΑΘΗΝΑ Σοφία"), u(u"αθηνα σοφία")},
        {u(u"Москва ПУШКИН"), u(u"МОСКВА пушкин")},
        {u(u"ÆSIR Øre Ångström"), u(u"æsir øre ångström")},
        {u(u"Ջերմաչափ"), u(u"ՋԵՐՄԱՉԱՓ")},
        {u(u"𐐨𐐩"), u(u"𐐀𐐁")},
        {u(u"ＰＡＮＡＤＯＬ"), u(u"ｐａｎａｄｏｌ")},
        {u(u"Straße"), u(u"STRAßE")},
        {u(u"İSTANBUL Işık"), u(u"istanbul işik")},
        {u(u"ĞÜŞÖÇ"), u(u"ğüşöç")},
        {u(u"صيدليّة الأمل ١٢"), u(u"صيدليه الامل 12")},
        {u(u"Room 12"), u(u"١٢")},
        {u(u"بـــنـادول EXTRA"), u(u"بنادول extra")},
    };
    for (const Case &c : cases) {
        // Compared as exact text, because LIKE would hide a difference in the case of ASCII
        // letters.
        EXPECT_EQ(sql.eval(c.stored), ArabicSearch::normalizeTerm(c.stored)) << c.stored.toStdString();
        EXPECT_EQ(sql.eval(c.term), ArabicSearch::normalizeTerm(c.term)) << c.term.toStdString();
        // By default SQLite's LIKE ignores case only for ASCII, so "É" against "é" matches only if
        // the folding has already lowered both.
        EXPECT_TRUE(sql.likeMatches(c.stored, c.term)) << c.stored.toStdString() << " / " << c.term.toStdString();
        // The same search done wholly in memory has to find the same pairs.
        EXPECT_TRUE(ArabicSearch::normalizeTerm(c.stored).contains(ArabicSearch::normalizeTerm(c.term)))
            << c.stored.toStdString() << " / " << c.term.toStdString();
    }
    // Case is folded but accents are kept: "émile zola" does not contain "emile".
    EXPECT_FALSE(sql.likeMatches(u(u"Émile Zola"), u(u"Emile")));
    EXPECT_FALSE(sql.likeMatches(u(u"۱۲"), QStringLiteral("12"))); // Persian digits stay as they are
}

// The folding limited to one term finds a stored text exactly when the whole folding does, whatever
// letters, marks, digits and joined letters the two hold, and applies fewer replacements.
TEST(ArabicSearch, TheFoldingForOneTermMatchesAsTheWholeFolding)
{
    SqlFold sql;
    const QString stored[] = {
        u(u"أحمد إبراهيم"), u(u"مُسْتَشْفَى الشِّفَاءِ"), u(u"صيدلية ٱلنور ١٢"), u(u"İLAÇ ılık Şeker"), u(u"PANADOL Extra"),
        u(u"ai̇b"), u(u"ȧb"), u(u"i̇̇x"), u(u"a b‎c"), u(u"بـــنـادول"), u(u"سارة ى"), u(u"Room ١٢ 12"),
    };
    const QString terms[] = {
        u(u"احمد"), u(u"أح"), u(u"مستشفي"), u(u"الشفاء"), u(u"النور ١٢"), u(u"12"), u(u"ilaç"), u(u"ILIK"), u(u"şeker"),
        u(u"ab"), u(u"ib"), u(u"̇b"), u(u"a b"), u(u"bc"), u(u"بنادول"), u(u"ساره"), u(u"ي"), u(u"m 1"), u(u"x"),
    };
    // Every text meets every term, 12 by 19, and misses count as much as hits: a shorter folding
    // that matched too much would fail too. For example "m 1" must find "Room ١٢ 12", which needs
    // the Arabic digit folded.
    for (const QString &text : stored)
        for (const QString &term : terms)
            EXPECT_EQ(sql.likeMatches(text, term, true), sql.likeMatches(text, term))
                << text.toStdString() << " / " << term.toStdString();
    // A term of plain Latin letters must need fewer replacements than the full 37.
    EXPECT_LT(ArabicSearch::foldFor(QStringLiteral("name"), QStringLiteral("ahmed")).count(QStringLiteral("REPLACE(")), 37);
}

