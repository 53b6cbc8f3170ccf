/*
 * Lets the user switch phone notifications on or off by group and stores each change through
 * NotificationPreferencesService. The constructor shows a spinner and starts _load, which finds
 * the current organization, reads the stored values and then has buildContent replace the spinner
 * with the rows. A tap goes to _setGroup or _setAll: both change the values in the shared state
 * first, redraw from them and leave the storing to _flushGroup. That state is held by shared
 * pointer, so a write can finish after the page has been destroyed. Locked groups appear as text
 * only and have no value.
 */
#include "views/settings/screens/notification_screen.h"

#include "bindings/registry.h"
#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/text_catalogue.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/auth/auth_service.h"
#include "services/notifications/notification_preferences_service.h"
#include "views/employees/widgets/toggle_btn.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/info_section_card.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QColor kMuted = QColor::fromRgba(0xFF8E8E93);
const QColor kPrimary = QColor::fromRgba(0xFF0277BF);
// The one group that belongs to the account and not to a pharmacy: enabledFor allows it without an
// organization, and _flushGroup writes it without one.
const QString kCatalog = QStringLiteral("catalog");

// The pointers refer to string literals, which live as long as the program, so copies of this
// struct need no ownership.
struct GroupText {
    const char16_t *titleAr, *titleEn, *titleTr, *descAr, *descEn, *descTr;
};

// The keys must be the names used in switchableGroups and lockedGroups; a name without an entry is
// shown raw and with no description.
const QHash<QString, GroupText> &groupTexts()
{
    static const QHash<QString, GroupText> texts{
        {QStringLiteral("inventory"),
         {u"تنبيهات المخزون", u"Stock alerts", u"Stok uyarıları", u"نفاد الكمية، الرصيد السالب، والأصناف قريبة الانتهاء.",
          u"Low stock, negative stock, and items nearing expiry.", u"Düşük stok, eksi stok ve son kullanma tarihi yaklaşan ürünler."}},
        {QStringLiteral("purchasing"),
         {u"المشتريات", u"Purchasing", u"Satın alma", u"تسجيل فاتورة شراء أو اعتماد مسودة طلبية من مورد.",
          u"A purchase invoice recorded, or a supplier order draft finalized.",
          u"Alış faturası kaydı veya tedarikçi sipariş taslağının kesinleştirilmesi."}},
        {QStringLiteral("cash"),
         {u"الصندوق والمصاريف", u"Cashbox and expenses", u"Kasa ve giderler", u"عجز جرد الصندوق، محفظة بالسالب، ومصروف كبير.",
          u"Cashbox count shortage, negative wallet, and large expense.", u"Kasa sayım açığı, eksi cüzdan ve büyük gider."}},
        {QStringLiteral("stocktaking"),
         {u"الجرد", u"Stocktaking", u"Sayım", u"جرد أُغلق وما زال بانتظار الاعتماد.", u"A closed stocktaking still waiting for approval.",
          u"Kapatılmış ancak hâlâ onay bekleyen sayım."}},
        {QStringLiteral("chain_transfers"),
         {u"ترحيل البضاعة", u"Goods transfers", u"Mal transferi", u"طلبات وإرساليات البضاعة بين الفروع وردودها.",
          u"Branch-to-branch goods requests, shipments, and their replies.", u"Şubeler arası mal talepleri, sevkiyatlar ve yanıtları."}},
        {QStringLiteral("catalog"),
         {u"مراجعة الأصناف", u"Product review", u"Ürün incelemesi", u"قبول أو رفض صنف أرسلته إلى كتالوج الأصناف العام.",
          u"A product you submitted to the shared catalog was approved or rejected.",
          u"Ortak kataloğa gönderdiğiniz bir ürünün kabul veya reddi."}},
        {QStringLiteral("students"),
         {u"طلبات الطلاب", u"Student requests", u"Öğrenci talepleri", u"عند تقديم طالب طلباً للانضمام إلى صيدليتك.",
          u"When a student asks to join your pharmacy.", u"Bir öğrenci eczanenize katılmak istediğinde."}},
        {QStringLiteral("zakat"),
         {u"الزكاة", u"Zakat", u"Zekat", u"تذكير قبل موعد الزكاة بأسبوع وفي يومه.",
          u"A reminder one week before your zakat date, and on the day.", u"Zekat tarihinizden bir hafta önce ve o gün hatırlatma."}},
        {QStringLiteral("account_access"),
         {u"الحساب والصلاحيات", u"Account and permissions", u"Hesap ve yetkiler",
          u"إيقاف الوصول، تغيير الصلاحيات، وقبول الحساب أو رفضه.",
          u"Access suspended, permissions changed, and account approved or rejected.",
          u"Erişimin askıya alınması, yetki değişikliği ve hesabın kabulü veya reddi."}},
        {QStringLiteral("audit"),
         {u"إجراءات الإدارة على دفاترك", u"Admin actions on your books", u"Yönetimin defterlerinizdeki işlemleri",
          u"عند قيام إدارة Kavelo بعكس عملية داخل دفاتر الصيدلية.",
          u"When Kavelo admins reverse an operation inside the pharmacy's books.",
          u"Kavelo yönetimi eczanenin defterlerinde bir işlemi geri aldığında."}},
        {QStringLiteral("announcement"),
         {u"إعلانات المنصة", u"Platform announcements", u"Platform duyuruları",
          u"تُرسل جماعياً عبر مواضيع FCM، ولا يمكن استثناء مستخدم منها تقنياً.",
          u"Sent as FCM topic broadcasts, so a single user cannot technically be excluded.",
          u"FCM konu yayını olarak gönderilir, bu nedenle tek bir kullanıcı teknik olarak hariç tutulamaz."}},
    };
    // Known to the text catalogue, so that a shown group turns with a language switch.
    static const bool known = [] {
        // texts is static and already filled at this point, so the lambda can read it without a
        // capture. As the initialiser of a static, the loop runs once, on the first call of
        // groupTexts.
        for (const GroupText &t : texts) {
            TextCatalogue::add(QString::fromUtf16(t.titleAr), QString::fromUtf16(t.titleEn), QString::fromUtf16(t.titleTr));
            TextCatalogue::add(QString::fromUtf16(t.descAr), QString::fromUtf16(t.descEn), QString::fromUtf16(t.descTr));
        }
        return true;
    }();
    // The variable exists only to run its initialiser.
    Q_UNUSED(known);
    return texts;
}

