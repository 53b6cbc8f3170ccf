/*
 * Shows the students' join requests one status tab at a time and lets a reviewer approve or reject
 * them. The controller holds the data: its changed signal runs render(), which picks one page of a
 * stack (loading, failed, empty or the list) and, for the list, hands the visible requests to
 * placeCards(). Cards are kept in cards_ by request id and reused while their request is
 * unchanged, so a refresh keeps widgets and scroll position steady. A card only calls back; the
 * screen then starts a coroutine that asks for confirmation, calls the controller and reports the
 * result. onScroll() raises the card limit step by step as the end of the list comes near.
 */
#include "views/students/screens/student_requests_screen.h"

#include "bindings/registry.h"
#include "controllers/students/student_requests_controller.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/students/students_service.h"
#include "views/shell/desktop_layout.h"
#include "views/students/widgets/student_dialogs.h"
#include "views/students/widgets/student_texts.h"
#include "views/sync/first_sync_gate.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The order matters: tabs_ is filled from this array and render() pairs tabs_[i] with
// kStatuses[i]. Entry 0 is also the tab that gets the count badge, so pending has to stay first.
const QString kStatuses[] = {QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("rejected")};

// A status that is neither approved nor rejected gets the orange of pending. The card's Approve
// and Reject buttons take their colours from here too, so they match the chips.
QColor statusColor(const QString &status)
{
    if (status == QLatin1String("approved"))
        return QColor::fromRgba(0xFF2E7D32);
    if (status == QLatin1String("rejected"))
        return QColor::fromRgba(0xFFD32F2F);
    return QColor::fromRgba(0xFFF57C00);
}

// Writes the colour in style sheet form with its own opacity, which QColor::name() would leave
// out. The pending orange 0xFFF57C00 with alpha 0.12 becomes rgba(245,124,0,0.12).
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The bold flag also picks the size: 15 px for a heading, 13 px for other text. The muted grey is
// set as the label's style sheet, so a caller that sets another one afterwards replaces it.
QLabel *smallLabel(const QString &text, QWidget *parent, bool bold = false, bool muted = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(bold ? 15 : 13);
    f.setBold(bold);
    l->setFont(f);
    if (muted)
        l->setStyleSheet(QStringLiteral("color: #78909C;"));
    return l;
}

// The single argument fills both %1 places, so border and text share one colour.
QPushButton *outlined(const QString &text, const QString &name, const QColor &color, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 8px; padding: 6px 12px; }")
                         .arg(color.name()));
    return b;
}

} // namespace

// The text and the colour fall back in the same way: an unknown status reads as pending and is
// painted as pending. labelOf() is static, so it can be called here before the QLabel base exists.
_StatusChip::_StatusChip(const QString &status, QWidget *parent) : QLabel(labelOf(status), parent)
{
    setObjectName(QStringLiteral("student_status_chip"));
    const QColor c = statusColor(status == QLatin1String("approved") || status == QLatin1String("rejected") ? status
                                                                                                          : QStringLiteral("pending"));
    setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px; font-weight: 600;")
                      .arg(c.name(), rgba(c, 0.12)));
}

// The screen's tabs use these labels as well, so a tab and the chips under it have the same
// wording. A new status needs a branch here, in statusColor() and in kStatuses.
QString _StatusChip::labelOf(const QString &status)
{
    if (status == QLatin1String("approved"))
        return tx(u"معتمد", u"Approved", u"Onaylandı");
    if (status == QLatin1String("rejected"))
        return tx(u"مرفوض", u"Rejected", u"Reddedildi");
    return tx(u"قيد الانتظار", u"Pending", u"Beklemede");
}

