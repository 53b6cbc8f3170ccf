/*
 * Shows one organization row from the local database as an editable form, with a manager card, a
 * join code card, a seals card and a save button around it. The constructor builds the fixed
 * fields and then starts the load, which fills them and calls buildSections() for the parts that
 * depend on the operator's rights. After that, state changes go through member flags followed by
 * render(), which brings the widgets into line with them. Loading, saving and the code change are
 * coroutines on the GUI side, so each holds a QPointer to the page and checks it after waiting,
 * before touching members again.
 */
#include "views/settings/screens/pharmacy_profile_screen.h"

#include "bindings/registry.h"
#include "core/cache/cache_controller.h"
#include "core/cache/cache_keys.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/field_message_line.h"
#include "services/auth/auth_service.h"
#include "services/manual_invoices/pharmacy_seals_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/manual_invoices/widgets/pharmacy_seals_card.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/info_section_card.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// fromRgba reads 0xAARRGGBB and keeps the alpha, so the leading FF makes these colours fully
// opaque.
const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kGrey = QColor::fromRgba(0xFF8E8E93);
const QColor kPrimary = QColor::fromRgba(0xFF0277BF);

QString onlyManagerText()
{
    return tx(u"تعديل بيانات الصيدلية للمدير فقط", u"Only the pharmacy manager can edit these details",
              u"Eczane bilgilerini yalnızca yönetici düzenleyebilir");
}
QString joinCodeTitle() { return tx(u"كود انضمام الصيدلية", u"Pharmacy join code", u"Eczane katılım kodu"); }
QString alertText() { return tx(u"تنبيه", u"alert", u"uyarı"); }

// Gives nullopt when the registry does not exist yet or holds no AuthService, so the page can be
// built without a signed-in operator. The callers treat nullopt as no rights and no manager. The
// role comes back by value, so a reference into it lives only as long as the caller's own copy.
std::optional<Roles> currentRole()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return std::nullopt;
    return Registry::instance().get<AuthService>().getCurrentRole();
}

// A rounded, bordered box around a row of widgets.
QWidget *borderedBox(const char *objectName, const QColor &fill, QWidget *parent)
{
    // The object name serves twice, as the widget's name and as the #name selector. The selector
    // keeps the border and fill on this box; a rule without it would pass down to the labels
    // inside.
    auto *box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    // Lets a plain QWidget paint the background given in its style sheet.
    box->setAttribute(Qt::WA_StyledBackground, true);
    // HexArgb writes the alpha into the colour text, so a translucent fill would stay translucent.
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #D9DEE5; border-radius: 12px; background: %2; }")
                           .arg(QString::fromLatin1(objectName), fill.name(QColor::HexArgb)));
    return box;
}

