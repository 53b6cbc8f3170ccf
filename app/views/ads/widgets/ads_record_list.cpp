#include "views/ads/widgets/ads_record_list.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_section_card.h"
#include "views/shell/desktop_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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

int &AdsRecordListPage::firstBatch()
{
    static int n = 8;
    return n;
}

void AdsRecordListPage::setRecords(QStringList titles, std::function<QWidget *(int)> build)
{
    titles_ = std::move(titles);
    build_ = std::move(build);
    buildMore(firstBatch());
    applySearch();
}

void AdsRecordListPage::buildMore(int count)
{
    const int end = std::min(int(titles_.size()), int(cards_.size()) + count);
    const QString text = search_->text().trimmed().toLower();
    for (int i = int(cards_.size()); i < end; ++i) {
        QWidget *card = build_(i);
        card->setParent(listHost_);
        card->setHidden(!text.isEmpty() && !titles_.at(i).toLower().contains(text));
        list_->insertWidget(list_->count() - 1, card);
        cards_ << card;
    }
    if (cards_.size() < titles_.size()) {
        QTimer::singleShot(0, this, [this] {
            buildMore(24);
            applySearch();
        });
    }
}

QStringList AdsRecordListPage::lines() const
{
    const QString query = search_->text().trimmed().toLower();
    QStringList out;
    for (const QString &title : titles_)
        if (query.isEmpty() || title.toLower().contains(query))
            out << title;
    return out;
}

void AdsRecordListPage::applySearch()
{
    const QString query = search_->text().trimmed().toLower();
    clear_->setVisible(!query.isEmpty());
    int shown = 0;
    for (int i = 0; i < titles_.size(); ++i) {
        const bool match = query.isEmpty() || titles_.at(i).toLower().contains(query);
        if (i < cards_.size() && cards_.at(i)->isHidden() == match)
            cards_.at(i)->setHidden(!match);
        shown += match;
    }
    empty_->setVisible(shown == 0);
    scroll_->setVisible(shown > 0);
}

void AdsRecordListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    column_->setMaximumWidth(Responsive::isDesktop(this) ? 720 : QWIDGETSIZE_MAX);
    column_->setMinimumWidth(std::min(width(), Responsive::isDesktop(this) ? 720 : width()));
}
