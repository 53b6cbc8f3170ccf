#include "views/customers/widgets/user_search_field.h"

#include "bindings/registry.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/users/user_search_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

UserSearchField::UserSearchField(std::function<void(const User &)> onSelected, QLineEdit *input, QWidget *parent)
    : QWidget(parent), onSelected_(std::move(onSelected)), input_(input)
{
    setObjectName(QStringLiteral("user-search-field"));
    search = [](QString query) -> QCoro::Task<Result<QList<User>>> {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<UserSearchService>())
            co_return Result<QList<User>>(ServerFailure(QStringLiteral("Search failed")));
        co_return co_await Registry::instance().get<UserSearchService>().searchUsers(query);
    };
    debounce_.setSingleShot(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new QLabel(tx(u"البحث عن مستخدم", u"Search User", u"Kullanıcı ara"), this));
    auto *row = new QHBoxLayout;
    if (input_) {
        input_->setParent(this);
        input_->setObjectName(QStringLiteral("user-search-input"));
        input_->setPlaceholderText(tx(u"أدخل الاسم أو رقم الهوية", u"Enter name or ID number", u"Ad veya kimlik numarası girin"));
        input_->setStyleSheet(QStringLiteral("QLineEdit:focus { border: 2px solid palette(highlight); }"));
        row->addWidget(input_, 1);
        connect(input_, &QLineEdit::textChanged, this, [this](const QString &text) { _onSearchChanged(text); });
    }
    spinner_ = new QProgressBar(this);
    spinner_->setObjectName(QStringLiteral("user-search-loading"));
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(20, 20);
    row->addWidget(spinner_);
    column->addLayout(row);
    panel_ = new QScrollArea(this);
    panel_->setObjectName(QStringLiteral("user-search-results"));
    panel_->setWidgetResizable(true);
    panel_->setMaximumHeight(200);
    auto *list = new QWidget(panel_);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(4, 4, 4, 4);
    panel_->setWidget(list);
    column->addWidget(panel_);
    render();
}

UserSearchField::~UserSearchField()
{
    debounce_.stop();
}

void UserSearchField::_onSearchChanged(const QString &text)
{
    debounce_.stop();
    debounce_.disconnect(this);
    const int request = ++requestCounter_;
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 1) {
        connect(&debounce_, &QTimer::timeout, this, [this, trimmed, request] { startDetached(_searchUsers(trimmed, request), this); });
        debounce_.start(debounceMs);
    } else {
        loading_ = false;
        results_.clear();
        resultsVisible_ = false;
    }
    render();
}

QCoro::Task<void> UserSearchField::_searchUsers(QString query, int request)
{
    QPointer<UserSearchField> self(this);
    if (query.trimmed().isEmpty()) {
        results_.clear();
        resultsVisible_ = false;
        render();
        co_return;
    }
    loading_ = true;
    render();
    const Result<QList<User>> answer = co_await search(query);
    if (!self || request != requestCounter_)
        co_return; // only the latest request may change the field
    loading_ = false;
    if (answer.isLeft()) {
        results_.clear();
        resultsVisible_ = false;
        render();
        startDetached(AppSnackBar::danger(answer.failure().message(), std::nullopt, this), this);
        co_return;
    }
    results_ = answer.value();
    resultsVisible_ = true;
    render();
}

void UserSearchField::pick(const User &user)
{
    if (onSelected_)
        onSelected_(user);
    if (input_) {
        const QSignalBlocker block(input_);
        input_->clear();
    }
    ++requestCounter_;
    debounce_.stop();
    loading_ = false;
    resultsVisible_ = false;
    results_.clear();
    if (input_)
        input_->clearFocus();
    render();
}

void UserSearchField::render()
{
    spinner_->setVisible(loading_);
    const bool show = resultsVisible_ && input_ && input_->text().trimmed().size() > 1;
    panel_->setVisible(show);
    while (QLayoutItem *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!show)
        return;
    if (results_.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("⊘  ") + tx(u"لا توجد نتائج", u"No results found", u"Sonuç bulunamadı"));
        none->setObjectName(QStringLiteral("user-search-none"));
        rows_->addWidget(none);
        return;
    }
    for (const User &user : results_) {
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("user-search-row"));
        row->setFlat(true);
        auto *line = new QHBoxLayout(row);
        const QString name = user.name.value_or(QString());
        const QString photo = user.photo.value_or(QString()).trimmed();
        if (!photo.isEmpty()) {
            line->addWidget(ImageHelper::appCacheImage(QUrl(photo), Qt::KeepAspectRatioByExpanding, 32, 32, false, row));
        } else {
            auto *initial = new QLabel(name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper(), row);
            initial->setFixedSize(32, 32);
            initial->setAlignment(Qt::AlignCenter);
            initial->setStyleSheet(QStringLiteral("border-radius: 16px; background: #E0E0E0;"));
            line->addWidget(initial);
        }
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(name.isEmpty() ? tx(u"غير معروف", u"Unknown", u"غير معروف") : name, row));
        const QString idNumber = user.idNumber.value_or(QString());
        texts->addWidget(new QLabel(tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası") + QStringLiteral(": ") +
                                        (idNumber.isEmpty() ? QStringLiteral("-") : idNumber) + QStringLiteral(" • ") +
                                        user.email.value_or(QString()),
                                    row));
        line->addLayout(texts, 1);
        row->setMinimumHeight(48);
        connect(row, &QPushButton::clicked, this, [this, user] { pick(user); });
        rows_->addWidget(row);
    }
}