// A box of an icon and a wrapped grey text.
QWidget *noticeBox(const char *objectName, const QString &icon, const QString &text, QWidget *parent)
{
    QWidget *box = borderedBox(objectName, QColor::fromRgba(0xFFF6F7F9), parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(ImageHelper::appSvgLabel(icon, kGrey, 18, box));
    // Stretch 1 gives the text all the width the icon leaves.
    row->addWidget(infoText(text, 13, 400, kGrey, box), 1);
    return box;
}

// A circular picture of an address found in data; the fallback when it is empty or fails.
QWidget *roundPicture(const QString &address, int size, std::function<void(QPainter &, const QRect &)> fallback,
                      const char *objectName, QWidget *parent)
{
    NetworkPicture::Look look;
    look.circle = true;
    look.mode = Qt::KeepAspectRatio;
    look.loadingTint = QColor::fromRgba(0xFFE5E7EB);
    // The painter is moved into the look and may run long after this call returns, so whatever it
    // captures must be held by value.
    look.fallback = std::move(fallback);
    auto *picture = new NetworkPicture(address, look, parent);
    picture->setObjectName(QString::fromLatin1(objectName));
    picture->setFixedSize(size, size);
    return picture;
}

// Builds one form field. The kind is optional: with nullopt, as for name and address, the
// comparison with phone below is false and the keyboard type keeps its default. The object name is
// the handle by which the field can be found in the widget tree.
LabeledTextField *profileField(const QString &label, const QString &hint, std::optional<InputKind> kind,
                               const char *objectName, QWidget *parent)
{
    LabeledTextField::Args args;
    args.label = label;
    args.hint = hint;
    if (kind == InputKind::phone)
        args.keyboardType = TextKeyboard::phone;
    args.inputKind = kind;
    auto *field = new LabeledTextField(args, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    return field;
}

// A column of a row as text; empty for null.
QString columnText(const syncdb::Row &row, const QString &column)
{
    // A column absent from the row also ends up as empty text, since its value is then an invalid
    // QVariant, which counts as null.
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// --- the join code dialog

_JoinCodeDialog::_JoinCodeDialog(QString initialCode, QWidget *parent) : QWidget(parent)
{
    // The dialog checks nothing itself. It hands the raw text back through ModalLayer::close, and
    // _editJoinCode() cleans, replaces or refuses it, so the rules for a code stay in one place.
    setObjectName(QStringLiteral("join_code_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    column->addWidget(infoText(joinCodeTitle(), 18, 700, QColor(), this));
    column->addWidget(infoText(tx(u"اكتب كوداً يسهل نطقه، أو اتركه فارغاً لتوليد كود جديد. حروف وأرقام فقط.",
                                  u"Type a code you can read out easily, or leave it empty to generate a new one. Letters and numbers only.",
                                  u"Kolay okunabilir bir kod yazın veya yeni bir kod üretmek için boş bırakın. Yalnızca harf ve rakam."),
                               14, 400, kGrey, this));
    // The starting text is cut to the same limit the field enforces, so the counter can't begin
    // above its maximum.
    _controller = new QLineEdit(initialCode.left(kMaxLength), this);
    _controller->setObjectName(QStringLiteral("join_code_field"));
    _controller->setMaxLength(kMaxLength);
    // These are hints to an on-screen keyboard and force nothing: lower case can still be typed,
    // and _normalizeJoinCode() raises it later.
    _controller->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    _controller->setPlaceholderText(tx(u"مثال: ", u"e.g. ", u"örn. ") + QStringLiteral("K7M2PQ"));
    _controller->setMinimumHeight(40);
    column->addWidget(_controller);
    auto *counter = infoText(QString(), 11, 400, kGrey, this);
    counter->setObjectName(QStringLiteral("join_code_counter"));
    counter->setAlignment(Qt::AlignTrailing);
    auto count = [this, counter] {
        counter->setText(QString::number(_controller->text().size()) + QLatin1Char('/') + QString::number(kMaxLength));
    };
    // Run once by hand because textChanged has not fired for the starting text; with no code yet
    // the counter begins at 0.
    count();
    // The counter label is the context object, so the connection ends with the label that the
    // lambda writes to.
    connect(_controller, &QLineEdit::textChanged, counter, count);
    column->addWidget(counter);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), this);
    cancel->setObjectName(QStringLiteral("join_code_cancel"));
    auto *save = new QPushButton(tx(u"حفظ", u"Save", u"Kaydet"), this);
    save->setObjectName(QStringLiteral("join_code_save"));
    save->setDefault(true);
    // Cancel passes no value, while Save passes a QVariant even for an empty field.
    // _editJoinCode() relies on that difference: an invalid answer changes nothing, an empty text
    // asks for a generated code.
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    connect(save, &QPushButton::clicked, this, [this] { ModalLayer::close(this, QVariant(_controller->text())); });
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    // Queued, so the focus is set once control is back in the event loop and not while the dialog
    // is still under construction.
    QMetaObject::invokeMethod(_controller, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

// --- the rules

QString PharmacyProfileScreen::_normalizeJoinCode(const QString &text)
{
    // Upper-cases first and then keeps only A-Z and 0-9, so spaces, dashes, accented letters and
    // non-Latin digits drop out. For example "k7m-2pq" becomes "K7M2PQ", and "--" becomes an empty
    // string, which _editJoinCode() takes as a request for a new code.
    QString code;
    for (const QChar ch : text.toUpper())
        if ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            code += ch;
    return code;
}

// A code is valid when it has 4 to 12 characters and normalizing leaves it unchanged. "K7M2PQ"
// passes with 6 characters, "k7m2pq" fails because normalizing would raise it, and "AB1" fails on
// length.
bool PharmacyProfileScreen::_isValidJoinCode(const QString &code)
{
    if (code.size() < 4 || code.size() > 12)
        return false;
    return _normalizeJoinCode(code) == code;
}

// Draws six characters from the system's random source. bounded(n) gives 0 to n-1, so the index
// stays inside the alphabet as long as that is not empty. The result passes through
// _isValidJoinCode() like a typed code, so a change to the length or the alphabet must stay within
// that rule.
QString PharmacyProfileScreen::_generateJoinCode()
{
    QString code;
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < 6; ++i)
        code += kJoinCodeAlphabet.at(int(random->bounded(quint32(kJoinCodeAlphabet.size()))));
    return code;
}

// Stored data can hold the word "null" as text in place of a real null. " NULL " therefore gives
// an empty string like blank input does, and callers need to test only for empty.
QString PharmacyProfileScreen::_cleanLogoUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QString();
    return trimmed;
}

// Reads the role afresh at each call and keeps no result, so the answer follows a change of
// operator. Without a role nobody may edit. The comparison is exact and case-sensitive.
bool PharmacyProfileScreen::_canEditPharmacy()
{
    const std::optional<Roles> role = currentRole();
    return role && role->type == QStringLiteral("manager");
}

// The address from currentPharmacyLogoUrl() wins; the one read from the organization row steps in
// only when the first is blank or "null". The result can still be empty when neither source has a
// logo.
QString PharmacyProfileScreen::_currentPharmacyLogoUrl() const
{
    const QString fromRole = _cleanLogoUrl(currentPharmacyLogoUrl());
    return fromRole.isEmpty() ? logoUrl_ : fromRole;
}

// --- the page

PharmacyProfileScreen::PharmacyProfileScreen(bool inSettingsPane, QWidget *parent)
    : QWidget(parent)
{
    // The order here matters: the load started at the end can reach render() and buildSections()
    // before the constructor returns, so every widget and layout they use has to exist by then.
    setObjectName(QStringLiteral("/pharmacy_profile_Screen"));
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    // The spinner and the form share one column, and render() shows one of them at a time
    // according to isLoading_.
    loading_ = new CustomLoadingWidget(40, QColor(), content);
    loading_->setObjectName(QStringLiteral("pharmacy_loading"));
    outer->addWidget(loading_, 0, Qt::AlignCenter);

    form_ = new QWidget(content);
    outer->addWidget(form_);
    auto *column = new QVBoxLayout(form_);
    column->setSpacing(12);
    forms_ = &settingsForms(content);
    forms_->sides(column, 0, 16);
    auto *title = new DesktopTitle(tx(u"بيانات الصيدلية", u"Pharmacy Data", u"Eczane Bilgileri"), form_);
    column->addWidget(title);
    forms_->desktopOnly(title).gap(column, 76, 0);
    // An empty holder with a layout of its own: buildSections() can clear and refill it without
    // disturbing its place in the column.
    logoBox_ = new QWidget(form_);
    new QVBoxLayout(logoBox_);
    logoBox_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(logoBox_, 0, Qt::AlignHCenter);
    auto *infoTitle = new DesktopTitle(tx(u"معلومات الصيدلية", u"Pharmacy Information", u"Eczane Bilgileri"), form_);
    column->addWidget(infoTitle);
    forms_->desktopOnly(infoTitle);

    const QString nameText = tx(u"الاسم", u"Name", u"Ad");
    const QString addressText = tx(u"العنوان", u"Address", u"Adres");
    const QString mobile1Text = tx(u"رقم جوال 1", u"Mobile Number 1", u"Mobil Numara 1");
    const QString mobile2Text = tx(u"رقم جوال 2", u"Mobile Number 2", u"Mobil Numara 2");
    name_ = profileField(nameText, nameText, std::nullopt, "pharmacy_name", form_);
    address_ = profileField(addressText, addressText, std::nullopt, "pharmacy_address", form_);
    mobile1_ = profileField(mobile1Text, mobile1Text, InputKind::phone, "pharmacy_mobile1", form_);
    mobile2_ = profileField(mobile2Text, mobile2Text, InputKind::phone, "pharmacy_mobile2", form_);
    taxId_ = profileField(tx(u"الرقم الضريبي", u"Tax ID", u"Vergi ID"),
                          tx(u"أدخل رقم التعريف الضريبي", u"Enter tax identification number", u"Vergi kimlik numarası girin"),
                          InputKind::taxId, "pharmacy_tax_id", form_);
    column->addWidget(name_);
    column->addWidget(address_);
    auto *phones = new QBoxLayout(QBoxLayout::TopToBottom);
    phones->setObjectName(QStringLiteral("pharmacy_phones"));
    phones->setSpacing(12);
    // Equal stretch gives both numbers the same width when the layout is turned into a row.
    phones->addWidget(mobile1_, 1);
    phones->addWidget(mobile2_, 1);
    column->addLayout(phones);
    // The same change of width also resizes the logo. The callback may come before there is a
    // logo, which sizeLogo() allows for.
    forms_->sideBySide(phones).onChange([this](bool desktop) { sizeLogo(desktop); });
    phoneErrorLine_ = infoText(tx(u"يرجى إدخال رقم هاتف واحد على الأقل", u"Please enter at least one phone number",
                                  u"Lütfen en az bir telefon numarası girin"),
                               12, 400, QColor::fromRgba(0xFFEF4444), form_);
    phoneErrorLine_->setObjectName(QStringLiteral("pharmacy_phone_error"));
    FieldMessageLine::keepRoomOf(phoneErrorLine_);
    column->addWidget(phoneErrorLine_);
    column->addWidget(taxId_);

    // Everything below the fields that depends on rights or loaded data goes in here, so it can be
    // thrown away and rebuilt while the fields above keep their text.
    sections_ = new QWidget(form_);
    sectionsLayout_ = new QVBoxLayout(sections_);
    sectionsLayout_->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->setSpacing(16);
    column->addWidget(sections_);
    column->addStretch(1);

    SettingsPageFrame::Args frame;
    frame.title = tx(u"بيانات الصيدلية", u"Pharmacy Data", u"Eczane Bilgileri");
    frame.inSettingsPane = inSettingsPane;
    // Set before the frame is made, because the bandLogo callback handed to the frame reads this
    // member.
    bandLogoUrl_ = _currentPharmacyLogoUrl();
    frame.bandLogo = [this](QWidget *) { return bandLogo(); };
    frame_ = setSettingsPage(this, frame, content);
    render();
    // Comes last because a QCoro task runs at once up to its first suspension. Without an
    // organization in the role, _loadPharmacyData() gets all the way through buildSections()
    // inside this call.
    startDetached(_loadPharmacyData(), this);
}

QWidget *PharmacyProfileScreen::bandLogo() const { return settingsBandLogo(bandLogoUrl_); }

// Brings the widgets into line with the flags and may be called at any time and repeatedly.
// Widgets that come and go, such as the frame, the save button and the join code holder, are
// tested first, because render() also runs before buildSections() has made them.
void PharmacyProfileScreen::render()
{
    if (frame_) {
        frame_->setLoading(isLoading_);
        // The top band shows the pharmacy's logo as the load or a save left it.
        if (const QString logo = _currentPharmacyLogoUrl(); !isLoading_ && logo != bandLogoUrl_) {
            // Remembered before the refresh, since bandLogo() builds from this member; it also
            // keeps later renders from refreshing again for the same address.
            bandLogoUrl_ = logo;
            frame_->refreshBand();
        }
    }
    loading_->setVisible(isLoading_);
    form_->setVisible(!isLoading_);
    phoneErrorLine_->setVisible(phoneError_);
    if (save_) {
        save_->setLoading(isSaving_);
        // While a save runs the button has an empty action, so a second tap starts nothing. Once
        // isSaving_ is false again, the next render() puts the action back.
        save_->setTapAction(isSaving_ ? CustomButton::Callback()
                                      : CustomButton::Callback([this] { startDetached(_updatePharmacyProfile(), this); }));
    }
    // The join code card is rebuilt on each render, so a new code, the busy state and the
    // operator's present rights show without separate update code. When the operator can't edit,
    // or students are not enabled, the holder stays empty.
    if (joinCodeHolder_) {
        clearLayout(joinCodeHolder_->layout());
        if (_canEditPharmacy() && studentsEnabled_)
            joinCodeHolder_->layout()->addWidget(joinCodeSection(joinCodeHolder_));
    }
}

void PharmacyProfileScreen::sizeLogo(bool desktop)
{
    // The circle is 120 across on desktop-wide windows, 100 otherwise; the picture already loaded is
    // drawn at the new size.
    if (!logoRing_ || !logoPicture_)
        return;
    // The ring is 4 wider than the picture, 2 for the border on each side, matching the layout
    // margins in buildSections(). On desktop that gives a 124 ring with radius 62, otherwise 104
    // with radius 52; half the width is what makes it a circle.
    const int logoSize = desktop ? 120 : 100;
    logoRing_->setFixedSize(logoSize + 4, logoSize + 4);
    logoRing_->setStyleSheet(QStringLiteral("#pharmacy_logo_ring { border: 2px solid #C7C7CC; border-radius: %1px; }")
                                 .arg((logoSize + 4) / 2));
    logoPicture_->setFixedSize(logoSize, logoSize);
}

// Rebuilds the logo and all sections that depend on rights or on the loaded row. Both ways out of
// _loadPharmacyData() that find the page alive end here, after isLoading_ is cleared, so that the
// closing render() shows the form.
void PharmacyProfileScreen::buildSections()
{
    const bool canEdit = _canEditPharmacy();
    // Without the right to edit, the fields stay readable and their text can still be selected;
    // only typing is blocked.
    for (LabeledTextField *field : {name_, address_, mobile1_, mobile2_, taxId_})
        field->field()->setReadOnly(!canEdit);

    // The old ring goes together with the picture inside it, so both members are given new widgets
    // before sizeLogo() uses them.
    clearLayout(logoBox_->layout());
    logoRing_ = new QWidget(logoBox_);
    logoRing_->setObjectName(QStringLiteral("pharmacy_logo_ring"));
    logoRing_->setAttribute(Qt::WA_StyledBackground, true);
    auto *ringLayout = new QVBoxLayout(logoRing_);
    ringLayout->setContentsMargins(2, 2, 2, 2);
    logoPicture_ = roundPicture(_currentPharmacyLogoUrl(), 100, {}, "pharmacy_logo", logoRing_);
    ringLayout->addWidget(logoPicture_);
    logoBox_->layout()->addWidget(logoRing_);
    // The picture was made at 100; this sets the size that fits the present window width, since
    // onChange reports only later changes.
    sizeLogo(forms_->desktop());

    // Both pointers are dropped before their widgets are cleared away, so that render() can't
    // reach a button or holder that no longer belongs to the page. In read-only mode save_ then
    // stays null.
    save_ = nullptr;
    joinCodeHolder_ = nullptr;
    clearLayout(sectionsLayout_);
    if (QWidget *card = managerCard(sections_))
        sectionsLayout_->addWidget(card);
    // Added even when there is nothing to show in it: render() decides about the content, and the
    // holder keeps the card's place between the manager and the seals.
    joinCodeHolder_ = new QWidget(sections_);
    new QVBoxLayout(joinCodeHolder_);
    joinCodeHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->addWidget(joinCodeHolder_);
    // The seals need an organization id and a registered service. The id is dereferenced just
    // below, so this test has to stay in front of it.
    if (canEdit && pharmacyId_ && Registry::hasInstance() && Registry::instance().isRegistered<PharmacySealsService>()) {
        PharmacySealsCard::Inputs inputs;
        inputs.organizationId = *pharmacyId_;
        // A borrowed pointer to the registry's own service; the card does not get a copy.
        inputs.service = &Registry::instance().get<PharmacySealsService>();
        auto *seals = new PharmacySealsCard(inputs, sections_);
        seals->setObjectName(QStringLiteral("pharmacy_seals"));
        sectionsLayout_->addWidget(seals);
    }
    if (canEdit) {
        // Made without an action; the render() at the end of this method attaches the one that
        // starts the save.
        save_ = settingsButton(tx(u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet"), "pharmacy_save", {}, sections_);
        sectionsLayout_->addWidget(save_);
    } else {
        QWidget *notice = noticeBox("pharmacy_read_only", QStringLiteral("lock"), onlyManagerText(), sections_);
        sectionsLayout_->addWidget(notice);
    }
    render();
}

// Returns nullptr when there is no role, organization or manager, and buildSections() then adds no
// card. Otherwise the caller puts the new card into its layout.
QWidget *PharmacyProfileScreen::managerCard(QWidget *parent) const
{
    const std::optional<Roles> role = currentRole();
    if (!role || !role->organization || !role->organization->manager)
        return nullptr;
    // Refers into the local role, which lives until this method returns. Code that runs later,
    // such as the fallback painter below, must therefore not capture it.
    const OrganizationManager &manager = *role->organization->manager;
    QWidget *card = borderedBox("pharmacy_manager_card", QColor(Qt::white), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(ImageHelper::appSvgLabel(QStringLiteral("user"), kPrimary, 20, card));
    titleRow->addWidget(infoText(tx(u"المدير", u"Manager", u"Yönetici"), 15, 700, QColor(), card), 1);
    column->addLayout(titleRow);

    auto *identity = new QHBoxLayout;
    identity->setSpacing(12);
    // Captured by value in the painter below, because the picture may need its fallback after this
    // method is done.
    const QPixmap person = ImageHelper::appSvgImage(QStringLiteral("profile"), kGrey, 32, 32);
    identity->addWidget(roundPicture(_cleanLogoUrl(manager.photo.value_or(QString())), 56,
                                     [person](QPainter &p, const QRect &r) {
                                         p.fillRect(r, QColor::fromRgba(0xFFE5E7EB));
                                         // Half of the 32 by 32 icon is taken off the centre to
                                         // place its top-left corner. In the 56 by 56 picture the
                                         // centre is (27, 27), so the icon starts at (11, 11).
                                         p.drawPixmap(r.center() - QPoint(16, 16), person);
                                     },
                                     "pharmacy_manager_photo", card));
    auto *nameColumn = new QVBoxLayout;
    QLabel *name = infoText(manager.name.value_or(QString()), 15, 700, QColor(), card);
    name->setObjectName(QStringLiteral("pharmacy_manager_name"));
    nameColumn->addWidget(name);
    // An unknown status counts as inactive.
    const bool active = manager.isActive.value_or(false);
    const QColor chipColour = active ? kGreen : kGrey;
    QLabel *chip = infoText(active ? tx(u"نشط", u"Active", u"Aktif") : tx(u"غير نشط", u"Inactive", u"Aktif Değil"), 12,
                            700, chipColour, card);
    chip->setObjectName(QStringLiteral("pharmacy_manager_status"));
    QColor tint = chipColour;
    // The chip's background is its text colour at 12 percent opacity. That is why the style sheet
    // takes the tint as HexArgb: the plain name() would lose the alpha and put text on its own
    // colour.
    tint.setAlphaF(0.12);
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                            .arg(chipColour.name(), tint.name(QColor::HexArgb)));
    chip->setWordWrap(false);
    nameColumn->addWidget(chip, 0, Qt::AlignLeading);
    identity->addLayout(nameColumn, 1);
    column->addLayout(identity);

    const struct {
        const char *icon;
        QString label;
        std::optional<QString> value;
        const char *name;
    } rows[] = {
        {"sms", tx(u"الايميل", u"Email", u"E-posta"), manager.email, "pharmacy_manager_email"},
        {"id-badge", tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), manager.idNumber, "pharmacy_manager_id"},
        {"healthicons_pharmacy", tx(u"العنوان", u"Address", u"Adres"), manager.address, "pharmacy_manager_address"},
    };
    for (const auto &row : rows) {
        // Missing values and values of nothing but spaces are treated alike: the whole line is
        // left out, so no label stands without a value.
        const QString value = row.value.value_or(QString()).trimmed();
        if (value.isEmpty())
            continue;
        auto *line = new QHBoxLayout;
        line->addWidget(ImageHelper::appSvgLabel(QString::fromLatin1(row.icon), kGrey, 16, card));
        QLabel *text = infoText(row.label + QStringLiteral(": ") + value, 13, 400, QColor(), card);
        text->setObjectName(QString::fromLatin1(row.name));
        line->addWidget(text, 1);
        column->addLayout(line);
    }
    return card;
}

// Builds the card from joinCode_ and joinCodeSaving_ as they are now. It holds no state, since
// render() discards it and asks for a new one whenever something changes.
QWidget *PharmacyProfileScreen::joinCodeSection(QWidget *parent)
{
    QWidget *card = borderedBox("pharmacy_join_code", QColor(Qt::white), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(ImageHelper::appSvgLabel(QStringLiteral("book"), kPrimary, 20, card));
    titleRow->addWidget(infoText(joinCodeTitle(), 15, 700, QColor(), card), 1);
    // During a save the spinner takes the place of the edit button, so no second change can be
    // started from this card.
    if (joinCodeSaving_) {
        auto *busy = new CustomLoadingWidget(18, QColor(), card);
        busy->setObjectName(QStringLiteral("join_code_saving"));
        busy->setFixedSize(18, 18);
        titleRow->addWidget(busy);
    } else {
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("join_code_edit"));
        edit->setToolTip(tx(u"تعديل", u"Edit", u"Düzenle"));
        edit->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("edit"), kPrimary, 20, 20)));
        edit->setAutoRaise(true);
        edit->setCursor(Qt::PointingHandCursor);
        connect(edit, &QToolButton::clicked, this, [this] { startDetached(_editJoinCode(), this); });
        titleRow->addWidget(edit);
    }
    column->addLayout(titleRow);
    column->addWidget(infoText(tx(u"أعطِ هذا الكود للطالب ليتمكن من التسجيل من التطبيق. كل طلب يحتاج موافقتك، ويمكنك تغيير الكود من لوحة التحكم إذا تسرّب.",
                                  u"Give this code to a student so they can register from the app. Every request still needs your approval, and you can change the code from the dashboard if it leaks.",
                                  u"Bu kodu bir öğrenciye verin, uygulamadan kaydolabilsin. Her talep yine de onayınızı gerektirir; kod sızarsa panelden değiştirebilirsiniz."),
                               13, 400, kGrey, card));
    // No code and an empty code look the same here; both lead to the notice in the other branch.
    if (joinCode_ && !joinCode_->isEmpty()) {
        // Copied so that the tap action holds its own text and copies exactly the code shown on
        // this card, whatever joinCode_ holds by then.
        const QString code = *joinCode_;
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("join_code_inner"));
        inner->setAttribute(Qt::WA_StyledBackground, true);
        inner->setStyleSheet(QStringLiteral("#join_code_inner { background: #EEF6FC; border-radius: 10px; }"));
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(16, 12, 16, 12);
        auto *shown = new QLabel(code, inner);
        shown->setObjectName(QStringLiteral("join_code_text"));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(24);
        mono.setBold(true);
        // Four extra pixels after each character keep the code easy to read out.
        mono.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        shown->setFont(mono);
        row->addWidget(shown, 1);
        row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("copy"), kPrimary, 20, inner));
        auto *box = new AppTappable(inner, [this, code] { _copyJoinCode(code); }, {}, card);
        box->setObjectName(QStringLiteral("join_code_box"));
        column->addWidget(box);
    } else {
        QWidget *info = noticeBox("join_code_none", QStringLiteral("info-circle"),
                                  tx(u"لم يتم إنشاء كود لهذه الصيدلية بعد. سيظهر هنا تلقائياً بمجرد توفره، ولا يلزمك أي إجراء.",
                                   u"No code has been generated for this pharmacy yet. It will appear here automatically once it is available — no action needed on your side.",
                                   u"Bu eczane için henüz bir kod oluşturulmadı. Hazır olduğunda burada otomatik olarak görünecek; sizin bir şey yapmanıza gerek yok."),
                                  card);
        column->addWidget(info);
    }
    return card;
}

