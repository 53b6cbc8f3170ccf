/*
 * Lays out a searchable page of cards and keeps its list in step with the search text. A subclass
 * hands over titles and a card builder through setRecords(); from then on a card is known by its
 * index in titles_. Each text change runs applySearch(), which turns the query into a list of
 * indices for the LazyCardColumn and swaps the list with the empty label.
 */
#include "views/ads/widgets/ads_record_list.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/lazy_card_column.h"
#include "views/shell/desktop_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

AdsRecordListPage::AdsRecordListPage(const QString &title, const QString &searchHint, QWidget *parent) : QWidget(parent)
{
    auto *body = new QWidget();
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(body);
    column_->setObjectName(QStringLiteral("list_column"));
    // With a centring alignment the layout does not stretch the column to the full width;
    // resizeEvent() gives it its width instead.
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
    // applySearch() also uses empty_ and list_, which are created further down, so the text must
    // not change before the constructor has made them.
    connect(search_, &QLineEdit::textChanged, this, &AdsRecordListPage::applySearch);
    connect(clear_, &QToolButton::clicked, search_, &QLineEdit::clear);

    empty_ = new QLabel(tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"), column_);
    empty_->setObjectName(QStringLiteral("list_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);

    list_ = new LazyCardColumn(QMargins(0, 4, 0, 24), 16, column_);
    list_->setObjectName(QStringLiteral("list_scroll"));
    AppScrollbar::apply(list_);
    column->addWidget(list_, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new DesktopPageScaffold(title, body, {}, std::nullopt, nullptr, true, [] { AppNavigator::pop(); }, nullptr, this));
    // With no titles yet, this first run shows the empty label and hides the list until
    // setRecords() is called.
    applySearch();
}

// Returns a reference to one value shared by all list pages, so it can be assigned; setRecords()
// reads it, and a later change affects only the next call.
int &AdsRecordListPage::batchSize()
{
    static int n = 8;
    return n;
}

int AdsRecordListPage::builtCount() const { return list_->builtCount(); }

// build(i) must make the card for titles.at(i), since filtering knows cards only by that index.
// The search runs again at the end, so a query already typed applies to the new records.
void AdsRecordListPage::setRecords(QStringList titles, std::function<QWidget *(int)> build)
{
    titles_ = std::move(titles);
    list_->setSource(int(titles_.size()), std::move(build), batchSize());
    applySearch();
}

// The query must arrive trimmed and in lower case, as applySearch() prepares it: " ENG " becomes
// "eng" and matches "Senior Engineer".
bool AdsRecordListPage::matches(int index, const QString &query) const
{
    return query.isEmpty() || titles_.at(index).toLower().contains(query);
}

QStringList AdsRecordListPage::lines() const
{
    QStringList out;
    for (int i : list_->shown())
        out << titles_.at(i);
    return out;
}

void AdsRecordListPage::applySearch()
{
    const QString query = search_->text().trimmed().toLower();
    // Spaces alone count as no query: all cards are shown and the clear button stays hidden.
    clear_->setVisible(!query.isEmpty());
    QList<int> shown;
    for (int i = 0; i < titles_.size(); ++i)
        if (matches(i, query))
            shown << i;
    // A keystroke that leaves the same matches does not touch the list.
    if (shown != list_->shown())
        list_->setShown(std::move(shown));
    // Read back from the list, because the local shown may have been moved away above.
    const bool any = !list_->shown().isEmpty();
    empty_->setVisible(!any);
    list_->setVisible(any);
}

void AdsRecordListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    column_->setMaximumWidth(Responsive::isDesktop(this) ? 720 : QWIDGETSIZE_MAX);
    // Minimum and maximum together pin the width: a desktop page 1000 wide gets a column of
    // exactly 720, a narrow page one as wide as itself.
    column_->setMinimumWidth(std::min(width(), Responsive::isDesktop(this) ? 720 : width()));
}
