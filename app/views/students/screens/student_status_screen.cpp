/*
 * Shows a student whose request is waiting or rejected where it stands, and holds the log-out flow
 * that the student pages share. render derives the texts, icon and loading states from the
 * StudentStatusController; it runs at construction, on the controller's changed signal and on a
 * language change. _resubmit picks a picture, hands it to the controller and reports the outcome
 * in a snack bar. confirmAndLogoutStudent confirms, backs up, signs out and opens the login page,
 * in that order, with replaceable steps from studentLogOutSteps. Widgets and controller can vanish
 * during an await, so they are held in QPointers and tested again after it.
 */
#include "views/students/screens/student_status_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/students/student_status_controller.h"
#include "core/helper/image_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/modal_layer.h"
#include "views/auth/login_screen.h"
#include "views/shell/shell_session.h"
#include "views/shell/switch_pharmacy_flow.h"
#include "views/students/widgets/student_texts.h"
#include "views/sync/global_sync_banner.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Null when the registry or the controller is not set up, in which case log-out counts as failed
// and the messages are empty.
AuthController *authController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        return nullptr;
    return &Registry::instance().get<AuthController>();
}

StudentLogOutSteps defaultSteps()
{
    StudentLogOutSteps s;
    s.logout = []() -> QCoro::Task<bool> {
        AuthController *auth = authController();
        if (!auth)
            co_return false;
        const bool ok = co_await auth->logout();
        co_return ok;
    };
    s.takeMessages = []() -> std::pair<QString, QString> {
        AuthController *auth = authController();
        if (!auth)
            return {};
        // Copied before the clear, which would otherwise leave nothing to return.
        std::pair<QString, QString> messages{auth->successMessage, auth->errorMessage};
        auth->clearAllMessages();
        return messages;
    };
    s.showLogin = [] { AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen()); };
    return s;
}

QLabel *bodyText(QWidget *parent, int px, bool bold)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

// Built once on first use and handed out by reference, so a replaced step applies to each log-out
// that takes its copy afterwards.
StudentLogOutSteps &studentLogOutSteps()
{
    static StudentLogOutSteps steps = defaultSteps();
    return steps;
}

// Each gate ends the flow without signing out: a declined dialog, a failed back-up, or the page
// being deleted meanwhile. Once sign-out has run, the page matters only for showing an error.
QCoro::Task<void> confirmAndLogoutStudent(QWidget *context)
{
    QPointer<QWidget> page(context);
    ConfirmDialogArgs args;
    args.message = tx(u"لن تتمكن من متابعة طلباتك أو الوصول إلى معلوماتك الطبية بعد الخروج.",
                      u"You won’t be able to follow up your orders or access your medical info after logout.",
                      u"Çıkış yaptıktan sonra siparişlerinizi takip edemez veya tıbbi bilgilerinize erişemezsiniz.");
    args.confirmText = StudentTexts::logOut();
    args.cancelText = StudentTexts::cancel();
    const bool confirmed = co_await AppConfirmDialog::show(
        context, ConfirmKind::danger,
        tx(u"هل أنت متأكد من تسجيل الخروج؟", u"Are you sure you want to log out?", u"Çıkış yapmak istediğinizden emin misiniz?"),
        args);
    if (!confirmed || !page)
        co_return;
    bool backedUp = false;
    try {
        const ShellSession &session = ShellSession::instance();
        // With no guard installed there is nothing to wait for, and the log-out goes on.
        backedUp = true;
        if (session.ensureUnsyncedChangesBackedUp)
            backedUp = co_await session.ensureUnsyncedChangesBackedUp(QStringLiteral("logout"));
    } catch (...) {
        // A guard that throws counts as not backed up, so the log-out stops and the student stays
        // signed in.
        backedUp = false;
    }
    if (!backedUp || !page)
        co_return;
    QPointer<QWidget> progress =
        openSessionProgressDialog(page, tx(u"جاري تسجيل الخروج", u"Logging out", u"Oturumu kapat") + QStringLiteral("..."));
    // A copy, so that the functions stay alive and unchanged across the await even if the shared
    // steps are replaced.
    const StudentLogOutSteps steps = studentLogOutSteps();
    // Waits for limitMs at most, 45000 ms by default. If logout has not replied by then, answered
    // is false, so ok is false whatever value holds, and the failure message follows.
    const BoundedAnswer answer = co_await awaitWithinLimit(steps.logout, steps.limitMs);
    // The dialog may have been closed or deleted while sign-out ran, so it is closed only if it
    // still has an open layer.
    if (progress && ModalLayer::of(progress) && !ModalLayer::of(progress)->isClosed())
        ModalLayer::close(progress);
    // Taken on success and failure alike, and before the login page opens, so that no old message
    // stays in the auth controller.
    const std::pair<QString, QString> messages = steps.takeMessages ? steps.takeMessages() : std::pair<QString, QString>();
    const bool ok = answer.answered && answer.value;
    // Success does not test page: the login page must open even if the student's page went away.
    // The snack bar gets no page either, since showLogin may have just removed it.
    if (ok) {
        if (steps.showLogin)
            steps.showLogin();
        AppSnackBar::success(StudentTexts::done(), messages.first.isEmpty() ? StudentTexts::logOut() : messages.first);
        co_return;
    }
    if (!page)
        co_return;
    AppSnackBar::danger(StudentTexts::alert(),
                        messages.second.isEmpty() ? tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti")
                                                  : messages.second,
                        page);
}

