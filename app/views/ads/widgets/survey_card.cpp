#include "views/ads/widgets/survey_card.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Options side by side on desktop windows, wrapping onto the next line when the width is used up.
class WrapRow : public QWidget {
public:
    using QWidget::QWidget;
    QList<QWidget *> items;
    int gap = 8;
    int itemWidth = 200;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return {width(), heightForWidth(std::max(width(), itemWidth))}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(width(), itemWidth))}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int place(int w, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *item : items) {
            const int h = item->sizeHint().height();
            if (x > 0 && x + itemWidth > w) {
                x = 0;
                y += line + gap;
                line = 0;
            }
            if (apply)
                item->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, itemWidth, h)));
            x += itemWidth + gap;
            line = std::max(line, h);
        }
        return y + line;
    }
};
} // namespace

CustomRadioTile::CustomRadioTile(QString label, QString value, std::optional<QString> groupValue,
                                 std::function<void(QString)> onChanged, QWidget *parent)
    : QWidget(parent), value_(std::move(value)), groupValue_(std::move(groupValue)), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("survey_option_") + value_);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    radio_ = new QRadioButton(this);
    radio_->setObjectName(QStringLiteral("radio"));
    radio_->setAutoExclusive(false);
    radio_->setChecked(isSelected());
    radio_->setEnabled(bool(onChanged_));
    const bool desktop = Responsive::isDesktop(parent);
    const int indicator = desktop ? 16 : 21;
    QColor ring = isSelected() ? ColorsManager::brandBlue() : (isDarkMode() ? QColor::fromRgba(0xFF616161) : QColor::fromRgba(0xFFBDBDBD));
    if (isSelected())
        ring.setAlphaF(0.7);
    radio_->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: %1px; height: %1px; }").arg(indicator));
    QPalette pal = radio_->palette();
    pal.setColor(QPalette::Highlight, ring);
    pal.setColor(QPalette::WindowText, ring);
    radio_->setPalette(pal);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("label"));
    label_->setWordWrap(true);
    if (!onChanged_)
        label_->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight500().name()));
    row->addWidget(radio_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1);
    connect(radio_, &QRadioButton::clicked, this, [this] {
        radio_->setChecked(isSelected()); // the group's value decides, when the inputs come back
        if (onChanged_)
            onChanged_(value_);
    });
}

QString CustomRadioTile::label() const { return label_->text(); }
bool CustomRadioTile::isSelected() const { return groupValue_ && *groupValue_ == value_; }

SurveyCard::SurveyCard(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("SurveyCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout();
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("survey_title"));
    QFont f = title_->font();
    f.setPixelSize(18);
    f.setWeight(QFont::Black);
    title_->setFont(f);
    header->addWidget(title_, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("survey_close"));
    close->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), std::nullopt, 14, 14)));
    close->setFixedSize(24, 24);
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton { border-radius: 12px; background: %1; }").arg(ColorsManager::grayScaleLight100().name()));
    connect(close, &QToolButton::clicked, this, [this] {
        if (args_.onDismiss)
            args_.onDismiss();
    });
    header->addWidget(close);
    column->addLayout(header);

    auto *chips = new QHBoxLayout();
    chips->setSpacing(8);
    days_ = new QLabel(this);
    days_->setObjectName(QStringLiteral("survey_days_chip"));
    QColor faint = ColorsManager::brandBlue();
    faint.setAlphaF(0.08);
    days_->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 700; background: %2; border-radius: 12px; padding: 3px 10px; }")
                             .arg(ColorsManager::brandBlue().name(), faint.name(QColor::HexArgb)));
    chips->addWidget(days_);
    progress_ = new CustomLoadingWidget(16, ColorsManager::brandBlue(), this);
    progress_->setObjectName(QStringLiteral("survey_progress"));
    chips->addWidget(progress_);
    lock_ = new QLabel(this);
    lock_->setObjectName(QStringLiteral("survey_lock"));
    lock_->setPixmap(ImageHelper::appSvgImage(QStringLiteral("lock"), ColorsManager::grayLight500(), 14, 14));
    lock_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 3px 8px; }").arg(ColorsManager::grayScaleLight100().name()));
    chips->addWidget(lock_);
    chips->addStretch();
    column->addLayout(chips);

    question_ = new QLabel(this);
    question_->setObjectName(QStringLiteral("survey_question"));
    question_->setWordWrap(true);
    QFont qf = question_->font();
    qf.setPixelSize(15);
    qf.setWeight(QFont::DemiBold);
    question_->setFont(qf);
    column->addWidget(question_);

    optionsArea_ = new QWidget(this);
    optionsArea_->setObjectName(QStringLiteral("survey_options"));
    column->addWidget(optionsArea_);
    column->addStretch();

    submit_ = new QPushButton(this);
    submit_->setObjectName(QStringLiteral("survey_submit"));
    submit_->setMinimumHeight(40);
    QColor dim = ColorsManager::brandBlue();
    dim.setAlphaF(0.4);
    submit_->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: 700; background: %1; border: none; border-radius: 10px; }"
                                          " QPushButton:disabled { background: %2; }")
                               .arg(ColorsManager::brandBlue().name(), dim.name(QColor::HexArgb)));
    connect(submit_, &QPushButton::clicked, this, [this] {
        if (submitEnabled() && args_.onSubmit)
            args_.onSubmit();
    });
    column->addWidget(submit_);
    render();
}

