/*
 * Lets the signed-in user edit name, phone numbers and address, and leads to a separate page for
 * the e-mail address. The fields first show what AuthController knows; loadLocalProfile then puts
 * the locally stored profile over it. _onSave checks the fields and stores them through
 * ProfileService, without the e-mail, which changes only through _openChangeEmail. isLoading_ and
 * isSaving_ decide whether saving is possible, and renderState has to be called after either
 * changes.
 */
#include "views/settings/screens/personal_profile_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/phone_input_separated.h"
#include "services/auth/auth_service.h"
#include "services/profile/profile_service.h"
#include "views/settings/screens/change_email_screen.h"
#include "views/settings/widgets/custom_personal_image.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/live_text.h"
#include "views/settings/widgets/settings_page_frame.h"
#include "views/suppliers/widgets/supplier_phone_section.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Reads the controller anew at each call and returns a copy, so callers see the current user, or
// no value when no controller is registered or nobody is signed in.
std::optional<User> signedInUser()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        return std::nullopt;
    return Registry::instance().get<AuthController>().user;
}

QString mistake() { return tx(u"خطأ", u"mistake", u"hata"); }

// A small text line with its text button (the e-mail notes).
QWidget *noteRow(LiveText text, LiveText button, const QColor &colour, bool errorIcon, const char *buttonName,
                 std::function<void()> onTap, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (errorIcon) {
        QLabel *icon = ImageHelper::appSvgLabel(QStringLiteral("warning-2"), colour, 14, row);
        icon->setObjectName(QStringLiteral("note_error_icon"));
        layout->addWidget(icon);
    }
    auto *label = liveText(new QLabel(row), text);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    // name() gives the colour as #rrggbb without its alpha part: 0xFFEF4444 becomes #ef4444.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // The label takes all the spare width and wraps, while the button keeps its own size at the
    // end.
    layout->addWidget(label, 1);
    auto *action = new QPushButton(row);
    liveText(action, button);
    action->setObjectName(QString::fromLatin1(buttonName));
    action->setFlat(true);
    action->setCursor(Qt::PointingHandCursor);
    action->setStyleSheet(QStringLiteral("color: #0277BF; font-size: 11px;"));
    // The row is the context object, so the connection ends with it.
    QObject::connect(action, &QPushButton::clicked, row, std::move(onTap));
    layout->addWidget(action);
    return row;
}

} // namespace

