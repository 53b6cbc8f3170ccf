// The pharmacy data page and its join code, the phone notification switches, notices to staff, and
// the support, chat, report and information pages.

#include "start_flow/start_fixture.h"

#include "core/api_helper/api_consumer.h"
#include "core/config/version_config.h"
#include "core/platform/platform_channels.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/labeled_text_field.h"
#include "services/notifications/staff_notification_api.h"
#include "support/await_task.h"
#include "support/local_db_queries.h"
#include "support/typed_values.h"
#include "support/shown_texts.h"
#include "support/snack_record.h"
#include "views/employees/widgets/toggle_btn.h"
#include "views/manual_invoices/widgets/pharmacy_seals_card.h"
#include "controllers/language/language_controller.h"
#include "core/forms/app_text_form_field.h"
#include "core/forms/input_rule.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/icon_text.h"
#include "views/settings/screens/about_app_screen.h"
#include "views/settings/screens/change_password_screen.h"
#include "views/settings/screens/delete_account_screen.h"
#include "views/settings/screens/languages_screen.h"
#include "views/settings/screens/personal_profile_screen.h"
#include "views/settings/widgets/custom_reason_delete.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/screens/notification_screen.h"
#include "views/settings/screens/pharmacy_profile_screen.h"
#include "views/settings/screens/privacy_policy_screen.h"
#include "views/settings/screens/report_screen.h"
#include "views/settings/screens/settings_screen.h"
#include "core/helper/image_helper.h"
#include "views/settings/screens/send_staff_notification_screen.h"
#include "views/settings/screens/support_chat_screen.h"
#include "views/settings/screens/support_screen.h"
#include "views/settings/settings_routes.h"
#include "views/settings/widgets/custom_connect_us.h"
#include "views/settings/widgets/custom_faq_widget.h"
#include "views/settings/widgets/custom_message_bubble.h"
#include "views/settings/widgets/settings_page_frame.h"
#include "views/shell/shell_session.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <QCoro/QCoroTimer>

namespace {

using Json = nlohmann::ordered_json;

// Shows every snack bar it saw, by title and message, of any type.
struct Snacks {
    // The caller gives no bar type, so a test that expects a title passes whichever of the four
    // types the page chose. A left-out message goes to keyFor as no value and not as an empty
    // text.
    bool shown(const QString &title, std::optional<QString> message = std::nullopt)
    {
        // The type is part of the key, so one title has four possible keys. For each the record is
        // asked first and then the bar on screen now, which makes a bar count even when it is
        // found there and not in the record.
        for (AppSnackBarType type : {AppSnackBarType::success, AppSnackBarType::warning, AppSnackBarType::danger, AppSnackBarType::info})
            if (const QString key = AppSnackBar::keyFor(type, title, message); record.take(key) || AppSnackBar::currentKey() == key)
                return true;
        return false;
    }
    SnackRecord record;
};

// The seals of the profile page from the disk cache only: a page closed by the test leaves no request
// on its way into the next test.
class CachedSealsService : public PharmacySealsService {
public:
    using PharmacySealsService::PharmacySealsService;
    // Answers from cached() without awaiting anything, so the task is finished as soon as it is
    // called. The organization id picks the cached entry, as a caller of the base class expects.
    QCoro::Task<SealsResult> refresh(QString organizationId) override { co_return SealsResult(cached(organizationId)); }
};

// Fixture of the page tests. It opens pages through the navigator, reads back the local database
// and the stored role, and finds the dialog that is open at the moment. Each test gets a new
// fixture object from gtest, but the statics touched in SetUp outlive it and are put back in
// TearDown.
class PagesTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        // Forces the desktop form whatever the window's width. Tests that cross the width limit
        // call reset() on this value first; otherwise resizing the window would change nothing.
        SettingsPageFrame::desktopForTests() = true;
        // Copied by value into both lambdas below, because the registry keeps the factory and can
        // run it after SetUp has returned and this local is gone.
        const QString sealsDir = QDir(home.path()).filePath("seals");
        registry->lazy<PharmacySealsService>(
            [sealsDir](Registry &r) { return std::make_unique<CachedSealsService>(r.get<ApiConsumer>(), [sealsDir] { return sealsDir; }); });
        // The stand-in's address with the default logo every profile save writes.
        const QString envPath = QDir(home.path()).filePath(".env.test");
        // Opened for appending, so the settings already in the file stay and the logo line is
        // added to them. The file is closed before loadFile reads it; until then the line may
        // still sit in the write buffer.
        QFile env(envPath);
        ASSERT_TRUE(env.open(QIODevice::Append));
        env.write("DEFAULT_PHARMACY_LOGO_URL=https://media.test/pharmacy-default-logo.png\n");
        env.close();
        EnvConfig::loadFile(envPath);
    }
    // Undoes the statics before the base class takes its own part down. A forced desktop form or a
    // left-over client would otherwise carry over into the next test in the same process.
    void TearDown() override
    {
        SettingsPageFrame::desktopForTests().reset();
        StaffNotificationApi::client() = nullptr;
        StartFlowTest::TearDown();
    }
    // Gives back the page with its own type, so a test can open it and keep the typed pointer in
    // one line. The navigator has the page from here on: tests close it with pop() and do not
    // delete it.
    template <typename T>
    T *show(T *page, const QString &name)
    {
        AppNavigator::push(name, page);
        return page;
    }
    // Rewrites the stored selected role through a change of its JSON.
    void editRole(const std::function<void(Json &)> &edit)
    {
        // The role is read, changed and written back whole, with the same third flag on both
        // sides, so parts of the JSON that the edit does not touch survive. A missing role fails
        // the test here, but the ASSERT leaves only this helper and the caller runs on.
        std::optional<Json> role = cache().getter(CacheKeys::selectedRole, true);
        ASSERT_TRUE(role.has_value());
        edit(*role);
        awaitTask(cache().setter(CacheKeys::selectedRole, *role, true));
    }
    // Finds the confirm dialog that still waits for an answer. A closed body can remain in the
    // window's object tree for a while, so closed ones are passed over. Null means that none is
    // open, which is why callers poll until the result is not null.
    ConfirmDialogBody *openDialog() const
    {
        for (ConfirmDialogBody *body : window.findChildren<ConfirmDialogBody *>("confirm_dialog"))
            if (!body->isClosed())
                return body;
        return nullptr;
    }
    // The closed state belongs to the modal layer around this dialog and not to the dialog itself.
    // A dialog without a layer therefore counts as not open, just like one whose layer has closed.
    _JoinCodeDialog *joinDialog() const
    {
        for (_JoinCodeDialog *d : window.findChildren<_JoinCodeDialog *>())
            if (ModalLayer *layer = ModalLayer::of(d); layer && !layer->isClosed())
                return d;
        return nullptr;
    }
    // The column name is pasted into the statement because SQL cannot bind a name, while the id is
    // bound. A NULL column comes out as an empty string, so a comparison with QString() holds for
    // NULL and for empty text alike.
    QString column(const QString &name, const QString &org)
    {
        return LocalDbQueries::value(QStringLiteral("SELECT %1 FROM organizations WHERE id = ?").arg(name), {org}).toString();
    }
    PharmacyProfileScreen *openProfile()
    {
        auto *page = show(new PharmacyProfileScreen(false), "/pharmacy_profile_Screen");
        // ASSERT macros return from a void function, and this method returns a page, so the wait
        // sits in a small lambda. When the wait runs out the test is marked as failed, but the
        // page is still handed back and the caller goes on with it.
        [page] { ASSERT_EVENTUALLY(!page->isLoading()); }();
        return page;
    }
    // A tap on a widget, through its own click for buttons (a radio tile's centre may lie beside its text).
    void tap(const QString &name)
    {
        // The name is looked up at the moment of the tap, so the widget has to exist by then. As
        // in editRole, a missing one ends this helper and not the calling test.
        QWidget *w = find<QWidget>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->click();
        else
            click(w);
    }
    Snacks snacks;
};

} // namespace

// --- the join code rules

TEST(JoinCodeRules, NormaliseValidateGenerateAndCleanTheLogo)
{
    // Normalising drops everything that is no plain Latin letter or digit and raises the rest to
    // capitals: " ab-12 cd " becomes AB12CD. Letters with marks are dropped and not replaced, so
    // "çöÄ12ab" keeps 12AB, which is just long enough. The lengths 3, 4, 12 and 13 stand on both
    // sides of the two limits.
    const struct {
        const char *typed;
        const char *normalised;
        bool valid;
    } codes[] = {
        {" ab-12 cd ", "AB12CD", true}, {"ab1", "AB1", false}, {"", "", false}, {"---", "", false},
        {"abcd", "ABCD", true}, {"abcdefghjkmn", "ABCDEFGHJKMN", true}, {"abcdefghjkmnp", "ABCDEFGHJKMNP", false},
        {"çöÄ12ab", "12AB", true},
    };
    for (const auto &c : codes) {
        SCOPED_TRACE(c.typed);
        const QString normalised = PharmacyProfileScreen::_normalizeJoinCode(QString::fromUtf8(c.typed));
        EXPECT_EQ(normalised, QString::fromUtf8(c.normalised));
        EXPECT_EQ(PharmacyProfileScreen::_isValidJoinCode(normalised), c.valid);
    }
    // The validity check does not normalise by itself: "ab12" has a good length but is refused for
    // its small letters. Callers have to normalise first.
    EXPECT_FALSE(PharmacyProfileScreen::_isValidJoinCode(QStringLiteral("ab12")));
    QSet<QString> seen;
    // Checks many codes because the generator is random. Every code must have six characters from
    // the alphabet and pass the same check as a typed one.
    for (int i = 0; i < 10000; ++i) {
        const QString code = PharmacyProfileScreen::_generateJoinCode();
        ASSERT_EQ(code.size(), 6);
        for (const QChar ch : code)
            ASSERT_TRUE(PharmacyProfileScreen::kJoinCodeAlphabet.contains(ch)) << code.toStdString();
        ASSERT_TRUE(PharmacyProfileScreen::_isValidJoinCode(code));
        seen.insert(code);
    }
    // With about 887 million possible codes, 10,000 draws give roughly 0.06 expected repeats. The
    // bound leaves room for 99, so chance will not break the test, while a generator that uses
    // just a small part of the codes will.
    EXPECT_GT(seen.size(), 9900); // 31^6 codes: repeats are rare
    // The word null in any mix of capitals, with or without blanks around it, means no logo, as do
    // blanks alone. The address after this loop shows that a real value is trimmed and otherwise
    // kept.
    for (const char *none : {"NULL", "null", "  ", "", " nUlL "})
        EXPECT_EQ(PharmacyProfileScreen::_cleanLogoUrl(QString::fromLatin1(none)), QString()) << none;
    EXPECT_EQ(PharmacyProfileScreen::_cleanLogoUrl(QStringLiteral(" https://x.test/a.png ")), QStringLiteral("https://x.test/a.png"));
}