// Reads the role, then the organization row, and fills the fields. With no organization id it
// skips the query and still builds the page. After a failed query or one that finds no row, the
// fields keep their contents and the page is shown all the same, so the spinner never stays on for
// those cases.
QCoro::Task<void> PharmacyProfileScreen::_loadPharmacyData()
{
    // Follows the page's lifetime: it turns null when the page is destroyed while the query is
    // pending.
    QPointer<PharmacyProfileScreen> self(this);
    isLoading_ = true;
    render();
    accountRole_ = Registry::hasInstance() && Registry::instance().isRegistered<AuthService>()
                       ? Registry::instance().get<AuthService>().getAccountRole()
                       : std::nullopt;
    if (!accountRole_ || !accountRole_->organization || !accountRole_->organization->id ||
        accountRole_->organization->id->isEmpty()) {
        qInfo().noquote() << QStringLiteral("❌ No organization found in current role");
        isLoading_ = false;
        buildSections();
        co_return;
    }
    const QString id = *accountRole_->organization->id;
    // Stored before the query, because the save, the join code change and the seals card all take
    // their target from this member.
    pharmacyId_ = id;
    qInfo().noquote() << QStringLiteral("📋 Loading pharmacy data for organization: ") + id;
    QString error;
    syncdb::Rows rows;
    try {
        const QVariantList params{id};
        rows = co_await PowerSyncManager::execute(QStringLiteral("SELECT * FROM organizations WHERE id = ? AND deleted_at IS NULL"),
                                                  params);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Handled ahead of the check on self, so the failure is logged even if the page was closed
    // meanwhile; the message then gets a null context.
    if (!error.isEmpty()) {
        qWarning().noquote() << QStringLiteral("❌ Error loading pharmacy data: ") + error;
        settingsSnack(self ? static_cast<QWidget *>(self) : nullptr, AppSnackBarType::danger,
                      tx(u"خطأ في تحميل البيانات: ", u"Error loading data: ", u"Veriler yüklenirken hata: ") + error);
    }
    // From here on members are written, so a page that has been destroyed must leave now.
    if (!self)
        co_return;
    if (!rows.isEmpty()) {
        const syncdb::Row &row = rows.first();
        qInfo().noquote() << QStringLiteral("✅ Organization found: ") + row.value(QStringLiteral("name")).toString();
        // columnText() turns a null column into empty text, so the field is blank and shows its
        // hint.
        name_->field()->setText(columnText(row, QStringLiteral("name")));
        address_->field()->setText(columnText(row, QStringLiteral("address")));
        mobile1_->field()->setText(columnText(row, QStringLiteral("phone_num_1")));
        mobile2_->field()->setText(columnText(row, QStringLiteral("phone_num_2")));
        taxId_->field()->setText(columnText(row, QStringLiteral("tax_id")));
        logoUrl_ = _cleanLogoUrl(columnText(row, QStringLiteral("logo")));
        const QVariant code = row.value(QStringLiteral("join_code"));
        // A null column becomes nullopt, while a blank one becomes an empty string;
        // joinCodeSection() shows the same notice for both.
        joinCode_ = code.isNull() ? std::nullopt : std::optional<QString>(code.toString().trimmed());
        const QVariant students = row.value(QStringLiteral("students_enabled"));
        // Going through a double accepts 1, 1.0 and "1" alike. Null, 0 and text that is not a
        // number leave students disabled, which hides the join code card.
        studentsEnabled_ = !students.isNull() && int(students.toDouble()) == 1;
    }
    isLoading_ = false;
    // Runs after the row has been read, since the logo, the join code and the seals depend on what
    // was stored above.
    buildSections();
}

// Checks rights and input, writes the row, then updates the role kept in the cache and tells its
// listeners. All checks run before the first wait, so a refused save leaves isSaving_ false and
// the button usable.
QCoro::Task<void> PharmacyProfileScreen::_updatePharmacyProfile()
{
    QPointer<PharmacyProfileScreen> self(this);
    // The rights are read when the save runs: the operator may have changed since the page was drawn.
    if (!_canEditPharmacy()) {
        settingsSnack(this, AppSnackBarType::danger, onlyManagerText());
        co_return;
    }
    // A running save ends a second call silently, before any field is examined.
    if (isSaving_ || InputRule::refuseSave(form_))
        co_return;
    const QString name = name_->field()->text().trimmed();
    const QString address = address_->field()->text().trimmed();
    if (name.isEmpty()) {
        settingsSnack(this, AppSnackBarType::warning,
                      tx(u"يرجى إدخال اسم الصيدلية", u"Please enter pharmacy name", u"Lütfen eczane adını girin"));
        co_return;
    }
    if (address.isEmpty()) {
        settingsSnack(this, AppSnackBarType::warning,
                      tx(u"يرجى إدخال عنوان الصيدلية", u"Please enter pharmacy address", u"Lütfen eczane adresini girin"));
        co_return;
    }
    // One number is enough, in either field. With both empty the error line appears along with the
    // message and stays until a later save gets past the checks, where phoneError_ is cleared.
    if (mobile1_->field()->text().isEmpty() && mobile2_->field()->text().isEmpty()) {
        phoneError_ = true;
        render();
        settingsSnack(this, AppSnackBarType::warning, phoneErrorLine_->text());
        co_return;
    }
    isSaving_ = true;
    phoneError_ = false;
    render();
    // The input, the id and the role are copied into locals before the first wait. The code up to
    // the check on self uses these copies, so the save can finish writing even if the page is
    // closed in the middle of it.
    const QString phone1 = mobile1_->field()->text().trimmed();
    const QString phone2 = mobile2_->field()->text().trimmed();
    const QString taxId = taxId_->field()->text().trimmed();
    const std::optional<QString> id = pharmacyId_;
    std::optional<Roles> role = accountRole_;
    QString error;
    try {
        const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        if (id) {
            // The logo is not a field of this page: the save leaves the stored one as it is.
            const QVariantList params{name, address, phone1, phone2, taxId, stamp, *id};
            co_await PowerSyncManager::execute(
                QStringLiteral("UPDATE organizations SET name = ?, address = ?, phone_num_1 = ?, phone_num_2 = ?, tax_id = ?, "
                               "updated_at = ? WHERE id = ?"),
                params);
            qInfo().noquote() << QStringLiteral("✅ Organization updated successfully");
        }
        // Reached only when the row update did not throw, so a failed write leaves the cached role
        // as it was. The role carries the first phone number only; the second one and the tax id
        // live in the row alone.
        if (role && role->organization) {
            role->organization->name = name;
            role->organization->address = address;
            role->organization->phoneNum = phone1;
            if (Registry::hasInstance() && Registry::instance().isRegistered<CacheController>()) {
                // Awaited before the change is announced, so that listeners who read the cached
                // role find the new name and address. The callback may be unset, hence the test
                // before the call.
                co_await Registry::instance().get<CacheController>().setter(CacheKeys::selectedRole, role->toJson(), true);
                if (Registry::instance().isRegistered<AuthService>())
                    if (auto &changed = Registry::instance().get<AuthService>().selectedRoleChanged)
                        changed();
            }
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Null once the page is gone. The outcome is still logged or announced then, and the members
    // further down are left alone.
    QWidget *context = self ? static_cast<QWidget *>(self) : nullptr;
    if (error.isEmpty()) {
        settingsSnack(context, AppSnackBarType::success,
                      tx(u"تم تحديث ملف الصيدلية بنجاح!", u"Pharmacy profile updated successfully!",
                         u"Eczane profili başarıyla güncellendi!"));
    } else {
        qWarning().noquote() << QStringLiteral("❌ Error updating pharmacy profile: ") + error;
        settingsSnack(context, AppSnackBarType::danger,
                      tx(u"خطأ في تحديث الملف: ", u"Error updating profile: ", u"Profil güncellenirken hata: ") + error);
    }
    if (!self)
        co_return;
    // The edited copy replaces the page's role only after success. After an error the old role
    // stays, and the next save starts from it again.
    if (error.isEmpty())
        accountRole_ = role;
    // Cleared on success and on failure alike, and the render() after it gives the button its
    // action back.
    isSaving_ = false;
    render();
}

// Asks for a code, cleans it, generates one if nothing is left, checks it and stores it. Typing
// "ab-1" gives "AB1", which has 3 characters and is refused; typing "ab-12" stores "AB12"; an
// empty field stores a generated code of 6.
QCoro::Task<void> PharmacyProfileScreen::_editJoinCode()
{
    QPointer<PharmacyProfileScreen> self(this);
    if (joinCodeSaving_)
        co_return;
    auto *dialog = new _JoinCodeDialog(joinCode_.value_or(QString()));
    const QVariant answer = co_await CustomAlertMixin::showAlert(this, dialog, 0.35);
    // An invalid answer means the dialog was closed without Save. The check on self is needed as
    // well, since the page may have gone while the dialog was open.
    if (!self || !answer.isValid())
        co_return;
    QString code = _normalizeJoinCode(answer.toString());
    if (code.isEmpty())
        code = _generateJoinCode();
    // Refused before anything is written, so the stored code and the card remain as they were and
    // the operator can open the dialog again.
    if (!_isValidJoinCode(code)) {
        settingsSnack(this, AppSnackBarType::warning, alertText(),
                      tx(u"يجب أن يتكون الكود من 4 إلى 12 حرفاً ورقماً.", u"The code must be 4 to 12 letters and numbers.",
                         u"Kod 4 ile 12 arası harf ve rakamdan oluşmalıdır."));
        co_return;
    }
    // The dialog may have stayed open while the acting operator changed.
    if (!_canEditPharmacy() || !pharmacyId_) {
        settingsSnack(this, AppSnackBarType::danger, onlyManagerText());
        co_return;
    }
    joinCodeSaving_ = true;
    // Rebuilds the card with the spinner in place of the edit button before the write starts.
    render();
    const QString stamp = Clock::nowUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    QString error;
    try {
        const QVariantList params{code, stamp, *pharmacyId_};
        co_await PowerSyncManager::execute(QStringLiteral("UPDATE organizations SET join_code = ?, updated_at = ? WHERE id = ?"),
                                           params);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Cleared before either render() below, otherwise the rebuilt card would keep its spinner and
    // offer no edit button.
    joinCodeSaving_ = false;
    if (error.isEmpty()) {
        // The card takes the new code only once the write has succeeded; after an error it goes on
        // showing the old one.
        joinCode_ = code;
        render();
        settingsSnack(this, AppSnackBarType::success,
                      tx(u"تم تحديث كود الانضمام", u"Join code updated", u"Katılım kodu güncellendi"));
    } else {
        render();
        settingsSnack(this, AppSnackBarType::danger, alertText(), error);
    }
}

// Takes the code from the tapped card and not from joinCode_, so the clipboard gets what the
// operator saw.
void PharmacyProfileScreen::_copyJoinCode(const QString &code)
{
    QApplication::clipboard()->setText(code);
    settingsSnack(this, AppSnackBarType::success, tx(u"تم نسخ كود الانضمام", u"Join code copied", u"Katılım kodu kopyalandı"));
}
