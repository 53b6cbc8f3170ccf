/*
 * Builds a page on which a pharmacy manager writes a notification for the staff, sends it after a
 * confirmation and looks through those sent before. Two coroutines load the lists through
 * callbacks handed to the constructor, store the outcome in members, and rebuild the matching tab
 * from those members. A click on a target or mode goes the same way: it replaces the selection and
 * rebuilds the composer. Each load raises a generation number before it waits, so an answer that
 * returns to a newer number is dropped. After a wait, members may be touched only once the
 * QPointer check has passed.
 */
#include "views/settings/screens/send_staff_notification_screen.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_tabs_widget.h"
#include "core/widgets/growing_column_layout.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/quiet_updates.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/info_section_card.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace {

// Written as 0xAARRGGBB: 0xFF0277BF is alpha FF, red 02, green 77, blue BF. The target row spells
// the same grey as kBorder out in its style sheet, so a change here has to be made there too.
const QColor kMuted = QColor::fromRgba(0xFF8E8E93);
const QColor kPrimary = QColor::fromRgba(0xFF0277BF);
const QColor kRed = QColor::fromRgba(0xFFEF4444);
const QColor kBorder = QColor::fromRgba(0xFFE5E7EB);

QString pageTitle() { return tx(u"إشعار للموظفين", u"Notify staff", u"Çalışanlara bildirim"); }
// Shown by both tabs when the server answered with an error status, as opposed to the connection
// texts used when a load failed in another way.
QString refusedText()
{
    return tx(u"اتصالك بالإنترنت سليم، لكن الخادم لم يستجب لهذا الطلب. حاول لاحقاً.",
              u"Your internet connection is fine, but the server did not answer this request. Try again later.",
              u"İnternet bağlantınız çalışıyor, ancak sunucu bu isteğe yanıt vermedi. Daha sonra tekrar deneyin.");
}
QString staffCount(int n) { return tx(u"%1 موظف", u"%1 staff", u"%1 çalışan").arg(n); }
QString sendText() { return tx(u"إرسال الإشعار", u"Send notification", u"Bildirimi gönder"); }

// The targets a selection chooses, in list order.
QList<const StaffNotificationTarget *> chosen(const StaffNotificationSelection &s, const QList<StaffNotificationTarget> &targets)
{
    // The pointers lead into `targets`, so that list must outlive the result and stay unchanged
    // meanwhile. With allPharmacies set the ids are not looked at; otherwise an id with no
    // matching target is passed over, and an id stored twice still gives its target once.
    QList<const StaffNotificationTarget *> out;
    const QSet<QString> ids(s.chosenIds.cbegin(), s.chosenIds.cend());
    for (const StaffNotificationTarget &t : targets)
        if (s.allPharmacies || ids.contains(t.id))
            out << &t;
    return out;
}

// A list request: refused for an error status, none (failed) for anything else that went wrong.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, bool>> guardedLoad(std::function<QCoro::Task<std::optional<T>>()> load)
{
    // The pair is the answer and the refused flag. A refusal also leaves the answer empty, because
    // the assignment never took place, so callers have to test the flag before they treat an empty
    // answer as a connection failure. `load` is taken by value so that the coroutine keeps its own
    // copy while it is suspended.
    bool refused = false;
    std::optional<T> answer;
    try {
        answer = co_await load();
    } catch (const StaffNotificationServerError &) {
        refused = true;
    } catch (const std::exception &) {
        answer.reset();
    }
    co_return std::make_pair(answer, refused);
}

// A sent notice: the title with its time, the message, and the pharmacies and staff it reached. Its
// parts are placed by the card itself, without nested layouts, and its height for a width is worked
// out once: the "Sent" column holds hundreds of cards, and every pass over it asks each card.
class HistoryCard : public QWidget {
public:
    // The labels are children of the card, which places them but does not delete them through
    // these pointers. A part may be null, as `time` is for a notice without a sending time; its
    // room then goes to the title.
    struct Parts {
        QLabel *title = nullptr, *time = nullptr, *body = nullptr, *pharmacyIcon = nullptr, *pharmacies = nullptr,
               *peopleIcon = nullptr, *count = nullptr;
    };
    using QWidget::QWidget;

