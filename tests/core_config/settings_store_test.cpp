/*
 * Checks that settings written through CacheController survive restarts, damaged files and a
 * change of folder, and that tokens stay out of the settings files. A write is visible in memory
 * at once and reaches a .gs file and its .bak copy later, through the writer thread or
 * StorageBox::flushAll, so tests flush or poll before they trust a file. Tokens go to the
 * credential store or its fallback file, and secretsSettled waits for that work. The fixture's
 * restart settles, flushes, resets and initialises in that order to act as a new program start.
 */
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/database/database_key_manager.h"
#include "core/utils/json_qt.h"
#include "support/fake_secure_storage.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "support/eventually.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Every test works on its own home folder and credential store. SetUp only forgets earlier storage
// state; each test calls init itself, so it can first place files or make the store unavailable.
class SettingsStoreTest : public TempHomeTest {
protected:
    void SetUp() override { AppStorage::resetForTests(); }
    void TearDown() override
    {
        // Credential work still under way must end here, while the secrets member is alive;
        // members are destroyed after TearDown.
        QCoro::waitFor(AppStorage::secretsSettled());
        AppStorage::resetForTests();
    }

    // The program ends and starts again: unsaved changes are written, the containers forgotten.
    void restart(const QString &flavour = QStringLiteral("production"))
    {
        // The order matters: the reset forgets the containers, so a flush after it would find
        // nothing to write, and init must come last to read what was saved.
        QCoro::waitFor(AppStorage::secretsSettled());
        StorageBox::flushAll();
        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(flavour));
    }

    // A container's file in the program's data folder (made, so that a test can write it first).
    QString fileOf(const QString &name, const char *ext = ".gs") const
    {
        QDir().mkpath(home.appData());
        return QDir(home.appData()).filePath(name + QLatin1String(ext));
    }

    // Gives null for a file that cannot be opened and the text "<damaged>" for one that does not
    // parse, so the two can be told apart. nlohmann throws when a text is indexed by key, so
    // callers that may meet damage check is_object() first.
    static Json readJson(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        auto parsed = JsonQt::parse(f.readAll());
        return parsed ? *parsed : Json("<damaged>");
    }

    // WriteOnly truncates, so old content is replaced in full, and empty bytes leave an empty
    // file. The QFile closes, and so flushes, on return.
    static void writeRaw(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Tests read values to see what was really stored, and set available to false to act as a
    // system without a credential store.
    FakeSecureStorage secrets;
};

TEST_F(SettingsStoreTest, RoundTripAcrossARestart)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    EXPECT_EQ(AppStorage::boxName(), QStringLiteral("kavelo_production"));
    CacheController cache;
    Json role = Json::object();
    role["id"] = "r1";
    // "zeta" stands before "id" on purpose: ordered_json keeps insertion order, and a store that
    // sorted its keys would fail the dump comparisons below.
    role["organization"] = {{"zeta", 1}, {"id", "org-1"}};
    QCoro::waitFor(cache.setter(CacheKeys::lang, QString("en")));
    QCoro::waitFor(cache.setter(CacheKeys::loggedIn, true));
    QCoro::waitFor(cache.setter(CacheKeys::rememberMe, 1));
    QCoro::waitFor(cache.setter(CacheKeys::selectedRole, role, true));
    QCoro::waitFor(cache.setterRaw(QStringLiteral("pos_tab_count:org-1"), 3));
    // Seen at once by another controller.
    EXPECT_EQ(CacheController().getString(CacheKeys::lang), QStringLiteral("en"));

    restart();
    CacheController after;
    EXPECT_EQ(after.getString(CacheKeys::lang), QStringLiteral("en"));
    EXPECT_EQ(after.getBool(CacheKeys::loggedIn), true);
    EXPECT_EQ(after.getInt(CacheKeys::rememberMe), 1);
    EXPECT_EQ(after.getterRaw(QStringLiteral("pos_tab_count:org-1")), Json(3));
    // The json option stores text and gives the decoded value back, keys in their order.
    const auto stored = readJson(fileOf(QStringLiteral("kavelo_production")));
    // restart() has flushed, so the file can be read without polling.
    ASSERT_TRUE(stored["selectedRole"].is_string());
    EXPECT_EQ(stored["selectedRole"].get<std::string>(), role.dump());
    EXPECT_EQ(after.getter(CacheKeys::selectedRole, true)->dump(), role.dump());
    // A raw read of a member's name reaches the same value.
    EXPECT_EQ(after.getterRaw(QStringLiteral("selectedRole")), Json(role.dump()));
    // A flush writes both files, and they must hold the same content.
    EXPECT_EQ(readJson(fileOf(QStringLiteral("kavelo_production"), ".bak")), stored);
}