TEST(PagesSettings, TheDefaultLogoIsAWebAddressAndTheDevFlavourNamesItsSettings)
{
    QTemporaryDir dir;
    const QString env = dir.filePath(".env");
    // Addresses with http or https are used, without the blanks around them. Other schemes, an
    // empty value and a bare file name all give an empty logo address.
    const struct {
        const char *value;
        const char *used;
    } logos[] = {{"https://cdn.test/logo.png", "https://cdn.test/logo.png"}, {" http://127.0.0.1:8787/media/a.png ", "http://127.0.0.1:8787/media/a.png"},
                 {"file:///etc/passwd", ""}, {"javascript:alert(1)", ""}, {"", ""}, {"logo.png", ""}};
    for (const auto &l : logos) {
        // WriteOnly truncates the file, so in each round it holds the one line of that row.
        QFile f(env);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("DEFAULT_PHARMACY_LOGO_URL=") + l.value + "\n");
        f.close();
        // The settings loaded for the row before are dropped first, so each row is judged by its
        // own file.
        EnvConfig::resetForTests();
        EnvConfig::loadFile(env);
        EXPECT_EQ(EnvConfig::defaultPharmacyLogoUrl(), QString::fromLatin1(l.used)) << l.value;
    }
    EnvConfig::resetForTests();
    // Read from the Qt resources built into the program and not from the temporary folder, so this
    // part checks the settings that are shipped for that flavour.
    EnvConfig::loadFile(QStringLiteral(":/assets/.env.dev"));
    EXPECT_TRUE(EnvConfig::defaultPharmacyLogoUrl().endsWith(QStringLiteral("/media/pharmacy-default-logo.png")));
    EXPECT_NE(EnvConfig::supportWhatsAppNumberNarrow(), EnvConfig::supportWhatsAppNumber());
    EXPECT_FALSE(EnvConfig::supportWhatsAppNumberNarrow().isEmpty());
    // A link counts as usable when socialLink gives an address back.
    // ContactLinksFollowTheWindowAndReportARefusal shows the other outcome, the message in place
    // of a launch.
    for (const QString &link : {EnvConfig::facebookUrl(), EnvConfig::xUrl(), EnvConfig::instagramUrl(), EnvConfig::linkedInUrl()})
        EXPECT_TRUE(CustomConnectUs::socialLink(link).has_value()) << link.toStdString();
    // This test has no fixture whose TearDown could do it, so it drops the loaded settings itself.
    EnvConfig::resetForTests();
}

// --- the pharmacy data page

TEST_F(PagesTest, TheManagerEditsThePharmacyAndSeesItAfterReopening)
{
    signInDemoManagerAndSync();
    const QString org = demoOrganizationId;
    // Asks whether the widget would be visible if the page were shown, so what lies above the page
    // does not matter. A widget that was not built counts as not shown, which lets one call cover
    // both cases.
    const auto shows = [](QWidget *page, const char *name) {
        QWidget *w = page->findChild<QWidget *>(name);
        return w && w->isVisibleTo(page);
    };
    // A pharmacy without a logo: while it loads, the standalone page is only its loading indicator;
    // then the application's logo stands in the top band.
    LocalDbQueries::exec(QStringLiteral("UPDATE organizations SET logo = NULL WHERE id = ?"), {org});
    // The logo is held twice, in the database row and in the stored role. Both are emptied: the
    // row with NULL and the role with the word null, which the logo clean-up reads as no logo.
    editRole([](Json &role) { role["organization"]["logo"] = "null"; });
    // Opened with show() and not with openProfile(), since openProfile() waits for the load to end
    // and the loading state would be over before the checks below.
    auto *loading = show(new PharmacyProfileScreen(false), "/pharmacy_profile_Screen");
    EXPECT_TRUE(shows(loading, "settings_frame_loading"));
    EXPECT_FALSE(shows(loading, "settings_top_band"));
    EXPECT_FALSE(shows(loading, "SettingsDrawer"));
    ASSERT_EVENTUALLY(!loading->isLoading());
    EXPECT_FALSE(shows(loading, "settings_frame_loading"));
    EXPECT_TRUE(shows(loading, "settings_top_band"));
    EXPECT_TRUE(shows(loading, "SettingsDrawer"));
    EXPECT_TRUE(shows(loading, "settings_logo"));
    EXPECT_FALSE(shows(loading, "pharmacy_band_logo"));
    AppNavigator::pop();

    // A second page, built after the first was popped. This one is loaded to the end before its
    // fields are read.
    auto *page = openProfile();
    EXPECT_EQ(page->nameController()->field()->text(), QStringLiteral("Kavelo Demo Pharmacy"));
    EXPECT_EQ(page->mobile1Controller()->field()->text(), QStringLiteral("+966500000000"));
    EXPECT_FALSE(page->nameController()->field()->isReadOnly());
    EXPECT_NE(find<PharmacySealsCard>("pharmacy_seals"), nullptr);
    EXPECT_NE(find<CustomButton>("pharmacy_save"), nullptr);
    EXPECT_EQ(find<QWidget>("pharmacy_read_only"), nullptr);
    // The demo pharmacy takes no students: no join code.
    EXPECT_EQ(find<QWidget>("pharmacy_join_code"), nullptr);

    // The phones hold phone numbers and the tax id letters and digits: the rest stays with its reason.
    const QString phoneBefore = page->mobile2Controller()->field()->text();
    // Kept so that the field can be put back after the refused text has been tried.
    const QString taxIdBefore = page->taxIdController()->field()->text();
    // insert() puts the text in at the cursor, as a paste does. The expected value is the old text
    // followed by the new one, so nothing may be filtered out of the field, not even the letters
    // in a phone number.
    page->mobile2Controller()->field()->insert(QStringLiteral("0599abc777"));
    page->taxIdController()->field()->insert(QStringLiteral(u"300😀"));
    EXPECT_EQ(page->mobile2Controller()->field()->text(), phoneBefore + "0599abc777");
    EXPECT_EQ(page->taxIdController()->field()->text(), taxIdBefore + QStringLiteral(u"300😀"));
    EXPECT_FALSE(InputRule::shownRefusal(page->taxIdController()->field()).isEmpty());
    // Puts the tax id back, so that the emoji does not get the saves below refused for a reason
    // they do not test.
    page->taxIdController()->field()->setText(taxIdBefore);

    // Both phones empty: the red line and nothing written.
    const QString before = column("updated_at", org);
    page->mobile1Controller()->field()->setText(QString());
    page->mobile2Controller()->field()->setText(QString());
    // The save is awaited directly, so its message and its red line are settled when the checks
    // run.
    awaitTask(page->_updatePharmacyProfile());
    EXPECT_TRUE(page->phoneError());
    EXPECT_TRUE(find<QWidget>("pharmacy_phone_error")->isVisibleTo(page));
    EXPECT_TRUE(snacks.shown(QStringLiteral("Please enter at least one phone number")));
    // A save stamps updated_at, so an unchanged value shows that the row was not written.
    EXPECT_EQ(column("updated_at", org), before);

    // A phone of blanks passes and is stored empty; the pharmacy's logo, which the user did not touch, stays.
    LocalDbQueries::exec(QStringLiteral("UPDATE organizations SET logo = 'https://old.test/logo.png' WHERE id = ?"), {org});
    editRole([](Json &role) { role["organization"]["logo"] = "https://old.test/logo.png"; });
    // The page on screen was loaded before the logo changed, so it is closed and opened again to
    // work with the new values.
    AppNavigator::pop();
    page = openProfile();
    page->addressController()->field()->setText(QStringLiteral("  7 Harbour Road  "));
    page->mobile1Controller()->field()->setText(QStringLiteral("   "));
    page->mobile2Controller()->field()->setText(QStringLiteral(" 0599111222 "));
    awaitTask(page->_updatePharmacyProfile());
    EXPECT_TRUE(snacks.shown(QStringLiteral("Pharmacy profile updated successfully!")));
    EXPECT_FALSE(page->phoneError());
    // The blanks around the address and the second phone are gone in the row, and the first phone,
    // made of blanks alone, is stored as empty text.
    EXPECT_EQ(column("address", org), QStringLiteral("7 Harbour Road"));
    EXPECT_EQ(column("phone_num_1", org), QString());
    EXPECT_EQ(column("phone_num_2", org), QStringLiteral("0599111222"));
    EXPECT_EQ(column("logo", org), QStringLiteral("https://old.test/logo.png"));
    // The profile save writes its time without a trailing Z, while the join code save ends it with
    // one, as JoinCodeIsTypedNormalisedGeneratedOrRefused checks. Code that compares the two as
    // text must reckon with both forms.
    EXPECT_FALSE(column("updated_at", org).endsWith(QLatin1Char('Z')));
    // ps_crud is the upload queue of PowerSync. A row in it shows that the save went through the
    // synced table and will be sent.
    EXPECT_GT(LocalDbQueries::count("ps_crud"), 0);
    // The stored selected role carries the new values.
    const std::optional<Roles> role = registry->get<AuthService>().getAccountRole();
    ASSERT_TRUE(role && role->organization);
    EXPECT_EQ(role->organization->address, std::optional<QString>("7 Harbour Road"));
    // The emptied phone is present as empty text and not absent: the optional holds a value, and
    // that value is "".
    EXPECT_EQ(role->organization->phoneNum, std::optional<QString>(""));
    EXPECT_EQ(role->organization->logo, std::optional<QString>("https://old.test/logo.png"));

    // The kept logo stands in the band, in place of the application's, at once and after reopening.
    EXPECT_TRUE(shows(page, "pharmacy_band_logo"));
    EXPECT_FALSE(shows(page, "settings_logo"));
    AppNavigator::pop();
    page = openProfile();
    EXPECT_EQ(page->addressController()->field()->text(), QStringLiteral("7 Harbour Road"));
    EXPECT_TRUE(shows(page, "pharmacy_band_logo"));
    EXPECT_FALSE(shows(page, "settings_logo"));
}