    // Call this after the labels have their final text and wrapping: the time and count sizes are
    // measured here once and reused by each later placing. Heights worked out for the former parts
    // are dropped.
    void setParts(Parts parts)
    {
        parts_ = parts;
        timeSize_ = parts_.time ? parts_.time->sizeHint() : QSize();
        countSize_ = parts_.count ? parts_.count->sizeHint() : QSize();
        // as tall as its parts need and never taller, so that room left in the column moves no card
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        forget();
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Two widths are remembered, and a third overwrites the older of them. Asking for 480, 300
        // and 480 again measures twice; a following 200 takes the slot of 480.
        for (const auto &[w, h] : heights_)
            if (w == width)
                return h;
        const int h = place(width, false);
        heights_[next_] = {width, h};
        next_ = 1 - next_;
        return h;
    }
    // The height belongs to the nominal width of 480; a layout that gives another width asks
    // heightForWidth() for the real one.
    QSize sizeHint() const override { return {kHintWidth, heightForWidth(kHintWidth)}; }
    // The side margins plus 120 for the content: 2 * 14 + 120 = 148 wide, with the height the
    // wrapped texts need at that width.
    QSize minimumSizeHint() const override { return {2 * kSide + 120, heightForWidth(2 * kSide + 120)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Measuring and placing run through the same function, so the parts land exactly where the
        // reported height assumed them.
        place(width(), true);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kBorder, 1));
        p.setBrush(Qt::NoBrush);
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts the
        // line on whole pixels and keeps its outer half from being cut off at the card's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void changeEvent(QEvent *event) override
    {
        // A new font or style changes the measured time and count sizes as well as the wrapped
        // heights, so the same parts are handed in again to renew both.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::LayoutDirectionChange)
            setParts(parts_);
        QWidget::changeEvent(event);
    }

private:
    static constexpr int kSide = 14, kTop = 12, kGap = 6, kIcon = 16, kHintWidth = 480;

    // No real width is -1, so both slots miss until they are filled.
    void forget() { heights_ = {std::pair{-1, 0}, std::pair{-1, 0}}; }
    // The card's height at the width; with `apply`, the parts are put where they go.
    int place(int width, bool apply) const
    {
        const int inner = std::max(1, width - 2 * kSide);
        // Places are worked out from left to right; visualRect mirrors them for a right-to-left
        // layout. In a card 300 wide, an icon 16 wide at x 14 ends up at 300 - 14 - 16 = 270.
        // While only measuring, nothing is moved.
        const auto put = [&](QWidget *w, int x, int y, int wide, int high) {
            if (apply && w)
                w->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, wide, high)));
        };
        const QSize time = timeSize_;
        // The title gets what the time leaves. At width 480 the inner width is 452; a time 100
        // wide leaves 452 - 100 - 6 = 346, so the title ends at 360 and the time starts at 366.
        // The floor of 1 keeps a very narrow card from asking for the height of a zero or negative
        // width.
        const int titleWidth = std::max(1, inner - (parts_.time ? time.width() + kGap : 0));
        const int titleHeight = parts_.title ? parts_.title->heightForWidth(titleWidth) : 0;
        // Without a time its size is QSize(), whose height is -1, so the title's height wins here.
        const int head = std::max(titleHeight, time.height());
        int y = kTop;
        put(parts_.title, kSide, y, titleWidth, titleHeight);
        put(parts_.time, kSide + inner - time.width(), y, time.width(), time.height());
        y += head + kGap;
        const int bodyHeight = parts_.body ? parts_.body->heightForWidth(inner) : 0;
        put(parts_.body, kSide, y, inner, bodyHeight);
        y += bodyHeight + kGap;
        const QSize count = countSize_;
        // The footer holds icon, pharmacies, icon and count with three gaps between them. At inner
        // width 452 and a count 50 wide, the names get 452 - 32 - 50 - 18 = 352, and the count
        // then ends flush with the inner edge at 466.
        const int pharmaciesWidth = std::max(1, inner - 2 * kIcon - count.width() - 3 * kGap);
        const int pharmaciesHeight = parts_.pharmacies ? parts_.pharmacies->heightForWidth(pharmaciesWidth) : 0;
        // The tallest footer part sets the row's height and the icons and count are centred in it:
        // with names 32 high, a 16 pixel icon sits 8 lower than the row's top.
        const int foot = std::max({kIcon, pharmaciesHeight, count.height()});
        int x = kSide;
        put(parts_.pharmacyIcon, x, y + (foot - kIcon) / 2, kIcon, kIcon);
        x += kIcon + kGap;
        put(parts_.pharmacies, x, y, pharmaciesWidth, pharmaciesHeight);
        x += pharmaciesWidth + kGap;
        put(parts_.peopleIcon, x, y + (foot - kIcon) / 2, kIcon, kIcon);
        x += kIcon + kGap;
        put(parts_.count, x, y + (foot - count.height()) / 2, count.width(), count.height());
        // For a title 20 high, a body of 40 and a footer of 16: 12 + 20 + 6 + 40 + 6 + 16 + 12 =
        // 112.
        return y + foot + kTop;
    }

    Parts parts_;
    QSize timeSize_, countSize_;
    // Pairs of width and height. They are mutable because heightForWidth() is const yet fills
    // them; `next_` is the slot to be overwritten next.
    mutable std::array<std::pair<int, int>, 2> heights_{std::pair{-1, 0}, std::pair{-1, 0}};
    mutable int next_ = 0;
};

} // namespace