TEST_F(SettingsStoreTest, NothingRemovesAndTypesAreChecked)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController cache;
    QCoro::waitFor(cache.setter(CacheKeys::user, Json{{"id", "u"}}, true));
    // An absent value and a JSON null both remove the entry. The hasData check further down shows
    // that the key itself is gone, not kept with a null value.
    QCoro::waitFor(cache.setter(CacheKeys::user, std::nullopt, true));
    EXPECT_FALSE(cache.getter(CacheKeys::user, true));
    QCoro::waitFor(cache.setter(CacheKeys::theme, QString("dark")));
    QCoro::waitFor(cache.setter(CacheKeys::theme, Json(nullptr)));
    EXPECT_FALSE(cache.getter(CacheKeys::theme));
    EXPECT_FALSE(cache.box().hasData(QStringLiteral("theme")));

    // The object is stored as it is, without the json option. Reading it with that option expects
    // text to decode, so the type is wrong.
    QCoro::waitFor(cache.setter(CacheKeys::releaseCheck, Json{{"a", 1}}));
    EXPECT_THROW(cache.getter(CacheKeys::releaseCheck, true), CacheTypeError);
    // This one is text but does not parse; it must give the same error type as a value of the
    // wrong kind.
    QCoro::waitFor(cache.setter(CacheKeys::adsHome, QString("{not json")));
    EXPECT_THROW(cache.getter(CacheKeys::adsHome, true), CacheTypeError);
    // The name is also the key in the file, as "selectedRole" shows in the round trip, so renaming
    // a member would leave values stored under the old name unread.
    EXPECT_EQ(cacheKeyName(CacheKeys::preservedQueueOwnerId), QStringLiteral("preservedQueueOwnerId"));
    EXPECT_EQ(cacheKeyName(CacheKeys::onBoardingOpened), QStringLiteral("onBoardingOpened"));
}

TEST_F(SettingsStoreTest, WritesOfOneTurnReachTheDiskTogether)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController cache;
    const QString path = fileOf(QStringLiteral("kavelo_production"));
    // write() is called directly because waiting on a setter may run the event loop and end the
    // turn. The loop never gives control back, so no rewrite can start before the check below.
    for (int i = 0; i < 50; ++i)
        cache.write(QStringLiteral("k%1").arg(i), i);
    EXPECT_FALSE(QFile::exists(path)); // not yet: the rewrite waits for the turn to end
    EXPECT_EQ(cache.getterRaw(QStringLiteral("k49")), Json(49));
    ASSERT_EVENTUALLY(QFile::exists(path));
    const Json onDisk = readJson(path);
    // The file did not exist before, and its first content already holds all 50 keys, so the
    // writes were gathered into one rewrite.
    EXPECT_EQ(onDisk.size(), 50u);
    EXPECT_EQ(onDisk["k49"], Json(49));

    // Written and then the program ends at once: flushing on quit keeps it.
    cache.write(QStringLiteral("last"), QString("kept"));
    StorageBox::flushAll();
    EXPECT_EQ(readJson(path)["last"], Json("kept"));
}

