/*
 * Shows a chat page whose messages are maps with the keys text, isUser and time, plus status for
 * the user's own. The constructor fills messages_ with sample messages, builds the bar, the scroll
 * area and the input row, and turns each sample into a row through addRow. send makes a map of the
 * same shape and adds it to messages_ and to the layout, so the stored list and the visible rows
 * keep one order. Scrolling to the newest row is driven by the scroll bar's range, not by send.
 */
#include "views/settings/screens/support_chat_screen.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/clock.h"
#include "views/settings/widgets/custom_avtar_image.h"
#include "views/settings/widgets/custom_message_bubble.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only the user's messages carry the status key; for the other side a status passed in is dropped
// and the key is absent, so a reader of the map must allow for that.
QVariantMap message(const QString &text, bool isUser, const QString &time, const QString &status = QString())
{
    QVariantMap m{{QStringLiteral("text"), text}, {QStringLiteral("isUser"), isUser}, {QStringLiteral("time"), time}};
    if (isUser)
        m.insert(QStringLiteral("status"), status);
    return m;
}

// The time of day in the short form of the interface language, always with Latin digits.
QString shortTime()
{
    // Every language except Turkish, Arabic included, takes the English locale. A time of 13:05
    // then reads 1:05 PM, and 13:05 in Turkish.
    const QLocale locale = activeLanguageObs().get() == AppLanguage::Turkish ? QLocale(QLocale::Turkish) : QLocale(QLocale::English);
    return locale.toString(Clock::now().time(), QLocale::ShortFormat);
}

} // namespace

