/*
 * Shows report rows as a searchable list of cards that grows in pages, and opens a sheet with a
 * card's whole row. New arguments or a changed query give matches_, the item indices that pass,
 * and the card widgets are then rebound, trimmed or added so that cards_[k] shows item
 * matches_[k]. New cards are made a few per turn in page widgets, and scrolling near the end or
 * tapping the footer starts a timer that raises shown_ by a page. The search reads one lower-cased
 * text per item, made on a worker or at the first search and kept until the arguments change.
 * Widgets are touched on the UI thread alone; the worker gets its own copies of the texts.
 */
#include "views/reports/widgets/report_card_list.h"

#include "views/sync/first_sync_gate.h"

#include "views/reports/widgets/report_styles.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/growing_column_layout.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <numeric>

namespace {

// Used between the cards of one page and between the pages, so that the seam between two pages
// does not show.
constexpr int kCardSpacing = 10;

QLabel *textLabel(const QString &text, TextStyle style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    style.applyTo(label);
    // The object name is how a label is found again later: setArgs() looks up the empty message by
    // its name.
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// One line of text with an ellipsis where it does not fit, painted: a change of its width never asks
// the list for another layout pass.
class ElidedLine : public QWidget {
public:
    ElidedLine(QString text, TextStyle style, QWidget *parent) : QWidget(parent), color_(style.color)
    {
        style.applyTo(this);
        // Ignored lets the line shrink below its text, so a long title never widens the card;
        // Fixed keeps it at the one-line height of the size hint.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(std::move(text));
    }
    QString text() const { return full_; }
    // Its width follows the list, not the text: a new text only repaints the line.
    void setText(QString text)
    {
        // An invalid hint_ lets the call through even for an equal text, so the constructor's
        // first call sets the tooltip and accessible name also when the text is empty.
        if (text == full_ && hint_.isValid())
            return;
        full_ = std::move(text);
        // Drops the old measure without updateGeometry(), so no layout pass follows. This holds
        // only while the width policy is Ignored and the height depends on the font alone.
        hint_ = QSize();
        setToolTip(full_);
        setAccessibleName(full_);
        update();
    }
    QSize sizeHint() const override
    {
        // Measured once per font: the layouts ask for it again at every pass.
        if (!hint_.isValid())
            hint_ = QSize(fontMetrics().horizontalAdvance(full_) + 2, fontMetrics().height());
        return hint_;
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void changeEvent(QEvent *event) override
    {
        // A hint measured in the old font would otherwise be handed to the layouts for the new
        // one.
        if (event->type() == QEvent::FontChange)
            hint_ = QSize();
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(color_);
        // AlignLeading is the left edge until visualAlignment() turns it to the right for a
        // right-to-left layout.
        const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeading;
        p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), align)), fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
    QColor color_;
    mutable QSize hint_;
};

// The key figures of a card, painted in lines of equal slots: each its label and a colon in grey,
// then the value in bold, cut with an ellipsis where it does not fit; the whole value shows on
// hover. A full-width field takes a line of its own. The slots keep the places a grid of fixed cells
// gives them (16 px apart, lines 6 px apart, from the leading edge), without a widget per field.
class CardFields : public QWidget {
public:
    CardFields(const QList<ReportTextMap> &fields, int fieldWidth, int perLine, QWidget *parent)
        : QWidget(parent), labelStyle_(reportText(ColorsManager::grayLight400(), 12, 500)),
          valueStyle_(reportText(ColorsManager::blackLight900(), 12, 600))
    {
        setObjectName(QStringLiteral("reportCardFields"));
        labelFont_ = labelStyle_.font(font());
        valueFont_ = valueStyle_.font(font());
        // The taller of the two fonts sets the line, so that neither the label nor the bold value
        // is cut in height.
        lineHeight_ = std::max(QFontMetrics(labelFont_).height(), QFontMetrics(valueFont_).height());
        // Comes last: setFields() measures with the fonts and the line height set above.
        setFields(fields, fieldWidth, perLine);
    }

