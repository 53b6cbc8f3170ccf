/*
 * Builds the cards for the set-up steps a pharmacy has left and opens the screen behind each one.
 * The constructor lays out the fixed parts, shows a spinner through rebuild() and starts _load(),
 * which asks the services what is done and then draws the cards. rebuild() takes its cards from
 * listedSteps(), which filters allSteps() by the state that _load() and _skip() leave in the
 * members, so a change of state shows only after another rebuild(). Opening a step ends in a fresh
 * _load(); postponing one changes the set in memory and redraws at once.
 */
#include "views/setup_wizard/setup_wizard_screen.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_button.h"
#include "services/auth/auth_service.h"
#include "views/financial_department/screens/cashbox/cashbox_primary_jard_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Null when there is no registry or no auth service in it. Both are asked before get(), and the
// callers go on without a role or a user, so the screen can still be built.
AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

QLabel *wrapped(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

} // namespace

// The organization is read once, here; every later load and skip uses this id. Without a role or
// an organization it stays empty, and then nothing is looked up or postponed.
SetupWizardScreen::SetupWizardScreen(bool firstRun, QWidget *parent) : QWidget(parent), firstRun_(firstRun)
{
    setObjectName(QStringLiteral("SetupWizardScreen"));
    if (AuthService *auth = authService()) {
        const std::optional<Roles> role = auth->getCurrentRole();
        if (role && role->organization)
            organizationId_ = role->organization->id;
    }
    auto *outer = new QVBoxLayout(this);
    // The first-run form has neither title nor back button, so it offers no way of its own to pop
    // the page.
    if (!firstRun_) {
        auto *top = new QHBoxLayout;
        auto *back = new QPushButton(isArabic() ? QStringLiteral("→") : QStringLiteral("←"), this);
        back->setObjectName(QStringLiteral("setup_back"));
        back->setFlat(true);
        back->setFixedWidth(40);
        connect(back, &QPushButton::clicked, this, [] { AppNavigator::pop(); });
        top->addWidget(back);
        auto *title = new QLabel(tx(u"إعداد الصيدلية", u"Pharmacy Setup", u"Eczane Kurulumu"), this);
        title->setObjectName(QStringLiteral("setup_page_title"));
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        top->addWidget(title, 1);
        outer->addLayout(top);
    }
    auto *scroll = new QScrollArea(this);
    // Lets the holder follow the width of the viewport, so that the word-wrapped labels break to
    // the window instead of asking for a horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *holder = new QWidget(scroll);
    auto *row = new QHBoxLayout(holder);
    body_ = new QWidget(holder);
    body_->setMaximumWidth(720);
    row->addWidget(body_, 1, Qt::AlignHCenter | Qt::AlignTop);
    bodyLayout_ = new QVBoxLayout(body_);
    scroll->setWidget(holder);
    // body_ and bodyLayout_ must exist by now. loading_ is still true, so this call draws the
    // spinner, which stays until _load() has its answers.
    rebuild();
    startDetached(_load(), this);
}

