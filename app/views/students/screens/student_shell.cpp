/*
 * Decides which page a student sees: the notice that the pharmacy's access is off, the catalogue,
 * or the state of the request. StudentShell::rebuild asks the ShellSession hooks, once at
 * construction and again whenever a registered AuthController emits changed. The two pages defined
 * here share the log-out bar and set their texts in retranslate, which also runs on a language
 * change. The first time the catalogue is chosen, openCatalogDatabase runs beside the page to open
 * the local database and start its sync. After an await, the coroutines check a QPointer before
 * they touch their widget again.
 */
#include "views/students/screens/student_shell.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/sync/power_sync_manager.h"
#include "views/shell/shell_session.h"
#include "views/students/screens/student_catalog_screen.h"
#include "views/students/screens/student_status_screen.h"
#include "views/students/widgets/student_app_bar.h"
#include "views/students/widgets/student_texts.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Absent when the session gives no role, when the organization or its name is missing or empty, or
// when the lookup throws. Callers can then hide the label instead of showing a blank line.
std::optional<QString> pharmacyName()
{
    try {
        const ShellSession &s = ShellSession::instance();
        const std::optional<Roles> role = s.currentRole ? s.currentRole() : std::nullopt;
        if (role && role->organization && role->organization->name && !role->organization->name->isEmpty())
            return role->organization->name;
    } catch (...) {
    }
    return std::nullopt;
}

// A hook that is not set or that throws counts as no, so rebuild falls through to the next page
// and in the end to the status page.
bool ask(const std::function<bool()> &check)
{
    try {
        return check && check();
    } catch (...) {
        return false;
    }
}

StudentAppBar *logOutBar(QWidget *page)
{
    StudentAppBar::Args args;
    args.onLogOut = [page] { startDetached(confirmAndLogoutStudent(page), page); };
    return new StudentAppBar(args, page);
}

} // namespace

_StudentCatalogHome::_StudentCatalogHome(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_StudentCatalogHome"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    bar_ = logOutBar(this);
    column->addWidget(bar_);
    column->addWidget(new StudentCatalogScreen(this), 1);
    retranslate();
}

void _StudentCatalogHome::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void _StudentCatalogHome::retranslate()
{
    bar_->setTitle(tx(u"دليل الأصناف", u"Product catalog", u"Ürün kataloğu"));
    bar_->setSubtitle(pharmacyName());
    bar_->setLogOutTooltip(StudentTexts::logOut());
}

std::function<QCoro::Task<bool>()> &_StudentGatewayDisabled::refreshProfile()
{
    // Function-local static handed out by reference: assigning to it replaces the refresh for each
    // notice in the process. The default gives false when no AuthController is registered.
    static std::function<QCoro::Task<bool>()> f = []() -> QCoro::Task<bool> {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
            co_return false;
        const bool ok = co_await Registry::instance().get<AuthController>().refreshProfile();
        co_return ok;
    };
    return f;
}

_StudentGatewayDisabled::_StudentGatewayDisabled(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_StudentGatewayDisabled"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    bar_ = logOutBar(this);
    column->addWidget(bar_);
    auto *body = new QVBoxLayout;
    body->setSpacing(12);
    body->addStretch(1);
    body->addWidget(ImageHelper::appSvgLabel(QStringLiteral("lock"), ColorsManager::brandBlue(), 64, this), 0, Qt::AlignCenter);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("student_gateway_pharmacy"));
    QFont bold = name_->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    name_->setFont(bold);
    name_->setAlignment(Qt::AlignCenter);
    body->addWidget(name_);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("student_gateway_text"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setMaximumWidth(520);
    body->addWidget(text_, 0, Qt::AlignCenter);
    CustomButton::Args args;
    args.onTap = [this] { startDetached(_recheck(), this); };
    args.prefixIcon = QStringLiteral("refresh");
    refresh_ = new CustomButton(args, this);
    refresh_->setObjectName(QStringLiteral("student_gateway_refresh"));
    body->addWidget(refresh_, 0, Qt::AlignCenter);
    spinner_ = new CustomLoadingWidget(32, QColor(), this);
    spinner_->setObjectName(QStringLiteral("student_gateway_busy"));
    spinner_->hide();
    body->addWidget(spinner_, 0, Qt::AlignCenter);
    body->addStretch(1);
    column->addLayout(body, 1);
    retranslate();
}