    // The fields of another card; the size changes only where their lines do.
    void setFields(const QList<ReportTextMap> &fields, int fieldWidth, int perLine)
    {
        // Works out the place of every field once, so that painting and tooltips only read it.
        // Places count from the leading edge as in a left-to-right layout; placed() mirrors them
        // when they are used.
        fields_.clear();
        const int slotWidth = std::max(60, fieldWidth);
        int line = 0, slot = 0, widest = 0;
        QStringList names, shown;
        for (const ReportTextMap &field : fields) {
            const bool full = field.value(QStringLiteral("fullWidth")) == QLatin1String("true");
            const int width = std::max(60, full ? perLine * fieldWidth + (perLine - 1) * kGap : fieldWidth);
            if (full && slot > 0) {
                ++line;
                slot = 0;
            }
            // With a field width of 200 and four per line, the slots start at x = 0, 216, 432 and
            // 648, and a full-width field is 4 * 200 + 3 * 16 = 848 wide. With a line height of
            // 15, the second line starts at y = 21.
            Field f{field.value(QStringLiteral("label")) + QStringLiteral(": "), field.value(QStringLiteral("value")),
                    QRect(slot * (slotWidth + kGap), line * (lineHeight_ + kLineGap), width, lineHeight_)};
            f.shownLabel = ReportCardList::shownFieldLabel(f.label, labelFont_, width);
            // Rounded up, so that the rectangle the label is painted in is never a fraction of a
            // pixel too narrow for it.
            f.shownLabelWidth = int(std::ceil(QFontMetricsF(labelFont_).horizontalAdvance(f.shownLabel)));
            // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the
            // width needed.
            widest = std::max(widest, f.place.right() + 1);
            names << f.label + f.value;
            shown << f.shownLabel;
            fields_ << f;
            // A full-width field counts as a whole line of slots, so the line closes right after
            // it.
            slot += full ? perLine : 1;
            if (slot >= perLine) {
                ++line;
                slot = 0;
            }
        }
        // Read from the last field and not from `line`, which has already moved on when the last
        // line is exactly full. With a line height of 15, a last field on the third line has its
        // bottom at 56, and 56 / 21 + 1 = 3 lines; the height is then 3 * 15 + 2 * 6 = 57.
        const int lines = fields_.isEmpty() ? 0 : fields_.last().place.bottom() / (lineHeight_ + kLineGap) + 1;
        setAccessibleName(names.join(QLatin1Char('\n')));
        // Painted text leaves no child labels to read, so the labels as shown, cut or whole, are
        // also kept in a property.
        setProperty("shownLabels", shown);
        setMinimumWidth(widest);
        setFixedHeight(lines * lineHeight_ + std::max(0, lines - 1) * kLineGap);
        // Needed because fields that fill the same lines leave the size as it was, and a size that
        // stays causes no repaint of the new values.
        update();
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            for (const Field &f : std::as_const(fields_)) {
                // The hit test uses the mirrored place, the same one paintEvent() draws in, so the
                // tip belongs to the field under the pointer in both directions.
                const QRect at = placed(f.place);
                if (at.contains(help->pos())) {
                    // The rectangle ties the tip to this field: it goes when the pointer leaves
                    // the cell.
                    QToolTip::showText(help->globalPos(), f.value, this, at);
                    return true;
                }
            }
            // Between two fields no tip may stay; the ignored event can still go on to the parent
            // widget.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QFontMetrics valueMetrics(valueFont_);
        const int align = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignVCenter | Qt::AlignLeading));
        for (const Field &f : std::as_const(fields_)) {
            const QRect cell = placed(f.place);
            // The label takes its width first and the value gets what is left. In a 200 px cell a
            // 60 px label leaves 140 px: from x = 60 in a left-to-right layout, from x = 0 with
            // the label at 140 in a right-to-left one. A label as wide as the cell leaves no room
            // for the value.
            const int labelWidth = std::min(cell.width(), f.shownLabelWidth);
            const QRect labelRect(rtl ? cell.right() + 1 - labelWidth : cell.left(), cell.top(), labelWidth, cell.height());
            const QRect valueRect(rtl ? cell.left() : cell.left() + labelWidth, cell.top(), cell.width() - labelWidth, cell.height());
            p.setFont(labelFont_);
            p.setPen(labelStyle_.color);
            p.drawText(labelRect, align, f.shownLabel);
            p.setFont(valueFont_);
            p.setPen(valueStyle_.color);
            p.drawText(valueRect, align, valueMetrics.elidedText(f.value, Qt::ElideRight, valueRect.width()));
        }
    }

private:
    static constexpr int kGap = 16;
    static constexpr int kLineGap = 6;
    struct Field {
        QString label;
        QString value;
        QRect place; // from the leading edge
        QString shownLabel;
        int shownLabelWidth = 0;
    };
    QRect placed(const QRect &place) const
    {
        // Mirrors within the present width, so it must be worked out at each use and not stored.
        // In a widget 400 wide, a place from 0 to 99 moves to 400 - 99 - 1 = 300, that is 300 to
        // 399.
        return layoutDirection() == Qt::RightToLeft ? QRect(width() - place.right() - 1, place.top(), place.width(), place.height()) : place;
    }

    QList<Field> fields_;
    TextStyle labelStyle_;
    TextStyle valueStyle_;
    QFont labelFont_;
    QFont valueFont_;
    int lineHeight_ = 0;
};