// The full list in display order, made anew at each call so that texts, user flags and loaded
// state are current. The last two values of an entry are required and pending. Four entries have a
// fixed pending of true (profile, staff, notifications, categories): finishing them does not take
// them off the list, only postponing them in the first-run form does.
QList<_Step> SetupWizardScreen::allSteps() const
{
    std::optional<User> user;
    if (AuthService *auth = authService())
        user = auth->getCurrentUser();
    // An unknown user or an unset flag reads as false here. The password step is then left out,
    // while the email step is listed, because it is pending when the address is not known to be
    // verified.
    const bool mustChange = user && user->mustChangePassword.value_or(false);
    const bool emailVerified = user && user->emailVerified.value_or(false);
    return {
        {QStringLiteral("cashbox"), QStringLiteral("💵"), tx(u"جرد الصندوق الافتتاحي", u"Opening cashbox count", u"Açılış kasa sayımı"),
         tx(u"رصيد الصندوق والبنوك — رأس مال الصيدلية.", u"Cash and bank balances — your pharmacy's capital.",
            u"Nakit ve banka bakiyeleri — eczanenizin sermayesi."),
         QStringLiteral("/cashbox_primary_jard_screen"), true, !primaryCashboxDone_},
        {QStringLiteral("password"), QStringLiteral("🔑"), tx(u"تغيير كلمة المرور", u"Change password", u"Şifre değiştir"),
         tx(u"أنت تستخدم كلمة المرور الافتراضية — عيّن كلمتك الخاصة.", u"You're using the default password — set your own.",
            u"Varsayılan şifreyi kullanıyorsunuz — kendi şifrenizi belirleyin."),
         QStringLiteral("/change_password_screen"), false, mustChange},
        {QStringLiteral("email"), QStringLiteral("📧"), tx(u"توثيق البريد الإلكتروني", u"Verify email", u"E-postayı doğrula"),
         tx(u"وثّق بريدك لاستعادة الحساب عند الحاجة.", u"Verify your email to recover your account when needed.",
            u"Gerektiğinde hesabınızı kurtarmak için e-postanızı doğrulayın."),
         QStringLiteral("/personal_profile_Screen"), false, !emailVerified},
        {QStringLiteral("profile"), QStringLiteral("🏪"), tx(u"ملف الصيدلية", u"Pharmacy profile", u"Eczane profili"),
         tx(u"الاسم، الشعار، العنوان ورقم الهاتف.", u"Name, logo, address and phone number.", u"Ad, logo, adres ve telefon numarası."),
         QStringLiteral("/pharmacy_profile_Screen"), false, true},
        {QStringLiteral("staff"), QStringLiteral("👥"), tx(u"إضافة الموظفين", u"Add staff", u"Personel ekle"),
         tx(u"أضف الكاشيرية وحدّد صلاحياتهم.", u"Add cashiers and set their permissions.", u"Kasiyerleri ekleyin ve izinlerini belirleyin."),
         QStringLiteral("/employees_screen"), false, true},
        {QStringLiteral("storages"), QStringLiteral("🏬"), tx(u"المخازن والفروع", u"Storages & branches", u"Depolar ve şubeler"),
         tx(u"أضف مخازن الصيدلية.", u"Add your pharmacy's storages.", u"Eczanenizin depolarını ekleyin."),
         QStringLiteral("/storages_screen"), false, multiStorageEnabled_},
        {QStringLiteral("notifications"), QStringLiteral("🔔"), tx(u"تفضيلات الإشعارات", u"Notification preferences", u"Bildirim tercihleri"),
         tx(u"تنبيهات النفاد والصلاحية وعجز الصندوق.", u"Low-stock, expiry and cashbox-shortage alerts.",
            u"Düşük stok, son kullanma ve kasa açığı uyarıları."),
         QStringLiteral("/notifications_screen"), false, true},
        {QStringLiteral("categories"), QStringLiteral("🗂️"), tx(u"تصنيفات الأصناف", u"Product categories", u"Ürün kategorileri"),
         tx(u"نظّم أصنافك في تصنيفات (اختياري).", u"Organize your products into categories (optional).",
            u"Ürünlerinizi kategorilere ayırın (isteğe bağlı)."),
         QStringLiteral("/categories_screen"), false, true},
    };
}

// Keeps the pending steps in the order of allSteps(). With the opening count done, several
// storages off, the email verified and no password change due, four steps are left; if "staff" was
// postponed, the first-run form lists three and the other form still four.
QList<_Step> SetupWizardScreen::listedSteps() const
{
    QList<_Step> out;
    const bool hasOrganization = organizationId_ && !organizationId_->isEmpty();
    for (const _Step &step : allSteps()) {
        if (!step.pending)
            continue;
        // A required step is listed even if its id is in the skipped set. Postponing counts only
        // with an organization, the same condition under which _skip() records anything.
        if (firstRun_ && !step.required && hasOrganization && skipped_.contains(step.id))
            continue;
        out << step;
    }
    return out;
}

// Asks for the steps one after another and replaces skipped_ as a whole at the end, so the cards
// never see a half-filled set. Without an organization the set becomes empty.
QCoro::Task<void> SetupWizardScreen::loadSkipped()
{
    QSet<QString> skipped;
    const QString organizationId = organizationId_.value_or(QString());
    // Only the ids matter here. The pending flags may still rest on old members, since _load()
    // stores its results after this call, and so the steps are asked for whether pending or not.
    const QList<_Step> steps = organizationId.isEmpty() ? QList<_Step>() : allSteps();
    for (const _Step &step : steps) {
        const bool isSkipped = co_await progress_.isStepSkipped(organizationId, step.id);
        if (isSkipped)
            skipped.insert(step.id);
    }
    skipped_ = skipped;
}

// Collects the answers in locals and stores them after the last wait, just before rebuild(). It
// does not set loading_ back to true, so on a reload the old cards stay up until the new ones are
// ready.
QCoro::Task<void> SetupWizardScreen::_load()
{
    // The screen can be closed during any of the waits below. After each one self is checked
    // before a member is touched, since this would then point to a destroyed widget.
    QPointer<SetupWizardScreen> self(this);
    const QString organizationId = organizationId_.value_or(QString());
    const bool known = !organizationId.isEmpty();
    bool cashbox = false;
    bool multi = false;
    try {
        cashbox = known ? co_await progress_.isPrimaryCashboxDone(organizationId) : false;
    } catch (...) {
        // A failed lookup counts as not done, so the required opening count stays on the list.
        cashbox = false;
    }
    if (!self)
        co_return;
    try {
        multi = known ? co_await storages_.isMultiStorageEnabled(organizationId) : false;
    } catch (...) {
        // A failed lookup counts as off, which leaves the storages step out.
        multi = false;
    }
    if (!self)
        co_return;
    co_await loadSkipped();
    if (!self)
        co_return;
    primaryCashboxDone_ = cashbox;
    multiStorageEnabled_ = multi;
    loading_ = false;
    rebuild();
}