// --- selection

QStringList StaffNotificationSelection::resolve(const QList<StaffNotificationTarget> &targets) const
{
    // Ids come out in the order of the list, not in the order in which they were ticked.
    QStringList ids;
    for (const StaffNotificationTarget *t : chosen(*this, targets))
        ids << t->id;
    return ids;
}

// Counts people once when it can. Pharmacy A with staff {a, b} and pharmacy B with {b, c} have a
// count of 2 each, and the union gives 3. If B reports 3 people but names two, the ids are not
// complete, and the result is the plain sum 2 + 3 = 5, which counts b twice.
int StaffNotificationSelection::recipients(const QList<StaffNotificationTarget> &targets) const
{
    const QList<const StaffNotificationTarget *> picked = chosen(*this, targets);
    bool complete = true;
    int sum = 0;
    QSet<QString> people;
    for (const StaffNotificationTarget *t : picked) {
        // One target whose ids do not match its count is enough to make the whole selection fall
        // back to the sum.
        complete = complete && t->recipientIds.size() == t->recipientsCount;
        sum += t->recipientsCount;
        people.unite(t->recipientIds);
    }
    if (picked.isEmpty())
        return 0;
    return complete ? int(people.size()) : sum;
}

// Returns a changed copy and leaves this selection as it was; the caller passes the copy to
// setSelection() to make it take effect.
StaffNotificationSelection StaffNotificationSelection::toggle(const QString &id) const
{
    StaffNotificationSelection next = *this;
    if (next.chosenIds.contains(id))
        next.chosenIds.removeAll(id);
    else
        next.chosenIds << id;
    return next;
}

// The ticked ids are kept, so switching to all pharmacies and back brings the earlier ticks up
// again.
StaffNotificationSelection StaffNotificationSelection::withAll(bool flag) const
{
    StaffNotificationSelection next = *this;
    next.allPharmacies = flag;
    return next;
}

// --- the page