// The turn's rewrite runs on the writer thread; a flush after it leaves the newest content in both
// files, whatever the writer still held.
TEST_F(SettingsStoreTest, BackgroundRewritesNeverOutliveANewerFlush)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController cache;
    const QString path = fileOf(QStringLiteral("kavelo_production"));
    const QString bak = fileOf(QStringLiteral("kavelo_production"), ".bak");
    // Each processEvents ends a turn and so hands a rewrite to the writer. The 20,000-character
    // blob makes the rewrites large enough that one may still run when the next arrives. The
    // letter wraps after 26 rounds: i = 29 gives 'd'.
    for (int i = 0; i < 30; ++i) {
        cache.write(QStringLiteral("n"), i);
        cache.write(QStringLiteral("blob"), QString(20000, QLatin1Char('a' + i % 26)));
        QCoreApplication::processEvents();
    }
    // The existence test comes first so that a missing file is not read; 29 is the last value of
    // the loop.
    ASSERT_EVENTUALLY(QFile::exists(path) && readJson(path)["n"] == Json(29));
    cache.write(QStringLiteral("n"), 30);
    QCoreApplication::processEvents(); // handed to the writer
    cache.write(QStringLiteral("n"), 31);
    // The writer may still hold 30 while 31 is only in memory. After the flush both files must
    // hold 31, even if the older rewrite was under way.
    StorageBox::flushAll();
    EXPECT_EQ(readJson(path)["n"], Json(31));
    EXPECT_EQ(readJson(bak)["n"], Json(31));
    QTest::qWait(50); // nothing older lands afterwards
    EXPECT_EQ(readJson(path)["n"], Json(31));
    // The result is masked to the two read bits and compared with an empty set, so one set bit
    // fails the check.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// The files stand in the program's data folder, never among the user's documents; the files an older
// version left in the documents folder are moved once, their content kept, and a newer set in the
// data folder is never overwritten by them.
TEST_F(SettingsStoreTest, TheFilesLiveInTheDataFolderAndOlderOnesInDocumentsMoveThereOnce)
{
    const QString documents = home.documents();
    const auto inDocuments = [&](const char *ext) { return QDir(documents).filePath(QStringLiteral("kavelo_production") + ext); };
    // Gives null while the file is missing, damaged or without a theme, so it can be polled during
    // a rewrite. The contains check is needed because indexing a const object by an absent key is
    // not allowed.
    const auto themeIn = [](const QString &path) {
        const Json stored = readJson(path);
        return stored.is_object() && stored.contains("theme") ? stored["theme"] : Json();
    };
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController().write(QStringLiteral("theme"), QString("dark"));
    StorageBox::flushAll();
    EXPECT_EQ(themeIn(fileOf(QStringLiteral("kavelo_production"))), Json("dark"));
    EXPECT_EQ(themeIn(fileOf(QStringLiteral("kavelo_production"), ".bak")), Json("dark"));
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be
    // noticed.
    EXPECT_TRUE(QDir(documents).entryList(QDir::Files | QDir::Hidden).isEmpty());

    struct Case {
        const char *what;
        QByteArray main, backup; // empty: no such file in the documents folder
        // The value expected after the move: the main file's where it can be read, otherwise the
        // copy's.
        const char *theme;
    };
    for (const Case &c : {Case{"both files", R"({"theme":"old","lang":"tr"})", R"({"theme":"old","lang":"tr"})", "old"},
                          Case{"a damaged main file and its copy", "{oops", R"({"theme":"copy","lang":"tr"})", "copy"},
                          Case{"the copy alone", "", R"({"theme":"copy","lang":"tr"})", "copy"}}) {
        SCOPED_TRACE(c.what);
        // Flushing first leaves the writer with nothing that could bring the data folder's files
        // back after they are removed below.
        StorageBox::flushAll();
        AppStorage::resetForTests();
        // The older files are taken over only when the data folder has no set of its own, so that
        // set has to go first.
        for (const char *ext : {".gs", ".bak"})
            QFile::remove(fileOf(QStringLiteral("kavelo_production"), ext));
        if (!c.main.isEmpty())
            writeRaw(inDocuments(".gs"), c.main);
        writeRaw(inDocuments(".bak"), c.backup);
        QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
        EXPECT_EQ(CacheController().getString(CacheKeys::theme), QString::fromLatin1(c.theme));
        // lang is "tr" in each source, so this shows that the whole content came across and not
        // the theme alone.
        EXPECT_EQ(CacheController().getString(CacheKeys::lang), QStringLiteral("tr"));
        // Both files must leave the documents folder, even a main file too damaged to be used.
        EXPECT_FALSE(QFile::exists(inDocuments(".gs")));
        EXPECT_FALSE(QFile::exists(inDocuments(".bak")));
        // The value is in memory right after init, but where the main file was damaged or absent a
        // new one may still have to be written, so the check polls.
        ASSERT_EVENTUALLY(themeIn(fileOf(QStringLiteral("kavelo_production"))) == Json(c.theme));
    }

    // A set left in the documents folder beside the data folder's own is not read, and stays.
    CacheController().write(QStringLiteral("theme"), QString("new"));
    // restart() first saves "new" to the data folder, so init then meets both sets and has to
    // prefer the data folder's.
    writeRaw(inDocuments(".gs"), R"({"theme":"stale"})");
    restart();
    EXPECT_EQ(CacheController().getString(CacheKeys::theme), QStringLiteral("new"));
    EXPECT_TRUE(QFile::exists(inDocuments(".gs")));
}