// The round badge with the title's initial: the primary colour on a 10 % tint of it.
class InitialBadge : public QWidget {
public:
    InitialBadge(QString initial, QWidget *parent) : QWidget(parent), initial_(std::move(initial))
    {
        setObjectName(QStringLiteral("reportCardAvatar"));
        setFixedSize(36, 36);
        setAccessibleName(initial_);
    }
    QString text() const { return initial_; }
    void setText(QString initial)
    {
        // An unchanged initial costs no repaint, which is common when cards are filled again with
        // new data.
        if (initial == initial_)
            return;
        initial_ = std::move(initial);
        setAccessibleName(initial_);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = ColorsManager::brandBlue();
        tint.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(rect()));
        QFont f = font();
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ColorsManager::brandBlue());
        p.drawText(rect(), Qt::AlignCenter, initial_);
    }

private:
    QString initial_;
};

} // namespace

// --- Matching and detail rows ---

QString ReportCardList::shownFieldLabel(const QString &label, const QFont &font, int slotWidth)
{
    // The true width, not the rounded one: a label a fraction of a pixel wider than its rounded
    // width would lose its last letters to an ellipsis in a slot with room to spare.
    const int needed = int(std::ceil(QFontMetricsF(font).horizontalAdvance(label)));
    // A label 59.3 px wide needs 60 and stays whole in a slot of 60; one of 60.2 px needs 61 and
    // is cut.
    if (needed <= slotWidth)
        return label;
    return QFontMetrics(font).elidedText(label, Qt::ElideRight, slotWidth);
}

namespace {

// What a card's search reads of it: only texts, which a worker can read as well.
struct SearchedTexts {
    // Leaves out the card's callbacks, colour and details, so that no callback is copied to or
    // destroyed on the worker thread.
    QString title;
    std::optional<QString> subtitle;
    QList<ReportTextMap> fields;
};

// A template, so that a full card on the UI thread and its reduced copy on the worker go through
// the same code and give the same text.
template <typename Card>
QString haystackOf(const Card &card)
{
    // The searched texts, lower-cased once and joined by a character no typed query holds, so that
    // one search of the whole equals a search of each part.
    QString text = card.title;
    // Title "Tea" and subtitle "Box" give "tea", a null character and "box", so the query "ab"
    // does not match across the two. Of the fields only the values are added: a search for a
    // label's text finds nothing by it.
    if (card.subtitle)
        text += QChar(0) + *card.subtitle;
    for (const ReportTextMap &field : card.fields)
        text += QChar(0) + field.value(QStringLiteral("value"));
    return text.toLower();
}

} // namespace

QString ReportCardList::haystack(const ReportCardData &card)
{
    return haystackOf(card);
}

// Expects haystacks that are already lower-case, as haystack() makes them; only the query is
// lowered here. The result holds indices into `haystacks` in rising order, and an empty query
// gives them all.
QList<int> ReportCardList::matching(const QList<QString> &haystacks, const QString &query)
{
    QList<int> out;
    out.reserve(haystacks.size());
    const QString q = query.toLower();
    for (int i = 0; i < haystacks.size(); ++i)
        if (q.isEmpty() || haystacks.at(i).contains(q))
            out << i;
    return out;
}

// One text per card in the same order, so an index into the result is also the item's index.
QList<QString> ReportCardList::haystacksOf(const QList<ReportCardData> &items)
{
    QList<QString> haystacks;
    haystacks.reserve(items.size());
    for (const ReportCardData &card : items)
        haystacks << haystack(card);
    return haystacks;
}

// Makes the searched texts anew at each call; the list itself goes through haystacks(), which
// keeps them.
QList<int> ReportCardList::matching(const QList<ReportCardData> &items, const QString &query)
{
    return matching(haystacksOf(items), query);
}

// The rows keep the order of the card's details, whatever the order of the selected columns. With
// details A, B, C and the selection C, A, the result is A, C.
QList<ReportTextMap> ReportCardList::detailRows(const ReportCardData &card, const QStringList &selectedColumns)
{
    if (selectedColumns.isEmpty())
        return card.details;
    QList<ReportTextMap> rows;
    for (const ReportTextMap &row : card.details)
        if (selectedColumns.contains(row.value(QStringLiteral("label"))))
            rows << row;
    // A selection that names none of this card's labels shows the whole row instead of an empty
    // sheet.
    return rows.isEmpty() ? card.details : rows;
}

// --- The list ---