SendStaffNotificationScreen::SendStaffNotificationScreen(bool inSettingsPane, FetchTargets fetchTargets, Send send,
                                                         FetchHistory fetchHistory, QWidget *parent)
    : QWidget(parent), fetchTargets_(std::move(fetchTargets)),
      send_(std::move(send)), fetchHistory_(std::move(fetchHistory))
{
    setObjectName(QStringLiteral("/send_staff_notification_screen"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    auto *title = new DesktopTitle(pageTitle(), content);
    column->addWidget(title);
    settingsForms(content).sides(column, 0, 16).desktopOnly(title);
    column->addWidget(infoText(tx(u"اكتب إشعاراً يصل لموظفي الصيدليات التي تديرها فقط.",
                              u"Write a notification that reaches only the staff of the pharmacies you manage.",
                              u"Yalnızca yönettiğiniz eczanelerin çalışanlarına ulaşan bir bildirim yazın."),
                           14, 400, kMuted, content));
    tabs_ = new CustomTabsWidget(0, [this](int index) { _openTab(index); },
                                 {MovementEntity{tx(u"إشعار جديد", u"New notification", u"Yeni bildirim")},
                                  MovementEntity{tx(u"المُرسَلة", u"Sent", u"Gönderilenler")}},
                                 content);
    tabs_->setObjectName(QStringLiteral("staff_notif_tabs"));
    column->addWidget(tabs_);

    // The composer: its state notices above the form, which lives as long as the page.
    composer_ = new QWidget(content);
    composer_->setObjectName(QStringLiteral("staff_notif_composer"));
    auto *composerColumn = new QVBoxLayout(composer_);
    composerColumn->setContentsMargins(0, 0, 0, 0);
    composerState_ = new QWidget(composer_);
    composerStateLayout_ = new QVBoxLayout(composerState_);
    composerStateLayout_->setContentsMargins(0, 0, 0, 0);
    composerColumn->addWidget(composerState_);
    // The form is hidden and shown but not rebuilt by renderComposer(), so a title and message
    // already typed survive a reload of the targets.
    form_ = new QWidget(composer_);
    auto *formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(10);
    LabeledTextField::Args titleArgs;
    titleArgs.label = tx(u"عنوان الإشعار", u"Notification title", u"Bildirim başlığı");
    titleArgs.hint = tx(u"مثال: اجتماع الغد", u"e.g. Tomorrow's meeting", u"örn. Yarınki toplantı");
    titleArgs.textInputAction = FormFocusAction::next;
    title_ = new LabeledTextField(titleArgs, form_);
    title_->setObjectName(QStringLiteral("staff_notif_title"));
    title_->field()->setMaxLength(kTitleMax);
    formColumn->addWidget(title_);
    formColumn->addWidget(infoText(tx(u"نص الإشعار", u"Message", u"Mesaj"), 16, 400, QColor(), form_));
    message_ = new QPlainTextEdit(form_);
    message_->setObjectName(QStringLiteral("staff_notif_message"));
    message_->setPlaceholderText(tx(u"اكتب ما تريد إبلاغ الموظفين به", u"Write what you want the staff to know",
                                    u"Çalışanlara iletmek istediğinizi yazın"));
    message_->setFixedHeight(message_->fontMetrics().lineSpacing() * 5 + 16);
    // QPlainTextEdit has no length limit of its own, so text beyond kMessageMax is cut after the
    // change. setPlainText() emits textChanged again; that nested call finds the text short enough
    // and returns, which ends the recursion.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        const QString typed = message_->toPlainText();
        if (typed.size() <= kMessageMax)
            return;
        QTextCursor cursor = message_->textCursor();
        // setPlainText() moves the cursor to the start, so its place is noted first and put back
        // afterwards, no further than the end of the shortened text.
        const int at = std::min(int(cursor.position()), kMessageMax);
        message_->setPlainText(typed.left(kMessageMax));
        cursor = message_->textCursor();
        cursor.setPosition(at);
        message_->setTextCursor(cursor);
    });
    formColumn->addWidget(message_);
    formColumn->addWidget(infoText(tx(u"إرسال إلى", u"Send to", u"Gönderilecek"), 16, 700, QColor(), form_));
    targetsBox_ = new QWidget(form_);
    targetsLayout_ = new QVBoxLayout(targetsBox_);
    targetsLayout_->setContentsMargins(0, 0, 0, 0);
    targetsLayout_->setSpacing(8);
    formColumn->addWidget(targetsBox_);
    reach_ = infoText(QString(), 14, 700, QColor(), form_);
    reach_->setObjectName(QStringLiteral("staff-notif-reach"));
    formColumn->addWidget(reach_);
    sendButton_ = settingsButton(sendText(), "staff_notif_send", [this] { startDetached(_submit(), this); }, form_);
    formColumn->addWidget(sendButton_);
    composerColumn->addWidget(form_);
    column->addWidget(composer_);

    sent_ = new QWidget(content);
    sent_->setObjectName(QStringLiteral("staff_notif_sent"));
    sentLayout_ = new QVBoxLayout(sent_);
    sentLayout_->setContentsMargins(0, 0, 0, 0);
    sentLayout_->setSpacing(10);
    column->addWidget(sent_);
    column->addStretch(1);

    SettingsPageFrame::Args frame;
    frame.title = pageTitle();
    frame.inSettingsPane = inSettingsPane;
    setSettingsPage(this, frame, content);
    // The page opens on the composer, matching the tab index 0 given to the tabs above.
    sent_->hide();
    // This has to stay last: a QCoro task runs at once up to its first wait, so renderComposer()
    // is called from here and needs the widgets built above.
    startDetached(_load(), this);
}

