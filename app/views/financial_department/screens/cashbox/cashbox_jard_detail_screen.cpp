/*
 * Loads one cash-box count with its lines and shows it as a header with the total difference, a
 * row per wallet and the reason, if one was noted. The constructor builds the frame and starts
 * _load, which stores either a count or an error text and then calls render. render clears the
 * body and picks one of four views: spinner, error, nothing found or the count. A language change
 * rebuilds the frame and renders the stored result again without another load.
 */
#include "views/financial_department/screens/cashbox/cashbox_jard_detail_screen.h"

#include "core/utils/detach.h"
#include "core/widgets/layout_clear.h"
#include "views/shell/desktop_layout.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The state word: "over" when over, "-" when short, "Difference" when even (in the caption only).
QString stateWord(double variance, bool caption)
{
    // The same CashboxLook::state decides the word here and whether the pill and the total's word
    // appear at all, so they cannot disagree.
    const int s = CashboxLook::state(variance);
    if (s > 0)
        return CashboxTexts::over();
    if (s < 0)
        return QStringLiteral("-");
    // An even count still needs a word in the caption, while elsewhere the empty text means that
    // there is nothing to add.
    return caption ? tx(u"الفرق", u"Difference", u"Fark") : QString();
}

QLabel *tinted(const QString &text, double variance, QWidget *parent, const QString &name)
{
    // Text and colour are passed separately, so the colour follows the variance even when the text
    // is only a word.
    return CashboxWidgets::coloured(text, CashboxLook::color(variance), parent, name);
}

// One counted wallet.
class _LineRow : public QWidget {
public:
    explicit _LineRow(const CashboxCountLineModel &line, QWidget *parent = nullptr);
};

// The scrolling content of a loaded count.
class _Body : public QWidget {
public:
    _Body(const CashboxCountWithLines &count, QString currencySign, QWidget *parent = nullptr);
};

_LineRow::_LineRow(const CashboxCountLineModel &line, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jard_detail_line"));
    auto *column = new QVBoxLayout(this);
    auto *first = new QHBoxLayout;
    // The wallet kind "cash" gets the banknote icon, and every other kind the bank icon.
    const bool cash = line.walletKind == QLatin1String("cash");
    const QString name = line.displayLabel.value_or(cash ? CashboxBox::kCashLabel : QStringLiteral("🏦"));
    auto *title = new QLabel((cash ? QStringLiteral("💵") : QStringLiteral("🏦")) + QLatin1Char(' ') + name, this);
    title->setObjectName(QStringLiteral("jard_detail_line_title"));
    first->addWidget(title, 1);
    // A wallet without a difference gets no pill. Inside this branch the state is not 0, so
    // stateWord gives a word even with the caption flag off.
    if (CashboxLook::state(line.variance) != 0) {
        const QColor c = CashboxLook::color(line.variance);
        auto *pill = new QLabel(CashboxLook::signedAmount(line.variance) + QStringLiteral(" · ") + stateWord(line.variance, false), this);
        pill->setObjectName(QStringLiteral("jard_detail_line_pill"));
        pill->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;padding:2px 6px;")
                                .arg(CashboxLook::colorCss(c), CashboxLook::colorCss(c, 0.12)));
        first->addWidget(pill);
    }
    column->addLayout(first);
    // expectedAmount is shown as the balance before the count and countedAmount as the balance
    // after it. The pill's variance comes from the line itself and is not worked out from these
    // two.
    auto *amounts = new QLabel(tx(u"الرصيد قبل", u"Balance before", u"Önceki bakiye") + QStringLiteral(": ") +
                                   CurrencyHelper::formatAmount(line.expectedAmount) + QStringLiteral("    ") +
                                   tx(u"الرصيد بعد", u"Balance after", u"Sonraki bakiye") + QStringLiteral(": ") +
                                   CurrencyHelper::formatAmount(line.countedAmount),
                               this);
    amounts->setObjectName(QStringLiteral("jard_detail_line_amounts"));
    column->addWidget(amounts);
}

