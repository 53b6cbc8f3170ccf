#pragma once

#include "core/helper/currency_helper.h"
#include "core/localization/access_texts.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/money.h"

#include <QColor>
#include <QString>

#include <cmath>

// Texts and signs shared by the cash-box count views.
namespace CashboxTexts {
inline const QString kCurrencySign = QStringLiteral("₪");
inline const QString kMinus = QStringLiteral("\u2212");
inline const QString kLoadFailed = QStringLiteral("تعذر التحميل: ");
inline const QString kSaveFailed = QStringLiteral("تعذر الحفظ: ");
inline const QString kNoPharmacy = QStringLiteral("لا توجد صيدلية محددة");
inline const QString kCancel = QStringLiteral("إلغاء");
inline const QString kEmpty = QStringLiteral("—");

inline QString over() { return tx(u"زيادة", u"over", u"fazla"); }
inline QString shortWord() { return tx(u"عجز", u"short", u"açık"); }
inline QString expectedLabel() { return tx(u"المتوقع حسب البرنامج", u"Expected per the app", u"Sisteme gore beklenen"); }
inline QString countedLabel() { return tx(u"اللي عدّيته", u"What you counted", u"Saydigin tutar"); }
inline QString adjustBalance() { return tx(u"ظبّط الرصيد", u"Adjust balance", u"Bakiyeyi ayarla"); }
// The success of an adjustment says what was done, not the button's command again.
inline QString balanceAdjusted() { return tx(u"تم ضبط الرصيد", u"Balance adjusted", u"Bakiye ayarlandı"); }
inline QString addAnotherBank() { return tx(u"+ أضف بنك تاني", u"+ Add another bank", u"+ Başka banka ekle"); }
inline QString accessDeniedTitle() { return AccessTexts::accessDeniedTitle(); }
inline QString accessDeniedMessage() { return AccessTexts::accessDeniedMessage(); }
} // namespace CashboxTexts

// Over (above 0.005), short (below −0.005) or even, and how each shows.
namespace CashboxLook {
inline int state(double variance) { return Money::compare(variance, 0); }
inline QColor color(double variance)
{
    const int s = state(variance);
    return s > 0 ? ColorsManager::successGreenLight800() : s < 0 ? ColorsManager::errorRed() : ColorsManager::grayLight500();
}
// "+" or "−" (none when even), then the formatted absolute amount.
inline QString signedAmount(double variance)
{
    const int s = state(variance);
    return (s > 0 ? QStringLiteral("+") : s < 0 ? CashboxTexts::kMinus : QString()) +
           CurrencyHelper::formatAmount(std::fabs(variance));
}
inline QString colorCss(const QColor &c, double alpha = 1.0)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}
} // namespace CashboxLook