SupportChatScreen::SupportChatScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SupportChatScreen"));
    // tx() picks the wording now and the list keeps plain strings. The times of the samples are
    // fixed texts and do not come from shortTime.
    messages_ = {
        message(tx(u"مرحباً، في مشكلة عندي بنظام الطلبات", u"Hello, I have a problem with the ordering system",
                   u"Merhaba sipariş sistemiyle ilgili bir sorunum var") + QLatin1Char('.'),
                true, QStringLiteral("01:02 PM"), QStringLiteral("sent")),
        message(tx(u"أنت تتحدث الآن مع فريق الدعم. الرجاء الانتظار قليلاً",
                   u"You are now speaking with the support team. Please wait a little while",
                   u"Şu anda destek ekibiyle konuşuyorsunuz. Lütfen biraz bekleyin") + QLatin1Char('.'),
                false, QStringLiteral("01:02 PM")),
        message(tx(u"أهلاً بك", u"Hey, you", u"Hey sen") + QStringLiteral(" 👋") +
                    tx(u"سمعنا إشعارك فعلاً، هل جربت تحديث الصفحة؟",
                       u"We really heard your notification. Have you tried refreshing the page?",
                       u"Bildiriminizi gerçekten duyduk. Sayfayı yenilemeyi denediniz mi?"),
                false, QStringLiteral("01:03 PM")),
        message(tx(u"جربت الصفحة أكثر من مرة، بس التنبيه لسه ظاهر",
                   u"I tried the page more than once, but the warning still appears",
                   u"Sayfayı birden fazla denedim ama uyarı hala görünüyor") + QLatin1Char('.'),
                true, QStringLiteral("01:04 PM"), QStringLiteral("delivered")),
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("chat_app_bar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector limits the blue to the bar itself, while the QLabel rule reaches both labels
    // inside it.
    bar->setStyleSheet(QStringLiteral("#chat_app_bar { background: #0277BF; } QLabel { color: white; }"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 16, 10);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tx(u"الدردشة المباشرة مع الدعم الفني", u"Live chat with technical support", u"Teknik destekle canlı sohbet"), bar);
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    title->setFont(tf);
    titles->addWidget(title);
    titles->addWidget(new QLabel(tx(u"نحن هنا لمساعدتك بأي وقت", u"We are here to help you at any time",
                                    u"İstediğiniz zaman size yardımcı olmak için buradayız"),
                                 bar));
    barRow->addLayout(titles, 1);
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("chat_close"));
    close->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), QColor(Qt::white), 22, 22)));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
    barRow->addWidget(close);
    column->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("chat_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The bar is there from the start, so the width left for the bubbles does not shrink, and
    // their text does not wrap anew, once the chat outgrows the page.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *listBox = new QWidget(scroll);
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(16, 16, 16, 16);
    list_->setSpacing(14);
    // The stretch comes before the first row and addRow appends after it, so a short conversation
    // sits at the bottom, next to the input field.
    list_->addStretch(1);
    scroll->setWidget(listBox);
    column->addWidget(scroll, 1);
    // The samples are already in messages_, so only their rows are made here. list_ must exist by
    // now.
    for (const QVariantMap &m : messages_)
        addRow(m);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    column->addWidget(divider);
    auto *input = new QHBoxLayout;
    input->setContentsMargins(16, 10, 16, 10);
    _controller = new QLineEdit(this);
    _controller->setObjectName(QStringLiteral("chat_field"));
    _controller->setPlaceholderText(tx(u"اكتب رسالتك هنا", u"Write your message here", u"Mesajınızı buraya yazın"));
    _controller->setMinimumHeight(40);
    // The return key and the button share one slot, so the check for empty text covers both.
    connect(_controller, &QLineEdit::returnPressed, this, &SupportChatScreen::send);
    input->addWidget(_controller, 1);
    auto *sendButton = new QToolButton(this);
    sendButton->setObjectName(QStringLiteral("chat_send"));
    sendButton->setFixedSize(40, 40);
    sendButton->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("send2"), QColor(Qt::white), 20, 20)));
    sendButton->setStyleSheet(QStringLiteral("QToolButton { background: #0277BF; border-radius: 20px; }"));
    sendButton->setCursor(Qt::PointingHandCursor);
    connect(sendButton, &QToolButton::clicked, this, &SupportChatScreen::send);
    input->addWidget(sendButton);
    column->addLayout(input);
    // The range changes only after the layout has taken in a new row, so max is the true bottom
    // here; within send the bar would still hold the old one. With 900 pixels of content in a 600
    // pixel viewport the maximum is 300; a row of 60 plus the spacing of 14 makes it 374, and the
    // view moves there. A resize that changes the range moves the view to the bottom as well.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll,
            [scroll](int, int max) { scroll->verticalScrollBar()->setValue(max); });
}

// Adds only the visible row; the caller keeps messages_ in step. The stretch pushes the user's
// bubble and avatar to the trailing edge and the other side's to the leading edge, and a
// right-to-left layout mirrors both.
void SupportChatScreen::addRow(const QVariantMap &m)
{
    const bool isUser = m.value(QStringLiteral("isUser")).toBool();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto *bubble = new CustomMessageBubble(isUser, m, row);
    if (isUser) {
        h->addStretch(1);
        h->addWidget(bubble);
        // Aligned to the top, so the avatar stays level with the start of a tall bubble.
        h->addWidget(new CustomAvtarImage(true, row), 0, Qt::AlignTop);
    } else {
        h->addWidget(new CustomAvtarImage(false, row), 0, Qt::AlignTop);
        h->addWidget(bubble);
        h->addStretch(1);
    }
    // The row was made without a parent; adding it to the layout of the scrolled widget makes it
    // that widget's child, which then owns it.
    list_->addWidget(row);
}

// Spaces at both ends are cut, so "  hi  " is stored as "hi". Text of spaces alone adds nothing
// and is left in the field. The status is "sent" from the moment the row is added.
void SupportChatScreen::send()
{
    const QString text = _controller->text().trimmed();
    if (text.isEmpty())
        return;
    const QVariantMap m = message(text, true, shortTime(), QStringLiteral("sent"));
    messages_ << m;
    addRow(m);
    _controller->clear();
}