TEST_F(SettingsStoreTest, DamagedFilesRestoreFromTheCopyOrStartEmpty)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController().write(QStringLiteral("theme"), QString("dark"));
    StorageBox::flushAll();
    const QString main = fileOf(QStringLiteral("kavelo_production"));
    const QString bak = fileOf(QStringLiteral("kavelo_production"), ".bak");

    // Four kinds of damage: JSON cut off in a text, an empty file, valid JSON that is not an
    // object, and bytes that are not UTF-8.
    const QByteArray damaged[] = {"{\"theme\": \"da", "", "[1,2]", "\xff\xfe garbage"};
    for (const QByteArray &bytes : damaged) {
        // restart() flushes as well, but nothing is unsaved at this point, so the damaged bytes
        // are still there when the container opens again.
        writeRaw(main, bytes);
        restart();
        EXPECT_EQ(CacheController().getString(CacheKeys::theme), QStringLiteral("dark")) << bytes.toStdString();
        // The main file is whole again (rewritten by the writer thread: damaged until then).
        ASSERT_EVENTUALLY(readJson(main).is_object() && readJson(main)["theme"] == Json("dark"));
        StorageBox::flushAll(); // the writer is done with both files before the next damage
    }

    // With both files unreadable there is nothing to restore from; the container must open with no
    // keys instead of failing.
    writeRaw(main, "{oops");
    writeRaw(bak, "{oops");
    restart();
    EXPECT_FALSE(CacheController().getter(CacheKeys::theme));
    EXPECT_TRUE(AppStorage::box().keys().isEmpty());
}

TEST_F(SettingsStoreTest, DeeplyNestedFilesCountAsDamaged)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController().write(QStringLiteral("theme"), QString("dark"));
    StorageBox::flushAll();
    const QString main = fileOf(QStringLiteral("kavelo_production"));
    const QString bak = fileOf(QStringLiteral("kavelo_production"), ".bak");
    // The text is well-formed, with arrays 15,000 levels deep inside the object, so depth alone
    // can make it count as damaged. Parsing or destroying such a value by recursion could use up
    // the stack.
    const QByteArray deep = "{\"theme\":" + QByteArray(15000, '[') + QByteArray(15000, ']') + "}";

    // A damaged main file, its copy nested past the limit: a clean start, not a crash at every start.
    writeRaw(main, "{oops");
    writeRaw(bak, deep);
    restart();
    EXPECT_TRUE(AppStorage::box().keys().isEmpty());

    // Nesting within the limit is kept.
    const QByteArray nested = "{\"theme\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}";
    // These arrays are 200 levels deep, 201 with the object around them.
    writeRaw(main, nested);
    restart();
    const auto theme = CacheController().getterRaw(QStringLiteral("theme"));
    // The theme was a text before, so an array can only have come from this file.
    EXPECT_TRUE(theme && theme->is_array());
}

TEST_F(SettingsStoreTest, FilesAreOwnerOnly)
{
    // Qt also reports separate bits for the current user. Masking with owner, group and other bits
    // leaves those out, so the comparison is exact for the bits that matter.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController().write(QStringLiteral("theme"), QString("dark"));
    StorageBox::flushAll();
    const QString main = fileOf(QStringLiteral("kavelo_production"));
    const QString bak = fileOf(QStringLiteral("kavelo_production"), ".bak");
    for (const QString &path : {main, bak})
        EXPECT_EQ(QFile::permissions(path) & (ownerOnly | others), ownerOnly) << path.toStdString();

    // Files of an older version, readable by all, are narrowed at their next write.
    for (const QString &path : {main, bak})
        QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A changed value gives the flush something to write, and that rewrite has to narrow both
    // files again.
    CacheController().write(QStringLiteral("theme"), QString("light"));
    StorageBox::flushAll();
    for (const QString &path : {main, bak})
        EXPECT_EQ(QFile::permissions(path) & (ownerOnly | others), ownerOnly) << path.toStdString();
}