// The logo beside the settings header is one: the pharmacy's where it has one, the application's mark
// only where it has none, on the settings screen before and after the pharmacy data page is opened
// over it (as the setup list's "Open" does) and on that page itself.
// The table of untidy values over Pharmacy Data's second mobile and tax id: each is stored exactly as
// typed or the save is refused with the field's message, nothing written.
TEST_F(PagesTest, ThePharmacyDataStoresWhatWasTypedOrRefusesTheSaveWithTheFieldsMessage)
{
    signInDemoManagerAndSync();
    const QString org = demoOrganizationId;
    // Gives a fresh page on each call: the one from the call before is popped if there is one. The
    // first mobile gets a valid number, because with both phones empty the save would be refused
    // by the rule on phones and not for the value under test.
    const auto openPage = [this]() -> QWidget * {
        if (AppNavigator::canPop())
            AppNavigator::pop();
        PharmacyProfileScreen *page = openProfile();
        page->mobile1Controller()->field()->setText(QStringLiteral("0599111222"));
        return page;
    };
    const auto save = [](QWidget *page) { clickFormSave(page, "pharmacy_save"); };
    // Every write queues an upload; the queue itself shrinks as the sync sends it, so its counter is read.
    const auto writes = [] {
        // The sequence number of an autoincrement table rises with each insert and does not fall
        // when rows are deleted, so the difference between two readings counts the writes.
        // COALESCE gives 0 while the queue has had no insert yet.
        return LocalDbQueries::value(QStringLiteral("SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'ps_crud'), 0)")).toInt();
    };
    // Makes a reader for one column. The organization id is copied into it, and the name is kept
    // as a pointer, which is fine for the string literals passed here but would not be for a
    // temporary string.
    const auto stored = [this, org](const char *name) {
        return [this, org, name]() -> std::optional<QString> { return column(QString::fromLatin1(name), org); };
    };
    // Takes the page's getter for a field as a member pointer and makes a function that works on a
    // plain QWidget, the form the table runner calls. A missing or hidden error line gives an
    // empty text, which means no message.
    const auto messageOf = [](LabeledTextField *(PharmacyProfileScreen::*f)() const) {
        return [f](QWidget *page) {
            LabeledTextField *field = (static_cast<PharmacyProfileScreen *>(page)->*f)();
            QLabel *line = field->findChild<QLabel *>("labeled_field_error");
            return line && line->isVisibleTo(field) ? line->text() : QString();
        };
    };
    // Both rows share the opening, the save and the write counter. They differ in the field typed
    // into, the column read back and the place of the message.
    runTypedValueTable({
        {"Pharmacy Data × Mobile 2", TypedKind::phone, openPage,
         [](QWidget *p) -> QLineEdit * { return static_cast<PharmacyProfileScreen *>(p)->mobile2Controller()->field(); }, save,
         writes, stored("phone_num_2"), nullptr, messageOf(&PharmacyProfileScreen::mobile2Controller)},
        {"Pharmacy Data × Tax ID", TypedKind::taxId, openPage,
         [](QWidget *p) -> QLineEdit * { return static_cast<PharmacyProfileScreen *>(p)->taxIdController()->field(); }, save,
         writes, stored("tax_id"), nullptr, messageOf(&PharmacyProfileScreen::taxIdController)},
    });
}

TEST_F(PagesTest, TheSettingsBandShowsOneLogoBeforeAndAfterThePharmacyDataIsOpened)
{
    signInDemoManagerAndSync();
    const QString org = demoOrganizationId;
    // Names what the band shows in one string: the picture's address, "K" for the application's
    // mark, or nothing. The picture is asked first, so "K" also tells that no visible pharmacy
    // picture was found.
    const auto shown = [](QWidget *page) -> QString {
        if (auto *picture = page->findChild<NetworkPicture *>("pharmacy_band_logo_picture"); picture && picture->isVisibleTo(page))
            return picture->reference();
        QWidget *mark = page->findChild<QWidget *>("settings_logo");
        return mark && mark->isVisibleTo(page) ? QStringLiteral("K") : QString();
    };
    const struct {
        const char *logo;
        const char *shows;
    } cases[] = {{"https://old.test/logo.png", "https://old.test/logo.png"}, {"null", "K"}};
    // Both cases walk the same path: the settings screen alone, the data page over it, and the
    // settings screen again once that page is closed. The second pop removes the settings screen
    // too, so the next case builds one from its own logo.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logo);
        const QString logo = QString::fromLatin1(c.logo);
        // The text "null" in the table stands for no logo. In the row it is bound as an empty
        // QVariant, which stores a real NULL, while the role below gets the word itself.
        LocalDbQueries::exec(QStringLiteral("UPDATE organizations SET logo = ? WHERE id = ?"),
                             {logo == QLatin1String("null") ? QVariant() : QVariant(logo), org});
        editRole([logo](Json &role) { role["organization"]["logo"] = logo.toStdString(); });
        auto *settings = show(new SettingsScreen(), "/setting_Screen");
        EXPECT_EQ(shown(settings), QString::fromLatin1(c.shows));
        PharmacyProfileScreen *page = openProfile();
        EXPECT_EQ(shown(page), QString::fromLatin1(c.shows));
        AppNavigator::pop();
        EXPECT_EQ(shown(settings), QString::fromLatin1(c.shows));
        AppNavigator::pop();
    }
}

TEST_F(PagesTest, JoinCodeIsTypedNormalisedGeneratedOrRefused)
{
    signInDemoManagerAndSync();
    const QString org = demoOrganizationId;
    // Only a pharmacy whose flag is exactly 1 shows the section.
    for (const QVariant &flag : {QVariant(), QVariant(0), QVariant(2)}) {
        // No flag, 0 and 2 all hide the section, so a test for "not zero" on the page would fail
        // here at 2.
        LocalDbQueries::exec(QStringLiteral("UPDATE organizations SET students_enabled = ? WHERE id = ?"), {flag, org});
        openProfile();
        EXPECT_EQ(find<QWidget>("pharmacy_join_code"), nullptr) << flag.toString().toStdString();
        AppNavigator::pop();
    }
    // The flag is now 1 but there is no code yet, so the section appears with its line for a
    // missing code.
    LocalDbQueries::exec(QStringLiteral("UPDATE organizations SET students_enabled = 1, join_code = NULL WHERE id = ?"), {org});
    PharmacyProfileScreen *page = openProfile();
    ASSERT_NE(find<QWidget>("pharmacy_join_code"), nullptr);
    EXPECT_NE(find<QWidget>("join_code_none"), nullptr);

    // Runs one edit from start to end. The task starts at once and stops at its dialog, which then
    // has to be awaited, filled in and answered before the task can finish. Awaiting it first
    // would wait for an answer that nobody gives.
    auto enter = [&](const QString &typed) {
        QCoro::Task<void> edit = page->_editJoinCode();
        ASSERT_EVENTUALLY(joinDialog() != nullptr);
        QLineEdit *field = joinDialog()->field();
        // The dialog opens with the present code in its field, so without this the typed text
        // would be mixed with it.
        field->clear();
        QTest::keyClicks(field, typed);
        click(joinDialog()->findChild<QWidget *>("join_code_save"));
        // A QCoro task can be moved but not copied, hence the move. When it returns, the write and
        // its message are done and the caller can check both.
        awaitTask(std::move(edit));
    };
    enter(QStringLiteral(" ab-12 cd "));
    EXPECT_EQ(column("join_code", org), QStringLiteral("AB12CD"));
    EXPECT_TRUE(column("updated_at", org).endsWith(QLatin1Char('Z')));
    EXPECT_TRUE(snacks.shown(QStringLiteral("Join code updated")));
    ASSERT_NE(find<QLabel>("join_code_text"), nullptr);
    EXPECT_EQ(find<QLabel>("join_code_text")->text(), QStringLiteral("AB12CD"));

    // Normalised to AB1, three characters, one below the lower limit. The code stored before has
    // to stay.
    enter(QStringLiteral("ab1"));
    EXPECT_TRUE(snacks.shown(QStringLiteral("alert"), QStringLiteral("The code must be 4 to 12 letters and numbers.")));
    EXPECT_EQ(column("join_code", org), QStringLiteral("AB12CD"));

    // A blank answer asks for a new code. "- - -" belongs here because normalising leaves nothing
    // of it. The page must hold the same code as the row, so nobody reads out one that was not
    // stored.
    for (const QString &empty : {QString(), QStringLiteral("- - -")}) {
        enter(empty);
        const QString generated = column("join_code", org);
        EXPECT_EQ(generated.size(), 6);
        EXPECT_TRUE(PharmacyProfileScreen::_isValidJoinCode(generated));
        EXPECT_EQ(page->joinCode(), std::optional<QString>(generated));
    }

    // At most twelve characters can be typed; Cancel writes nothing.
    const QString kept = column("join_code", org);
    // Done by hand and not through enter(), because the content of the field is checked before the
    // dialog is answered, and the answer is Cancel.
    QCoro::Task<void> edit = page->_editJoinCode();
    ASSERT_EVENTUALLY(joinDialog() != nullptr);
    EXPECT_EQ(joinDialog()->field()->text(), kept);
    joinDialog()->field()->clear();
    QTest::keyClicks(joinDialog()->field(), QStringLiteral("ABCDEFGHJKMNP"));
    // Thirteen letters were typed and the last one, P, did not go in. The field itself stops at
    // the upper limit of twelve.
    EXPECT_EQ(joinDialog()->field()->text(), QStringLiteral("ABCDEFGHJKMN"));
    click(joinDialog()->findChild<QWidget *>("join_code_cancel"));
    awaitTask(std::move(edit));
    EXPECT_EQ(column("join_code", org), kept);

    // The code shown is copied as stored.
    click(find<QWidget>("join_code_box"));
    EXPECT_EQ(QApplication::clipboard()->text(), kept);
    EXPECT_TRUE(snacks.shown(QStringLiteral("Join code copied")));
}

