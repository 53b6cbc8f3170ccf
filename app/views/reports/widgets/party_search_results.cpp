/*
 * Builds a framed, scrolling column of flat buttons from a list of entries, and hands a clicked
 * entry's index to the callback given at construction. The constructor does the work: it adds up
 * the entries' minimum heights as it goes, then fixes the widget's height to that sum or to the
 * limit, whichever is smaller. The entries are not kept, only their count, which tap checks an
 * index against.
 */
#include "views/reports/widgets/party_search_results.h"

#include "core/widgets/calendar_arrow.h"

#include "core/utils/responsive.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

// A 1000 px window gives 450, cut to 420; 800 gives 360; 400 gives 180, raised to 220.
int PartySearchResults::heightLimit(bool desktop, int windowHeight)
{
    const int limit = desktop ? 420 : int(windowHeight * 0.45);
    return std::clamp(limit, 220, 420);
}

PartySearchResults::PartySearchResults(const QList<PartySearchEntry> &entries, bool desktop, std::function<void(int)> onTap,
                                       QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap)), count_(int(entries.size()))
{
    setObjectName(QStringLiteral("partySearchResults"));
    // A QWidget subclass does not paint a style sheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#partySearchResults { border: 1px solid #E4E7EC; border-radius: 12px; background: white; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    // Starts at the column's top and bottom margins, 4 + 4. Entries of 52 and 64 px then make 8 +
    // 53 + 65 = 126.
    int natural = 8;
    for (int i = 0; i < entries.size(); ++i) {
        const PartySearchEntry &e = entries.at(i);
        if (i > 0) {
            auto *divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: #EAECF0;"));
            column->addWidget(divider);
        }
        auto *entry = new QPushButton(list);
        entry->setObjectName(QStringLiteral("partySearchResult"));
        entry->setFlat(true);
        entry->setCursor(Qt::PointingHandCursor);
        entry->setMinimumHeight(e.subtitle.isEmpty() ? 52 : 64);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(4, 6, 4, 6);
        auto *avatar = new QLabel(e.avatarLetter, entry);
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: rgba(2,119,191,0.08); color: #0277BF; border-radius: 18px; font-weight: bold;"));
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(entry);
        title->setObjectName(QStringLiteral("partySearchResultTitle"));
        title->setTextFormat(Qt::PlainText);
        // Ignored keeps a long title's width from widening the entry; the text is cut at a fixed
        // 480 px, as no layout width is known yet.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setText(title->fontMetrics().elidedText(e.title, Qt::ElideRight, 480));
        title->setToolTip(e.title);
        texts->addWidget(title);
        if (!e.subtitle.isEmpty()) {
            auto *sub = new QLabel(e.subtitle, entry);
            sub->setObjectName(QStringLiteral("partySearchResultSubtitle"));
            sub->setTextFormat(Qt::PlainText);
            sub->setStyleSheet(QStringLiteral("color: #667085;"));
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
        auto *arrow = new QLabel(forwardChevron(layoutDirection()), entry);
        row->addWidget(arrow);
        connect(entry, &QPushButton::clicked, this, [this, i] { tap(i); });
        column->addWidget(entry);
        natural += entry->minimumHeight() + 1;
    }
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    const int windowHeight = int(ScreenUtil::screen().height());
    // On desktop ten one-line entries need 8 + 10 × 53 = 538 px, so the list stops at 420 and
    // scrolls.
    setFixedHeight(std::min(natural, heightLimit(desktop, windowHeight)));
}

void PartySearchResults::tap(int index)
{
    // Calling an empty std::function throws, so a missing callback is checked along with the
    // range.
    if (index >= 0 && index < count_ && onTap_)
        onTap_(index);
}
