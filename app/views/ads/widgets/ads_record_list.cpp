#include "views/ads/widgets/ads_record_list.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_section_card.h"
#include "views/shell/desktop_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

AdsRecordListPage::AdsRecordListPage(const QString &title, const QString &searchHint, QWidget *parent) : QWidget(parent)
{
    auto *body = new QWidget();
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(body);
    column_->setObjectName(QStringLiteral("list_column"));
    outer->addWidget(column_, 1, Qt::AlignHCenter);
    auto *column = new QVBoxLayout(column_);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(12);

    auto *field = new QWidget(column_);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(field);
    search_->setObjectName(QStringLiteral("list_search"));
    search_->setPlaceholderText(searchHint);
    search_->addAction(QIcon(ImageHelper::appSvgImage(QStringLiteral("search-normal"), ColorsManager::grayLight500(), 18, 18)),
                       QLineEdit::LeadingPosition);
    QFont f = search_->font();
    f.setPixelSize(Responsive::isDesktop(parent) ? 14 : int(sx(14)));
    search_->setFont(f);
    search_->setMinimumHeight(44);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid transparent; border-radius: 14px; padding: 0 8px; }"
                                          " QLineEdit:focus { border: 1px solid %2; }")
                               .arg(ColorsManager::grayScaleLight100().name(), ColorsManager::brandBlue().name()));
    fieldRow->addWidget(search_, 1);
    clear_ = new QToolButton(field);
    clear_->setObjectName(QStringLiteral("list_search_clear"));
    clear_->setAutoRaise(true);
    clear_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), std::nullopt, 14, 14)));
    clear_->hide();
    fieldRow->addWidget(clear_);
    column->addWidget(field);
    connect(search_, &QLineEdit::textChanged, this, &AdsRecordListPage::applySearch);
    connect(clear_, &QToolButton::clicked, search_, &QLineEdit::clear);

    empty_ = new QLabel(tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"), column_);
    empty_->setObjectName(QStringLiteral("list_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);

    listHost_ = new QWidget();
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 4, 0, 24);
    list_->setSpacing(16);
    list_->addStretch();
    scroll_ = new AppScrollView(listHost_);
    scroll_->setObjectName(QStringLiteral("list_scroll"));
    column->addWidget(scroll_, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new DesktopPageScaffold(title, body, {}, std::nullopt, nullptr, true, [] { AppNavigator::pop(); }, nullptr, this));
    applySearch();
}

int &AdsRecordListPage::batchSize()
{
    static int n = 8;
    return n;
}

void AdsRecordListPage::setRecords(QStringList titles, std::function<QWidget *(int)> build)
{
    titles_ = std::move(titles);
    build_ = std::move(build);
    buildMore(batchSize());
    applySearch();
}

bool AdsRecordListPage::matches(int index, const QString &query) const
{
    return query.isEmpty() || titles_.at(index).toLower().contains(query);
}

void AdsRecordListPage::buildMore(int count)
{
    // Each batch of cards is a block of its own, laid out and shown once when it is complete: adding
    // to the list lays out only the new block and the blocks' column, not every card built before.
    const int start = int(cards_.size());
    const int end = std::min(int(titles_.size()), start + count);
    const QString query = search_->text().trimmed().toLower();
    auto *block = new QWidget(listHost_);
    block->setObjectName(QStringLiteral("list_block"));
    block->hide();
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(list_->spacing());
    bool any = false;
    for (int i = start; i < end; ++i) {
        QWidget *card = build_(i);
        card->setParent(block);
        const bool match = matches(i, query);
        card->setHidden(!match);
        any = any || match;
        column->addWidget(card);
        cards_ << card;
    }
    blocks_ << Block{block, start, end};
    list_->insertWidget(list_->count() - 1, block);
    block->setVisible(any);
    if (cards_.size() < titles_.size()) {
        QTimer::singleShot(0, this, [this] {
            buildMore(batchSize());
            applySearch();
        });
    }
}

QStringList AdsRecordListPage::lines() const
{
    const QString query = search_->text().trimmed().toLower();
    QStringList out;
    for (int i = 0; i < titles_.size(); ++i)
        if (matches(i, query))
            out << titles_.at(i);
    return out;
}

void AdsRecordListPage::applySearch()
{
    const QString query = search_->text().trimmed().toLower();
    clear_->setVisible(!query.isEmpty());
    QList<bool> shows;
    shows.reserve(titles_.size());
    for (int i = 0; i < titles_.size(); ++i)
        shows << matches(i, query);
    // A block shows while one of its cards does (an empty block would leave a gap of its own).
    QList<bool> blockShows;
    bool comesBack = false;
    for (const Block &b : blocks_) {
        blockShows << std::any_of(shows.begin() + b.first, shows.begin() + b.end, [](bool s) { return s; });
        comesBack = comesBack || (blockShows.back() && b.widget->isHidden());
        for (int i = b.first; i < b.end; ++i)
            comesBack = comesBack || (shows.at(i) && cards_.at(i)->isHidden());
    }
    auto apply = [&] {
        for (int i = 0; i < cards_.size(); ++i)
            if (cards_.at(i)->isHidden() == shows.at(i))
                cards_.at(i)->setHidden(!shows.at(i));
        for (int k = 0; k < blocks_.size(); ++k)
            if (blocks_.at(k).widget->isHidden() == blockShows.at(k))
                blocks_.at(k).widget->setHidden(!blockShows.at(k));
    };
    if (comesBack)
        withListAway(apply);
    else
        apply();
    const int shown = int(shows.count(true));
    empty_->setVisible(shown == 0);
    scroll_->setVisible(shown > 0);
}

void AdsRecordListPage::withListAway(const std::function<void()> &change)
{
    // Showing a widget lays its visible parent out at once, so cards shown one by one would each lay
    // the whole list out again: they are shown while the list is away, which then comes back in one
    // layout pass, before anything is painted. Not while a card holds the focus, which hiding moves.
    const bool away = listHost_->isVisible() && !listHost_->isAncestorOf(QApplication::focusWidget());
    if (away)
        listHost_->hide();
    change();
    if (away)
        listHost_->show();
}

void AdsRecordListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    column_->setMaximumWidth(Responsive::isDesktop(this) ? 720 : QWIDGETSIZE_MAX);
    column_->setMinimumWidth(std::min(width(), Responsive::isDesktop(this) ? 720 : width()));
}
