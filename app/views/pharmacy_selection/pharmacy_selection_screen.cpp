/*
 * Shows the user's pharmacies as a grid of cards and lets them pick one, continue with it or log
 * out. The controller holds the roles, the selection and the busy flags; its change signal, like a
 * language change, leads to rebuild, which refreshes the texts and creates the cards anew. A tap
 * therefore does not alter a card itself: it goes to the controller, and the new state comes back
 * through that signal. Loading starts from the event loop after construction. Logging out is a
 * coroutine with several waits, so it checks that the screen still exists before using it again.
 */
#include "views/pharmacy_selection/pharmacy_selection_screen.h"
#include "core/helper/image_helper.h"

#include "core/styles/theme_manager.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "views/shell/switch_pharmacy_flow.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "views/auth/login_screen.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One pharmacy card: logo box, name, and the suspended badge.
class PharmacyCard : public QFrame {
public:
    // The look is fixed at construction, with no way to change the selection later; the screen
    // replaces the card instead. The selected property mirrors the flag that paintEvent reads.
    PharmacyCard(const Roles &role, bool selected, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent), onTap_(std::move(onTap))
    {
        const bool suspended = PharmacySelectionController::isSuspended(role);
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(160, 118);
        setProperty("selected", selected);
        selected_ = selected;
        auto *column = new QVBoxLayout(this);
        column->setAlignment(Qt::AlignCenter);
        // The pharmacy's logo through the cached network image (a grey box while it loads, when it
        // fails and when the pharmacy has none).
        const QString address =
            role.organization && role.organization->logo ? role.organization->logo->trimmed() : QString();
        // A missing, empty or blank address takes the plain label, which gets its grey box below;
        // otherwise the image helper supplies the label. Both are held to 40 by 40, so names line
        // up across cards.
        QLabel *logo = address.isEmpty() ? new QLabel(this)
                                         : ImageHelper::appCacheImage(QUrl(address), Qt::KeepAspectRatio, 40, 40, isDarkMode(), this);
        logo->setObjectName(QStringLiteral("pharmacy_card_logo"));
        logo->setFixedSize(40, 40);
        if (address.isEmpty())
            logo->setStyleSheet(QStringLiteral("background: #E0E0E0; border-radius: 6px;"));
        if (suspended) {
            // Fades the logo alone; the name and the badge keep full strength.
            auto *fade = new QGraphicsOpacityEffect(logo);
            fade->setOpacity(0.4);
            logo->setGraphicsEffect(fade);
        }
        column->addWidget(logo, 0, Qt::AlignHCenter);
        auto *name = new QLabel(role.organization && role.organization->name ? *role.organization->name : QString(), this);
        name->setObjectName(QStringLiteral("pharmacy_card_name"));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        // Selection wins over suspension: a suspended card that is selected has a blue name,
        // though its logo stays faded and its badge remains.
        if (selected)
            name->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::brandBlue().name()));
        else if (suspended)
            name->setStyleSheet(QStringLiteral("color: grey;"));
        column->addWidget(name);
        if (suspended) {
            auto *badge = new QLabel(tx(u"موقوفة", u"Suspended", u"Askıda"), this);
            badge->setObjectName(QStringLiteral("pharmacy_card_suspended"));
            badge->setStyleSheet(QStringLiteral("background: #E53935; color: white; border-radius: 6px; padding: 1px 6px;"));
            column->addWidget(badge, 0, Qt::AlignHCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int width = selected_ ? 2 : 1;
        p.setPen(QPen(selected_ ? ColorsManager::brandBlue() : QColor(0xD9, 0xDE, 0xE5), width));
        p.setBrush(palette().base());
        // A stroke is centred on its path, so the rectangle is inset by the pen width to keep the
        // border inside the widget: a pen of 2 covers the band from 1 to 3 pixels.
        p.drawRoundedRect(QRectF(rect()).adjusted(width, width, -width, -width), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release inside the card, so a press can be cancelled by dragging off it. The
        // callback may lead to a rebuild of the grid while this handler is still running, which is
        // why rebuildGrid defers the deletion of cards.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
    bool selected_ = false;
};

} // namespace

PharmacySelectionScreen::PharmacySelectionScreen(std::optional<QString> roleId, QWidget *parent)
    : QWidget(parent), controller_(Registry::instance().get<PharmacySelectionController>())
{
    setObjectName(QStringLiteral("PharmacySelectionScreen"));
    controller_.context = this;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 24);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pharmacy_refresh_progress"));
    progress_->setFixedHeight(3);
    progress_->setTextVisible(false);
    // An empty range turns the bar into a busy indicator without a percentage, since the length of
    // a refresh is unknown.
    progress_->setRange(0, 0);
    column->addWidget(progress_);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    logout_ = new QPushButton(this);
    logout_->setObjectName(QStringLiteral("pharmacy_logout"));
    logout_->setFlat(true);
    connect(logout_, &QPushButton::clicked, this, [this] { startDetached(_confirmAndLogout(), this); });
    top->addWidget(logout_);
    column->addLayout(top);
    auto *logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png")).scaledToHeight(70, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("pharmacy_title"));
    QFont bold = title_->font();
    bold.setBold(true);
    bold = ThemeManager::scaled(bold, 1.4);
    title_->setFont(bold);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("pharmacy_subtitle"));
    subtitle_->setWordWrap(true);
    subtitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle_);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pharmacy_grid_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    gridHost_ = new QWidget(scroll);
    gridHost_->setObjectName(QStringLiteral("pharmacy_grid"));
    // Stops the cards from stretching across very wide windows; the scroll area centres the grid
    // beyond this width.
    gridHost_->setMaximumWidth(1100);
    grid_ = new QGridLayout(gridHost_);
    grid_->setHorizontalSpacing(13);
    grid_->setVerticalSpacing(16);
    grid_->setAlignment(Qt::AlignTop);
    scroll->setWidget(gridHost_);
    scroll->setAlignment(Qt::AlignHCenter);
    column->addWidget(scroll, 1);
    loading_ = new CustomLoadingWidget(36, QColor(), this);
    loading_->setObjectName(QStringLiteral("pharmacy_grid_loading"));
    column->addWidget(loading_, 0, Qt::AlignHCenter);

    CustomButton::Args args;
    args.fullWidth = true;
    args.onTap = [this] { startDetached(controller_.confirmSelection(), this); };
    continue_ = new CustomButton(args, this);
    continue_->setObjectName(QStringLiteral("pharmacy_continue"));
    continue_->setFixedHeight(56);
    continue_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(continue_);

    // The dimmed layer while a confirmation runs.
    connecting_ = new QWidget(this);
    connecting_->setObjectName(QStringLiteral("pharmacy_connecting"));
    // The selector names this one widget, so the dimming does not repeat on the children. The
    // layer is in no layout of the screen: resizeEvent gives it its geometry.
    connecting_->setStyleSheet(QStringLiteral("QWidget#pharmacy_connecting { background: rgba(0,0,0,110); }"));
    auto *connectingLayout = new QVBoxLayout(connecting_);
    auto *card = new QFrame(connecting_);
    card->setStyleSheet(QStringLiteral("QFrame { background: white; border-radius: 12px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(new CustomLoadingWidget(32, QColor(), card), 0, Qt::AlignHCenter);
    connectingText_ = new QLabel(card);
    connectingText_->setObjectName(QStringLiteral("pharmacy_connecting_text"));
    cardLayout->addWidget(connectingText_, 0, Qt::AlignHCenter);
    connectingLayout->addWidget(card, 0, Qt::AlignCenter);
    connecting_->hide();

    // Connected before loading begins, so the first change is not missed. The direct call below
    // fills in the texts and the visibility for the initial state.
    connect(&controller_, &PharmacySelectionController::changed, this, [this] { rebuild(); });
    connect(&activeLanguageObs(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();

    QPointer<PharmacySelectionScreen> self(this);
    // Waits for the event loop, so the controller starts its work after the constructor has
    // returned. With a role id that pharmacy is opened and confirmed directly; without one the
    // list is loaded.
    QTimer::singleShot(0, this, [self, roleId] {
        if (!self)
            return;
        if (roleId)
            startDetached(self->controller_.openAndConfirm(*roleId), self);
        else
            self->controller_.getAllPharmacies();
    });
}

void PharmacySelectionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Follows the full size of the screen, as no layout does it for this layer.
    connecting_->setGeometry(rect());
    const int columns = Responsive::isDesktop(this) ? 4 : 2;
    // Cards are recreated only when the column count changes, for example from 2 to 4, not at each
    // pixel of a resize.
    if (columns != columns_)
        rebuildGrid();
}

void PharmacySelectionScreen::rebuild()
{
    progress_->setVisible(controller_.refreshing);
    logout_->setText(QStringLiteral("⎋ ") + tx(u"تسجيل خروج", u"Log Out", u"Çıkış Yap"));
    // Logging out is blocked while a confirmation runs, so the two cannot be started on top of
    // each other from here.
    logout_->setEnabled(!controller_.confirming);
    title_->setText(tx(u"اختار الصيدلية", u"Choose the pharmacy", u"Eczaneyi seçin"));
    subtitle_->setText(tx(u"نحن هنا لنجعل تجربتك أسهل. اختر الصيدلية التي تعمل بها وذلك لربطك ببرنامجها",
                          u"We are here to make your experience easier. Choose the pharmacy you work at to link you to its program",
                          u"Deneyiminizi kolaylaştırmak için buradayız. Sizi programına bağlamak için çalıştığınız eczaneyi seçin") +
                       QStringLiteral("."));
    continue_->setText(tx(u"استمر", u"Continue", u"Devam et"));
    continue_->setLoading(controller_.confirming);
    // The large spinner is for an empty list. When roles are already there, a refresh shows just
    // the thin bar on top and the cards stay usable.
    loading_->setVisible(controller_.roles.isEmpty() && controller_.refreshing);
    connecting_->setVisible(controller_.confirming);
    connectingText_->setText(tx(u"جارٍ الاتصال…", u"Connecting…", u"Bağlanıyor…"));
    // On top of its siblings the layer covers the cards and the buttons and takes the clicks meant
    // for them.
    if (controller_.confirming)
        connecting_->raise();
    rebuildGrid();
}

void PharmacySelectionScreen::rebuildGrid()
{
    // Recorded for resizeEvent, which compares against it to decide whether a rebuild is needed.
    columns_ = Responsive::isDesktop(this) ? 4 : 2;
    while (QLayoutItem *item = grid_->takeAt(0)) {
        // Deferred, because a rebuild can start inside a card's own mouse handler; deleting that
        // card at once would destroy the callback being executed. The layout item has no such user
        // and goes immediately.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Goes over four columns so that the last two lose their stretch when the grid shrinks to two.
    for (int c = 0; c < 4; ++c)
        grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
    for (int i = 0; i < controller_.roles.size(); ++i) {
        // A copy, which the tap callback keeps: the controller's list may be replaced while the
        // card still exists.
        const Roles role = controller_.roles.at(i);
        // Compared by id, so the selection survives a reload that brings new role objects.
        const bool selected = controller_.selectedRole && controller_.selectedRole->id == role.id;
        QPointer<PharmacySelectionScreen> self(this);
        auto *card = new PharmacyCard(role, selected, [self, role] {
            // Checked at the time of the tap, not when the card was made, as a confirmation may
            // have begun since.
            if (!self || self->controller_.confirming)
                return;
            if (PharmacySelectionController::isSuspended(role)) {
                startDetached(AppSnackBar::warning(tx(u"هذه الصيدلية موقوفة — لا يمكن الدخول إليها.",
                                                      u"This pharmacy is suspended — it cannot be opened.",
                                                      u"Bu eczane askıda — açılamaz."),
                                                   std::nullopt, self));
                // Leaves the current selection untouched; the suspended pharmacy never reaches the
                // controller from here.
                return;
            }
            self->controller_.selectPharmacy(role);
        }, gridHost_);
        card->setObjectName(QStringLiteral("pharmacy_card_%1").arg(i));
        // Fills row by row: card 5 lands in row 1, column 1 with four columns, and in row 2,
        // column 1 with two.
        grid_->addWidget(card, i / columns_, i % columns_);
    }
}

// Runs in a fixed order: ask the user, let unsynced changes be backed up, then sign out behind a
// progress dialog. A no in either of the first two steps ends it with the session untouched. Each
// wait may outlast the screen, hence the guarded pointer.
QCoro::Task<void> PharmacySelectionScreen::_confirmAndLogout()
{
    QPointer<PharmacySelectionScreen> self(this);
    const bool confirmed = co_await confirmLogout(this);
    if (!confirmed || !self)
        co_return;
    // The backup check is optional; when the controller has none, the sign-out goes straight on.
    if (controller_.ensureUnsyncedChangesBackedUp) {
        const bool safe = co_await controller_.ensureUnsyncedChangesBackedUp(QStringLiteral("logout"));
        if (!safe || !self)
            co_return;
    }
    QPointer<QWidget> dialog =
        openSessionProgressDialog(this, tx(u"جاري تسجيل الخروج", u"Logging out", u"Oturumu kapat") + QStringLiteral("..."));
    // Copied out of the controller so that the operation below does not reach through this screen
    // while it is being awaited.
    const std::function<QCoro::Task<bool>()> logout = controller_.logout;
    const std::function<QCoro::Task<bool>()> operation = [logout]() -> QCoro::Task<bool> {
        // Without a sign-out function the answer is false, which is handled like a refusal.
        if (!logout)
            co_return false;
        co_return co_await logout();
    };
    const BoundedAnswer answer = co_await awaitWithinLimit(operation, sessionEndWaitLimitMs());
    // The dialog may have been destroyed during the wait. It is closed before the outcome is
    // looked at, so neither the login screen nor the local offer appears beneath it.
    if (dialog)
        ModalLayer::close(dialog, QVariant());
    // Fetched after success as well, although just the local sign-out offer uses it.
    const QString serverMessage = takeAuthErrorMessage();
    // Needs no check of the screen: clearing the stack and showing the login screen uses no member
    // of it.
    if (answer.value) {
        AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen());
        co_return;
    }
    // The sign-out answered no (the server refused it): the user stays here, signed in on this
    // device, and may sign out locally instead.
    if (answer.answered && self)
        co_await offerLocalSignOut(self, serverMessage);
}