// The style rule names the box by its object name, so the border is drawn on the box alone and is
// not inherited by the labels inside it. The name must therefore be usable as a style sheet id.
QWidget *card(const QString &objectName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    // A plain QWidget paints a border from a style sheet only with this attribute set.
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #E5E7EB; border-radius: 12px; }").arg(objectName));
    return box;
}

QString pageTitle() { return tx(u"إشعارات الجوال", u"Phone notifications", u"Telefon bildirimleri"); }

} // namespace

// The starting values, the rows, allOn and _setAll all walk this list. A name added here gets a
// switch and comes under the master switch, and it needs an entry in groupTexts for its title and
// description.
const QStringList &NotificationScreen::switchableGroups()
{
    static const QStringList groups{QStringLiteral("inventory"), QStringLiteral("purchasing"), QStringLiteral("cash"),
                                    QStringLiteral("stocktaking"), QStringLiteral("chain_transfers"), kCatalog,
                                    QStringLiteral("students"), QStringLiteral("zakat")};
    return groups;
}

// buildContent only prints these as text; they get no switch and take no part in allOn or _setAll.
const QStringList &NotificationScreen::lockedGroups()
{
    static const QStringList groups{QStringLiteral("account_access"), QStringLiteral("audit"), QStringLiteral("announcement")};
    return groups;
}

// An unknown group is shown under its own name, so a missing text is visible and not blank.
QString NotificationScreen::groupTitle(const QString &group)
{
    const auto it = groupTexts().find(group);
    return it == groupTexts().end() ? group : tx(it->titleAr, it->titleEn, it->titleTr);
}