PersonalProfileScreen::PersonalProfileScreen(bool inSettingsPane, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("/personal_profile_Screen"));
    const std::optional<User> user = signedInUser();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    WidthForms &forms = settingsForms(content);
    forms.sides(column, 0, 16);
    auto *title = liveText(new DesktopTitle(QString(), content), {u"الملف الشخصي", u"Profile", u"Profil"});
    column->addWidget(title);
    forms.desktopOnly(title).gap(column, 76, 0);
    // The callback uses image_, which gets its value only when this statement is done, so it
    // relies on being called later, after a picture has been chosen.
    image_ = new CustomPersonalImage(std::nullopt, [this](const QString &file) {
        picked_ = file;
        image_->setImage(file);
    }, content);
    column->addWidget(image_, 0, Qt::AlignHCenter);
    auto *infoTitle = liveText(new DesktopTitle(QString(), content),
                               {u"معلوماتك الشخصية", u"Your personal information", u"Kişisel bilgileriniz"});
    column->addWidget(infoTitle);
    forms.desktopOnly(infoTitle);

    LabeledTextField::Args nameArgs;
    nameArgs.trackValidity = true;
    // Returns the message to show, or no value when the name is fine. A name of spaces only counts
    // as empty.
    nameArgs.validator = [](const QString &t) -> std::optional<QString> {
        if (t.trimmed().isEmpty())
            return tx(u"مطلوب", u"is required", u"gerekli");
        return std::nullopt;
    };
    name_ = new LabeledTextField(nameArgs, content);
    name_->setObjectName(QStringLiteral("profile_name"));
    const LiveText nameText{u"الاسم", u"Name", u"Ad"};
    liveText(name_, nameText, nameText);
    // A first value only: loadLocalProfile replaces it when the stored profile has a name.
    name_->field()->setText(user && user->name ? *user->name : QString());

    auto *emailBlock = new QWidget(content);
    auto *emailColumn = new QVBoxLayout(emailBlock);
    emailColumn->setContentsMargins(0, 0, 0, 0);
    LabeledTextField::Args emailArgs;
    emailArgs.hint = QStringLiteral("name@example.com");
    emailArgs.keyboardType = TextKeyboard::email;
    // The address cannot be typed over here; a tap opens the page that changes it.
    emailArgs.readOnly = true;
    emailArgs.textColor = QColor::fromRgba(0xFF8E8E93);
    emailArgs.onTap = [this] { startDetached(_openChangeEmail(false), this); };
    email_ = new LabeledTextField(emailArgs, emailBlock);
    email_->setObjectName(QStringLiteral("profile_email"));
    liveText(email_, {u"الايميل", u"Email", u"E-posta"});
    email_->field()->setText(user && user->email ? *user->email : QString());
    emailColumn->addWidget(email_);
    unverified_ = noteRow({u"لم يتم تأكيد هذا البريد — استعادة كلمة المرور تصل إليه",
                           u"This address has never been confirmed — password resets go here",
                           u"Bu adres hiç doğrulanmadı — şifre sıfırlama buraya gelir"},
                          {u"تأكيد الآن", u"Verify now", u"Şimdi doğrula"}, QColor::fromRgba(0xFFEF4444), true,
                          "profile_verify_now", [this] { startDetached(_openChangeEmail(true), this); }, emailBlock);
    // Whether this row shows is decided in renderState, from the user's current state.
    unverified_->setObjectName(QStringLiteral("profile_unverified"));
    emailColumn->addWidget(unverified_);
    emailColumn->addWidget(noteRow({u"البريد الإلكتروني هو معرّف الدخول — تغييره يحتاج تحققًا",
                                    u"Email is your sign-in identity — changing it needs verification",
                                    u"E-posta giriş kimliğinizdir — değiştirmek doğrulama gerektirir"},
                                   {u"تغيير البريد الإلكتروني", u"Change email", u"E-postayı değiştir"},
                                   QColor::fromRgba(0xFF8E8E93), false, "profile_change_email",
                                   [this] { startDetached(_openChangeEmail(false), this); }, emailBlock));
    // Name and e-mail side by side in equal halves on desktop-wide windows.
    auto *pair = new QBoxLayout(QBoxLayout::TopToBottom);
    // Starts as a column; sideBySide below registers it with the width forms, and the equal
    // stretch of 1 gives both halves the same width when they stand in a row.
    pair->setObjectName(QStringLiteral("profile_name_email"));
    pair->addWidget(name_, 1, Qt::AlignTop);
    pair->addWidget(emailBlock, 1, Qt::AlignTop);
    column->addLayout(pair);
    forms.sideBySide(pair);
    phones_ = new SupplierPhoneSection(false, QColor(), content);
    phones_->setObjectName(QStringLiteral("profile_phones"));
    column->addWidget(phones_);
    address_ = new LabeledTextField(LabeledTextField::Args(), content);
    address_->setObjectName(QStringLiteral("profile_address"));
    const LiveText addressText{u"العنوان", u"Address", u"Adres"};
    liveText(address_, addressText, addressText);
    address_->field()->setText(user && user->address ? *user->address : QString());
    // The address: half the width on desktop-wide windows.
    auto *half = new QHBoxLayout;
    half->addWidget(address_, 1);
    auto *rest = new QSpacerItem(0, 0);
    half->addSpacerItem(rest);
    column->addLayout(half);
    // Index 1 is the spacer. On desktop its stretch of 1 equals the address field's, so each gets
    // half; otherwise its stretch is 0 and its size fixed at 0, so the field fills the row.
    forms.on([half, rest](bool desktop) {
        rest->changeSize(0, 0, desktop ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
        half->setStretch(1, desktop ? 1 : 0);
        // A layout does not notice changeSize on a spacer by itself; it has to be invalidated to
        // compute the new widths.
        half->invalidate();
    });
    // Created without an action; renderState sets it, depending on whether the profile is still
    // loading.
    save_ = liveText(settingsButton(QString(), "profile_save", {}, content), {u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet"});
    column->addWidget(save_);
    saving_ = new CustomLoadingWidget(36, QColor(), content);
    saving_->setObjectName(QStringLiteral("profile_saving"));
    column->addWidget(saving_, 0, Qt::AlignCenter);
    column->addStretch(1);

    SettingsPageFrame::Args frame;
    frame.inSettingsPane = inSettingsPane;
    setSettingsPage(this, frame, content, {u"الملف الشخصي", u"Profile", u"Profil"},
                    LiveText{u"البيانات الشخصية", u"Personal Data", u"Kişisel Bilgiler"});
    // Sets the button, the saving indicator and the e-mail note before the load starts, since the
    // load may wait and leave the page on screen meanwhile.
    renderState();
    startDetached(loadLocalProfile(), this);
}

MyTextField *PersonalProfileScreen::mobile1() const { return phones_->firstPhone()->field(); }
MyTextField *PersonalProfileScreen::mobile2() const { return phones_->secondPhone()->field(); }

void PersonalProfileScreen::renderState()
{
    const std::optional<User> user = signedInUser();
    // The note disappears only when the user is explicitly marked as verified; no user, an unknown
    // state and false all show it.
    unverified_->setVisible(!user || !user->emailVerified.value_or(false));
    save_->setVisible(!isSaving_);
    saving_->setVisible(isSaving_);
    // While loading the button gets an empty action, so fields that are about to be overwritten
    // cannot be saved.
    save_->setTapAction(isLoading_ ? CustomButton::Callback() : CustomButton::Callback([this] { startDetached(_onSave(), this); }));
}

// Puts the stored profile over the values from AuthController and then allows saving. Without a
// user id or a ProfileService it leaves the fields as they are and only ends the loading state.
QCoro::Task<void> PersonalProfileScreen::loadLocalProfile()
{
    QPointer<PersonalProfileScreen> self(this);
    const std::optional<User> user = signedInUser();
    const QString userId = user && user->id ? *user->id : QString();
    // The order of the two checks matters: without a registry signedInUser gives no user, the id
    // is empty, and Registry::instance() is not reached.
    if (userId.isEmpty() || !Registry::instance().isRegistered<ProfileService>()) {
        isLoading_ = false;
        renderState();
        co_return;
    }
    // Stays empty when there is no role or organization; the profile is then looked up with an
    // empty organization id.
    QString organizationId;
    if (Registry::instance().isRegistered<AuthService>()) {
        const std::optional<Roles> role = Registry::instance().get<AuthService>().getCurrentRole();
        if (role && role->organization && role->organization->id)
            organizationId = *role->organization->id;
    }
    const std::optional<LocalProfile> local =
        co_await Registry::instance().get<ProfileService>().loadLocalProfile(organizationId, userId);
    // The page may have been closed during the wait, and its fields must not be touched then.
    if (!self)
        co_return;
    if (local) {
        // An empty stored name or e-mail does not wipe the value from AuthController, whereas the
        // address and the phone numbers below are taken over even when empty.
        if (!local->name.isEmpty())
            name_->field()->setText(local->name);
        if (!local->email.isEmpty())
            email_->field()->setText(local->email);
        address_->field()->setText(local->address);
        mobile1()->setText(local->phoneNum1);
        mobile2()->setText(local->phoneNum2);
        // Kept for _onSave, which hands it back to the service with the edited fields.
        employeeId_ = local->employeeId;
    }
    isLoading_ = false;
    renderState();
}

QCoro::Task<void> PersonalProfileScreen::_onSave()
{
    // Checks the state itself as well as relying on the button, so a second call during a save or
    // a load does nothing.
    if (isSaving_ || isLoading_)
        co_return;
    // A true result means that a field has a mistake, so it stops the save.
    if (name_->validate() || phones_->validate())
        co_return;
    const std::optional<User> user = signedInUser();
    const QString userId = user && user->id ? *user->id : QString();
    if (userId.isEmpty()) {
        settingsSnack(this, AppSnackBarType::danger, mistake());
        co_return;
    }
    QPointer<PersonalProfileScreen> self(this);
    // Set before the wait, so that another tap during the write ends at the check above;
    // renderState swaps the button for the indicator.
    isSaving_ = true;
    renderState();
    // The texts are read and trimmed before the wait, so typing during the save does not alter
    // what is stored.
    const Result<Unit> result = co_await Registry::instance().get<ProfileService>().saveLocalProfile(
        address_->field()->text().trimmed(), employeeId_, name_->field()->text().trimmed(), mobile1()->text().trimmed(),
        mobile2()->text().trimmed(), userId);
    if (!self)
        co_return;
    // Cleared on success and on failure alike, so the user can try again after an error.
    isSaving_ = false;
    renderState();
    if (result.isLeft())
        settingsSnack(this, AppSnackBarType::danger, mistake(), result.failure().message());
    else
        settingsSnack(this, AppSnackBarType::success, tx(u"تم بنجاح", u"Done successfully", u"Başarıyla tamamlandı"),
                      tx(u"تم حفظ بيانات ملفك الشخصي", u"Your profile has been saved", u"Profil bilgileriniz kaydedildi"));
}

// Opens the change page and waits until it returns a result. verifyOnly is for confirming the
// present address, and the field then keeps its text whatever comes back.
QCoro::Task<void> PersonalProfileScreen::_openChangeEmail(bool verifyOnly)
{
    QPointer<PersonalProfileScreen> self(this);
    const QString current = email_->field()->text().trimmed();
    const QVariant result =
        co_await AppNavigator::pushForResult(QStringLiteral("ChangeEmailScreen"), new ChangeEmailScreen(current, verifyOnly));
    if (!self)
        co_return;
    // A page closed without a result gives an empty string here, and the field stays unchanged.
    const QString address = result.toString();
    if (!verifyOnly && !address.isEmpty())
        email_->field()->setText(address);
    // Called even without a new address, because the user may have been marked as verified in the
    // meantime and the note depends on it.
    renderState();
}