TEST_F(PagesTest, AnEmployeeReadsThePharmacyButCannotSaveOrSeeTheCode)
{
    signInDemoManagerAndSync();
    const QString org = demoOrganizationId;
    // The flag is on and a code is stored, so the section can be missing below just because of the
    // employee role.
    LocalDbQueries::exec(QStringLiteral("UPDATE organizations SET students_enabled = 1, join_code = 'KEEP22' WHERE id = ?"), {org});
    editRole([](Json &role) { role["type"] = "employee"; });
    PharmacyProfileScreen *page = openProfile();
    for (LabeledTextField *field : {page->nameController(), page->addressController(), page->mobile1Controller(),
                                    page->mobile2Controller(), page->taxIdController()})
        EXPECT_TRUE(field->field()->isReadOnly());
    EXPECT_EQ(find<QWidget>("pharmacy_join_code"), nullptr);
    EXPECT_EQ(find<QWidget>("pharmacy_seals"), nullptr);
    EXPECT_EQ(find<QWidget>("pharmacy_save"), nullptr);
    EXPECT_NE(find<QWidget>("pharmacy_read_only"), nullptr);
    const QString before = column("updated_at", org);
    // There is no save button for an employee, yet the method is called directly: it checks the
    // role on its own and does not rely on the button being hidden.
    awaitTask(page->_updatePharmacyProfile());
    EXPECT_TRUE(snacks.shown(QStringLiteral("Only the pharmacy manager can edit these details")));
    EXPECT_EQ(column("updated_at", org), before);

    // A manager whose rights end while the join code dialog is open writes nothing.
    editRole([](Json &role) { role["type"] = "manager"; });
    // The page on screen was built for the employee, so a new one is opened after the role has
    // changed to manager.
    AppNavigator::pop();
    page = openProfile();
    QCoro::Task<void> edit = page->_editJoinCode();
    ASSERT_EVENTUALLY(joinDialog() != nullptr);
    // The role changes while the edit waits at its dialog. What counts is the role after the
    // answer, so the edit has to look at it again before it writes.
    editRole([](Json &role) { role["type"] = "employee"; });
    // Typed without clearing the field. NEW9 alone has four characters and KEEP22NEW9 has ten,
    // both within the limits, so the length cannot be what stops the write.
    QTest::keyClicks(joinDialog()->field(), QStringLiteral("NEW9"));
    click(joinDialog()->findChild<QWidget *>("join_code_save"));
    awaitTask(std::move(edit));
    EXPECT_EQ(column("join_code", org), QStringLiteral("KEEP22"));
}

// --- phone notification switches

TEST_F(PagesTest, SwitchesFollowTheStoredRowsOfThisUserAndPharmacy)
{
    const QString org = signInPublishAndSync(kDemoManager);
    const QString user = registry->get<AuthService>().getCurrentUser()->id.value_or(QString());
    const QString prefs = QStringLiteral("notification_preferences");
    // Puts a switch straight into the table, past the page. The pharmacy is a QVariant so that a
    // row can also be stored without one.
    auto row = [&](const QString &group, const QVariant &organization, int enabled) {
        LocalDbQueries::exec(QStringLiteral("INSERT INTO notification_preferences (id, user_id, organization_id, group_key, enabled) "
                                            "VALUES (uuid(), ?, ?, ?, ?)"),
                             {user, organization, group, enabled});
    };
    // Left under an old key on purpose: after the page has loaded, the entry must be gone, and its
    // value must not count as a switch.
    AppStorage::box().write(QStringLiteral("notification_prefs_mobile"), Json(true));

    // The page's read of one user's switches seeks the owner index, whatever the other users store.
    EXPECT_TRUE(LocalDbQueries::queryPlan(QStringLiteral("SELECT group_key, organization_id, enabled FROM notification_preferences "
                                                          "WHERE user_id = ? AND (organization_id IS NULL OR organization_id = ?)"),
                                          {user, org})
                    .contains(QStringLiteral("notification_prefs_owner")));

    // Without rows everything is on.
    auto *page = show(new NotificationScreen(false), "/notifications_screen");
    ASSERT_EVENTUALLY(!page->isLoading());
    EXPECT_FALSE(AppStorage::box().read(QStringLiteral("notification_prefs_mobile")).has_value());
    EXPECT_TRUE(page->allOn());
    EXPECT_TRUE(page->masterToggle()->value());
    // "Applies to " is exactly 11 characters long. The rest of the line depends on the pharmacy,
    // so it is left out of the comparison.
    EXPECT_EQ(find<QLabel>("notifications_scope_line")->text().left(11), QStringLiteral("Applies to "));
    AppNavigator::pop();

    // Rows of another pharmacy, a pharmacy row without one and a catalogue row with one are not this page's.
    row(QStringLiteral("inventory"), QStringLiteral("other-org"), 0);
    row(QStringLiteral("cash"), QVariant(), 0);
    row(QStringLiteral("catalog"), org, 0);
    // The one planted row that belongs to this page: this user, this pharmacy, and a group that is
    // stored per pharmacy. It alone turns a switch off below.
    row(QStringLiteral("zakat"), org, 0);
    page = show(new NotificationScreen(false), "/notifications_screen");
    ASSERT_EVENTUALLY(!page->isLoading());
    for (const QString &group : NotificationScreen::switchableGroups())
        EXPECT_EQ(page->value(group), group != QStringLiteral("zakat")) << group.toStdString();
    // One group that is off is enough to turn the master switch off. Switching that group on again
    // brings the master back.
    EXPECT_FALSE(page->masterToggle()->value());
    page->toggleOf(QStringLiteral("zakat"))->click();
    EXPECT_TRUE(page->masterToggle()->value());

    // Two quick taps on a group without a row leave one row, holding the last value.
    page->toggleOf(QStringLiteral("inventory"))->click();
    // The first tap has turned the group off. The two that follow turn it on and off again without
    // waiting for the writes, so the value to be found is off.
    EXPECT_FALSE(page->masterToggle()->value());
    page->toggleOf(QStringLiteral("inventory"))->click();
    page->toggleOf(QStringLiteral("inventory"))->click();
    const QString own = QStringLiteral("user_id = ? AND group_key = ? AND organization_id = ?");
    // Waits for the last value to be stored. The row planted for the other pharmacy does not
    // count, because the condition names this one.
    ASSERT_EVENTUALLY(LocalDbQueries::count(prefs, own + QStringLiteral(" AND enabled = 0"), {user, QStringLiteral("inventory"), org}) == 1);
    // Lets writes that are still on their way run before the second count. That count leaves the
    // value out, so a second row with either value would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(LocalDbQueries::count(prefs, own, {user, QStringLiteral("inventory"), org}), 1);

    // The master switch writes every group, the catalogue one without a pharmacy.
    awaitTask(page->_setAll(false));
    // Seven groups are stored for the pharmacy and the catalogue group without one, eight in all.
    // The catalogue row planted with a pharmacy falls outside both counts: the first leaves the
    // group out and the second asks for no pharmacy.
    EXPECT_EQ(LocalDbQueries::count(prefs, QStringLiteral("user_id = ? AND organization_id = ? AND group_key <> 'catalog' AND enabled = 0"), {user, org}), 7);
    EXPECT_EQ(LocalDbQueries::count(prefs, QStringLiteral("user_id = ? AND group_key = 'catalog' AND organization_id IS NULL AND enabled = 0"), {user}), 1);
    AppNavigator::pop();
    page = show(new NotificationScreen(false), "/notifications_screen");
    // The new page knows nothing of the old one's state, so its values have to come from the
    // stored rows.
    ASSERT_EVENTUALLY(!page->isLoading());
    EXPECT_FALSE(page->value(QStringLiteral("inventory")));
    EXPECT_FALSE(page->masterToggle()->value());
}

TEST_F(PagesTest, WithoutAPharmacyOnlyTheAccountSwitchAndTheMasterReact)
{
    signInPublishAndSync(kDemoManager);
    const QString user = registry->get<AuthService>().getCurrentUser()->id.value_or(QString());
    struct Case {
        Json organization;
        QString scope;
    };
    // The first case has no pharmacy at all. The second has one whose name is just blanks, and the
    // line then uses its general wording and not an empty name.
    for (const Case &c : {Case{Json(), QStringLiteral("No pharmacy is selected, so the pharmacy-scoped groups cannot be set right now.")},
                          Case{Json{{"id", "org-x"}, {"name", "   "}},
                               QStringLiteral("Applies to the current pharmacy only — if you work in more than one pharmacy, set each one "
                                              "from inside it.")}}) {
        editRole([&](Json &role) {
            // A role without a pharmacy lacks the key altogether, so it is erased and not set to
            // null.
            if (c.organization.is_null())
                role.erase("organization");
            else
                role["organization"] = c.organization;
        });
        auto *page = show(new NotificationScreen(false), "/notifications_screen");
        ASSERT_EVENTUALLY(!page->isLoading());
        EXPECT_EQ(find<QLabel>("notifications_scope_line")->text(), c.scope);
        // For the blank name just the line is of interest. The checks after this block belong to
        // the case without a pharmacy.
        if (!c.organization.is_null()) {
            AppNavigator::pop();
            continue;
        }
        // The catalogue group is stored without a pharmacy, so it is the one switch that can still
        // be set.
        for (const QString &group : NotificationScreen::switchableGroups())
            EXPECT_EQ(page->toggleOf(group)->isEnabled(), group == QStringLiteral("catalog")) << group.toStdString();
        // A tap on a switch that is turned off for use must leave its value alone.
        page->toggleOf(QStringLiteral("stocktaking"))->click();
        EXPECT_TRUE(page->value(QStringLiteral("stocktaking")));
        awaitTask(page->_setAll(false));
        EXPECT_FALSE(page->value(QStringLiteral("catalog")));
        EXPECT_TRUE(page->value(QStringLiteral("stocktaking")));
        EXPECT_FALSE(page->masterToggle()->value());
        // The first count covers all rows of the user and the second the catalogue row, and both
        // are 1. So the master switch has stored nothing for the groups that need a pharmacy.
        EXPECT_EQ(LocalDbQueries::count(QStringLiteral("notification_preferences"), QStringLiteral("user_id = ?"), {user}), 1);
        EXPECT_EQ(LocalDbQueries::count(QStringLiteral("notification_preferences"),
                                        QStringLiteral("user_id = ? AND group_key = 'catalog' AND organization_id IS NULL"), {user}),
                  1);
        AppNavigator::pop();
    }
}

// --- notices to staff

namespace {

// The number of staff and the set of their ids are given apart, so a test can build a target whose
// ids do not cover its number.
StaffNotificationTarget target(const char *id, int count, QSet<QString> ids, const char *name = "Branch")
{
    return StaffNotificationTarget{QString::fromLatin1(id), QString::fromLatin1(name), count, std::move(ids)};
}

} // namespace