ReportCardList::ReportCardList(Args args, int loadDelayMs, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("ReportCardList"));
    // The list grows as pages join it: it paints nothing itself, so a taller list draws only what
    // it uncovers instead of every card in view again.
    setAttribute(Qt::WA_StaticContents);
    timer_.setSingleShot(true);
    timer_.setInterval(loadDelayMs);
    connect(&timer_, &QTimer::timeout, this, &ReportCardList::onTimer);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("reportCardSearch"));
    search_->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
    search_->setMinimumHeight(44);
    search_->addAction(QIcon(ImageHelper::appSvgImage(QStringLiteral("search-normal"), ColorsManager::grayLight400(), 20, 20)),
                       QLineEdit::LeadingPosition);
    clear_ = new QToolButton(search_);
    clear_->setObjectName(QStringLiteral("reportCardSearchClear"));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), ColorsManager::grayLight400(), 18, 18)));
    clear_->hide();
    // A layout on the line edit itself lays the clear button over the field; the stretch pushes
    // the button to the trailing edge.
    auto *searchRow = new QHBoxLayout(search_);
    searchRow->setContentsMargins(0, 0, 8, 0);
    searchRow->addStretch(1);
    searchRow->addWidget(clear_);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        query_ = text;
        // Typing starts again from the first page, while the clear button keeps as many cards as
        // were shown before.
        if (!clearing_)
            shown_ = kPage;
        clear_->setVisible(!query_.isEmpty());
        rebuildAll();
    });
    // clear() emits textChanged before it returns, so the flag is set exactly while the handler
    // above runs for it.
    connect(clear_, &QToolButton::clicked, this, [this] {
        clearing_ = true;
        search_->clear();
        clearing_ = false;
    });
    column->addWidget(search_);

    slots_ = new QVBoxLayout;
    slots_->setContentsMargins(0, 0, 0, 0);
    slots_->setSpacing(8);
    column->addLayout(slots_);

    count_ = textLabel(QString(), reportText(ColorsManager::grayLight400(), 12, 400), this, QStringLiteral("reportCardCount"));
    column->addWidget(count_);

    cardsBox_ = new QWidget(this);
    cardsBox_->setObjectName(QStringLiteral("reportCards"));
    cardsBox_->setAttribute(Qt::WA_StaticContents);
    cardsColumn_ = new GrowingColumnLayout(cardsBox_, kCardSpacing);
    column->addWidget(cardsBox_);

    // A tap on the footer asks for the next page too, so the list can grow where no scroll view
    // holds it.
    footer_ = new AppTappable(nullptr, [this] { requestMore(); }, {}, this);
    footer_->setObjectName(QStringLiteral("reportCardFooter"));
    auto *footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(0, 8, 0, 8);
    footerRow->addStretch(1);
    footerRow->addWidget(new CustomLoadingWidget(18, ColorsManager::brandBlue(), footer_));
    footerRow->addWidget(textLabel(tx(u"جاري تحميل المزيد...", u"Loading more...", u"Daha fazla yükleniyor..."),
                                   reportText(ColorsManager::grayLight400(), 13, 500), footer_));
    footerRow->addStretch(1);
    column->addWidget(footer_);

    auto *emptyBody = new QWidget;
    emptyBody->setObjectName(QStringLiteral("reportCardEmpty"));
    auto *emptyColumn = new QVBoxLayout(emptyBody);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(ImageHelper::appSvgLabel(QStringLiteral("search-off"), ColorsManager::grayLight400(), 48, emptyBody), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(textLabel(QString(), reportText(ColorsManager::grayLight400(), 14, 500), emptyBody,
                                     QStringLiteral("reportCardEmptyText")),
                           0, Qt::AlignHCenter);
    empty_ = new FirstSyncGate(emptyBody, false, true, this);
    column->addWidget(empty_);
    column->addStretch(1);

    // Last, because setArgs() fills the slots, the empty message, the count and the cards built
    // above. The arguments pass through its by-value parameter back into args_, and header_ and
    // totalBar_ are still unset, so a header and a bar given here count as new.
    setArgs(std::move(args_));
}

ReportCardList::~ReportCardList()
{
    // A worker still making the searched texts is not waited for: it reads only the copies it
    // owns.
    timer_.stop();
    if (scrollConnection_)
        disconnect(scrollConnection_);
}