// The card is a picture of the request at the time it is built. Afterwards only setBusy() changes
// it; when a field of the request differs, placeCards() builds a new card instead.
_RequestCard::_RequestCard(const StudentEnrollment &request, bool busy, std::function<void()> onApprove,
                           std::function<void()> onReject, std::function<void()> onViewCard, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("student_request_") + request.id);
    // A plain QWidget subclass doesn't paint the border and background of its style sheet without
    // this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // The type selector keeps the border on the card itself; a rule without one would also reach
    // the labels and buttons inside.
    setStyleSheet(QStringLiteral("_RequestCard { border: 1px solid #E0E6EB; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    // A missing image is passed on as a null QVariant. Without a URL the card shows an icon that
    // can't be tapped, so onViewCard is reachable only when there is a picture to open.
    const std::optional<QString> url = studentCardImageUrl(request.cardImage ? QVariant(*request.cardImage) : QVariant());
    QWidget *thumb = nullptr;
    if (url) {
        NetworkPicture::Look look;
        look.radius = 8;
        look.loadingTint = QColor::fromRgba(0xFFECEFF1);
        // Subtracting half of the 20 px icon from the centre gives its top left corner: in a 56 by
        // 56 rect at the origin the centre is (27,27), so the icon is drawn at (17,17).
        look.fallback = [](QPainter &p, const QRect &r) {
            p.fillRect(r, QColor::fromRgba(0xFFECEFF1));
            p.drawPixmap(r.center() - QPoint(10, 10), ImageHelper::appSvgImage(QStringLiteral("info-circle"), QColor(0x90, 0xA4, 0xAE), 20, 20));
        };
        auto *picture = new NetworkPicture(*url, look);
        picture->setObjectName(QStringLiteral("student_card_thumb"));
        auto *tap = new AppTappable(picture, onViewCard, {}, this);
        thumb = tap;
    } else {
        thumb = ImageHelper::appSvgLabel(QStringLiteral("id-badge"), QColor(0x90, 0xA4, 0xAE), 32, this);
        thumb->setObjectName(QStringLiteral("student_card_thumb_none"));
    }
    // The picture and the icon get the same fixed box, so the text column starts at the same place
    // on each card.
    thumb->setFixedSize(56, 56);
    top->addWidget(thumb, 0, Qt::AlignTop);
    auto *info = new QVBoxLayout;
    info->setSpacing(2);
    auto *name = smallLabel(request.displayName(), this, true);
    name->setObjectName(QStringLiteral("student_request_name"));
    info->addWidget(name);
    // E-mail, university and date are optional. An absent value adds no row at all, rather than an
    // empty line.
    if (request.userEmail)
        info->addWidget(smallLabel(*request.userEmail, this));
    if (request.university)
        info->addWidget(smallLabel(*request.university, this));
    if (request.createdAt)
        info->addWidget(smallLabel(request.createdAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), this, false, true));
    top->addLayout(info, 1);
    top->addWidget(new _StatusChip(request.status, this), 0, Qt::AlignTop);
    column->addLayout(top);
    // Both conditions are needed: a request that still carries a reason but is no longer rejected
    // doesn't show it.
    if (request.isRejected() && request.rejectionReason) {
        auto *reason = smallLabel(StudentTexts::reason() + QStringLiteral(": ") + *request.rejectionReason, this);
        reason->setObjectName(QStringLiteral("student_request_reason"));
        // This is the rejected red of statusColor(), 0xD32F2F, written as 211,47,47 with a light
        // opacity.
        reason->setStyleSheet(QStringLiteral("background: rgba(211,47,47,0.08); border-radius: 8px; padding: 8px;"));
        column->addWidget(reason);
    }
    if (request.reviewerName) {
        auto *reviewer = smallLabel(tx(u"روجع بواسطة", u"Reviewed by", u"İnceleyen") + QStringLiteral(": ") + *request.reviewerName,
                                    this, false, true);
        reviewer->setObjectName(QStringLiteral("student_request_reviewer"));
        column->addWidget(reviewer);
    }
    // The buttons and the spinner are two pages of one stacked layout, so going busy swaps them in
    // the same spot and hides the buttons while a decision is being carried out.
    auto *decision = new QWidget(this);
    decision_ = new QStackedLayout(decision);
    actions_ = new QWidget(decision);
    auto *actions = new QHBoxLayout(actions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    // A decision can be reversed: an approved request offers only Reject, a rejected one only
    // Approve, and a request that is neither offers both.
    if (!request.isApproved()) {
        QPushButton *approve = outlined(QStringLiteral("✓ ") + tx(u"موافقة", u"Approve", u"Onayla"),
                                        QStringLiteral("student_request_approve"), statusColor(QStringLiteral("approved")), this);
        // The callback is called without a test, so the creator of the card has to pass a
        // non-empty one; an empty std::function would throw here.
        connect(approve, &QPushButton::clicked, this, [onApprove] { onApprove(); });
        actions->addWidget(approve, 1);
    }
    if (!request.isRejected()) {
        QPushButton *reject = outlined(QStringLiteral("✕ ") + tx(u"رفض", u"Reject", u"Reddet"),
                                       QStringLiteral("student_request_reject"), statusColor(QStringLiteral("rejected")), this);
        connect(reject, &QPushButton::clicked, this, [onReject] { onReject(); });
        actions->addWidget(reject, 1);
    }
    decision_->addWidget(actions_);
    column->addWidget(decision);
    // This comes last because setBusy() needs decision_ and actions_ in place.
    setBusy(busy);
}

void _RequestCard::setBusy(bool busy)
{
    // The spinner is built the first time the card goes busy and reused afterwards, so a list of
    // idle cards carries no spinners.
    if (busy && !spinner_) {
        auto *room = new QWidget(decision_->parentWidget());
        auto *centred = new QHBoxLayout(room);
        centred->setContentsMargins(0, 0, 0, 0);
        spinner_ = new CustomLoadingWidget(22, QColor(), room);
        spinner_->setObjectName(QStringLiteral("student_request_busy"));
        centred->addWidget(spinner_, 0, Qt::AlignCenter);
        decision_->addWidget(room);
    }
    // The stack's page is the spinner's parent, the room that centres it, not the spinner. With
    // busy false spinner_ may still be null, and then it isn't touched.
    decision_->setCurrentWidget(busy ? spinner_->parentWidget() : actions_);
}

StudentRequestsScreen::StudentRequestsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentRequestsScreen"));
    // The registry is asked only if it exists and knows the controller. Otherwise controller_
    // isn't set here, which is why the other methods test it before using it.
    if (Registry::hasInstance() && Registry::instance().isRegistered<StudentRequestsController>())
        controller_ = &Registry::instance().put<StudentRequestsController>();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    auto *tabsRow = new QHBoxLayout;
    for (const QString &status : kStatuses) {
        auto *tab = new QPushButton(content);
        tab->setObjectName(QStringLiteral("student_tab_") + status);
        tab->setCheckable(true);
        tab->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #CFD8DC; border-radius: 14px; padding: 4px 14px; } "
                                          "QPushButton:checked { background: rgba(2,119,191,0.14); border-color: #0277BF; }"));
        // A click on a checkable button toggles it, so clicking the current tab would uncheck it.
        // The render() that follows sets the check marks again from the controller's filter.
        connect(tab, &QPushButton::clicked, this, [this, status] {
            if (controller_)
                controller_->setStatusFilter(status);
            render();
        });
        tabsRow->addWidget(tab);
        tabs_ << tab;
        // Added right after the pending tab and before the next one is created, so the badge sits
        // between them in the row.
        if (status == kStatuses[0]) {
            badge_ = new QLabel(content);
            badge_->setObjectName(QStringLiteral("student_pending_badge"));
            badge_->setStyleSheet(QStringLiteral("background: #F57C00; color: white; font-weight: 700; border-radius: 8px; "
                                                 "padding: 0 6px;"));
            tabsRow->addWidget(badge_);
        }
    }
    tabsRow->addStretch(1);
    column->addLayout(tabsRow);

    // The pages of this stack are exclusive, and render() alone chooses which one is current.
    body_ = new QStackedWidget(content);
    loading_ = new CustomLoadingWidget(40, QColor(), body_);
    loading_->setObjectName(QStringLiteral("student_requests_loading"));
    body_->addWidget(loading_);

    failed_ = new QWidget(body_);
    failed_->setObjectName(QStringLiteral("student_requests_failed"));
    auto *failedColumn = new QVBoxLayout(failed_);
    failedColumn->addStretch(1);
    failedColumn->addWidget(ImageHelper::appSvgLabel(QStringLiteral("cloud-upload"), QColor(0x90, 0xA4, 0xAE), 40, failed_), 0,
                            Qt::AlignCenter);
    failedTitle_ = smallLabel(QString(), failed_, true);
    failedTitle_->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(failedTitle_);
    failedText_ = smallLabel(QString(), failed_, false, true);
    failedText_->setObjectName(QStringLiteral("student_requests_error"));
    failedText_->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(failedText_);
    retry_ = new QPushButton(failed_);
    retry_->setObjectName(QStringLiteral("student_requests_retry"));
    retry_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("refresh"), ColorsManager::brandBlue(), 18, 18)));
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->retry();
    });
    failedColumn->addWidget(retry_, 0, Qt::AlignCenter);
    failedColumn->addStretch(1);
    body_->addWidget(failed_);

    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("student_requests_list"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll_);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setSpacing(10);
    // This stretch has to remain the last item: it pushes the cards to the top, placeCards()
    // inserts in front of it and dropCards() stops when only it is left.
    listColumn_->addStretch(1);
    scroll_->setWidget(list_);
    body_->addWidget(scroll_);
    // Scrolling alone isn't enough as a trigger. When the first cards don't fill the view there is
    // nothing to scroll, and only the change of range, after layout or a resize, can ask for the
    // next step.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { onScroll(); });

    auto *emptyBody = new QWidget;
    emptyBody->setObjectName(QStringLiteral("student_requests_empty"));
    auto *emptyColumn = new QVBoxLayout(emptyBody);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(ImageHelper::appSvgLabel(QStringLiteral("book"), QColor(0x90, 0xA4, 0xAE), 40, emptyBody), 0,
                           Qt::AlignCenter);
    emptyTitle_ = smallLabel(QString(), emptyBody, true);
    emptyTitle_->setObjectName(QStringLiteral("student_requests_empty_title"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyHint_ = smallLabel(QString(), emptyBody, false, true);
    emptyHint_->setObjectName(QStringLiteral("student_requests_empty_hint"));
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHint_);
    emptyColumn->addStretch(1);
    // The gate wraps the empty message and is itself the page of the stack, so render() switches
    // to empty_ and not to emptyBody.
    empty_ = new FirstSyncGate(emptyBody, false, false, body_);
    body_->addWidget(empty_);
    column->addWidget(body_, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DesktopPageScaffold(tx(u"طلبات الطلاب", u"Student requests", u"Öğrenci talepleri"), content, {},
                                              std::nullopt, nullptr, false, {}, nullptr, this));
    // The explicit render() below is still needed after connecting, because the controller may
    // already hold data and its earlier signals were not heard.
    if (controller_)
        connect(controller_, &StudentRequestsController::changed, this, &StudentRequestsScreen::render);
    render();
}

void StudentRequestsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Card texts are fixed when a card is built, and placeCards() would keep the old cards
        // because their requests haven't changed. They have to go before render(), which sets the
        // tabs and messages itself.
        dropCards();
        render();
    }
    QWidget::changeEvent(event);
}

// Texts that don't depend on the list are set first, since the method returns early for loading,
// error and empty. Those returns leave cards_ alone, so after a reload the cards of unchanged
// requests are used again.
void StudentRequestsScreen::render()
{
    StudentRequestsController *c = controller_;
    const QString filter = c ? c->statusFilter : QStringLiteral("pending");
    for (int i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->setText(_StatusChip::labelOf(kStatuses[i]));
        tabs_[i]->setChecked(kStatuses[i] == filter);
    }
    // The badge counts pending requests whichever tab is open, and disappears at zero.
    const int pending = c ? c->pendingCount() : 0;
    badge_->setText(QString::number(pending));
    badge_->setVisible(pending > 0);
    failedTitle_->setText(tx(u"تعذّر تحميل طلبات الطلاب", u"Couldn't load student requests", u"Öğrenci talepleri yüklenemedi"));
    retry_->setText(StudentTexts::refresh());
    // Loading is tested before the error, so a retry shows the spinner even if the previous error
    // is still set.
    if (!c || c->isLoading) {
        body_->setCurrentWidget(c ? loading_ : empty_);
        return;
    }
    if (c->loadError) {
        failedText_->setText(*c->loadError);
        body_->setCurrentWidget(failed_);
        return;
    }
    // Only the cards to show are copied out of the tab's requests.
    const QList<StudentEnrollment> visible = c->firstVisibleRequests(filter != renderedFilter_ ? kCardsPerStep : cardLimit_);
    // An empty tab leaves renderedFilter_ and cardLimit_ as they were. Going from a long pending
    // list to an empty rejected tab and back therefore keeps the pending cards and the number
    // already unfolded.
    if (visible.isEmpty()) {
        emptyTitle_->setText(filter == QLatin1String("pending")
                                 ? tx(u"لا توجد طلبات بانتظار المراجعة", u"No requests waiting for review", u"İnceleme bekleyen talep yok")
                                 : tx(u"لا يوجد شيء هنا بعد", u"Nothing here yet", u"Burada henüz bir şey yok"));
        emptyHint_->setText(tx(u"تظهر الطلبات الجديدة هنا فور تسجيل طالب باستخدام كود انضمام هذه الصيدلية.",
                               u"New requests appear here as soon as a student registers with this pharmacy's join code.",
                               u"Bir öğrenci bu eczanenin katılım koduyla kaydolduğunda yeni talepler burada görünür."));
        // The hint about the join code appears only if the controller holds no requests at all;
        // when just this tab is empty, the title stands alone.
        emptyHint_->setVisible(c->requests.isEmpty());
        body_->setCurrentWidget(empty_);
        return;
    }
    // Another tab starts again with its first cards.
    if (filter != renderedFilter_)
        cardLimit_ = kCardsPerStep;
    // Recorded only once there are cards to show, and after the comparison above has reset the
    // limit that placeCards() reads next.
    renderedFilter_ = filter;
    placeCards(visible);
    body_->setCurrentWidget(scroll_);
}

