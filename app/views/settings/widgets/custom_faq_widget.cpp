/*
 * Shows the questions as cards whose answers unfold under them, with at most one open. A tap goes
 * to toggle, which updates open_ and calls animate for the card that closes and the one that
 * opens. Folding works through the maximum height of the answer label: zero hides it, and an
 * animation moves the limit while the arrow icon flips.
 */
#include "views/settings/widgets/custom_faq_widget.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_tappable.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

CustomFAQWidget::CustomFAQWidget(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    WidthForms &forms = settingsForms(this);
    const QList<std::pair<QString, QString>> questions{
        {tx(u"كيف أضيف صنفا؟", u"How do I add an item?", u"Bir ürün nasıl eklenir?"),
         tx(u"من صفحة الأصناف يمكن اختيار الصنف الذي تريده وإدخال المعلومات المتعلقة به وإضافته.",
            u"From the items page, you can select the item you want, enter its related information, and add it.",
            u"Ürünler sayfasından istediğiniz ürünü seçebilir, ilgili bilgileri girip ekleyebilirsiniz.")},
        {tx(u"كيف أخرج تقرير مبيعات؟", u"How do I generate a sales report?", u"Satış raporu nasıl oluşturulur?"),
         tx(u"اذهب إلى صفحة التقارير واختر تقرير المبيعات، وحدد الفترة الزمنية.",
            u"Go to the reports page, choose the sales report, and specify the time period.",
            u"Raporlar sayfasına gidin, satış raporunu seçin ve zaman dilimini belirtin.")},
        {tx(u"كيف أفعل ميزة التنبيه؟", u"How do I enable the alert feature?", u"Uyarı özelliği nasıl etkinleştirilir?"),
         tx(u"من الإعدادات، يمكنك تفعيل ميزة التنبيه للحركات أو الكميات.",
            u"From the settings, you can enable the alert feature for transactions or quantities.",
            u"Ayarlar kısmından işlem veya miktar uyarı özelliğini etkinleştirebilirsiniz.")},
    };
    // Card i, the tap handler for i and cards_[i] belong together, so the entry must be appended
    // exactly once in each pass.
    for (int i = 0; i < questions.size(); ++i) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("faq_card"));
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(QStringLiteral("#faq_card { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"));
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(16, 14, 16, 14);
        auto *head = new QHBoxLayout;
        auto *question = new QLabel(questions[i].first, card);
        question->setWordWrap(true);
        QFont qf = question->font();
        qf.setWeight(QFont::DemiBold);
        question->setFont(qf);
        forms.pixelSize(question, 16, 14);
        head->addWidget(question, 1);
        auto *arrow = new QLabel(card);
        arrow->setObjectName(QStringLiteral("faq_arrow"));
        arrow->setPixmap(ImageHelper::appSvgImage(QStringLiteral("arrow-down"), QColor::fromRgba(0xFF8E8E93), 18, 18));
        head->addWidget(arrow);
        inner->addLayout(head);
        auto *answer = new QLabel(questions[i].second, card);
        answer->setObjectName(QStringLiteral("faq_answer"));
        answer->setWordWrap(true);
        forms.pixelSize(answer, 14, 12);
        answer->setStyleSheet(QStringLiteral("color: #8E8E93;"));
        // Starts folded. The label stays in the layout and is merely limited to no height, which
        // is the property that animate changes later.
        answer->setMaximumHeight(0);
        inner->addWidget(answer);
        // The index is captured by value, since the loop variable is gone by the time of a tap.
        auto *tap = new AppTappable(card, [this, i] { toggle(i); }, {}, this);
        tap->setObjectName(QStringLiteral("faq_question_%1").arg(i));
        column->addWidget(tap);
        cards_ << Card{answer, arrow};
    }
    column->addStretch(1);
}

// With card 0 open, toggle(2) folds 0 and unfolds 2, and a second toggle(2) leaves none open. An
// index outside the list changes nothing.
void CustomFAQWidget::toggle(int index)
{
    if (index < 0 || index >= cards_.size())
        return;
    if (open_ == index) {
        open_.reset();
        animate(index, false);
        return;
    }
    // Must come before open_ is overwritten, as it still names the card to fold. The two
    // animations then run side by side.
    if (open_)
        animate(*open_, false);
    open_ = index;
    animate(index, true);
}

// Changes only the look of one card; open_ is kept by toggle. The index is not checked here, so
// callers must pass a valid one.
void CustomFAQWidget::animate(int index, bool open)
{
    const Card &card = cards_[index];
    card.arrow->setPixmap(ImageHelper::appSvgImage(open ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down"),
                                                   QColor::fromRgba(0xFF8E8E93), 18, 18));
    auto *label = static_cast<QLabel *>(card.answerBox);
    // The height of wrapped text depends on its width. Measuring at no less than 200 avoids an
    // overly tall result from a narrow label: a width of 150 is measured at 200, and a text height
    // of 51 there gives a target of 55 with the 4 pixels of slack.
    const int target = open ? label->heightForWidth(std::max(label->width(), 200)) + 4 : 0;
    auto *animation = new QPropertyAnimation(label, "maximumHeight", label);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Begins at the current limit, not at a fixed end, so a card tapped in mid-movement carries on
    // from where it is.
    animation->setStartValue(label->maximumHeight());
    animation->setEndValue(target);
    // Once unfolded, the limit is lifted so that an answer which wraps onto more lines in a
    // narrower window isn't cut off at the height measured earlier.
    if (open)
        connect(animation, &QPropertyAnimation::finished, label, [label] { label->setMaximumHeight(QWIDGETSIZE_MAX); });
    // The animation deletes itself when it ends; as a child of the label it also goes away if the
    // label is destroyed first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