TEST(StaffNotificationSelectionRules, CountResolveAndToggle)
{
    // u3 works in both branches. Adding the numbers gives 3 + 2 = 5, while the two id sets
    // together hold 4 people, and 4 is what the first case expects.
    const StaffNotificationTarget a = target("A", 3, {"u1", "u2", "u3"});
    const StaffNotificationTarget b = target("B", 2, {"u3", "u4"});
    // Two staff are reported but one id is listed, so people in both branches cannot be told
    // apart. The second case then expects the plain sum 3 + 2 = 5, although the ids alone would
    // give 4.
    const StaffNotificationTarget bShort = target("B", 2, {"u4"});
    const StaffNotificationSelection all;
    // The selections are constant, and withAll and toggle give back a new one. That is why the
    // rows below can all start from the same "none".
    const StaffNotificationSelection none = all.withAll(false);
    const struct {
        StaffNotificationSelection selection;
        QList<StaffNotificationTarget> targets;
        int recipients;
        QStringList ids;
    } cases[] = {
        {all, {a, b}, 4, {"A", "B"}},
        {all, {a, bShort}, 5, {"A", "B"}},
        {none, {a, b}, 0, {}},
        {none.toggle("B").toggle("A"), {a, b}, 4, {"A", "B"}},
        {none.toggle("B"), {a, b}, 2, {"B"}},
        {none.toggle("A").toggle("A"), {a, b}, 0, {}},
        {all, {}, 0, {}},
    };
    // resolve() follows the order of the targets and not that of the ticks: B ticked before A
    // still gives A, B. Two toggles of the same id cancel each other, and no targets give no
    // recipients even when all are chosen.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids.join(',').toStdString());
        EXPECT_EQ(c.selection.recipients(c.targets), c.recipients);
        EXPECT_EQ(c.selection.resolve(c.targets), c.ids);
    }
    // Ticks survive a switch to all and back.
    const StaffNotificationSelection ticked = none.toggle("B").withAll(true).withAll(false);
    EXPECT_EQ(ticked.chosenIds, QStringList{"B"});
    EXPECT_FALSE(ticked.allPharmacies);
}

namespace {

// Answers the page's three operations as a test scripts them.
struct FakeStaffServer {
    // One answer per load, in order of the calls. The last one is repeated for later loads, and an
    // entry without a value stands for a load that brought no list.
    QList<std::optional<QList<StaffNotificationTarget>>> targetAnswers;
    // Delay of each load by its number. Loads beyond the end of the list answer without waiting.
    QList<int> targetDelaysMs;
    int targetCalls = 0;
    int historyCalls = 0;
    QList<QStringList> sent;
    StaffNotificationSendResult sendAnswer{true, 4, std::nullopt, std::nullopt};
    QList<StaffNotificationHistoryItem> history;

    // The three functions given to the page point back to this object, so it must stay alive while
    // one of their calls is still running.
    SendStaffNotificationScreen *page()
    {
        return new SendStaffNotificationScreen(
            true,
            [this]() -> QCoro::Task<std::optional<QList<StaffNotificationTarget>>> {
                // The number of the call is taken before the wait. By the time a slow call wakes
                // up, a later one has already raised the counter, and reading it then would give
                // the wrong answer.
                const int call = targetCalls++;
                const int delay = call < targetDelaysMs.size() ? targetDelaysMs[call] : 0;
                if (delay > 0)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
                // With one answer and three calls, the second and third get index 0 again. With no
                // answers the index is -1, for which QList::value returns an empty optional.
                co_return targetAnswers.value(std::min(call, int(targetAnswers.size()) - 1));
            },
            [this](QString title, QString body, QStringList ids) -> QCoro::Task<StaffNotificationSendResult> {
                // Each send becomes one flat list: title, message and then the ids, in the order
                // the page gave them.
                sent << (QStringList{title, body} + ids);
                co_return sendAnswer;
            },
            [this]() -> QCoro::Task<std::optional<QList<StaffNotificationHistoryItem>>> {
                ++historyCalls;
                co_return history;
            });
    }
};

} // namespace

TEST_F(PagesTest, TheStaffComposerChecksCountsAndResetsAfterASend)
{
    FakeStaffServer server;
    const QList<StaffNotificationTarget> first{target("A", 9, {}, "Old")};
    const QList<StaffNotificationTarget> targets{target("A", 3, {"u1", "u2", "u3"}, "North"), target("B", 2, {"u3", "u4"}, "South")};
    // The first load answers last: the newer one wins.
    server.targetAnswers = {first, targets};
    // The load from the opening waits 150 ms and brings one branch, while the one started below
    // answers at once with two.
    server.targetDelaysMs = {150, 0};
    SendStaffNotificationScreen *page = show(server.page(), "/send_staff_notification_screen");
    // Started without waiting, so that two loads are on their way at the same time.
    startDetached(page->_load(), page);
    ASSERT_EVENTUALLY(page->targets().has_value());
    EXPECT_EQ(page->targets()->size(), 2);
    // Longer than the 150 ms of the first load, so its old answer has arrived by now. The list
    // must still hold two branches.
    QTest::qWait(250);
    EXPECT_EQ(page->targets()->size(), 2);
    // Three staff and two staff with u3 in both make 4 different people.
    EXPECT_EQ(page->reachLine()->text(), QStringLiteral("This will reach 4 staff"));

    tap("staff_notif_mode_chosen");
    EXPECT_EQ(page->reachLine()->text(), QStringLiteral("This will reach 0 staff"));
    EXPECT_TRUE(page->reachLine()->styleSheet().contains(QStringLiteral("#ef4444")));

    // The checks run in the order title, message, pharmacies. No branch is ticked in any row, yet
    // the first two rows get the message for their own field, so the earliest fault is the one
    // reported.
    const struct {
        QString title, message, refusal;
    } refusals[] = {
        {QStringLiteral("   "), QStringLiteral("Text"), QStringLiteral("Write a title")},
        {QStringLiteral("Stock day"), QStringLiteral("  "), QStringLiteral("Write the message")},
        {QStringLiteral("Stock day"), QStringLiteral("Count the fridge"), QStringLiteral("Choose at least one pharmacy")},
    };
    for (const auto &r : refusals) {
        page->titleField()->field()->setText(r.title);
        page->messageField()->setPlainText(r.message);
        awaitTask(page->_submit());
        EXPECT_TRUE(snacks.shown(r.refusal)) << r.refusal.toStdString();
    }
    // Three refused attempts and no call: the checks come before the request.
    EXPECT_TRUE(server.sent.isEmpty());

    // Ticked in reverse order, sent in list order; the ticks outlive a switch to all and back.
    tap("staff_notif_target_B");
    tap("staff_notif_target_A");
    tap("staff_notif_mode_all");
    tap("staff_notif_mode_chosen");
    // The ticks are kept in the order they were made. The order of the list comes in when the
    // notice is sent, as the check of the sent ids shows.
    EXPECT_EQ(page->selection().chosenIds, (QStringList{"B", "A"}));
    EXPECT_EQ(page->reachLine()->text(), QStringLiteral("This will reach 4 staff"));

    page->titleField()->field()->clear();
    // 130 characters are typed and the title keeps 120. The message is cut from 1005 to 1000 even
    // though its text is set in one go and not typed.
    QTest::keyClicks(page->titleField()->field(), QString(130, QLatin1Char('t')));
    EXPECT_EQ(page->titleField()->field()->text().size(), 120);
    page->messageField()->setPlainText(QString(1005, QLatin1Char('m')));
    EXPECT_EQ(page->messageField()->toPlainText().size(), 1000);
    page->titleField()->field()->setText(QStringLiteral("  Stock day  "));
    page->messageField()->setPlainText(QStringLiteral(" Count the fridge "));
    // The submit task stops at the confirm dialog, so it is held here and awaited after the
    // answer. The texts still have their blanks, which must be gone from what is sent.
    QCoro::Task<void> submit = page->_submit();
    ASSERT_EVENTUALLY(openDialog() != nullptr);
    EXPECT_EQ(openDialog()->findChild<QLabel *>("confirm_title")->text(), QStringLiteral("Send this notification?"));
    click(openDialog()->findChild<QWidget *>("confirm_button"));
    awaitTask(std::move(submit));
    ASSERT_EQ(server.sent.size(), 1);
    EXPECT_EQ(server.sent.first(), (QStringList{"Stock day", "Count the fridge", "A", "B"}));
    // The 4 comes from the server's answer in sendAnswer and not from the line on the page.
    EXPECT_TRUE(snacks.shown(QStringLiteral("Notification sent to 4 staff")));
    EXPECT_EQ(page->titleField()->field()->text(), QString());
    EXPECT_EQ(page->messageField()->toPlainText(), QString());
    // Equal to a new selection, so the composer is back at all pharmacies with no ticks left over.
    EXPECT_EQ(page->selection(), StaffNotificationSelection());

    // Every opening of "Sent" reloads it; tapping the open tab does nothing.
    page->_openTab(1);
    page->_openTab(1);
    page->_openTab(0);
    page->_openTab(1);
    // Four calls, two loads: the first opening, nothing for the tab that is already open, nothing
    // for the composer tab, and one more for coming back.
    ASSERT_EVENTUALLY(server.historyCalls == 2);
    EXPECT_NE(find<QWidget>("staff_notif_notice"), nullptr);

    // A long history is laid out slice by slice, each notice once.
    for (int i = 0; i < 130; ++i)
        server.history << StaffNotificationHistoryItem{QString::number(i), QStringLiteral("Notice %1").arg(i), QStringLiteral("Body"), 3,
                                                       {QStringLiteral("North")}, QDateTime(QDate(2026, 12, 1), QTime(9, 30))};
    awaitTask(page->_loadHistory());
    // Cards that were taken out of the page or hidden do not count, so old cards that wait to be
    // deleted cannot make up for missing ones.
    auto cards = [page] {
        int n = 0;
        for (QWidget *card : page->findChildren<QWidget *>("staff_notif_history_card"))
            n += card->parent() && !card->isHidden() ? 1 : 0;
        return n;
    };
    ASSERT_EVENTUALLY(cards() == 130);
    // The number has reached 130 by now. More events are run to see that no further slice adds
    // cards a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(), 130);
    EXPECT_EQ(page->findChild<QLabel *>("staff_notif_history_time")->text(), QStringLiteral("2026-12-01 09:30"));
}