// Matches the wanted requests against the built cards. Each reusable card moves from cards_ to
// kept, so whatever remains in cards_ after the loop is out of date and gets retired. Ids have to
// be unique within visible, as kept holds one card per id.
void StudentRequestsScreen::placeCards(const QList<StudentEnrollment> &visible)
{
    StudentRequestsController *c = controller_;
    const qsizetype shown = std::min<qsizetype>(visible.size(), cardLimit_);
    QHash<QString, BuiltCard> kept;
    kept.reserve(shown);
    QList<QWidget *> order;
    order.reserve(shown);
    QSet<QWidget *> retired;
    for (qsizetype i = 0; i < shown; ++i) {
        const StudentEnrollment &r = visible[i];
        const bool busy = c && c->busyId && *c->busyId == r.id;
        auto it = cards_.find(r.id);
        // The id alone isn't enough: if a field such as the status changed, the old card stays
        // behind in cards_ to be retired and a new one is built under the same id.
        if (it != cards_.end() && it->request == r) {
            // Only the busy state changed: the card swaps its buttons and spinner in place.
            if (it->busy != busy) {
                it->card->setBusy(busy);
                it->busy = busy;
            }
            kept.insert(r.id, *it);
            order << it->card;
            // The entry is copied and its card noted before this, because erasing invalidates the
            // iterator.
            cards_.erase(it);
            continue;
        }
        // The callbacks hold their own copy of the request, so a click works long after visible is
        // gone. The coroutines take it by value too, which keeps it alive while they wait for a
        // dialog or the controller.
        auto *card = new _RequestCard(
            r, busy, [this, r] { startDetached(_approve(r), this); }, [this, r] { startDetached(_reject(r), this); },
            [this, r] { startDetached(_viewCard(r), this); }, list_);
        kept.insert(r.id, BuiltCard{r, busy, card});
        order << card;
    }
    // Has to run before cards_ is overwritten below, since these entries are the last record of
    // the cards to remove.
    for (const BuiltCard &gone : std::as_const(cards_))
        retired.insert(gone.card);
    cards_ = std::move(kept);
    // The layout holds the cards in the tab's order, then the stretch: the retired cards leave it,
    // and only a card out of its place moves (a decision moves none, it takes one card away).
    for (int i = listColumn_->count() - 1; i >= 0; --i)
        if (retired.contains(listColumn_->itemAt(i)->widget()))
            delete listColumn_->takeAt(i);
    // Hidden at once so they don't linger on screen over the others. Deletion waits for the event
    // loop, so a handler of the card that is still running can finish.
    for (QWidget *w : std::as_const(retired)) {
        w->hide();
        w->deleteLater();
    }
    // At step i the places before i are already right. With A, B, C built and A, C, D wanted, B
    // has left the layout, A and C match at 0 and 1, and D finds the stretch at 2 and is inserted
    // before it.
    for (qsizetype i = 0; i < order.size(); ++i) {
        QLayoutItem *at = listColumn_->itemAt(int(i));
        if (at && at->widget() == order[i])
            continue;
        // For a new card, which isn't in the layout yet, this does nothing; for one out of place
        // it prevents a second entry.
        listColumn_->removeWidget(order[i]);
        listColumn_->insertWidget(int(i), order[i]);
        // A child created under a parent that is already visible starts hidden.
        order[i]->show();
    }
}