QString NotificationScreen::groupDescription(const QString &group)
{
    const auto it = groupTexts().find(group);
    return it == groupTexts().end() ? QString() : tx(it->descAr, it->descEn, it->descTr);
}

// content_ and the service pointer have to be set before _load starts: a QCoro task runs inside
// the caller until it first suspends, so with no service it goes straight on to buildContent
// before this constructor returns.
NotificationScreen::NotificationScreen(bool inSettingsPane, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("/notifications_screen"));
    // Every group starts as on; _load later overwrites only those for which a value is stored.
    for (const QString &group : switchableGroups())
        state_->values.insert(group, true);
    // The pointer is borrowed from the registry. Without the service it stays null: the switches
    // still move, but nothing is loaded or written.
    if (Registry::hasInstance() && Registry::instance().isRegistered<NotificationPreferencesService>())
        state_->service = &Registry::instance().get<NotificationPreferencesService>();
    // Settings of an older version of this page.
    try {
        StorageBox box = AppStorage::box();
        box.remove(QStringLiteral("notification_prefs_mobile"));
        box.remove(QStringLiteral("notification_prefs_desktop"));
    } catch (...) {
        // no settings store: nothing to clean up
    }

    content_ = new QWidget;
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    spinner_ = new CustomLoadingWidget(48, QColor(), content_);
    spinner_->setObjectName(QStringLiteral("notifications_loading"));
    column->addSpacing(48);
    column->addWidget(spinner_, 0, Qt::AlignCenter);
    column->addSpacing(48);

    SettingsPageFrame::Args frame;
    frame.title = pageTitle();
    frame.inSettingsPane = inSettingsPane;
    setSettingsPage(this, frame, content_);
    startDetached(_load(), this);
}

// One group that is off is enough for false. With only "cash" off the master switch shows off, and
// its next tap calls _setAll(true).
bool NotificationScreen::allOn() const
{
    for (const QString &group : switchableGroups())
        if (!value(group))
            return false;
    return true;
}

// A missing organization id and an empty one both count as no pharmacy, and then only the
// catalogue group can be switched.
bool NotificationScreen::enabledFor(const QString &group) const
{
    return group == kCatalog || (organizationId_ && !organizationId_->isEmpty());
}

// Chooses between three sentences: no pharmacy selected, a pharmacy with a name, and a pharmacy
// whose name is missing or blank.
QString NotificationScreen::scopeLine() const
{
    if (!organizationId_ || organizationId_->isEmpty())
        return tx(u"لا توجد صيدلية مختارة، لذلك لا يمكن ضبط مجموعات الصيدلية الآن.",
                  u"No pharmacy is selected, so the pharmacy-scoped groups cannot be set right now.",
                  u"Seçili eczane yok, bu nedenle eczaneye bağlı gruplar şu anda ayarlanamaz.");
    // A name made only of spaces becomes empty here and leads to the general sentence, so the text
    // never shows a gap where the name belongs.
    const QString name = organizationName_.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return tx(u"تسري على صيدلية %1 وحدها — إن كنت تعمل في أكثر من صيدلية فاضبط كل واحدة من داخلها.",
                  u"Applies to %1 only — if you work in more than one pharmacy, set each one from inside it.",
                  u"Yalnızca %1 için geçerlidir — birden fazla eczanede çalışıyorsanız her birini kendi içinden ayarlayın.")
            .arg(name);
    return tx(u"تسري على الصيدلية الحالية وحدها — إن كنت تعمل في أكثر من صيدلية فاضبط كل واحدة من داخلها.",
              u"Applies to the current pharmacy only — if you work in more than one pharmacy, set each one from inside it.",
              u"Yalnızca mevcut eczane için geçerlidir — birden fazla eczanede çalışıyorsanız her birini kendi içinden ayarlayın.");
}