TEST_F(SettingsStoreTest, FlavoursAndScopedNames)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    // The flavour's container name is added after an underscore, so the same short name leads to a
    // different file in each flavour.
    EXPECT_EQ(AppStorage::scopedBoxName(QStringLiteral("pending_sync_dumps")),
              QStringLiteral("pending_sync_dumps_kavelo_production"));
    CacheController().write(QStringLiteral("lang"), QString("tr"));
    // The production value is saved before the switch; the dev container must neither show it nor
    // share its file.
    restart(QStringLiteral("dev"));
    EXPECT_EQ(AppStorage::boxName(), QStringLiteral("kavelo_dev"));
    EXPECT_FALSE(CacheController().getter(CacheKeys::lang)); // a fresh store
    CacheController().write(QStringLiteral("lang"), QString("ar"));
    StorageBox::flushAll();
    EXPECT_TRUE(QFile::exists(fileOf(QStringLiteral("kavelo_dev"))));
    EXPECT_EQ(AppStorage::scopedBoxName(QStringLiteral("sidelined_uploads")), QStringLiteral("sidelined_uploads_kavelo_dev"));
    // A second container beside the main one. flushAll is static and writes this one too, with no
    // call on the object itself.
    StorageBox scoped = StorageBox::open(AppStorage::scopedBoxName(QStringLiteral("sidelined_uploads")));
    scoped.write(QStringLiteral("items"), Json::array({1, 2}));
    StorageBox::flushAll();
    EXPECT_EQ(readJson(fileOf(QStringLiteral("sidelined_uploads_kavelo_dev")))["items"], Json::array({1, 2}));
}

TEST_F(SettingsStoreTest, TokensLiveOnlyInTheCredentialStore)
{
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    CacheController cache;
    QCoro::waitFor(cache.setter(CacheKeys::token, QString("secret-bearer")));
    // The raw path must treat this name as a token as well, or the value would end up in the
    // settings file.
    QCoro::waitFor(cache.setterRaw(QStringLiteral("powerSyncToken"), QString("sync-secret")));
    // An ordinary value, so that the files have content: finding "loggedIn" in them later shows
    // that the search for tokens did not run over an empty file.
    QCoro::waitFor(cache.setter(CacheKeys::loggedIn, true));
    EXPECT_EQ(cache.getString(CacheKeys::token), QStringLiteral("secret-bearer")); // at once

    restart();
    EXPECT_EQ(secrets.values.value(QStringLiteral("token")), QStringLiteral("secret-bearer"));
    EXPECT_EQ(secrets.values.value(QStringLiteral("powerSyncToken")), QStringLiteral("sync-secret"));
    EXPECT_EQ(CacheController().getString(CacheKeys::token), QStringLiteral("secret-bearer"));
    EXPECT_EQ(CacheController().getString(CacheKeys::powerSyncToken), QStringLiteral("sync-secret"));
    for (const char *ext : {".gs", ".bak"}) {
        QFile f(fileOf(QStringLiteral("kavelo_production"), ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // "secret" is part of both token values, so one search covers the two.
        EXPECT_FALSE(text.contains("secret")) << text.toStdString();
        EXPECT_TRUE(text.contains("loggedIn"));
    }

    QCoro::waitFor(CacheController().setter(CacheKeys::token, std::nullopt));
    // Removal from the credential store is waited for separately before the fake's values are
    // examined.
    QCoro::waitFor(AppStorage::secretsSettled());
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("token")));
}

