// The demo manager in the settings hub, as a new user walks it: Settings from the shell's drawer, the
// name and phones changed on "Personal Data", English chosen on "Languages" and Arabic again, and
// back to the shell. (The e-mail change with the code of the stand-in's outbox and the password change
// that signs out a second copy are walked in the settings tests.)
#include "start_fixture.h"

#include "controllers/language/language_controller.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"
#include "support/await_task.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/settings/screens/languages_screen.h"
#include "views/settings/screens/personal_profile_screen.h"
#include "views/settings/screens/settings_screen.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <syncdb/sync_client.h>

namespace {

class SettingsDemo : public StartFlowTest {
protected:
    void TearDown() override
    {
        SettingsPageFrame::desktopForTests().reset();
        StartFlowTest::TearDown();
    }
    SettingsScreen *settings() const { return window.findChild<SettingsScreen *>(); }
    PersonalProfileScreen *openProfile()
    {
        settings()->menu()->tap(0);
        auto *profile = qobject_cast<PersonalProfileScreen *>(settings()->pane());
        [&] { ASSERT_EVENTUALLY(profile && !profile->isLoading()); }();
        return profile;
    }
};

} // namespace

TEST_F(SettingsDemo, TheManagerEditsTheProfileSwitchesLanguageAndGoesBackToTheShell)
{
    SettingsPageFrame::desktopForTests() = true;
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    ASSERT_EVENTUALLY(window.findChild<DesktopShell *>() != nullptr);
    ASSERT_EVENTUALLY(find<QWidget>("drawer_item_/setting_Screen") != nullptr);
    click(find<QWidget>("drawer_item_/setting_Screen"));
    ASSERT_EVENTUALLY(settings() != nullptr);
    EXPECT_EQ(settings()->paneRoute(), QStringLiteral("/personal_profile_Screen"));

    // Name and phones, saved and read back on a fresh page.
    PersonalProfileScreen *profile = openProfile();
    const QString name = profile->nameField()->field()->text();
    ASSERT_FALSE(name.isEmpty());
    profile->nameField()->field()->setText(QStringLiteral("مدير الصيدلية التجريبي"));
    profile->mobile1()->setText(QStringLiteral("599123456"));
    awaitTask(profile->_onSave());
    settings()->menu()->tap(6);
    profile = openProfile();
    EXPECT_EQ(profile->nameField()->field()->text(), QStringLiteral("مدير الصيدلية التجريبي"));
    EXPECT_EQ(profile->mobile1()->text(), QStringLiteral("599123456"));
    profile->nameField()->field()->setText(name);
    awaitTask(profile->_onSave());

    // English, then Arabic again, from the Languages page in the pane.
    LanguageController &language = registry->get<LanguageController>();
    for (const char *code : {"en", "ar"}) {
        settings()->menu()->tap(6);
        ASSERT_EVENTUALLY(qobject_cast<LanguagesScreen *>(settings()->pane()) != nullptr);
        click(settings()->pane()->findChild<QWidget *>(QStringLiteral("language_option_") + QLatin1String(code)));
        ASSERT_EVENTUALLY(language.locale() == QLatin1String(code));
        ASSERT_EVENTUALLY(settings()->menu()->entries().first().title ==
                          (QLatin1String(code) == QLatin1String("en") ? QStringLiteral("Personal Data") : QStringLiteral("البيانات الشخصية")));
    }

    // Back returns to the shell.
    click(settings()->findChild<QWidget *>("header_nav"));
    ASSERT_EVENTUALLY(settings() == nullptr || !settings()->isVisible());
    EXPECT_EQ(route(), QStringLiteral("HomeEntry"));
}