// Collects everything in local variables first and touches the page's members only after the wait,
// once it is known that the page still exists.
QCoro::Task<void> NotificationScreen::_load()
{
    // Taken before the wait, because afterwards this may point to a destroyed page; the QPointer
    // turns null in that case.
    QPointer<NotificationScreen> self(this);
    std::optional<QString> organizationId;
    std::optional<QString> organizationName;
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthService>()) {
        const std::optional<Roles> role = Registry::instance().get<AuthService>().getCurrentRole();
        if (role && role->organization) {
            organizationId = role->organization->id;
            organizationName = role->organization->name;
        }
    }
    QList<QPair<QString, bool>> stored;
    if (state_->service) {
        // An empty id is passed on as no organization, so the service does not get an empty string
        // as a scope.
        const std::optional<QString> scope = organizationId && !organizationId->isEmpty() ? organizationId : std::nullopt;
        stored = co_await state_->service->loadForOrg(scope);
    }
    if (!self)
        co_return;
    organizationId_ = organizationId;
    organizationName_ = organizationName;
    // Writes use this copy, in which an empty id has become no value, while organizationId_ keeps
    // the id as the role gave it.
    state_->organizationId = organizationId && !organizationId->isEmpty() ? organizationId : std::nullopt;
    // Only groups in the stored list change. If it holds just "cash" as off, the other switchable
    // groups stay on from the constructor.
    for (const auto &[group, on] : stored)
        state_->values.insert(group, on);
    // _setGroup and _setAll ignore calls until this is false, so a change made too early cannot be
    // overwritten by the stored values.
    loading_ = false;
    buildContent();
}