TEST_F(PagesTest, TheChainManagerNotifiesBothBranchesAgainstTheStandIn)
{
    // From here on the page works with the real service functions and the fixture's server, so the
    // whole way from the form to the request body is covered.
    signInPublishAndSync("chain.manager@demo.kavelo.test");
    auto *page = show(new SendStaffNotificationScreen(true, StaffNotificationApi::fetchTargets, StaffNotificationApi::send,
                                                      StaffNotificationApi::fetchHistory),
                      "/send_staff_notification_screen");
    ASSERT_EVENTUALLY_WITHIN(page->targets().has_value(), 10000);
    ASSERT_EQ(page->targets()->size(), 2);
    const QString reach = page->reachLine()->text();
    // The number is taken from the page's own selection and not written down, so the test holds
    // when the demo data has other staff. It must be above 0, or the texts compared would prove
    // little.
    const int n = page->selection().recipients(*page->targets());
    EXPECT_EQ(reach, QStringLiteral("This will reach %1 staff").arg(n));
    EXPECT_GT(n, 0);

    page->titleField()->field()->setText(QStringLiteral("Stock day"));
    page->messageField()->setPlainText(QStringLiteral("Count the fridge"));
    QCoro::Task<void> submit = page->_submit();
    ASSERT_EVENTUALLY(openDialog() != nullptr);
    click(openDialog()->findChild<QWidget *>("confirm_button"));
    awaitTask(std::move(submit));
    ASSERT_EVENTUALLY(snacks.shown(QStringLiteral("Notification sent to %1 staff").arg(n)));
    // The body sent is read back from the server. Both branches appear by id in the order of the
    // page's list, since all pharmacies are chosen at the start.
    const Json body = Json::parse(server->lastRequestBody("POST", "v1/staff-notifications"));
    EXPECT_EQ(body["title"], "Stock day");
    EXPECT_EQ(body["body"], "Count the fridge");
    EXPECT_EQ(body["organization_ids"], Json::array({page->targets()->at(0).id.toStdString(), page->targets()->at(1).id.toStdString()}));
    page->_openTab(1);
    ASSERT_EVENTUALLY_WITHIN(page->history().has_value(), 10000);
    ASSERT_FALSE(page->history()->isEmpty());
    EXPECT_EQ(page->history()->first().title, QStringLiteral("Stock day"));
    EXPECT_NE(find<QLabel>("staff_notif_history_title"), nullptr);
    page->_openTab(0);

    // A refusal for the manager reloads the targets and keeps the texts.
    const int loads = server->requestCount("GET", "v1/staff-notifications/organizations");
    // Scripted for the next POST alone. The text shown to the user has to be the server's own
    // message from this answer.
    server->scriptNext("POST", "v1/staff-notifications", {403, R"({"status":"error","reason":"not_manager","message":"Not your pharmacy"})"});
    page->titleField()->field()->setText(QStringLiteral("Again"));
    page->messageField()->setPlainText(QStringLiteral("Text"));
    submit = page->_submit();
    ASSERT_EVENTUALLY(openDialog() != nullptr);
    click(openDialog()->findChild<QWidget *>("confirm_button"));
    awaitTask(std::move(submit));
    EXPECT_TRUE(snacks.shown(QStringLiteral("Not your pharmacy")));
    // One more load than before the send: the list of pharmacies is fetched again after the
    // refusal.
    ASSERT_EVENTUALLY(server->requestCount("GET", "v1/staff-notifications/organizations") == loads + 1);
    EXPECT_EQ(page->titleField()->field()->text(), QStringLiteral("Again"));

    // An error status shows the refused notice, a dropped answer the offline one.
    server->scriptNext("GET", "v1/staff-notifications/organizations", {500, R"({"message":"down"})"});
    awaitTask(page->_load());
    // The server did answer, with an error, so the text must not blame the connection.
    EXPECT_TRUE(page->targetsRefused());
    EXPECT_EQ(find<QLabel>("staff_notif_notice_text")->text(),
              QStringLiteral("Your internet connection is fine, but the server did not answer this request. Try again later."));
    standin::ScriptedAnswer dropped;
    // No answer at all this time. The load counts as failed but not as refused, and the notice
    // speaks of the connection.
    dropped.drop = true;
    server->scriptNext("GET", "v1/staff-notifications/organizations", dropped);
    awaitTask(page->_load());
    EXPECT_TRUE(page->targetsFailed());
    EXPECT_FALSE(page->targetsRefused());
    ASSERT_EVENTUALLY(find<QLabel>("staff_notif_notice_text") &&
                      find<QLabel>("staff_notif_notice_text")->text() ==
                          QStringLiteral("Could not load your pharmacies. Check your internet connection."));
    // A send whose outcome is unknown is not retried.
    awaitTask(page->_load());
    // Counted after a load that went through, so the form has its pharmacies again, and before the
    // send whose answer is dropped.
    const int posts = server->requestCount("POST", "v1/staff-notifications");
    server->scriptNext("POST", "v1/staff-notifications", dropped);
    page->titleField()->field()->setText(QStringLiteral("Once"));
    page->messageField()->setPlainText(QStringLiteral("Text"));
    submit = page->_submit();
    ASSERT_EVENTUALLY(openDialog() != nullptr);
    click(openDialog()->findChild<QWidget *>("confirm_button"));
    awaitTask(std::move(submit));
    EXPECT_TRUE(snacks.shown(QStringLiteral("Could not confirm the send. Check your connection before retrying, so the notification "
                                            "is not delivered twice.")));
    // Leaves time for a repeated request to show up. The count must have risen by exactly one,
    // since the server may have delivered the notice although its answer was lost.
    QTest::qWait(100);
    EXPECT_EQ(server->requestCount("POST", "v1/staff-notifications"), posts + 1);
}

// --- support and information

TEST_F(PagesTest, QuestionsOpenOneAtATime)
{
    auto *faq = new CustomFAQWidget(&window);
    // A tap on the open question closes it, and a tap on another one moves the opening there. In
    // the last row 0 opens, 2 takes its place, and 0 takes it back.
    const struct {
        QList<int> taps;
        std::optional<int> open;
    } cases[] = {{{1}, 1}, {{1, 1}, std::nullopt}, {{0, 2}, 2}, {{0, 2, 0}, 0}};
    for (const auto &c : cases) {
        // Closes what the row before left open, so each row starts with all questions closed.
        // Toggling the open index is what closes it.
        while (faq->openIndex())
            faq->toggle(*faq->openIndex());
        // The loop variable hides the fixture's tap() inside the loop, so the click goes through
        // click().
        for (int tap : c.taps)
            click(faq->findChild<QWidget *>(QStringLiteral("faq_question_%1").arg(tap)));
        EXPECT_EQ(faq->openIndex(), c.open);
    }
}

TEST_F(PagesTest, ContactLinksFollowTheWindowAndReportARefusal)
{
    QTemporaryDir dir;
    const QString env = dir.filePath(".env");
    QFile f(env);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two different support numbers tell the wide and the narrow form apart, and one link is no
    // web address, to bring about the refusal below.
    f.write("WHATSAPP_BASE_URL=https://wa.me/\nSUPPORT_WHATSAPP_NUMBER=970599000100\nSUPPORT_WHATSAPP_NUMBER_NARROW=970599000101\n"
            "FACEBOOK_URL=https://www.facebook.com/\nX_URL=javascript:alert(1)\n");
    f.close();
    EnvConfig::resetForTests();
    EnvConfig::loadFile(env);

    engine::BinaryMessenger messenger;
    // The channels keep a pointer to this local object, so it is taken away again on the last line
    // of the test, before the object ends.
    PlatformChannels::setMessenger(&messenger);
    engine::MethodChannel launcher(&messenger, QStringLiteral("kavelo/url_launcher"));
    QStringList launched;
    bool canLaunch = true;
    // Plays the host: it notes the address of each launch and answers canLaunch with the flag,
    // which the test can change while the page is open.
    launcher.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("launch"))
            launched << call.arguments.toMap().value("url").toString();
        result.success(call.method == QLatin1String("canLaunch") ? canLaunch : true);
    });

    auto *support = show(new SupportScreen(true), "/support_screen");
    click(find<QWidget>("support_whatsapp"));
    ASSERT_EVENTUALLY(launched.size() == 1);
    EXPECT_EQ(launched.last(), QStringLiteral("https://wa.me/970599000100"));
    // The page stays open. The tap that follows must use the narrow number, so the form is asked
    // at the time of the tap and not remembered from the opening.
    SettingsPageFrame::desktopForTests() = false;
    click(find<QWidget>("support_whatsapp"));
    ASSERT_EVENTUALLY(launched.size() == 2);
    EXPECT_EQ(launched.last(), QStringLiteral("https://wa.me/970599000101"));
    click(find<QWidget>("support_facebook"));
    ASSERT_EVENTUALLY(launched.size() == 3);
    EXPECT_EQ(launched.last(), QStringLiteral("https://www.facebook.com/"));

    // A link that is no web address, or one the host cannot open, gives the message and no launch.
    click(find<QWidget>("support_x"));
    ASSERT_EVENTUALLY(snacks.shown(QStringLiteral("Could not open the link")));
    // The next refusal has the same text, and Snacks::shown also accepts a bar that is still on
    // screen. Without this wait the old bar would pass for the new one.
    ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
    canLaunch = false;
    click(find<QWidget>("support_instagram"));
    ASSERT_EVENTUALLY(snacks.shown(QStringLiteral("Could not open the link")));
    // Still the three launches from before: neither of the two refused links reached the host.
    EXPECT_EQ(launched.size(), 3);
    EXPECT_EQ(support->selectedIndex(), 0);
    PlatformChannels::setMessenger(nullptr);
}