_Body::_Body(const CashboxCountWithLines &loaded, QString currencySign, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jard_detail_body"));
    // A reference is enough, since the constructor turns the values into label texts and keeps no
    // link to the loaded count.
    const CashboxCountModel &count = loaded.count;
    auto *column = new QVBoxLayout(this);
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("jard_detail_header"));
    auto *headerColumn = new QVBoxLayout(header);
    if (count.isPrimary) {
        auto *badge = new QLabel(QStringLiteral("افتتاحي"), header);
        badge->setObjectName(QStringLiteral("jard_detail_opening_badge"));
        headerColumn->addWidget(badge);
    }
    auto *time = new QLabel(count.countedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), header);
    time->setObjectName(QStringLiteral("jard_detail_time"));
    headerColumn->addWidget(time);
    const double total = count.totalVariance;
    // The caption names the direction of the total and, when the total is even, reads
    // "Difference"; the amount follows in a row of its own below.
    auto *caption = new QLabel(QStringLiteral("إجمالي ") + stateWord(total, true) + QStringLiteral(": "), header);
    caption->setObjectName(QStringLiteral("jard_detail_caption"));
    headerColumn->addWidget(caption);
    auto *totalRow = new QHBoxLayout;
    auto *amount = tinted(CashboxLook::signedAmount(total) + QLatin1Char(' ') + currencySign, total, header,
                          QStringLiteral("jard_detail_total"));
    QFont f = amount->font();
    f.setBold(true);
    f.setPixelSize(22);
    amount->setFont(f);
    totalRow->addWidget(amount);
    // Left out for an even total, for which stateWord would give an empty text.
    if (CashboxLook::state(total) != 0)
        totalRow->addWidget(tinted(stateWord(total, false), total, header, QStringLiteral("jard_detail_total_word")));
    totalRow->addStretch(1);
    headerColumn->addLayout(totalRow);
    column->addWidget(header);
    for (const CashboxCountLineModel &line : loaded.lines)
        column->addWidget(new _LineRow(line, this));
    // Notes that are missing or hold only spaces come out empty after trimming, and the reason box
    // is left out.
    const QString notes = count.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("jard_detail_reason"));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->addWidget(new QLabel(tx(u"السبب", u"Reason", u"Sebep"), box));
        auto *text = new QLabel(notes, box);
        text->setWordWrap(true);
        boxColumn->addWidget(text);
        column->addWidget(box);
    }
    // Takes up the spare height, so the header and rows stay together at the top when there are
    // few lines.
    column->addStretch(1);
}
} // namespace

CashboxJardDetailScreen::CashboxJardDetailScreen(QString sourceId, QWidget *parent) : QWidget(parent), sourceId_(std::move(sourceId))
{
    setObjectName(QStringLiteral("CashboxJardDetailScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // build() comes first because _load ends in render(), which writes into the body_ that build()
    // sets.
    build();
    startDetached(_load(), this);
}

void CashboxJardDetailScreen::changeEvent(QEvent *event)
{
    // Before the first build there is nothing to translate. Clearing the layout removes the frame
    // that body_ belongs to, so build() has to follow at once and set it anew.
    if (event->type() == QEvent::LanguageChange && body_) {
        clearLayout(layout());
        build();
    }
    QWidget::changeEvent(event);
}

void CashboxJardDetailScreen::build()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    scroll->setWidget(content);
    layout()->addWidget(new DesktopPageScaffold(tx(u"جرد الصندوق", u"Cashbox count", u"Kasa sayımı"), scroll, {}, std::nullopt,
                                                nullptr, true));
    // Fills the new frame from loading_, error_ and count_, which outlive a rebuild. A load still
    // under way finds the new body_ when it ends.
    render();
}

QString CashboxJardDetailScreen::sourceIdFrom(const QVariantMap &arguments)
{
    // An "id" entry wins, whatever else the map holds. Otherwise a single entry is taken under any
    // name, so {"x": "a1"} gives "a1", while two entries without "id" give an empty text rather
    // than a guess.
    if (arguments.contains(QStringLiteral("id")))
        return arguments.value(QStringLiteral("id")).toString();
    if (arguments.size() == 1)
        return arguments.first().toString();
    return QString();
}

QCoro::Task<void> CashboxJardDetailScreen::_load()
{
    // The screen can be closed while the count is loading. The result therefore waits in locals,
    // and members are touched only after self has been checked.
    QPointer<CashboxJardDetailScreen> self(this);
    std::optional<CashboxCountWithLines> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await counts_.getSession(sourceId_);
    } catch (const std::exception &e) {
        // The exception becomes a text for render to show, so a failed load ends in the error view
        // instead of leaving the coroutine through the exception.
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // All three members are set before render, which would otherwise draw a mix of the old and the
    // new state.
    count_ = loaded;
    error_ = failure;
    loading_ = false;
    render();
}

void CashboxJardDetailScreen::render()
{
    // Starts from an empty body each time, so the spinner is gone before the result is added.
    clearLayout(body_);
    QWidget *content = body_->parentWidget();
    if (loading_) {
        body_->addWidget(CashboxWidgets::spinner(content, QStringLiteral("jard_detail_loading")), 0, Qt::AlignCenter);
    } else if (error_) {
        // Tested before the missing count, because a failed load leaves count_ empty too and would
        // otherwise read as nothing found.
        auto *error = new QLabel(CashboxTexts::kLoadFailed + *error_, content);
        error->setObjectName(QStringLiteral("jard_detail_error"));
        body_->addWidget(error);
    } else if (!count_) {
        // Reached when the load ended without an error but returned no count.
        auto *none = new QLabel(CashboxTexts::kEmpty, content);
        none->setObjectName(QStringLiteral("jard_detail_none"));
        body_->addWidget(none, 0, Qt::AlignCenter);
    } else {
        body_->addWidget(new _Body(*count_, CashboxTexts::kCurrencySign, content));
    }
}