// Turns the loading view into the page: empties the column, then adds the scope card, the master
// row, one row per switchable group and the locked card. The values are put into the switches at
// the very end by render.
void NotificationScreen::buildContent()
{
    // Deleting a layout item does not delete its widget, so the spinner stays a child of content_
    // and has to be hidden here.
    spinner_->hide();
    // The cast holds because the constructor gave content_ a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(content_->layout());
    // takeAt hands the item over to the caller, so each one is deleted here, the two spacings as
    // well as the spinner's item.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item;
    }
    body_ = new QWidget(content_);
    body_->setObjectName(QStringLiteral("notifications_body"));
    column->addWidget(body_);
    auto *layout = new QVBoxLayout(body_);
    layout->setSpacing(12);
    auto *title = new DesktopTitle(pageTitle(), body_);
    layout->addWidget(title);
    settingsForms(body_).margins(layout, QMargins(), QMargins(16, 8, 16, 24)).desktopOnly(title);

    QWidget *scopeCard = card(QStringLiteral("notifications_scope"), body_);
    auto *scopeRow = new QHBoxLayout(scopeCard);
    scopeRow->setContentsMargins(14, 12, 14, 12);
    scopeRow->addWidget(ImageHelper::appSvgLabel(QStringLiteral("notification"), kPrimary, 22, scopeCard), 0, Qt::AlignTop);
    auto *scopeColumn = new QVBoxLayout;
    scopeColumn->addWidget(infoText(tx(u"هذه المفاتيح توقف تنبيه الجوال فقط. يبقى كل حدث مسجَّلاً في سجل الإشعارات داخل التطبيق.",
                                   u"These switches only stop the phone alert. Every event is still recorded in the in-app notification log.",
                                   u"Bu anahtarlar yalnızca telefon bildirimini durdurur. Her olay uygulama içi bildirim kaydında kalır."),
                                14, 500, QColor(), scopeCard));
    scope_ = infoText(scopeLine(), 12, 400, kMuted, scopeCard);
    scope_->setObjectName(QStringLiteral("notifications_scope_line"));
    scopeColumn->addWidget(scope_);
    scopeColumn->addWidget(infoText(tx(u"يسري التغيير على الخادم بعد أول مزامنة؛ إن كنت دون اتصال فقد تصلك تنبيهات المجموعة حتى تتم.",
                                   u"The change reaches the server on the next sync; while offline you may still get alerts from that group.",
                                   u"Değişiklik sunucuya ilk senkronizasyonda ulaşır; çevrimdışıyken bu gruptan bildirim almaya devam edebilirsiniz."),
                                12, 400, kMuted, scopeCard));
    scopeColumn->addWidget(infoText(tx(u"تنبيهات الجوال لا تصل على النسخة المكتبية أصلاً — ما تعدّله هنا يسري على هاتفك.",
                                   u"Phone alerts never arrive on the desktop build — what you change here applies to your phone.",
                                   u"Masaüstü sürümde telefon bildirimi hiç gelmez — burada yaptığınız değişiklik telefonunuz için geçerlidir."),
                                12, 400, kMuted, scopeCard));
    scopeRow->addLayout(scopeColumn, 1);
    layout->addWidget(scopeCard);

    // One row: title, description, the optional note and the switch at the end.
    auto addRow = [this, layout](const QString &name, const QString &title, const QString &description, const QString &note,
                                 std::function<void()> onTap) {
        // The name goes into the object names of both the card and its switch, so each card's
        // border rule matches that card alone and the switch can be found by its group.
        QWidget *row = card(QStringLiteral("notifications_row_") + name, body_);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(14, 12, 14, 12);
        auto *texts = new QVBoxLayout;
        texts->addWidget(infoText(title, 16, 600, QColor(), row));
        texts->addWidget(infoText(description, 14, 400, QColor(), row));
        if (!note.isEmpty())
            texts->addWidget(infoText(note, 12, 400, kMuted, row));
        h->addLayout(texts, 1);
        // The true is only a starting value; render sets the real one once all rows exist.
        auto *toggle = new ToggleBtn(true, std::move(onTap), kPrimary, 50, row);
        toggle->setObjectName(QStringLiteral("notifications_toggle_") + name);
        h->addWidget(toggle, 0, Qt::AlignVCenter);
        layout->addWidget(row);
        return toggle;
    };
    // The new value is worked out at the tap from the stored values, not from the look of the
    // switch. With some groups off the first tap turns the enabled ones on, and once all are on
    // the next tap turns them off.
    master_ = addRow(QStringLiteral("all"), tx(u"السماح بكل الإشعارات", u"Allow all notifications", u"Tüm bildirimlere izin ver"),
                     tx(u"يشغّل أو يوقف المجموعات الست أدناه دفعة واحدة، ولا يشمل التنبيهات الإلزامية.",
                        u"Turns the six groups below on or off at once. It does not cover the mandatory alerts.",
                        u"Aşağıdaki altı grubu tek seferde açar veya kapatır. Zorunlu bildirimleri kapsamaz."),
                     QString(), [this] { startDetached(_setAll(!allOn()), this); });
    auto *divider = new QFrame(body_);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    layout->addWidget(divider);
    for (const QString &group : switchableGroups()) {
        // Only the catalogue row needs this note, because the scope line above speaks of the
        // current pharmacy and does not hold for it.
        const QString note = group == kCatalog ? tx(u"لحسابك في كل الصيدليات، لا لصيدلية واحدة.",
                                                    u"For your account across all pharmacies, not one pharmacy.",
                                                    u"Tek bir eczane için değil, tüm eczanelerdeki hesabınız için.")
                                               : QString();
        // The lambda keeps its own copy of the group name and reads the value at the tap, so it
        // flips whatever is current then.
        ToggleBtn *toggle = addRow(group, groupTitle(group), groupDescription(group), note,
                                   [this, group] { _setGroup(group, !value(group)); });
        toggles_.insert(group, toggle);
        // Without a pharmacy these rows stay visible but faded and cannot be tapped. This is
        // decided once, while the row is built; render changes only the values.
        if (!enabledFor(group)) {
            toggle->setEnabled(false);
            auto *faded = new QGraphicsOpacityEffect(toggle);
            faded->setOpacity(0.4);
            // The switch takes ownership of the effect.
            toggle->setGraphicsEffect(faded);
        }
    }

    QWidget *locked = card(QStringLiteral("notifications_locked"), body_);
    auto *lockedColumn = new QVBoxLayout(locked);
    lockedColumn->setContentsMargins(14, 12, 14, 12);
    auto *lockedTitle = new QHBoxLayout;
    lockedTitle->addWidget(ImageHelper::appSvgLabel(QStringLiteral("lock"), kMuted, 18, locked));
    lockedTitle->addWidget(infoText(tx(u"تنبيهات لا يمكن إيقافها", u"Alerts that cannot be turned off", u"Kapatılamayan bildirimler"), 16,
                                600, QColor(), locked),
                           1);
    lockedColumn->addLayout(lockedTitle);
    lockedColumn->addWidget(infoText(tx(u"هذه لا تُطفأ: كل واحدة منها إما تنبّهك قبل توقف مفاجئ، أو تخبرك بتغيير جرى على حسابك أو دفاترك.",
                                    u"These stay on: each one either warns you before work stops, or tells you something changed in your account or your books.",
                                    u"Bunlar kapatılamaz: her biri ya iş durmadan önce sizi uyarır ya da hesabınızda veya defterlerinizde bir değişiklik olduğunu bildirir."),
                                 13, 400, kMuted, locked));
    // Titles and descriptions come from the same table as the switchable rows, but nothing is
    // added to toggles_, so render leaves these alone.
    for (const QString &group : lockedGroups()) {
        lockedColumn->addWidget(infoText(groupTitle(group), 15, 600, QColor(), locked));
        lockedColumn->addWidget(infoText(groupDescription(group), 13, 400, kMuted, locked));
    }
    layout->addWidget(locked);
    layout->addStretch(1);
    // Must come last, as it needs master_ and the filled toggles_.
    render();
}