// No path means that nothing was picked, and _resubmit then ends without a message.
std::function<QCoro::Task<std::optional<QString>>()> &StudentStatusScreen::pickImage()
{
    static std::function<QCoro::Task<std::optional<QString>>()> f = []() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> path = co_await PickerHelper::pickImage(ImageSource::gallery);
        co_return path;
    };
    return f;
}

StudentStatusScreen::StudentStatusScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentStatusScreen"));
    // controller_ stays null when none is registered. The screen then shows the request as under
    // review, without a pharmacy, and its upload and refresh buttons do nothing.
    if (Registry::hasInstance() && Registry::instance().isRegistered<StudentStatusController>())
        controller_ = &Registry::instance().put<StudentStatusController>();

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    icon_ = new QLabel(page);
    icon_->setObjectName(QStringLiteral("student_status_icon"));
    icon_->setAlignment(Qt::AlignCenter);
    column->addWidget(icon_);
    title_ = bodyText(page, 20, true);
    title_->setObjectName(QStringLiteral("student_status_title"));
    column->addWidget(title_);
    text_ = bodyText(page, 14, false);
    text_->setObjectName(QStringLiteral("student_status_text"));
    column->addWidget(text_);

    pharmacy_ = new QFrame(page);
    pharmacy_->setObjectName(QStringLiteral("student_status_pharmacy"));
    // The selector has to match the object name set above. Without a selector the border would
    // also be drawn on the labels inside, as a style sheet passes down to child widgets.
    pharmacy_->setStyleSheet(QStringLiteral("#student_status_pharmacy { border: 1px solid #E0E6EB; border-radius: 12px; }"));
    auto *pharmacyRow = new QHBoxLayout(pharmacy_);
    pharmacyRow->addWidget(ImageHelper::appSvgLabel(QStringLiteral("healthicons_pharmacy"), ColorsManager::brandBlue(), 24, pharmacy_));
    auto *pharmacyText = new QVBoxLayout;
    pharmacyLabel_ = new QLabel(pharmacy_);
    pharmacyName_ = new QLabel(pharmacy_);
    pharmacyName_->setObjectName(QStringLiteral("student_status_pharmacy_name"));
    QFont bold = pharmacyName_->font();
    bold.setBold(true);
    pharmacyName_->setFont(bold);
    pharmacyText->addWidget(pharmacyLabel_);
    pharmacyText->addWidget(pharmacyName_);
    pharmacyRow->addLayout(pharmacyText, 1);
    column->addWidget(pharmacy_);

    reasonBox_ = new QFrame(page);
    reasonBox_->setObjectName(QStringLiteral("student_status_reason_box"));
    // The same red as the rejected icon: in 0xFFD32F2F, D3 is 211 and 2F is 47, here at 8%
    // opacity.
    reasonBox_->setStyleSheet(QStringLiteral("#student_status_reason_box { background: rgba(211,47,47,0.08); border-radius: 12px; }"));
    auto *reasonColumn = new QVBoxLayout(reasonBox_);
    reasonLabel_ = new QLabel(reasonBox_);
    reason_ = new QLabel(reasonBox_);
    reason_->setObjectName(QStringLiteral("student_status_reason"));
    reason_->setWordWrap(true);
    reasonColumn->addWidget(reasonLabel_);
    reasonColumn->addWidget(reason_);
    column->addWidget(reasonBox_);

    CustomButton::Args uploadArgs;
    uploadArgs.onTap = [this] { startDetached(_resubmit(), this); };
    uploadArgs.fullWidth = true;
    upload_ = new CustomButton(uploadArgs, page);
    upload_->setObjectName(QStringLiteral("student_status_upload"));
    column->addWidget(upload_);
    CustomButton::Args refreshArgs;
    refreshArgs.onTap = [this] {
        if (controller_)
            startDetached(controller_->refreshStatus(), this);
    };
    refreshArgs.hasBorder = true;
    refreshArgs.color = ColorsManager::white();
    refreshArgs.textColor = ColorsManager::brandBlue();
    refreshArgs.fullWidth = true;
    refresh_ = new CustomButton(refreshArgs, page);
    refresh_->setObjectName(QStringLiteral("student_status_refresh"));
    column->addWidget(refresh_);
    logOut_ = new QPushButton(page);
    logOut_->setObjectName(QStringLiteral("student_status_log_out"));
    logOut_->setFlat(true);
    connect(logOut_, &QPushButton::clicked, this, [this] { startDetached(confirmAndLogoutStudent(this), this); });
    column->addWidget(logOut_, 0, Qt::AlignCenter);
    column->addStretch(1);

    auto *centre = new QWidget;
    auto *centreRow = new QHBoxLayout(centre);
    // The stretches 1:4:1 give the page two thirds of the width until it reaches this cap. Margins
    // and spacing aside, 600 px gives it 400; 900 px would give it 600, so it stops at 480 and the
    // rest goes to the sides.
    page->setMaximumWidth(480);
    centreRow->addStretch(1);
    centreRow->addWidget(page, 4);
    centreRow->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centre);
    // Pulling the page down (or the refresh button at desktop widths) refreshes the profile.
    QPointer<StudentStatusScreen> self(this);
    SyncRefreshWrapper::Also also = [self]() -> QCoro::Task<void> {
        if (self && self->controller_)
            co_await self->controller_->refreshStatus();
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SyncRefreshWrapper(scroll, also, this));
    if (controller_)
        connect(controller_, &StudentStatusController::changed, this, &StudentStatusScreen::render);
    render();
}

void StudentStatusScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

// Writes the texts and flags from scratch, so it can be run again at any time once the widgets
// exist. The loading flags are read here too, so a button's loading state follows the controller
// only when changed is emitted or the language changes.
void StudentStatusScreen::render()
{
    StudentStatusController *c = controller_;
    const bool rejected = c && c->isRejected();
    icon_->setPixmap(rejected ? ImageHelper::appSvgImage(QStringLiteral("ntf_cancel"), QColor::fromRgba(0xFFD32F2F), 72, 72)
                              : ImageHelper::appSvgImage(QStringLiteral("hourglass"), ColorsManager::brandBlue(), 72, 72));
    icon_->setProperty("rejected", rejected);
    title_->setText(rejected ? tx(u"لم تتم الموافقة على طلبك", u"Your request was not approved", u"Talebiniz onaylanmadı")
                             : tx(u"طلبك قيد المراجعة", u"Your request is under review", u"Talebiniz inceleniyor"));
    text_->setText(rejected ? tx(u"يمكنك رفع صورة أوضح لبطاقتك الجامعية وإعادة إرسال الطلب.",
                                 u"You can upload a clearer photo of your student card and send the request again.",
                                 u"Öğrenci kartınızın daha net bir fotoğrafını yükleyip talebi yeniden gönderebilirsiniz.")
                            : tx(u"تم إشعار مدير الصيدلية. ستتمكن من تصفّح دليل الأصناف بمجرد موافقته على طلبك.",
                                 u"The pharmacy manager has been notified. You will be able to browse the product catalog as "
                                 u"soon as they approve your request.",
                                 u"Eczane yöneticisine bildirim gönderildi. Talebiniz onaylandığı anda ürün kataloğuna göz "
                                 u"atabileceksiniz."));
    const std::optional<QString> pharmacy = c ? c->pharmacyName() : std::nullopt;
    pharmacy_->setVisible(pharmacy.has_value());
    pharmacyLabel_->setText(StudentTexts::joining());
    pharmacyName_->setText(pharmacy.value_or(QString()));
    // rejected is true only when c is not null, so c needs no test of its own here. A request
    // under review shows no reason, even if the controller still holds one.
    const std::optional<QString> reason = rejected ? c->rejectionReason() : std::nullopt;
    reasonBox_->setVisible(reason.has_value());
    reasonLabel_->setText(StudentTexts::reason());
    reason_->setText(reason.value_or(QString()));
    upload_->setText(tx(u"رفع صورة بطاقة جديدة", u"Upload a new card photo", u"Yeni kart fotoğrafı yükle"));
    upload_->setLoading(c && c->isResubmitting);
    refresh_->setText(StudentTexts::refresh());
    refresh_->setLoading(c && c->isRefreshing);
    logOut_->setText(StudentTexts::logOut());
}

QCoro::Task<void> StudentStatusScreen::_resubmit()
{
    if (!controller_ || controller_->isResubmitting)
        co_return;
    QPointer<StudentStatusScreen> self(this);
    const std::optional<QString> file = co_await pickImage()();
    // The picker can stay open for long: the screen or the controller may be gone by now, or the
    // student may have cancelled.
    if (!self || !file || !controller_)
        co_return;
    const bool ok = co_await controller_->resubmitCard(*file);
    if (!self)
        co_return;
    if (ok) {
        // Read after the upload, when the controller may be gone and its message with it. A
        // missing or empty message gives way to the standard text, here and in the failure case
        // below.
        const std::optional<QString> message = controller_ ? controller_->successMessage : std::nullopt;
        AppSnackBar::success(StudentTexts::done(), message && !message->isEmpty() ? *message : StudentTexts::requestSent(), this);
        co_return;
    }
    const std::optional<QString> error = controller_ ? controller_->errorMessage : std::nullopt;
    AppSnackBar::danger(StudentTexts::alert(), error && !error->isEmpty() ? *error : StudentTexts::unexpectedError(), this);
}