void _StudentGatewayDisabled::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void _StudentGatewayDisabled::retranslate()
{
    bar_->setTitle(tx(u"خدمة الطلاب غير متاحة", u"Student access unavailable", u"Öğrenci erişimi kullanılamıyor"));
    bar_->setLogOutTooltip(StudentTexts::logOut());
    const std::optional<QString> name = pharmacyName();
    name_->setText(name.value_or(QString()));
    // Without a name the label is hidden, so the column closes up around it instead of keeping an
    // empty line.
    name_->setVisible(name.has_value());
    text_->setText(tx(u"خدمة الطلاب في هذه الصيدلية غير مفعّلة حالياً، لذلك لا يمكن فتح دليل الأصناف. اطلب من الصيدلية تفعيل بوابة الطلاب لدى كافيلو ثم أعد المحاولة.",
                      u"This pharmacy's student access is not active at the moment, so the catalog can't be opened. Ask the "
                      u"pharmacy to activate the student gateway with Kavelo, then check again.",
                      u"Bu eczanenin öğrenci erişimi şu anda etkin değil, bu yüzden katalog açılamıyor. Eczaneden öğrenci "
                      u"geçidini Kavelo üzerinden etkinleştirmesini isteyin, sonra tekrar deneyin."));
    refresh_->setText(StudentTexts::refresh());
}

void _StudentGatewayDisabled::setBusy(bool busy)
{
    busy_ = busy;
    refresh_->setVisible(!busy);
    spinner_->setVisible(busy);
}

// Runs one profile refresh at a time. The bool it gives is not read: a page change comes from
// StudentShell, which rebuilds on AuthController::changed. A throw ends here too, so the button
// returns either way and the student can try again.
QCoro::Task<void> _StudentGatewayDisabled::_recheck()
{
    if (busy_)
        co_return;
    QPointer<_StudentGatewayDisabled> self(this);
    setBusy(true);
    try {
        co_await refreshProfile()();
    } catch (...) {
    }
    // A refresh that turned access back on has replaced this notice meanwhile.
    if (self)
        self->setBusy(false);
}

QCoro::Task<void> StudentShell::openCatalogDatabase()
{
    QPointer<StudentShell> self(this);
    // Read before the await: afterwards the database may be open, and the last step has to know
    // whether it was closed at the start.
    const bool wasClosed = !PowerSyncManager::watchSyncStatus();
    if (wasClosed && ShellSession::instance().openDatabaseIfClosed) {
        try {
            co_await ShellSession::instance().openDatabaseIfClosed();
        } catch (...) {
        }
    }
    // Stops if the shell was deleted during the await, or if there is still no sync status, as
    // when opening failed.
    if (!self || !Registry::hasInstance() || !PowerSyncManager::watchSyncStatus())
        co_return;
    // The catalogue arrives through sync: the database phase's controller starts it, as the home feed
    // does for staff.
    Registry &registry = Registry::instance();
    if (!registry.isRegistered<DbInitializationController>())
        registry.lazy<DbInitializationController>([](Registry &) { return std::make_unique<DbInitializationController>(); });
    registry.put<DbInitializationController>();
    // The catalogue started before the database was open: it starts again on it.
    if (!wasClosed || !registry.hasBuilt<StudentCatalogController>())
        co_return;
    // hasBuilt was checked first, so get reaches a controller that already exists. One not built
    // yet needs no restart, as it will start on the database that is now open.
    StudentCatalogController &catalog = registry.get<StudentCatalogController>();
    catalog._watchCatalogSize();
    co_await catalog.loadFirstPage();
}

StudentShell::StudentShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentShell"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>()) {
        AuthController &auth = Registry::instance().get<AuthController>();
        connect(&auth, &AuthController::changed, this, [this] { rebuild(); });
    }
    rebuild();
}

void StudentShell::rebuild()
{
    const ShellSession &s = ShellSession::instance();
    Page next = Page::status;
    // The disabled check comes first: an approved student whose pharmacy is switched off gets the
    // notice, not the catalogue.
    if (ask(s.isStudentOfDisabledPharmacy))
        next = Page::gatewayDisabled;
    else if (ask(s.isApprovedStudent))
        next = Page::catalog;
    // The signal can fire with nothing relevant changed; keeping the page then preserves its
    // state, such as a running recheck. The test on current_ lets the first call through even when
    // next equals the initial page_.
    if (next == page_ && current_)
        return;
    page_ = next;
    // Deleted later, not at once, because the signal can come from a refresh that the old page
    // itself started and whose code is still on the call stack.
    if (current_)
        current_->deleteLater();
    QWidget *page = nullptr;
    switch (next) {
    case Page::gatewayDisabled:
        page = new _StudentGatewayDisabled(this);
        break;
    case Page::catalog:
        // Approved while signed in: the sign-in skipped the local database, which opens once now.
        if (!openedDatabase_) {
            // Set before the start, so going from catalogue to notice and back builds a new home
            // but does not run the opening again. The task runs at once up to its first
            // suspension, which is before the home below is built.
            openedDatabase_ = true;
            startDetached(openCatalogDatabase(), this);
        }
        page = new _StudentCatalogHome(this);
        break;
    default:
        page = new StudentStatusScreen(this);
        break;
    }
    current_ = page;
    layout()->addWidget(page);
}