// Postpones a step. The write is started and not waited for; the set in memory is changed here
// too, so the first-run card goes at once. The other form ignores the set and keeps the card.
void SetupWizardScreen::_skip(const QString &stepId)
{
    if (!organizationId_ || organizationId_->isEmpty())
        return;
    startDetached(progress_.skipStep(*organizationId_, stepId), this);
    skipped_.insert(stepId);
    rebuild();
}

// The route is taken by value because the coroutine goes on after its caller has returned; a
// reference could outlive the string it names.
QCoro::Task<void> SetupWizardScreen::_launch(QString route)
{
    QPointer<SetupWizardScreen> self(this);
    // The step's screen is pushed; when it is closed, finished steps leave the list. The opening
    // count is pushed in its wizard form.
    if (route == QLatin1String("/cashbox_primary_jard_screen"))
        co_await NavigationRoutes::jump(new CashboxPrimaryJardScreen(true));
    else
        co_await NavigationRoutes::jumpByRouteName(route);
    if (!self)
        co_return;
    // Asks the services again, as the screen just closed may have finished its step.
    co_await _load();
}

void SetupWizardScreen::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so each is freed separately. The
    // widget goes by deleteLater() because a "Later" click reaches this code through _skip():
    // deleting the card at once would destroy the button while its signal is still running. The
    // closing stretch is an item without a widget.
    while (QLayoutItem *item = bodyLayout_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (loading_) {
        auto *spinner = new QProgressBar(body_);
        spinner->setObjectName(QStringLiteral("setup_loading"));
        // An equal minimum and maximum make the bar a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(120);
        bodyLayout_->addWidget(spinner, 0, Qt::AlignCenter);
        return;
    }
    if (firstRun_) {
        auto *shop = new QLabel(QStringLiteral("🏪"), body_);
        shop->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(shop);
        auto *welcome = wrapped(tx(u"مرحباً بك 👋 لنُجهّز صيدليتك", u"Welcome 👋 Let's set up your pharmacy",
                                   u"Hoş geldiniz 👋 Eczanenizi kuralım"),
                                body_, QStringLiteral("setup_welcome"));
        QFont f = welcome->font();
        f.setBold(true);
        welcome->setFont(f);
        welcome->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(welcome);
        auto *line = wrapped(tx(u"أكمِل جرد الصندوق الافتتاحي لتفعيل نقطة البيع، والباقي خطوات اختيارية يمكنك تأجيلها.",
                                u"Complete the opening cashbox count to enable the point of sale; the rest are optional steps you can do later.",
                                u"Satış noktasını etkinleştirmek için açılış kasa sayımını tamamlayın; geri kalanı daha sonra yapabileceğiniz isteğe bağlı adımlardır."),
                             body_);
        line->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(line);
    }
    const QList<_Step> steps = listedSteps();
    if (steps.isEmpty())
        bodyLayout_->addWidget(wrapped(tx(u"تم إكمال إعداد صيدليتك ✅", u"Your pharmacy setup is complete ✅",
                                          u"Eczane kurulumunuz tamamlandı ✅"),
                                       body_, QStringLiteral("setup_complete")));
    for (const _Step &step : steps) {
        auto *card = new QFrame(body_);
        card->setObjectName(QStringLiteral("setup_step_") + step.id);
        // The rule names the card by its object name, which must therefore be set first. QLabel is
        // a QFrame as well, so a rule for plain QFrame would also draw the border round the labels
        // inside.
        card->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid %2;border-radius:12px;}")
                                .arg(card->objectName(),
                                     (step.required ? ColorsManager::brandBlue() : QColor(0xBDBDBD)).name()));
        auto *column = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(step.icon, card));
        auto *title = new QLabel(step.title, card);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        head->addWidget(title, 1);
        if (step.required) {
            auto *badge = new QLabel(tx(u"إلزامية", u"Required", u"Zorunlu"), card);
            badge->setObjectName(QStringLiteral("setup_required_badge"));
            head->addWidget(badge);
        }
        column->addLayout(head);
        column->addWidget(wrapped(step.description, card));
        auto *buttons = new QHBoxLayout;
        CustomButton::Args args;
        args.text = step.required ? tx(u"ابدأ الآن", u"Start now", u"Şimdi başla") : tx(u"افتح", u"Open", u"Aç");
        // The handlers keep their own copies of the route and the id, since step is gone once the
        // loop has ended.
        const QString route = step.route;
        args.onTap = [this, route] { startDetached(_launch(route), this); };
        args.fullWidth = true;
        auto *open = new CustomButton(args, card);
        open->setObjectName(QStringLiteral("setup_open_") + step.id);
        buttons->addWidget(open, 1);
        // A required step gets no button to postpone it.
        if (!step.required) {
            auto *later = new QPushButton(tx(u"لاحقاً", u"Later", u"Sonra"), card);
            later->setObjectName(QStringLiteral("setup_later_") + step.id);
            later->setFlat(true);
            const QString id = step.id;
            connect(later, &QPushButton::clicked, this, [this, id] { _skip(id); });
            buttons->addWidget(later);
        }
        column->addLayout(buttons);
        bodyLayout_->addWidget(card);
    }
    // Takes up the spare height, so that the cards stay together at the top.
    bodyLayout_->addStretch(1);
}
