#include "views/ads/widgets/ads_record_list.h"

#include "core/routers/app_navigator.h"
#include "core/widgets/app_section_card.h"
#include "views/shell/desktop_layout.h"

#include <QLabel>
#include <QVBoxLayout>

AdsRecordListPage::AdsRecordListPage(const QString &title, const QStringList &lines, QWidget *parent)
    : QWidget(parent), lines_(lines)
{
    auto *body = new QWidget();
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(24, 8, 24, 24);
    list->setSpacing(8);
    for (const QString &line : lines) {
        auto *label = new QLabel(line, body);
        label->setObjectName(QStringLiteral("record_line"));
        label->setWordWrap(true);
        list->addWidget(label);
    }
    list->addStretch();
    auto *scroll = new AppScrollView(body);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DesktopPageScaffold(title, scroll, {}, std::nullopt, nullptr, true, [] { AppNavigator::pop(); }, nullptr, this));
}