void ReportCardList::setArgs(Args args)
{
    // A new header or summary bar replaces the old one; the same one stays where it is.
    const bool newHeader = header_ != args.header;
    const bool newBar = totalBar_ != args.totalBar;
    // deleteLater() lets a handler still running inside the old header return before the header
    // goes.
    if (header_ && newHeader)
        header_->deleteLater();
    if (totalBar_ && newBar)
        totalBar_->deleteLater();
    args_ = std::move(args);
    // The texts belong to the old items; kept, they would give indices that no longer fit the new
    // ones.
    haystacks_.clear();
    haystacksMade_ = false;
    // Every card shows the old data: each is filled again.
    cardItems_.fill(-1);
    // The searched texts of a list of many cards are made on a worker meanwhile, so that the first
    // keystroke finds them ready (a card source makes its cards on the UI thread, at the first search).
    haystacksComing_ = {};
    // With a query present, rebuildAll() below needs the texts at once, so a worker would only be
    // waited for. A list of one page or less is quick enough to read on the spot.
    if (!args_.source && args_.items.size() > kPage && query_.isEmpty()) {
        QList<SearchedTexts> texts;
        texts.reserve(args_.items.size());
        for (const ReportCardData &card : std::as_const(args_.items))
            texts.append({card.title, card.subtitle, card.fields});
        // The lambda owns the texts. If the arguments change before it ends, haystacksComing_ is
        // replaced and its result is never read, so old texts cannot reach the new list.
        haystacksComing_ = QtConcurrent::run([texts = std::move(texts)] {
            QList<QString> out;
            out.reserve(texts.size());
            for (const SearchedTexts &card : texts)
                out << haystackOf(card);
            return out;
        });
    }
    header_ = args_.header;
    totalBar_ = args_.totalBar;
    // The bar goes in at the front and the header at the end, so the bar stands above the header
    // whichever of them is replaced.
    if (totalBar_ && newBar)
        slots_->insertWidget(0, totalBar_);
    if (header_ && newHeader)
        slots_->addWidget(header_);
    // The name must stay the one the constructor gives this label, since the lookup's result is
    // used directly.
    findChild<QLabel *>(QStringLiteral("reportCardEmptyText"))
        ->setText(args_.emptyMessage.value_or(tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı")));
    // The query and the shown count outlive new arguments, so a refresh of the data keeps the
    // user's search and place.
    rebuildAll();
}

int ReportCardList::itemCount() const
{
    return args_.source ? args_.source->count : int(args_.items.size());
}

ReportCardData ReportCardList::cardAt(int itemIndex) const
{
    // The index must lie within itemCount(). A source is asked for the card at each call and the
    // card is not kept here.
    return args_.source ? args_.source->card(itemIndex) : args_.items.at(itemIndex);
}

const QList<QString> &ReportCardList::haystacks() const
{
    // Filled at the first search after new arguments. If the worker was started, result() waits
    // for it to end; otherwise the texts are made here. The reference returned holds until
    // setArgs() clears the texts.
    if (!haystacksMade_) {
        haystacks_.clear();
        haystacks_.reserve(itemCount());
        if (args_.source) {
            for (int i = 0; i < args_.source->count; ++i)
                haystacks_ << haystack(args_.source->card(i));
        } else if (haystacksComing_.isValid()) {
            haystacks_ = haystacksComing_.result();
        } else {
            haystacks_ = haystacksOf(args_.items);
        }
        haystacksComing_ = {};
        haystacksMade_ = true;
    }
    return haystacks_;
}

QList<int> ReportCardList::matchQuery(const QString &query) const
{
    // Without a query the answer is every index in order, 0, 1, 2 for three items, and the
    // searched texts need not exist yet.
    if (query.isEmpty()) {
        QList<int> all(itemCount());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return matching(haystacks(), query);
}

void ReportCardList::rebuildAll()
{
    matches_ = matchQuery(query_);
    // The cards already made show the first matches in turn (a card showing its item already stays
    // as it is); those past the shown count go, and the count is made up with new ones.
    const int until = std::min<int>(shown_, int(matches_.size()));
    // Trimming comes before rebinding, since the loop below reads matches_.at(k) for each card
    // left. With 20 cards and 3 matches, 17 go and 3 are rebound.
    while (cards_.size() > until)
        removeLastCard();
    for (int k = 0; k < int(cards_.size()); ++k)
        showItemIn(k, matches_.at(k));
    // Called even when no card is missing, because it also refreshes the count, the footer and the
    // empty state.
    appendCards();
}

void ReportCardList::showItemIn(int k, int item)
{
    // setArgs() sets these entries to -1, which equals no item index, so new data always gets past
    // this check.
    if (cardItems_.at(k) == item)
        return;
    cardItems_[k] = item;
    const ReportCardData data = cardAt(item);
    auto *card = static_cast<_ReportCard *>(cards_.at(k));
    // The tap holds the item's index and not the card's position, which stands for another item
    // after the next search.
    const auto onTap = [this, item] { tapItem(item); };
    if (card->rebind(data, onTap))
        return;
    QWidget *page = card->parentWidget();
    auto *made = new _ReportCard(data, onTap, page);
    // replaceWidget() hands back the old layout item, which is the caller's to delete; the old
    // card itself is left alive and goes on the next line.
    delete page->layout()->replaceWidget(card, made);
    delete card;
    // A child made under a parent already on screen starts hidden.
    made->show();
    cards_[k] = made;
}

void ReportCardList::removeLastCard()
{
    QWidget *card = cards_.takeLast();
    cardItems_.removeLast();
    // Read before the card goes, since the page is still needed after it.
    QWidget *page = card->parentWidget();
    delete card;
    // Deleting a widget takes it out of its layout at once, so a count of 0 means this was the
    // page's last card. An empty page left in place would still take up spacing in the column.
    if (page->layout()->count() == 0) {
        pages_.removeOne(page);
        delete page;
    }
}

bool ReportCardList::filling() const
{
    // True while the shown count allows more cards than are made, that is, while turns of
    // appendCards() are still to come.
    return cards_.size() < std::min<qsizetype>(shown_, matches_.size());
}

void ReportCardList::fillOn()
{
    appendCards();
    // While the timer runs, a further page has been asked for and not yet added, so the list still
    // counts as loading.
    if (!filling() && !timer_.isActive())
        pending_ = false;
}

void ReportCardList::appendCards()
{
    // The smallest of three limits. With 40 shown, 33 matches, 20 cards made and a turn of 5, this
    // turn goes up to 25, and later ones to 30 and 33.
    const int until = std::min<int>({shown_, int(matches_.size()), int(cards_.size()) + kCardsPerTurn});
    if (cards_.size() < until) {
        // The new cards are laid out in a group of their own that joins the list once they are all
        // made: showing each card in the list would lay out every card above it again.
        auto *page = new QWidget(cardsBox_);
        page->hide();
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        pageColumn->setSpacing(kCardSpacing);
        for (int k = int(cards_.size()); k < until; ++k) {
            const int item = matches_.at(k);
            auto *card = new _ReportCard(cardAt(item), [this, item] { tapItem(item); }, page);
            pageColumn->addWidget(card);
            cards_ << card;
            cardItems_ << item;
        }
        cardsColumn_->addWidget(page);
        // Placed before it is shown, so that the page does not first appear at a new widget's
        // default position. The first page has none before it and is left to the layout.
        if (!pages_.isEmpty())
            page->setGeometry(static_cast<GrowingColumnLayout *>(cardsColumn_)->placeAtEnd(page));
        pages_ << page;
        page->show();
    }
    // The rest of the shown count joins on the next turns.
    if (filling())
        fillLater_.schedule();
    refreshCountAndFooter();
}

void ReportCardList::refreshCountAndFooter()
{
    const int n = int(matches_.size());
    count_->setText(QString::number(n) + QLatin1Char(' ') + tx(u"نتيجة", u"Results", u"Sonuc"));
    cardsBox_->setVisible(n > 0);
    // Compares the cards made, not the shown count, so the footer also stays while a page is still
    // being filled in.
    footer_->setVisible(n > 0 && cards_.size() < n);
    empty_->setVisible(n == 0);
}

void ReportCardList::tapItem(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= itemCount())
        return;
    // A copy, so the callback stays alive even if it gives the list new arguments while it runs.
    const ReportCardData card = cardAt(itemIndex);
    // The card that shows the item, or the list itself when the item is not among the matches
    // (indexOf() gives -1) or its card is not made yet.
    QWidget *context = cards_.value(int(matches_.indexOf(itemIndex)), this);
    if (card.onTap) {
        card.onTap(context);
        return;
    }
    ReportDetailBottomSheet::show(this, detailRows(card, args_.selectedColumns), card.title);
}

void ReportCardList::requestMore()
{
    // Nothing is asked for while the list is no longer on screen (its page left or was hidden).
    if (pending_ || !isVisible() || shown_ >= matches_.size())
        return;
    // Scrolling calls this many times near the end; the flag lets one request through until its
    // page is made.
    pending_ = true;
    timer_.stop();
    timer_.start();
}

void ReportCardList::onTimer()
{
    // The list was hidden during the delay: the request is dropped and the flag cleared, so that a
    // later scroll can ask again.
    if (!isVisible()) {
        pending_ = false;
        return;
    }
    // The matches may have changed since the request, so the count is bounded by the present ones.
    // With 40 shown, 45 matches and a page of 20, it becomes 45.
    shown_ = std::clamp(shown_ + kPage, 0, int(matches_.size()));
    appendCards();
    // The page counts as loading until its last cards are made.
    pending_ = filling();
}

void ReportCardList::follow()
{
    // The nearest scroll view above the list is the one followed. Without one, scroll_ is null and
    // scrolling asks for nothing.
    QAbstractScrollArea *found = nullptr;
    for (QWidget *p = parentWidget(); p && !found; p = p->parentWidget())
        found = qobject_cast<QAbstractScrollArea *>(p);
    if (found == scroll_)
        return;
    // Otherwise scrolling in the view the list has left would go on asking for pages.
    if (scrollConnection_)
        disconnect(scrollConnection_);
    scrollConnection_ = {};
    scroll_ = found;
    if (found)
        scrollConnection_ = connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportCardList::onScrolled);
}

void ReportCardList::onScrolled()
{
    if (!scroll_)
        return;
    const QScrollBar *bar = scroll_->verticalScrollBar();
    // Asks a little before the end: with a maximum of 1000, from 936 on.
    if (bar->value() >= bar->maximum() - 64)
        requestMore();
}

bool ReportCardList::event(QEvent *event)
{
    // This event tells only of the list's own parent; moves further up are caught when the list is
    // shown.
    if (event->type() == QEvent::ParentChange)
        follow();
    return QWidget::event(event);
}

void ReportCardList::showEvent(QShowEvent *event)
{
    // An ancestor may have moved into a scroll view since the last look.
    follow();
    QWidget::showEvent(event);
}

// --- The card ---

_ReportCard::_ReportCard(const ReportCardData &data, std::function<void()> onTap, QWidget *parent)
    : AppTappable(nullptr, std::move(onTap), {}, parent), accent_(data.accentColor)
{
    setObjectName(QStringLiteral("reportCard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(accent_ ? 16 : 12, 12, 12, 12);
    column_->setSpacing(8);
    // A builder that returns null falls through to the standard card below.
    if (data.builder) {
        if (QWidget *body = data.builder(this)) {
            column_->addWidget(body);
            // Marks a card without badge, titles or fields. fill() must not run on it, and
            // rebind() refuses it for that reason.
            ownContent_ = true;
            return;
        }
    }
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    badge_ = new InitialBadge(QString(), this);
    head->addWidget(badge_);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new ElidedLine(QString(), reportText(ColorsManager::blackLight900(), 14, 600), this);
    title_->setObjectName(QStringLiteral("reportCardTitle"));
    titles->addWidget(title_);
    // Hidden while the card has no subtitle.
    subtitle_ = new ElidedLine(QString(), reportText(ColorsManager::grayLight400(), 12, 400), this);
    titles->addWidget(subtitle_);
    head->addLayout(titles, 1);
    head->addWidget(ImageHelper::appSvgLabel(QStringLiteral("chevron-right"), ColorsManager::grayLight400(), 18, this, true));
    column_->addLayout(head);
    // The widgets above are made empty and get their content here, by the same way rebind() takes
    // for another item.
    fill(data);
}

bool _ReportCard::rebind(const ReportCardData &data, std::function<void()> onTap)
{
    // A card drawn by its builder is made again.
    if (ownContent_ || data.builder)
        return false;
    setOnTap(std::move(onTap));
    if (accent_ != data.accentColor) {
        accent_ = data.accentColor;
        column_->setContentsMargins(accent_ ? 16 : 12, 12, 12, 12);
        update();
    }
    fill(data);
    return true;
}

void _ReportCard::fill(const ReportCardData &data)
{
    // "tea" gives the badge "T"; an empty title gives "?". The casts here and below rely on the
    // constructor having made exactly these types.
    static_cast<InitialBadge *>(badge_)->setText(data.title.isEmpty() ? QStringLiteral("?") : data.title.left(1).toUpper());
    static_cast<ElidedLine *>(title_)->setText(data.title);
    const bool hasSubtitle = data.subtitle && !data.subtitle->isEmpty();
    static_cast<ElidedLine *>(subtitle_)->setText(hasSubtitle ? *data.subtitle : QString());
    // Acts only when the present state is the wrong one. isHidden() tells the widget's own state
    // and not that of its parents, so this also works while the page is still hidden.
    if (subtitle_->isHidden() == hasSubtitle)
        subtitle_->setVisible(hasSubtitle);

    // A card that never had fields gets no widget for them; one that had them goes on, so that the
    // old ones are cleared and hidden.
    if (data.fields.isEmpty() && !fields_)
        return;
    const double windowWidth = Responsive::windowWidth(parentWidget() ? parentWidget() : this);
    // A desktop window 1400 px wide gives four slots of (1400 - 200) / 4 = 300 px; other widths
    // share what is left after sx(90) between two slots.
    const int fieldWidth = Responsive::isDesktop(windowWidth) ? int((windowWidth - 200) / 4) : int((windowWidth - sx(90)) / 2);
    // The fields flow into lines of equal slots (a full-width field takes a line of its own).
    const int perLine = Responsive::isDesktop(windowWidth) ? 4 : 2;
    if (!fields_) {
        fields_ = new CardFields(data.fields, fieldWidth, perLine, this);
        column_->addWidget(fields_);
    } else {
        static_cast<CardFields *>(fields_)->setFields(data.fields, fieldWidth, perLine);
    }
    if (fields_->isHidden() == !data.fields.isEmpty())
        fields_->setVisible(!data.fields.isEmpty());
}

void _ReportCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool desktop = Responsive::isDesktop(this);
    BoxDecoration box;
    box.color = ColorsManager::white();
    box.borderRadius = BorderRadiusDirectional::all(desktop ? 10 : sx(10));
    box.shadows = {BoxShadow{QColor::fromRgba(0x14000000), QPointF(0, 1), 3}};
    // Leaves 1 px at the sides and top and 2 px below, where the shadow, moved down by 1 px, needs
    // the room.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -2);
    box.paint(p, area, layoutDirection());
    if (accent_) {
        QPainterPath clip;
        const double r = desktop ? 10 : sx(10);
        clip.addRoundedRect(area, r, r);
        // Clips the stripe to the card's own outline; its square corners would otherwise stick out
        // past the rounded ones.
        p.setClipPath(clip);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The stripe stands on the leading edge. QRectF::right() is the true edge, so unlike with
        // QRect no pixel is added.
        p.fillRect(QRectF(rtl ? area.right() - 4 : area.left(), area.top(), 4, area.height()), *accent_);
    }
}

// --- The detail view ---

QWidget *ReportDetailBottomSheet::buildPanel(const QList<ReportTextMap> &rows, const QString &title, bool inSheet)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("reportDetailSheet"));
    QVBoxLayout *column = AppSheet::panelColumn(panel, inSheet);
    QHBoxLayout *head = AppSheet::headerRow();
    auto *icon = new QLabel(panel);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("note"), ColorsManager::brandBlue(), 20, 20));
    QColor tint = ColorsManager::brandBlue();
    tint.setAlphaF(0.1);
    // HexArgb keeps the tint's alpha in the style sheet, and a radius of 20 makes the 40 px square
    // a circle.
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:20px;").arg(tint.name(QColor::HexArgb)));
    head->addWidget(icon);
    auto *titleLabel = textLabel(title, reportText(ColorsManager::blackLight900(), 16, 700), panel, QStringLiteral("reportDetailTitle"));
    titleLabel->setWordWrap(true);
    // Caps a wrapped title at about two lines, so that a long one cannot push the rows out of the
    // panel.
    titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 4);
    head->addWidget(titleLabel, 1);
    head->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Kapat"), panel));
    column->addLayout(head);
    // Makes a new line at each call, since a widget can stand in a layout only once.
    auto divider = [panel] {
        auto *line = new QFrame(panel);
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        return line;
    };
    column->addWidget(divider());
    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Lines stand between rows only: three rows get two.
        if (i > 0)
            listColumn->addWidget(divider());
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("reportDetailRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(12);
        auto *label = textLabel(rows.at(i).value(QStringLiteral("label")), reportText(ColorsManager::grayLight400(), 13, 500), row,
                                QStringLiteral("label"));
        label->setWordWrap(true);
        auto *value = textLabel(rows.at(i).value(QStringLiteral("value")), reportText(ColorsManager::blackLight900(), 13, 600), row,
                                QStringLiteral("value"));
        value->setWordWrap(true);
        // Label and value share the width 2 to 3: of 500 px, the label gets 200 and the value 300,
        // and both wrap within their part.
        line->addWidget(label, 2);
        line->addWidget(value, 3);
        listColumn->addWidget(row);
    }
    // The stretch gives the rows all the height left, so they scroll while the title and close
    // button stay in place.
    column->addWidget(new SheetScrollArea(list, panel), 1);
    return panel;
}