// An empty `retry` leaves the button out, as for the empty lists, where there is no failed request
// to repeat.
QWidget *SendStaffNotificationScreen::notice(const QString &icon, const QString &message, std::function<void()> retry,
                                             QWidget *parent) const
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("staff_notif_notice"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 24, 0, 24);
    column->addWidget(ImageHelper::appSvgLabel(icon, kMuted, 40, box), 0, Qt::AlignHCenter);
    QLabel *label = infoText(message, 14, 400, kMuted, box);
    label->setObjectName(QStringLiteral("staff_notif_notice_text"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    if (retry) {
        auto *button = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), box);
        button->setObjectName(QStringLiteral("staff_notif_retry"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, box, std::move(retry));
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    return box;
}

QWidget *SendStaffNotificationScreen::targetRow(const StaffNotificationTarget &target, bool tappable, QWidget *parent)
{
    // A row that cannot be tapped is never drawn as ticked, whatever the selection holds.
    const bool ticked = tappable && selection_.chosenIds.contains(target.id);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("staff_notif_target_inner"));
    // Makes a plain QWidget paint the border its style sheet asks for. The selector names the
    // object, so the labels inside do not get a border too.
    inner->setAttribute(Qt::WA_StyledBackground, true);
    inner->setStyleSheet(QStringLiteral("#staff_notif_target_inner { border: %1px solid %2; border-radius: 10px; }")
                             .arg(ticked ? 2 : 1)
                             .arg(ticked ? kPrimary.name() : QStringLiteral("#E5E7EB")));
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(12, 10, 12, 10);
    if (tappable) {
        auto *box = new QCheckBox(inner);
        box->setObjectName(QStringLiteral("staff_notif_check"));
        box->setChecked(ticked);
        // Clicks pass through the box to the row, so the box cannot flip by itself; its tick comes
        // from the selection when the row is built.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(box);
    }
    QLabel *name = infoText(target.name, 14, 400, QColor(), inner);
    // Caps a long name at two lines of text, with two pixels to spare.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(name, 1);
    row->addWidget(infoText(staffCount(target.recipientsCount), 13, 400, kMuted, inner));
    // The callback holds a copy of the id because `target` is a reference into a list that a
    // reload replaces.
    const QString id = target.id;
    auto *tap = new AppTappable(inner, tappable ? AppTappable::Callback([this, id] { setSelection(selection_.toggle(id)); })
                                               : AppTappable::Callback(),
                                {}, parent);
    tap->setObjectName(QStringLiteral("staff_notif_target_") + id);
    return tap;
}

// Rebuilding the composer after the change keeps ticks, radio buttons and the reach line in step
// with the selection.
void SendStaffNotificationScreen::setSelection(StaffNotificationSelection selection)
{
    selection_ = std::move(selection);
    renderComposer();
}

// Shows one of five states: refused, failed, loading, no pharmacies, or the form. Refused is
// tested before failed because _load() sets both flags for a refusal, and the other order would
// blame the connection.
void SendStaffNotificationScreen::renderComposer()
{
    clearLayout(composerStateLayout_);
    clearLayout(targetsLayout_);
    // An empty optional means no answer yet, while an empty list means the answer held no
    // pharmacies.
    const bool loading = !targets_ && !targetsFailed_;
    const bool ready = targets_ && !targets_->isEmpty();
    form_->setVisible(ready);
    if (targetsRefused_)
        composerStateLayout_->addWidget(notice(QStringLiteral("warning-2"), refusedText(),
                                               [this] { startDetached(_load(), this); }, composerState_));
    else if (targetsFailed_)
        composerStateLayout_->addWidget(notice(QStringLiteral("cloud-off"),
                                               tx(u"تعذّر تحميل صيدلياتك. تحقق من الاتصال بالإنترنت.",
                                                  u"Could not load your pharmacies. Check your internet connection.",
                                                  u"Eczaneleriniz yüklenemedi. İnternet bağlantınızı kontrol edin."),
                                               [this] { startDetached(_load(), this); }, composerState_));
    else if (loading) {
        auto *wait = new QWidget(composerState_);
        auto *v = new QVBoxLayout(wait);
        v->setContentsMargins(0, 40, 0, 40);
        auto *spinner = new CustomLoadingWidget(36, QColor(), wait);
        spinner->setObjectName(QStringLiteral("staff_notif_loading"));
        v->addWidget(spinner, 0, Qt::AlignCenter);
        composerStateLayout_->addWidget(wait);
    } else if (!ready)
        composerStateLayout_->addWidget(notice(QStringLiteral("healthicons_pharmacy"),
                                               tx(u"لا توجد صيدليات أنت مديرها.", u"You do not manage any pharmacy.",
                                                  u"Yönettiğiniz bir eczane yok."),
                                               {}, composerState_));
    if (!ready)
        return;
    const QList<StaffNotificationTarget> &targets = *targets_;
    // With one pharmacy there is nothing to choose between, so its row stands without mode buttons
    // and does not react to a tap.
    if (targets.size() == 1) {
        targetsLayout_->addWidget(targetRow(targets.first(), false, targetsBox_));
    } else {
        const struct {
            bool all;
            QString label;
            const char *name;
        } modes[] = {{true, tx(u"كل صيدلياتي", u"All my pharmacies", u"Tüm eczanelerim"), "staff_notif_mode_all"},
                     {false, tx(u"صيدليات محددة", u"Selected pharmacies", u"Seçili eczaneler"), "staff_notif_mode_chosen"}};
        for (const auto &mode : modes) {
            auto *radio = new QRadioButton(mode.label, targetsBox_);
            radio->setObjectName(QString::fromLatin1(mode.name));
            // The selection decides which button is checked, not Qt's grouping of buttons with the
            // same parent. A click on the button already checked would uncheck it on screen; the
            // rebuild that follows the click sets it right.
            radio->setAutoExclusive(false);
            radio->setChecked(selection_.allPharmacies == mode.all);
            // Copied because `modes` is gone by the time the button is clicked.
            const bool all = mode.all;
            connect(radio, &QRadioButton::clicked, this, [this, all] { setSelection(selection_.withAll(all)); });
            targetsLayout_->addWidget(radio);
        }
        if (!selection_.allPharmacies)
            for (const StaffNotificationTarget &target : targets)
                targetsLayout_->addWidget(targetRow(target, true, targetsBox_));
    }
    // The same count that _submit() puts in the confirmation. At 0 the line turns red, and
    // _submit() refuses to send.
    const int n = selection_.recipients(targets);
    reach_->setText(tx(u"سيصل الإشعار إلى %1 موظف", u"This will reach %1 staff", u"Bu bildirim %1 çalışana ulaşacak").arg(n));
    reach_->setStyleSheet(n == 0 ? QStringLiteral("color: %1;").arg(kRed.name()) : QString());
    sendButton_->setLoading(sending_);
    // While a send is running the button has no action; the rebuild after it gives the action
    // back.
    sendButton_->setTapAction(sending_ ? CustomButton::Callback()
                                       : CustomButton::Callback([this] { startDetached(_submit(), this); }));
}