TEST_F(PagesTest, ChatReportAndArchiveKeepTheirSampleContent)
{
    auto *chat = show(new SupportChatScreen(), "SupportChatScreen");
    ASSERT_EQ(chat->messages().size(), 4);
    EXPECT_EQ(chat->findChildren<CustomMessageBubble *>().size(), 4);
    // Blank texts are not sent, so the four sample messages stay the only ones.
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        chat->field()->setText(blank);
        click(find<QWidget>("chat_send"));
    }
    EXPECT_EQ(chat->messages().size(), 4);
    chat->field()->setText(QStringLiteral("  Still there?  "));
    click(find<QWidget>("chat_send"));
    ASSERT_EQ(chat->messages().size(), 5);
    EXPECT_EQ(chat->messages().last().value("text").toString(), QStringLiteral("Still there?"));
    EXPECT_EQ(chat->field()->text(), QString());
    // Collected again after the send, because a list taken earlier would lack the new bubble. The
    // new message has one tick, while the last sample message has two.
    const QList<CustomMessageBubble *> bubbles = chat->findChildren<CustomMessageBubble *>();
    EXPECT_EQ(bubbles.last()->tick(), QStringLiteral("single"));
    EXPECT_EQ(bubbles.at(3)->tick(), QStringLiteral("double"));
    AppNavigator::pop();

    auto *report = show(new ReportScreen(), "ReportScreen");
    // The form is sent empty and then filled in, and the answer is the same both times.
    for (bool filled : {false, true}) {
        if (filled) {
            report->titleField()->field()->setText(QStringLiteral("Printer"));
            report->setReportType(QStringLiteral("Issue"));
            report->setImportance(QStringLiteral("High"));
        }
        click(find<QWidget>("report_submit"));
        ASSERT_EVENTUALLY(snacks.shown(QStringLiteral("Coming soon!")));
        // The second round waits for the same text, so the first bar has to be gone before it
        // starts.
        ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
    }
    EXPECT_EQ(report->reportType(), QStringLiteral("Issue"));
    click(find<QWidget>("report_archive"));
    auto *archive = qobject_cast<ArchiveProblemsScreen *>(AppNavigator::topPage());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->rowsPerPage(), 10);
    archive->setRowsPerPage(QStringLiteral("50"));
    // Two reports at 50 a page fill a single page, and after this call both are still shown.
    archive->setPage(2);
    EXPECT_EQ(archive->rowsPerPage(), 50);
    EXPECT_EQ(archive->shownReports(), 2);
    ASSERT_EQ(archive->reports().size(), 2);
    EXPECT_EQ(archive->reports().at(0).status, QStringLiteral("In Progress"));
    EXPECT_EQ(archive->reports().at(1).status, QStringLiteral("Solved"));
    // Widgets given to deleteLater stay in the object tree until this event is delivered. Without
    // it, the status widgets of the earlier layouts could be counted with the two of the present
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(archive->findChildren<QWidget *>("archive_status").size(), 2);
}

TEST_F(PagesTest, InformationPagesShowTheirSectionsAndTheVersion)
{
    // With neither version nor build number set, the page must fall back to the text checked
    // below.
    VersionConfig::setForTests(std::nullopt, std::nullopt);
    auto *about = show(new AboutAppScreen(true), "/about_app_screen");
    EXPECT_EQ(about->findChild<QLabel *>("about_version")->text(), QStringLiteral("V 1.0.0 (1)"));
    const struct {
        bool privacy;
        int sections;
        QString first;
    } forms[] = {{true, 6, QStringLiteral("Information We Collect")}, {false, 5, QStringLiteral("App Usage")}};
    for (const auto &form : forms) {
        auto *page = show(new PrivacyPolicyScreen(form.privacy, true), form.privacy ? "/privacy_policy_screen" : "/condationa_screen");
        const QList<QLabel *> titles = page->findChildren<QLabel *>("legal_section_title");
        ASSERT_EQ(titles.size(), form.sections);
        EXPECT_EQ(titles.first()->text(), form.first);
        EXPECT_FALSE(page->findChildren<QLabel *>("legal_bullet").isEmpty());
    }
    // Each page sits on its route and in the settings pane.
    for (const char *route : {"/pharmacy_profile_Screen", "/notifications_screen", "/send_staff_notification_screen", "/support_screen",
                              "/about_app_screen", "/privacy_policy_screen", "/condationa_screen"})
        EXPECT_TRUE(settingsPaneBuilders().contains(QString::fromLatin1(route))) << route;
    // The pane's builder gives a page without a parent, so the test owns it. The same class serves
    // privacy and terms, hence the check of which of the two was built.
    std::unique_ptr<QWidget> terms(settingsPaneBuilders().value(QStringLiteral("/condationa_screen"))());
    ASSERT_NE(qobject_cast<PrivacyPolicyScreen *>(terms.get()), nullptr);
    EXPECT_FALSE(qobject_cast<PrivacyPolicyScreen *>(terms.get())->isPrivacy());
}

// --- the two forms of each page's content

namespace {

// The top of a widget in the window, to tell side by side from one under the other.
int topIn(QWidget *w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); }
// Two widgets count as side by side when their tops are at the very same height in the window. If
// one of them is missing, the answer is no.
bool sideBySide(QWidget *page, const char *first, const char *second)
{
    QWidget *a = page->findChild<QWidget *>(first);
    QWidget *b = page->findChild<QWidget *>(second);
    return a && b && topIn(a) == topIn(b);
}
// Several titles may exist on a page, and one that is visible is enough. The title can stay built
// and hidden in the narrow form, so its presence alone says nothing.
bool desktopTitleShown(QWidget *page)
{
    for (DesktopTitle *title : page->findChildren<DesktopTitle *>())
        if (title->isVisibleTo(page))
            return true;
    return false;
}
// The text typed into a page's field, whatever its kind.
QWidget *typingTarget(QWidget *page, const char *name)
{
    // A labelled field is a wrapper, and keys have to go to the line edit inside it. Other widgets
    // are given back as they are, and a name that is not found gives null.
    QWidget *w = page->findChild<QWidget *>(name);
    if (auto *field = qobject_cast<LabeledTextField *>(w))
        return field->field();
    return w;
}
// Keys of any script, one by one, as a keyboard gives them.
void typeKeys(QWidget *w, const QString &text)
{
    // The key code is left unknown and the character travels as the event's text, which works for
    // Arabic letters as well. The loop goes by UTF-16 units, so it suits characters that take one
    // unit, as those typed in these tests do.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
// Reads the three kinds of text widget the forms use. Another kind gives an empty string, which
// would then fail the comparison with the typed text.
QString typedText(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return rich->toPlainText();
    return QString();
}

} // namespace