void ReportDetailBottomSheet::show(QWidget *context, const QList<ReportTextMap> &rows, const QString &title)
{
    AppSheet::Options options;
    options.maxWidth = 600;
    options.maxHeight = 700;
    options.cornerRadius = 20;
    options.draggable = DraggableSheetSizes{0.55, 0.3, 0.92};
    // The builder holds its own copies of the rows and title, because tapItem() passes rows that
    // end with the call.
    AppSheet::open(context, [rows, title](bool inSheet) { return buildPanel(rows, title, inSheet); }, options);
}

// --- The page body ---

ReportScrollView::ReportScrollView(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ReportScrollView"));
    setFrameShape(QFrame::NoFrame);
    // Makes the holder follow the viewport's width, which the content needs as there is no
    // horizontal scroll bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always present bar keeps the viewport's width the same when the list grows past the
    // window, so the cards are not laid out again for it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *holder = new QWidget;
    // Laid out from the top: a change of height repaints only what it uncovers.
    holder->setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(holder);
    // The 24 px at the bottom lie inside the holder, so they scroll with the content and show only
    // at its end.
    column->setContentsMargins(0, 0, 0, 24);
    column->addWidget(content);
    // Takes up the spare height, so that short content stays at the top at its own size.
    column->addStretch(1);
    setWidget(holder);
}