// Called by _loadHistory() before and after its wait. The states are tested in the order refused,
// failed, loading, empty, because a refusal sets the failed flag as well and leaves no list.
void SendStaffNotificationScreen::renderHistory()
{
    clearLayout(sentLayout_);
    // The column belongs to the list widget that was just cleared away, so the pointer must not
    // outlive it; appendHistory() takes null as a sign to stop.
    historyColumn_ = nullptr;
    if (historyRefused_) {
        sentLayout_->addWidget(notice(QStringLiteral("warning-2"), refusedText(), [this] { startDetached(_loadHistory(), this); }, sent_));
        return;
    }
    if (historyFailed_) {
        sentLayout_->addWidget(notice(QStringLiteral("cloud-off"),
                                      tx(u"تعذّر تحميل الإشعارات المُرسَلة. تحقق من الاتصال بالإنترنت.",
                                         u"Could not load your sent notifications. Check your internet connection.",
                                         u"Gönderilen bildirimler yüklenemedi. İnternet bağlantınızı kontrol edin."),
                                      [this] { startDetached(_loadHistory(), this); }, sent_));
        return;
    }
    if (!history_) {
        auto *spinner = new CustomLoadingWidget(36, QColor(), sent_);
        spinner->setObjectName(QStringLiteral("staff_notif_history_loading"));
        sentLayout_->addSpacing(40);
        sentLayout_->addWidget(spinner, 0, Qt::AlignCenter);
        sentLayout_->addSpacing(40);
        return;
    }
    if (history_->isEmpty()) {
        sentLayout_->addWidget(notice(QStringLiteral("send2"),
                                      tx(u"لم ترسل أي إشعار بعد.", u"You have not sent any notification yet.",
                                         u"Henüz bir bildirim göndermediniz."),
                                      {}, sent_));
        return;
    }
    // the notices in a column that places a new slice below the others without laying those out again
    auto *list = new QWidget(sent_);
    list->setObjectName(QStringLiteral("staff_notif_history_list"));
    historyColumn_ = new GrowingColumnLayout(list, sentLayout_->spacing());
    sentLayout_->addWidget(list);
    // The first slice is built at once and the rest follow by timer, tied to the current
    // generation.
    appendHistory(0, historyGeneration_);
}

void SendStaffNotificationScreen::appendHistory(int from, int generation)
{
    // A long list is laid out a slice per event-loop turn, so that the page paints and keeps taking
    // input while the rest follows; a newer load drops what is left.
    if (generation != historyGeneration_ || !history_ || !historyColumn_)
        return;
    // A turn builds at most kHistorySlice cards and stops once kHistorySliceMs have gone. The slice's
    // cards go into one block built before it is shown: a widget shown on its own in a shown column
    // lays out the whole column again, so the cards one by one would cost the square of the list.
    const int last = std::min(int(history_->size()), from + kHistorySlice);
    auto *slice = new QWidget(historyColumn_->parentWidget());
    // Hidden explicitly so that adding it to the column does not show it before its cards are in
    // place.
    slice->hide();
    slice->setObjectName(QStringLiteral("staff_notif_history_slice"));
    slice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *cards = new QVBoxLayout(slice);
    cards->setContentsMargins(0, 0, 0, 0);
    // The gap inside a slice equals the gap between slices, so the joins cannot be seen.
    cards->setSpacing(sentLayout_->spacing());
    QElapsedTimer spent;
    spent.start();
    int to = from;
    // The first card is built whatever the time spent, so each turn moves forward even when a
    // single card takes longer than the budget.
    while (to < last && (to == from || spent.elapsed() < kHistorySliceMs))
        cards->addWidget(historyCard(history_->at(to++), slice));
    historyColumn_->addWidget(slice);
    // From the second slice on, the block gets its place below the others directly; the first one
    // is left to the column's ordinary layout.
    if (historyColumn_->count() > 1)
        slice->setGeometry(historyColumn_->placeAtEnd(slice));
    slice->show();
    // The next slice on a timer of its own, not a posted call: a chain of posted calls keeps the event
    // loop's timers and input waiting behind it, so two slices would run as one stall.
    if (to < history_->size())
        QTimer::singleShot(1, this, [this, to, generation] { appendHistory(to, generation); });
}

