/*
 * Shows one body at a time under a single layout: skeleton, error, empty state or paged list. show
 * and showPainted both go through showMode, which swaps the body where needed and tells them
 * whether there is a list to fill. current_ is the body in place; list_ and grid_ point into it
 * and are cleared with it. mode_ remembers what was built last, which lets a list keep its widget
 * while further pages arrive.
 */
#include "core/widgets/party_list_frame.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_empty_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

QWidget *PartyListFrame::spinnerRow(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *h = new QHBoxLayout(holder);
    auto *bar = new QProgressBar(holder);
    // An equal minimum and maximum of 0 puts a QProgressBar in its busy state, which runs without
    // a known end.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    h->addStretch();
    h->addWidget(bar);
    h->addStretch();
    return holder;
}

PartyListFrame::PartyListFrame(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(args_.prefix + QStringLiteral("_body"));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
}

PartyListFrame::~PartyListFrame() { debouncer_.dispose(); }

// The order of the tests is the priority: loading hides an old error, and an error hides
// emptiness. With loading false, an error text and no items, the result is error.
PartyListFrame::Mode PartyListFrame::modeOf(bool loading, const QString &error, bool empty)
{
    return loading ? Mode::loading : !error.isEmpty() ? Mode::error : empty ? Mode::empty : Mode::list;
}

void PartyListFrame::clearBody()
{
    // Deleted later rather than at once, since the call may come from a signal of this very body,
    // as when Retry leads to a new show. list_ and grid_ live inside it and need no deletion of
    // their own.
    if (current_)
        current_->deleteLater();
    current_ = nullptr;
    list_ = nullptr;
    grid_ = nullptr;
}

void PartyListFrame::resetCards()
{
    if (list_)
        list_->reset();
}

void PartyListFrame::onScroll()
{
    if (list_ && list_->nearEnd() && args_.onNearEnd)
        args_.onNearEnd();
}

QWidget *PartyListFrame::errorView(const QString &error)
{
    auto *message = new QLabel(error);
    message->setObjectName(args_.prefix + QStringLiteral("_error_text"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // Without a retry action the label itself is the body, so it keeps the default text colour and
    // has no "_error" box around it.
    if (!args_.onRetry)
        return message;
    auto *box = new QWidget;
    box->setObjectName(args_.prefix + QStringLiteral("_error"));
    auto *v = new QVBoxLayout(box);
    v->addStretch();
    message->setStyleSheet(QStringLiteral("color: #E53935;"));
    v->addWidget(message);
    auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), box);
    retry->setObjectName(args_.prefix + QStringLiteral("_retry"));
    connect(retry, &QPushButton::clicked, this, [this] { args_.onRetry(); });
    v->addWidget(retry, 0, Qt::AlignHCenter);
    v->addStretch();
    return box;
}

bool PartyListFrame::showMode(Mode mode, const QString &error)
{
    const int wanted = int(mode);
    // A repeated loading call leaves the running skeleton alone instead of starting a new one.
    if (mode == Mode::loading && mode_ == wanted)
        return false;
    // A list that is already shown skips this block and keeps its widget. After rebuild, mode_ is
    // -1 and equals no mode, so every mode is built anew.
    if (mode != Mode::list || mode_ != wanted) {
        clearBody();
        mode_ = wanted;
        switch (mode) {
        case Mode::loading:
            current_ = new AppSkeletonList(5, true, 1, this);
            current_->setObjectName(args_.prefix + QStringLiteral("_skeleton"));
            break;
        case Mode::error:
            current_ = errorView(error);
            break;
        case Mode::empty:
            current_ = args_.emptyState ? args_.emptyState(this) : new QWidget;
            break;
        case Mode::list:
            list_ = new PagedCardList(this);
            list_->setObjectName(args_.prefix + QStringLiteral("_list"));
            connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
            current_ = list_;
            break;
        }
        // errorView and the plain fallback widget are made without a parent, and emptyState may
        // return one too; from here the frame owns the body.
        current_->setParent(this);
        body_->addWidget(current_);
    }
    // True means list_ is set, which both callers rely on when they use it without a test.
    return mode == Mode::list;
}

QWidget *PartyListFrame::loadingRow(bool loadingMore) const
{
    if (!loadingMore)
        return nullptr;
    QWidget *loading = spinnerRow();
    loading->setObjectName(args_.prefix + QStringLiteral("_loading_more"));
    return loading;
}

void PartyListFrame::show(Mode mode, const QString &error, const QStringList &keys, const PagedCardList::Builder &build,
                          bool loadingMore)
{
    if (showMode(mode, error))
        list_->showCards(keys, build, loadingRow(loadingMore));
}

void PartyListFrame::showPainted(Mode mode, const QString &error, QList<PersonCardGrid::Card> cards, const QString &currency,
                                 bool loadingMore)
{
    if (!showMode(mode, error))
        return;
    // One grid under the list's one key; only the loading row below it is a widget.
    const auto grid = [this](int, QWidget *parent) -> QWidget * {
        // Kept in grid_ as it is built, so later calls can hand new cards to the same grid.
        grid_ = new PersonCardGrid([this](int index) {
            if (args_.onCardTap)
                args_.onCardTap(index);
        }, parent);
        grid_->setObjectName(args_.prefix + QStringLiteral("_cards"));
        return grid_;
    };
    // The key stays the same from call to call, so the list keeps the grid it has. showCards has
    // to come before setCards, because on a new list the grid is first built inside it.
    list_->showCards({QStringLiteral("cards")}, grid, loadingRow(loadingMore));
    grid_->setCards(std::move(cards), currency);
}