void StudentRequestsScreen::dropCards()
{
    for (const BuiltCard &b : std::as_const(cards_)) {
        b.card->hide();
        b.card->deleteLater();
    }
    cards_.clear();
    // Deletes the layout items only, the widgets are already scheduled above. The one item left is
    // the stretch.
    while (listColumn_->count() > 1)
        delete listColumn_->takeAt(0);
}

void StudentRequestsScreen::onScroll()
{
    StudentRequestsController *c = controller_;
    // Fewer cards than the limit means the tab had no more to give at the last render, so there is
    // nothing to load. renderQueued_ keeps a burst of scroll signals from raising the limit
    // several times for one render.
    if (!c || body_->currentWidget() != scroll_ || renderQueued_ || cards_.size() < cardLimit_)
        return;
    QScrollBar *bar = scroll_->verticalScrollBar();
    // Loading starts kLoadAheadPx before the end. If that were 300 and the maximum 1000, positions
    // from 700 on would ask for more.
    if (bar->value() < bar->maximum() - kLoadAheadPx)
        return;
    // More of the tab's requests wait beyond the built cards: the next step, once this layout pass
    // is over.
    if (c->visibleCount() <= cardLimit_)
        return;
    cardLimit_ += kCardsPerStep;
    renderQueued_ = true;
    // The screen is the context object, so the queued call is dropped if the screen is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before render(), so that the range change caused by the new cards can ask
            // for another step. This repeats until the view is filled or the requests run out.
            renderQueued_ = false;
            render();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> StudentRequestsScreen::_viewCard(StudentEnrollment request)
{
    const std::optional<QString> url = studentCardImageUrl(request.cardImage ? QVariant(*request.cardImage) : QVariant());
    if (!url)
        co_return;
    co_await StudentCardViewer::open(this, *url, request.displayName());
}

QCoro::Task<void> StudentRequestsScreen::_approve(StudentEnrollment request)
{
    // The screen can be closed while a dialog or the controller is awaited. After each wait self
    // is tested before a member is touched, and in the combined test below it comes before
    // controller_ for the same reason.
    QPointer<StudentRequestsScreen> self(this);
    const QString name = request.displayName();
    ConfirmDialogArgs args;
    args.message = tx(QString(QStringLiteral("سيتمكن ") + name + QStringLiteral(" من تصفّح دليل الأصناف فقط، ولا يمكنه رؤية أي من بيانات الصيدلية.")),
                      QString(name + QStringLiteral(" will be able to browse the product catalog. They cannot see any of the pharmacy's data.")),
                      QString(name + QStringLiteral(" ürün kataloğuna göz atabilecek. Eczanenin hiçbir verisini göremez.")));
    args.confirmText = tx(u"موافقة", u"Approve", u"Onayla");
    args.cancelText = StudentTexts::cancel();
    const bool confirmed = co_await AppConfirmDialog::show(
        this, ConfirmKind::warning, tx(u"الموافقة على طلب الطالب", u"Approve student request", u"Öğrenci talebini onayla"), args);
    if (!confirmed || !self || !controller_)
        co_return;
    const bool ok = co_await controller_->approve(request.id);
    if (!self)
        co_return;
    if (ok) {
        AppSnackBar::success(StudentTexts::done(), tx(u"تمت الموافقة على الطالب", u"Student approved", u"Öğrenci onaylandı"), this);
        co_return;
    }
    // The controller may have gone during the wait, so it is tested again; without it, or without
    // an error text of its own, the general message is shown.
    const std::optional<QString> error = controller_ ? controller_->actionError : std::nullopt;
    AppSnackBar::danger(StudentTexts::alert(), error ? *error : StudentTexts::unexpectedError(), this);
}

QCoro::Task<void> StudentRequestsScreen::_reject(StudentEnrollment request)
{
    QPointer<StudentRequestsScreen> self(this);
    // The reason is asked for before the confirmation, so that the confirmation can repeat it next
    // to the student's name. No reason or an empty one ends the rejection without a message.
    const std::optional<QString> reason = co_await _RejectReasonDialog::open(this);
    if (!reason || reason->isEmpty() || !self)
        co_return;
    ConfirmDialogArgs args;
    args.details = {ConfirmDetail{tx(u"الطرف", u"Party", u"Taraf"), request.displayName(), false},
                    ConfirmDetail{StudentTexts::reason(), *reason, false}};
    args.confirmText = tx(u"رفض", u"Reject", u"Reddet");
    args.cancelText = StudentTexts::cancel();
    const bool confirmed = co_await AppConfirmDialog::show(
        this, ConfirmKind::danger, tx(u"رفض طلب الطالب", u"Reject student request", u"Öğrenci talebini reddet"), args);
    if (!confirmed || !self || !controller_)
        co_return;
    // The request and the reason live in the coroutine's own frame, so they stay valid here even
    // if the card that started the rejection has been replaced meanwhile.
    const bool ok = co_await controller_->reject(request.id, *reason);
    if (!self)
        co_return;
    if (ok) {
        AppSnackBar::success(StudentTexts::done(), tx(u"تم رفض الطالب", u"Student rejected", u"Öğrenci reddedildi"), this);
        co_return;
    }
    const std::optional<QString> error = controller_ ? controller_->actionError : std::nullopt;
    AppSnackBar::danger(StudentTexts::alert(), error ? *error : StudentTexts::unexpectedError(), this);
}