TEST_F(SettingsStoreTest, TokenOfAnOlderFileMovesToTheCredentialStore)
{
    // The file is placed before init, with both tokens in plain text among ordinary settings.
    writeRaw(fileOf(QStringLiteral("kavelo_production")),
             R"({"token":"old-token","loggedIn":true,"rememberMe":1,"powerSyncToken":"old-sync"})");
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    // The token must be readable straight after init, before the move to the credential store has
    // been waited for.
    EXPECT_EQ(CacheController().getString(CacheKeys::token), QStringLiteral("old-token"));
    QCoro::waitFor(AppStorage::secretsSettled());
    EXPECT_EQ(secrets.values.value(QStringLiteral("token")), QStringLiteral("old-token"));
    EXPECT_EQ(secrets.values.value(QStringLiteral("powerSyncToken")), QStringLiteral("old-sync"));
    // The tokens leave the file with a later rewrite, so its content is polled.
    ASSERT_EVENTUALLY(!readJson(fileOf(QStringLiteral("kavelo_production"))).contains("token"));
    const Json onDisk = readJson(fileOf(QStringLiteral("kavelo_production")));
    EXPECT_FALSE(onDisk.contains("powerSyncToken"));
    // Only the tokens are taken out; the other settings stay in the file.
    EXPECT_EQ(onDisk["loggedIn"], Json(true));

    // The file no longer holds the token, so this value can only come from the credential store.
    restart(); // still signed in
    EXPECT_EQ(CacheController().getString(CacheKeys::token), QStringLiteral("old-token"));
}

TEST_F(SettingsStoreTest, WithoutACredentialStoreTheTokenLivesInAnOwnerOnlyFile)
{
    secrets.available = false;
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    QCoro::waitFor(CacheController().setter(CacheKeys::token, QString("no-store-token")));
    QCoro::waitFor(AppStorage::secretsSettled());
    EXPECT_EQ(CacheController().getString(CacheKeys::token), QStringLiteral("no-store-token"));
    StorageBox::flushAll();
    QFile settingsFile(fileOf(QStringLiteral("kavelo_production")));
    // The token was the only value set, so the settings file may not exist at all; then there is
    // nothing to search.
    if (settingsFile.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(settingsFile.readAll().contains("no-store-token"));
    }
    // Beside the database key's fallback file, readable by the owner only.
    const QFileInfo fallback(AppStorage::secretFallbackPath());
    ASSERT_TRUE(fallback.exists());
    // Only the folders are compared; the two fallback files have names of their own.
    EXPECT_EQ(fallback.absolutePath(), QFileInfo(DatabaseKeyManager::_fallbackKeyPath()).absolutePath());
    EXPECT_EQ(fallback.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    restart(); // still signed in, the store still unavailable
    EXPECT_EQ(CacheController().getString(CacheKeys::token), QStringLiteral("no-store-token"));

    // Once the store takes the token the file forgets it; sign-out removes it everywhere.
    secrets.available = true;
    QCoro::waitFor(CacheController().setter(CacheKeys::token, QString("stored-token")));
    QCoro::waitFor(AppStorage::secretsSettled());
    EXPECT_EQ(secrets.values.value(QStringLiteral("token")), QStringLiteral("stored-token"));
    EXPECT_FALSE(QFile::exists(AppStorage::secretFallbackPath()));
    // The store goes away again in the same run, so a later token must bring back the fallback
    // file that was just removed.
    secrets.available = false;
    QCoro::waitFor(CacheController().setter(CacheKeys::token, QString("again-no-store")));
    QCoro::waitFor(AppStorage::secretsSettled());
    EXPECT_TRUE(QFile::exists(AppStorage::secretFallbackPath()));
    // The store is still unavailable, so sign-out has to remove the fallback file without its
    // help, and the restart below must read no token.
    QCoro::waitFor(CacheController().setter(CacheKeys::token, std::nullopt));
    QCoro::waitFor(AppStorage::secretsSettled());
    EXPECT_FALSE(QFile::exists(AppStorage::secretFallbackPath()));
    restart();
    EXPECT_FALSE(CacheController().getter(CacheKeys::token));
}

TEST_F(SettingsStoreTest, SignOutRemovesATokenTheStoreCouldNotHandOver)
{
    // Put straight into the fake, like a token left by an earlier run.
    secrets.values.insert(QStringLiteral("token"), QStringLiteral("stale"));
    secrets.available = false; // unreadable at start: the token reads as absent
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    EXPECT_FALSE(CacheController().getter(CacheKeys::token));
    secrets.available = true;
    // The cache holds no token here, yet the removal must still go to the store. If it were
    // skipped because memory has nothing to remove, "stale" would sign the user in again at the
    // next start.
    QCoro::waitFor(CacheController().setter(CacheKeys::token, std::nullopt));
    QCoro::waitFor(AppStorage::secretsSettled());
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("token")));
}

} // namespace