// Copies the values from the shared state into the switches. It stores nothing, so it can be
// called after any change.
void NotificationScreen::render()
{
    // There are no switches before buildContent has run.
    if (!master_)
        return;
    master_->setValue(allOn());
    for (auto it = toggles_.cbegin(); it != toggles_.cend(); ++it)
        it.value()->setValue(value(it.key()));
}

// The value goes into the shared state before the redraw and the write, because both read it from
// there and neither gets it as an argument.
void NotificationScreen::_setGroup(const QString &group, bool value)
{
    if (loading_ || !enabledFor(group))
        return;
    state_->values.insert(group, value);
    render();
    // The write gets a share of the state and no pointer to the page, so leaving the page right
    // after a tap does not lose the change.
    startDetached(_flushGroup(state_, group));
}

// Changes all enabled groups at once, so the page shows the result immediately, and then writes
// them one after another. A group tapped while earlier ones are being written is stored with its
// newer value, since _flushGroup reads the value when its turn comes.
QCoro::Task<void> NotificationScreen::_setAll(bool value)
{
    if (loading_)
        co_return;
    // Groups that are disabled for lack of a pharmacy are left out: they are neither changed nor
    // written.
    QStringList groups;
    for (const QString &group : switchableGroups())
        if (enabledFor(group))
            groups << group;
    for (const QString &group : groups)
        state_->values.insert(group, value);
    render();
    // The page may be gone after the first wait. From here on the loop uses only this local share,
    // the local list and a static method, so it still writes the remaining groups.
    std::shared_ptr<WriteState> state = state_;
    for (const QString &group : groups)
        co_await _flushGroup(state, group);
}

// The parameters are taken by value because the coroutine keeps them across its waits, when the
// caller's own variables may no longer exist.
QCoro::Task<void> NotificationScreen::_flushGroup(std::shared_ptr<WriteState> state, QString group)
{
    // A write of this group is on its way: it writes the newest value when it ends.
    if (!state->service || state->writing.contains(group))
        co_return;
    // Marks the group as busy before the first wait, so a second call for it returns at the check
    // above and leaves its value to the loop below.
    state->writing.insert(group);
    // The catalogue group is stored for the account, so it goes out without an organization even
    // when a pharmacy is selected.
    std::optional<QString> organization = group == kCatalog ? std::nullopt : state->organizationId;
    bool written = false;
    // Repeats until the value written is still the current one. Example: off is being written and
    // a tap turns the group on; the comparison finds on against off and the loop writes on. Two
    // taps during one write bring back the same value, and no second write follows.
    do {
        written = state->values.value(group, true);
        co_await state->service->setEnabled(written, group, organization);
    } while (state->values.value(group, true) != written);
    // There is no wait between the last comparison and this line, so a tap on the same thread is
    // either seen by the loop or finds the group free and starts its own write.
    state->writing.remove(group);
}