void SurveyCard::setArgs(Args args)
{
    args_ = std::move(args);
    laidOutDesktop_.reset();
    render();
}

QString SurveyCard::questionText() const { return question_->text(); }

bool SurveyCard::submitEnabled() const { return !args_.isLocked && !args_.isSubmitting && args_.hasSelection; }

void SurveyCard::render()
{
    title_->setText(tx(u"استفتاء جديد", u"New Survey", u"Yeni Anket"));
    days_->setText(args_.remainingDaysLabel);
    progress_->setVisible(args_.isSubmitting);
    lock_->setVisible(!args_.isSubmitting && args_.isLocked);
    question_->setText(args_.question.trimmed().isEmpty()
                           ? tx(u"ما هي الطريقة الأنسب لعرض إعلانات الصيدليات؟",
                                u"What is the best way to display pharmacy advertisements?",
                                u"Eczane reklamlarını göstermek için en iyi yol nedir?")
                           : args_.question);
    submit_->setText(tx(u"إرسال", u"Submit", u"Gönder"));
    submit_->setEnabled(submitEnabled());
    _buildRadioOptionsLayout(Responsive::isDesktop(this));
}

void SurveyCard::_buildRadioOptionsLayout(bool isDesktop)
{
    laidOutDesktop_ = isDesktop;
    delete optionsArea_->layout();
    qDeleteAll(optionsArea_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    tiles_.clear();
    std::function<void(QString)> onChanged;
    if (!args_.isLocked)
        onChanged = args_.onOptionSelected;
    auto *holder = new QVBoxLayout(optionsArea_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(4);
    WrapRow *wrap = nullptr;
    if (isDesktop) {
        wrap = new WrapRow(optionsArea_);
        SizeConfig::init(this);
        wrap->itemWidth = std::max(80, int(SizeConfig::screenWidth * 0.3 - 50));
        holder->addWidget(wrap);
    }
    for (const QVariantMap &option : args_.options) {
        auto *tile = new CustomRadioTile(option.value(QStringLiteral("label")).toString(), option.value(QStringLiteral("value")).toString(),
                                         args_.selectedValue, onChanged, wrap ? static_cast<QWidget *>(wrap) : optionsArea_);
        tiles_ << tile;
        if (wrap)
            wrap->items << tile;
        else
            holder->addWidget(tile);
    }
}

void SurveyCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (laidOutDesktop_ && *laidOutDesktop_ != Responsive::isDesktop(this))
        _buildRadioOptionsLayout(Responsive::isDesktop(this));
}

void SurveyCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void SurveyCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    StyleHelper::buildBoxDecoration().paint(p, QRectF(rect()), layoutDirection());
}
