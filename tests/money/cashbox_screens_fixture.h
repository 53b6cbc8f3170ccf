#pragma once

// A shown 1280×720 window with the page stack over a fresh database, the demo pharmacy signed in.

#include "support/language_scope.h"
#include "money_fixture.h"

#include "core/session/session_context.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "views/shell/desktop_layout.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "support/snack_record.h"

#include "core/localization/app_language.h"

#include <QLabel>

inline QString labelText(QWidget *root, const QString &name)
{
    auto *l = root->findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<none>");
}



class CashboxScreensTest : public MoneyTest {
protected:
    QWidget window;
    // Every bar shown during the case: a bar of the short display time set below comes and goes
    // within tens of milliseconds, which a wait on a busy machine can miss between two looks.
    SnackRecord snacks;
    void SetUp() override
    {
        MoneyTest::SetUp();
        ModalLayer::slideDurationMs() = 0;
        DesktopPageScaffold::desktopForTests() = false; // no shell header here
        AppSnackBar::setTiming({50, 1, 60});
        showPageStackWindow(window);
        exec("INSERT INTO organizations (id, name, created_at, updated_at) VALUES (?, 'P', '2025-01-01T00:00:00.000', "
             "'2025-01-01T00:00:00.000')",
             {kOrg});
        signIn("employee", {"cashbox_variance"});
        PowerSyncManager::isInitializedNotifier().set(true); // the upload queue and first sync are read
        syncComplete(true);
    }
    void TearDown() override
    {
        SessionContext::clear();
        PowerSyncManager::isInitializedNotifier().set(false);
        DesktopPageScaffold::desktopForTests().reset();
        AppSnackBar::setTiming({});
        MoneyTest::TearDown();
    }
    static void signIn(const QString &role, const QStringList &permissions)
    {
        SessionState s;
        s.userId = kUser;
        s.organizationId = kOrg;
        s.roleType = role;
        s.permissions = permissions;
        SessionContext::publish(s);
    }
    static void syncComplete(bool complete)
    {
        syncdb::SyncStatus status;
        status.connected = complete;
        status.hasSynced = true;
        PowerSyncManager::db().setStatus(status);
        exec("DELETE FROM ps_crud");
    }
    template <typename T>
    T *open(T *screen)
    {
        AppNavigator::push(QStringLiteral("/test"), screen);
        return screen;
    }
    ConfirmDialogBody *dialog() { return window.findChild<ConfirmDialogBody *>(); }
};

// Every label text under the widget, joined by newlines.
inline QString allText(QWidget *root)
{
    QStringList texts;
    for (QLabel *l : root->findChildren<QLabel *>())
        texts << l->text();
    return texts.join(QLatin1Char('\n'));
}