QWidget *SendStaffNotificationScreen::historyCard(const StaffNotificationHistoryItem &item, QWidget *parent) const
{
    auto *card = new HistoryCard(parent);
    card->setObjectName(QStringLiteral("staff_notif_history_card"));
    // the muted texts through the palette: a style sheet of their own would restyle every label of
    // every card as it is built
    const auto muted = [card](const QString &text) {
        QLabel *label = infoText(text, 12, 400, QColor(), card);
        putTextColor(label, kMuted);
        return label;
    };
    QLabel *title = infoText(item.title, 15, 700, QColor(), card);
    title->setObjectName(QStringLiteral("staff_notif_history_title"));
    // Stays null for a notice without a time, and the card then gives the title the full width.
    QLabel *when = nullptr;
    if (item.sentAt) {
        when = muted(item.sentAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        when->setObjectName(QStringLiteral("staff_notif_history_time"));
        // The card measures the time by its size hint, so it has to be a single line.
        when->setWordWrap(false);
        // Keeps date and clock in reading order when the page itself runs from right to left.
        when->setLayoutDirection(Qt::LeftToRight);
    }
    // Comes last because the time label must have its wrapping set before setParts() measures it.
    card->setParts({title, when, infoText(item.body, 14, 400, QColor(), card),
                    ImageHelper::appSvgLabel(QStringLiteral("healthicons_pharmacy"), kMuted, 16, card),
                    muted(item.organizations.join(QStringLiteral(" · "))), ImageHelper::appSvgLabel(QStringLiteral("people"), kMuted, 16, card),
                    muted(staffCount(item.recipientsCount))});
    return card;
}

// Starts the targets over: the state is cleared and drawn as loading, then the answer is stored
// and drawn. Serves the first load, the retry button and the reload after certain refused sends.
QCoro::Task<void> SendStaffNotificationScreen::_load()
{
    QPointer<SendStaffNotificationScreen> self(this);
    // If retry starts load 2 while load 1 is waiting, load 1 comes back with 1 against 2 and
    // leaves without touching the state.
    const int generation = ++targetsGeneration_;
    targets_.reset();
    targetsFailed_ = false;
    targetsRefused_ = false;
    renderComposer();
    const auto [list, refused] = co_await guardedLoad<QList<StaffNotificationTarget>>(fetchTargets_);
    // `self` is tested first because the generation is a member and cannot be read once the page
    // is gone.
    if (!self || generation != targetsGeneration_)
        co_return;
    targets_ = list;
    // Also true for a refusal, which brings no list either; `targetsRefused_` tells the two apart.
    targetsFailed_ = !list.has_value();
    targetsRefused_ = refused;
    renderComposer();
}

QCoro::Task<void> SendStaffNotificationScreen::_loadHistory()
{
    QPointer<SendStaffNotificationScreen> self(this);
    // Besides dropping late answers, the new number stops slices of the former list that are still
    // waiting on their timers.
    const int generation = ++historyGeneration_;
    history_.reset();
    historyFailed_ = false;
    historyRefused_ = false;
    renderHistory();
    const auto [list, refused] = co_await guardedLoad<QList<StaffNotificationHistoryItem>>(fetchHistory_);
    if (!self || generation != historyGeneration_)
        co_return;
    history_ = list;
    historyFailed_ = !list.has_value();
    historyRefused_ = refused;
    renderHistory();
}

// The sent list is loaded anew on each switch to its tab, so a notification sent a moment ago can
// appear there. Returning to the composer loads nothing and keeps the form as it was.
void SendStaffNotificationScreen::_openTab(int index)
{
    if (index == tab_)
        return;
    // Set before the tabs are told, so a callback with the same index during that call would
    // return at the check above.
    tab_ = index;
    tabs_->setSelectedIndex(index);
    composer_->setVisible(index == 0);
    sent_->setVisible(index == 1);
    if (index == 1)
        startDetached(_loadHistory(), this);
}

// Checks the input, asks for confirmation, sends, and reports the result. On failure the title,
// message and selection stay in place for another try.
QCoro::Task<void> SendStaffNotificationScreen::_submit()
{
    if (sending_)
        co_return;
    QPointer<SendStaffNotificationScreen> self(this);
    const QString title = title_->field()->text().trimmed();
    const QString body = message_->toPlainText().trimmed();
    // Ids and count are taken from this copy before the dialog opens, so the number the user
    // confirms belongs to the ids that are sent, even if the selection or list changes meanwhile.
    const QList<StaffNotificationTarget> targets = targets_.value_or(QList<StaffNotificationTarget>());
    const QStringList ids = selection_.resolve(targets);
    const int n = selection_.recipients(targets);
    // The first problem found is the one reported: title, message, choice of pharmacy, then a
    // choice that reaches nobody. Title and message are trimmed beforehand, so blanks alone count
    // as empty.
    std::optional<QString> refusal;
    if (title.isEmpty())
        refusal = tx(u"اكتب عنوان الإشعار", u"Write a title", u"Bir başlık yazın");
    else if (body.isEmpty())
        refusal = tx(u"اكتب نص الإشعار", u"Write the message", u"Mesajı yazın");
    else if (ids.isEmpty())
        refusal = tx(u"اختر صيدلية واحدة على الأقل", u"Choose at least one pharmacy", u"En az bir eczane seçin");
    else if (n == 0)
        refusal = tx(u"لا يوجد موظفون آخرون في الصيدليات المختارة", u"There are no other staff in the selected pharmacies",
                     u"Seçilen eczanelerde başka çalışan yok");
    if (refusal) {
        settingsSnack(this, AppSnackBarType::danger, *refusal);
        co_return;
    }
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    ConfirmDialogArgs args;
    args.message = tx(u"سيصل الإشعار إلى %1 موظف، ولا يمكن التراجع عنه بعد الإرسال.", u"It will reach %1 staff and cannot be recalled once sent.",
                      u"Bildirim %1 çalışana ulaşacak ve gönderildikten sonra geri alınamaz.").arg(n);
    args.confirmText = sendText();
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::warning, tx(u"إرسال الإشعار؟", u"Send this notification?", u"Bu bildirim gönderilsin mi?"), args);
    // `sending_` is tested again because another submit may have gone through while this one
    // waited for its dialog.
    if (!self || !confirmed || sending_)
        co_return;
    sending_ = true;
    // Draws the button as loading and takes its action away before the wait begins.
    renderComposer();
    const StaffNotificationSendResult result = co_await send_(title, body, ids);
    if (!self)
        co_return;
    // Cleared before the redraw in both outcomes, since renderComposer() reads it to give the
    // button its action back.
    sending_ = false;
    if (result.ok) {
        title_->field()->clear();
        message_->clear();
        selection_ = StaffNotificationSelection();
        renderComposer();
        // Reports the count returned with the result, which may differ from the number shown in
        // the confirmation.
        settingsSnack(this, AppSnackBarType::success,
                      tx(u"تم إرسال الإشعار إلى %1 موظف", u"Notification sent to %1 staff", u"Bildirim %1 çalışana gönderildi")
                          .arg(result.recipientsCount));
        co_return;
    }
    renderComposer();
    const QString reason = result.reason.value_or(QString());
    // A network failure leaves open whether the notification went out, so the text asks for a
    // check before a retry instead of saying that it was not sent.
    if (reason == QLatin1String("network"))
        settingsSnack(this, AppSnackBarType::danger,
                      tx(u"تعذّر التأكد من الإرسال. تحقق من الاتصال قبل إعادة المحاولة حتى لا يصل الإشعار مرتين.",
                         u"Could not confirm the send. Check your connection before retrying, so the notification is not delivered twice.",
                         u"Gönderim doğrulanamadı. Bildirimin iki kez gitmemesi için yeniden denemeden önce bağlantınızı kontrol edin."));
    else
        settingsSnack(this, AppSnackBarType::danger,
                      result.message && !result.message->isEmpty()
                          ? *result.message
                          : tx(u"تعذّر إرسال الإشعار", u"Could not send the notification", u"Bildirim gönderilemedi"));
    // Either reason means the pharmacies or staff counts on screen no longer match the server's,
    // so the targets are loaded again. The typed text stays.
    if (reason == QLatin1String("not_manager") || reason == QLatin1String("no_recipients"))
        startDetached(_load(), this);
}