TEST_F(PagesTest, EachPageLaysItsOwnContentOutAgainAcrossTheDesktopWidthKeepingWhatWasTypedAndPicked)
{
    signInDemoManagerAndSync();
    LanguageController &language = registry->get<LanguageController>();
    awaitTask(language.changeLanguage(QStringLiteral("ar")));
    // A shared pointer runs its deleter at the end of the scope even when it holds null, which a
    // unique pointer would not do. English therefore comes back also when an ASSERT leaves the
    // test early.
    const std::shared_ptr<void> english(nullptr, [&language](void *) { awaitTask(language.changeLanguage(QStringLiteral("en"))); });
    // Drops the form forced in SetUp, so that from here on the width of the window decides.
    SettingsPageFrame::desktopForTests().reset();
    // The staff page gets functions that answer at once with empty lists, so this test does not
    // depend on a server for it.
    const auto noList = []() -> QCoro::Task<std::optional<QList<StaffNotificationTarget>>> { co_return QList<StaffNotificationTarget>(); };
    const auto noHistory = []() -> QCoro::Task<std::optional<QList<StaffNotificationHistoryItem>>> {
        co_return QList<StaffNotificationHistoryItem>();
    };
    const auto noSend = [](QString, QString, QStringList) -> QCoro::Task<StaffNotificationSendResult> {
        co_return StaffNotificationSendResult{};
    };
    // One page with what the common loop needs to know about it. Entries left empty are skipped:
    // no waiting, no typing, or no choice to make and find again.
    struct Case {
        const char *name;
        std::function<QWidget *()> open;
        std::function<bool(QWidget *)> ready;
        // Whether the content shows its desktop form.
        std::function<bool(QWidget *)> wide;
        const char *typeInto = nullptr;                       // a field typed into before the crossing
        std::function<void(QWidget *)> pick = {};             // choices made before the crossing
        std::function<void(QWidget *)> picked = {};           // and found after it
    };
    // Generic because the page classes share isLoading() but the table holds plain QWidget
    // pointers. Each row casts to its own class before it calls this.
    const auto loaded = [](auto *page) { return !page->isLoading(); };
    const Case cases[] = {
        {"personal data", [] { return new PersonalProfileScreen(false); },
         [loaded](QWidget *p) { return loaded(static_cast<PersonalProfileScreen *>(p)); },
         [](QWidget *p) {
             // The wide form is told by several signs together, so a page that has switched just a
             // part of its layout is not taken for finished.
             return sideBySide(p, "profile_name", "profile_email") && p->findChild<QWidget *>("personal_image_change")->isVisibleTo(p) &&
                    p->findChild<QWidget *>("personal_image_picture")->width() == 105;
         },
         "profile_address"},
        {"languages", [] { return new LanguagesScreen(false); }, {},
         [](QWidget *p) { return p->findChild<CustomListTile *>("languages_heading")->titleLabel()->text() == QString::fromUtf8("اللغات"); }},
        {"pharmacy data", [] { return new PharmacyProfileScreen(false); },
         [loaded](QWidget *p) { return loaded(static_cast<PharmacyProfileScreen *>(p)); },
         [](QWidget *p) {
             return sideBySide(p, "pharmacy_mobile1", "pharmacy_mobile2") && desktopTitleShown(p) &&
                    p->findChild<QWidget *>("pharmacy_logo")->width() == 120;
         },
         // free text, emptied first: the tax id holds only Latin letters, digits and dashes
         "pharmacy_address", [](QWidget *p) { static_cast<PharmacyProfileScreen *>(p)->addressController()->field()->clear(); }},
        {"change password", [] { return new ChangePasswordScreen(false); }, {}, desktopTitleShown, "password_new"},
        {"reset password", [] { return new ForgetScreen(); }, {},
         [](QWidget *p) {
             return desktopTitleShown(p) &&
                    p->findChild<IconText *>("forget_info")->textLabel()->font().pixelSize() == 16;
         },
         "forget_settings_email"},
        {"account deletion", [] { return new DeleteAccountScreen(false); },
         [](QWidget *p) { return static_cast<DeleteAccountScreen *>(p)->reasonRows().size() == 3; },
         [](QWidget *p) {
             auto *page = static_cast<DeleteAccountScreen *>(p);
             return page->findChild<QLabel *>("delete_heading")->text() == QString::fromUtf8("حذف حسابك") &&
                    !page->reasonRows().isEmpty() && page->reasonRows().first()->findChild<QLabel *>("reason_label")->font().pixelSize() == 16;
         },
         "delete_note",
         [](QWidget *p) { click(static_cast<DeleteAccountScreen *>(p)->reasonRows().at(2)); },
         [](QWidget *p) {
             // Looks the rows up again after the crossing and checks their number first, because
             // at(2) needs three of them. The third reason must still be chosen and its note field
             // still visible.
             auto *page = static_cast<DeleteAccountScreen *>(p);
             ASSERT_EQ(page->reasonRows().size(), 3);
             EXPECT_TRUE(page->reasonRows().at(2)->selected());
             EXPECT_TRUE(page->noteField()->isVisibleTo(p));
         }},
        {"phone notifications", [] { return new NotificationScreen(false); },
         [loaded](QWidget *p) { return loaded(static_cast<NotificationScreen *>(p)); }, desktopTitleShown},
        {"notify staff", [=] { return new SendStaffNotificationScreen(false, noList, noSend, noHistory); }, {}, desktopTitleShown,
         "staff_notif_title"},
        {"support", [] { return new SupportScreen(false); }, {},
         [](QWidget *p) { return desktopTitleShown(p) && sideBySide(p, "support_live_chat", "support_whatsapp"); }},
        {"about", [] { return new AboutAppScreen(false); }, {}, desktopTitleShown},
        {"privacy", [] { return new PrivacyPolicyScreen(true, false); }, {},
         [](QWidget *p) {
             return desktopTitleShown(p) && p->findChild<QLabel *>("legal_intro")->font().pixelSize() == 15;
         }},
        {"problem report", [] { return new ReportScreen(); }, {},
         [](QWidget *p) {
             return desktopTitleShown(p) && sideBySide(p, "report_title", "report_attachment") &&
                    p->findChild<AppMultiLineTextFormField *>("report_description")->shownLines() == 14;
         },
         "report_description",
         [](QWidget *p) { static_cast<ReportScreen *>(p)->setReportType(QStringLiteral("Issue")); },
         [](QWidget *p) { EXPECT_EQ(static_cast<ReportScreen *>(p)->reportType(), QStringLiteral("Issue")); }},
        {"reports archive", [] { return new ArchiveProblemsScreen(); }, {},
         [](QWidget *p) { return p->findChild<QWidget *>("archive_table") && !p->findChild<QWidget *>("archive_entry"); }, nullptr,
         [](QWidget *p) { static_cast<ArchiveProblemsScreen *>(p)->setRowsPerPage(QStringLiteral("50")); },
         [](QWidget *p) { EXPECT_EQ(static_cast<ArchiveProblemsScreen *>(p)->rowsPerPage(), 50); }},
    };
    // processEvents() alone may leave objects given to deleteLater in place. Delivering these
    // events removes widgets of the former layout, which findChild could otherwise still return.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.resize(1200, 720);
        QCoreApplication::processEvents();
        QWidget *page = c.open();
        show(page, page->objectName());
        EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
        if (c.ready)
            ASSERT_EVENTUALLY(c.ready(page));
        auto *frame = page->findChild<SettingsPageFrame *>();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->desktop());
        ASSERT_EVENTUALLY(c.wide(page));
        EXPECT_TRUE(page->findChild<DesktopContainerStyle *>()->decorated());
        // The choice comes before the typing, because two rows need it for that: picking the third
        // reason brings up the note field, and the pharmacy row empties the address so that just
        // the typed text is left.
        if (c.pick)
            c.pick(page);
        QWidget *typed = c.typeInto ? typingTarget(page, c.typeInto) : nullptr;
        if (c.typeInto) {
            ASSERT_NE(typed, nullptr) << c.typeInto;
            typeKeys(typed, QString::fromUtf8("شارع ١٢"));
        }
        // The scroll area and the content are remembered by address, to see after each crossing
        // that they are the same objects and were not replaced by equal ones.
        auto *scroll = page->findChild<QScrollArea *>("settings_scroll");
        QWidget *content = frame->content();

        // 1200 is the first desktop width and 1199 the last narrow one. The window starts at 1200,
        // so the loop goes out of the desktop form and back into it, one pixel each way.
        for (const int width : {1199, 1200}) {
            SCOPED_TRACE(width);
            const bool desktop = width == 1200;
            window.resize(width, 720);
            ASSERT_EVENTUALLY(frame->desktop() == desktop);
            settle();
            ASSERT_EVENTUALLY(c.wide(page) == desktop);
            EXPECT_EQ(page->findChild<DesktopContainerStyle *>()->decorated(), desktop);
            // The same content, not one built again.
            EXPECT_EQ(frame->content(), content);
            EXPECT_EQ(page->findChild<QScrollArea *>("settings_scroll"), scroll);
            if (typed) {
                // The field must be the very same widget. One more letter is typed at each width,
                // which shows that it still takes keys and that the cursor has kept its place.
                EXPECT_EQ(c.typeInto ? typingTarget(page, c.typeInto) : nullptr, typed);
                typeKeys(typed, desktop ? QStringLiteral("ب") : QStringLiteral("أ"));
            }
            if (c.picked)
                c.picked(page);
        }
        // The text typed before, then the letter from width 1199, then the one from 1200. A lost
        // field, a moved cursor or a missed key would each change this string.
        if (typed)
            EXPECT_EQ(typedText(typed), QString::fromUtf8("شارع ١٢أب"));
        // The page is closed and really deleted before the next row, so no search in the next
        // round can meet its widgets.
        AppNavigator::pop();
        settle();
    }
}

TEST_F(PagesTest, TheFieldBeingTypedInKeepsTheFocusAndTheScrollStaysAcrossTheDesktopWidth)
{
    SettingsPageFrame::desktopForTests().reset();
    // The small height makes the form longer than the window, so there is something to scroll. The
    // check below makes sure that 60 is within the range.
    window.resize(1200, 400);
    QCoreApplication::processEvents();
    auto *page = show(new ReportScreen(), "ReportScreen");
    auto *frame = page->findChild<SettingsPageFrame *>();
    auto *scroll = page->findChild<QScrollArea *>("settings_scroll");
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_EVENTUALLY(bar->maximum() > 60);
    bar->setValue(60);
    // A field gets the keyboard focus only in the active window, so the window is made active
    // before setFocus().
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QLineEdit *title = page->titleField()->field();
    title->setFocus();
    ASSERT_EVENTUALLY(title->hasFocus());
    QTest::keyClicks(title, QStringLiteral("Print"));

    window.resize(1199, 400);
    ASSERT_EVENTUALLY(!frame->desktop());
    EXPECT_TRUE(title->hasFocus());
    // A scroll bar cannot stand beyond its maximum. If the narrow form leaves less than 60 to
    // scroll, the end of the range is the right place.
    EXPECT_EQ(bar->value(), std::min(60, bar->maximum()));
    // Keys sent to the window go on into the same field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("er"));
    EXPECT_EQ(title->text(), QStringLiteral("Printer"));
}

// The settings forms follow a language switch while open: nothing of the old language is left on
// them, their captions read in the new one, and what was typed into a field stays as typed.
TEST_F(PagesTest, TheFormsFollowALanguageSwitchAndKeepWhatWasTyped)
{
    signInDemoManagerAndSync();
    LanguageController &language = registry->get<LanguageController>();
    awaitTask(language.changeLanguage(QStringLiteral("ar")));
    const std::shared_ptr<void> english(nullptr, [&language](void *) { awaitTask(language.changeLanguage(QStringLiteral("en"))); });
    const auto loaded = [](auto *page) { return !page->isLoading(); };
    // The two captions are a pair: the English one must appear after the first switch and be gone
    // after the second. Rows without captions are still checked for Arabic left on the page and
    // for their typed text.
    struct Case {
        const char *name;
        std::function<QWidget *()> open;
        std::function<bool(QWidget *)> ready;
        const char *typeInto;
        // A text of the page in English and in Turkish (none where the page has none of its own).
        const char *english = nullptr, *turkish = nullptr;
        std::function<void(QWidget *)> empty = {};
    };
    const Case cases[] = {
        {"personal data", [] { return new PersonalProfileScreen(false); },
         [loaded](QWidget *p) { return loaded(static_cast<PersonalProfileScreen *>(p)); }, "profile_address"},
        {"pharmacy data", [] { return new PharmacyProfileScreen(false); },
         [loaded](QWidget *p) { return loaded(static_cast<PharmacyProfileScreen *>(p)); }, "pharmacy_address", "Save Changes", "Değişiklikleri Kaydet",
         [](QWidget *p) { static_cast<PharmacyProfileScreen *>(p)->addressController()->field()->clear(); }},
        {"change password", [] { return new ChangePasswordScreen(false); }, {}, "password_new"},
        {"problem report", [] { return new ReportScreen(); }, {}, "report_description", "Report Title", "Rapor Başlığı"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row before ended in Turkish, so the language is set back before the page is built.
        awaitTask(language.changeLanguage(QStringLiteral("ar")));
        QWidget *page = c.open();
        show(page, page->objectName());
        if (c.ready)
            ASSERT_EVENTUALLY(c.ready(page));
        // Proves that the search finds Arabic on this page. Otherwise an empty result after the
        // switch would say nothing.
        ASSERT_FALSE(arabicTextsShown(page).isEmpty());
        // The text is compared as a whole at the end, so a stored address has to be removed before
        // typing.
        if (c.empty)
            c.empty(page);
        QWidget *typed = typingTarget(page, c.typeInto);
        ASSERT_NE(typed, nullptr) << c.typeInto;
        typed->setFocus();
        // Latin text on purpose, so the user's own words are not reported as Arabic left on the
        // page.
        typeKeys(typed, QStringLiteral("Nablus 12"));
        awaitTask(language.changeLanguage(QStringLiteral("en")));
        QCoreApplication::processEvents();
        EXPECT_EQ(arabicTextsShown(page), QStringList());
        if (c.english)
            EXPECT_TRUE(textsShown(page).contains(QString::fromUtf8(c.english)));
        // A second switch, now between two languages without Arabic. Text that was changed once
        // and then stuck would pass the search for Arabic, and the English caption is what gives
        // it away.
        awaitTask(language.changeLanguage(QStringLiteral("tr")));
        QCoreApplication::processEvents();
        EXPECT_EQ(arabicTextsShown(page), QStringList());
        if (c.turkish) {
            EXPECT_TRUE(textsShown(page).contains(QString::fromUtf8(c.turkish)));
            EXPECT_FALSE(textsShown(page).contains(QString::fromUtf8(c.english)));
        }
        EXPECT_EQ(typedText(typed), QStringLiteral("Nablus 12"));
        // The field must be the same object and still have the focus after two switches, so a form
        // that is built anew on a language change would fail here.
        EXPECT_EQ(QApplication::focusWidget(), typed);
        AppNavigator::pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
