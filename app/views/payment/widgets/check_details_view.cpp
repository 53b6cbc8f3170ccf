/*
 * Shows one cheque payment as a read-only stack of bordered sections, in a dialog on desktop
 * windows and in a scrolling page elsewhere. The constructor builds every widget once from its own
 * copy of the payment, so an open view does not follow later changes to it. The cheque's own
 * details come out of a JSON text kept with the payment: chequeData decodes it, chequeEntries
 * turns it into labelled rows, and _buildSection and _buildDetailRow draw those rows like the ones
 * taken straight from the payment's fields.
 */
#include "views/payment/widgets/check_details_view.h"

#include "views/payment/widgets/payment_view_helpers.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "views/payment/widgets/payment_details_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Green marks a returned cheque's header and an incoming cheque; orange marks every other
// direction, an unknown one included.
const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kOrange = QColor::fromRgba(0xFFFF5C00);

QString unavailable()
{
    return tx(u"غير متوفر", u"unavailable", u"müsait değil");
}

// The entry's text form when it is there and not blank (shown untrimmed), else "unavailable".
QString textOrUnavailable(const QVariantMap &data, const char *key)
{
    const QVariant v = data.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return unavailable();
    // A whole number held as a double is printed through qint64, so 1042.0 reads 1042 and a long
    // cheque number does not turn into exponent notation.
    const QString text = v.typeId() == QMetaType::Double && v.toDouble() == double(qint64(v.toDouble()))
                             ? QString::number(qint64(v.toDouble()))
                             : v.toString();
    return text.trimmed().isEmpty() ? unavailable() : text;
}

} // namespace

// payment_ is filled in the initialiser list because the helpers called from the body, such as
// _isRefund and _checkDirection, read it.
CheckDetailsView::CheckDetailsView(Payment payment, QWidget *parent) : QWidget(parent), payment_(std::move(payment))
{
    setObjectName(QStringLiteral("CheckDetailsView"));
    const bool refund = _isRefund();
    const QColor header = refund ? kGreen : ColorsManager::brandBlue();
    const QString direction = _checkDirection();
    const bool incoming = direction == QLatin1String("incoming");
    const QColor dirColor = incoming ? kGreen : kOrange;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("checkHeaderCard"));
    // The object name in the selector keeps the border and tint on the card itself; a bare QFrame
    // rule would also reach the labels inside, as QLabel is a QFrame.
    card->setStyleSheet(QStringLiteral("QFrame#checkHeaderCard{background:%1;border:1px solid %2;border-radius:12px;}")
                            .arg(paymentRgba(header, 0.06), paymentRgba(header, 0.3)));
    auto *head = new QVBoxLayout(card);
    auto *badges = new QHBoxLayout;
    badges->addWidget(_buildBadge(header, refund ? QStringLiteral("↶") : QStringLiteral("🧾"),
                                  refund ? tx(u"مردود شيك", u"Check return", u"İadeyi kontrol et") : tx(u"شيك", u"Check", u"Çek"),
                                  Qt::white, QColor(), QStringLiteral("checkKindBadge")));
    // An alpha of 51 out of 255 is a fifth, so the badge is a pale tint of the colour that its
    // text and border carry in full.
    badges->addWidget(_buildBadge(QColor(dirColor.red(), dirColor.green(), dirColor.blue(), 51),
                                  incoming ? QStringLiteral("↓") : QStringLiteral("↑"), _directionLabel(), dirColor, dirColor,
                                  QStringLiteral("checkDirectionBadge")));
    badges->addStretch(1);
    head->addLayout(badges);
    auto *caption = new QLabel(tx(u"صافي المبلغ", u"Net amount", u"Net Tutar"), card);
    TextStyle{ColorsManager::grayLight500(), 12, 500}.applyTo(caption);
    head->addWidget(caption);
    // Net is the gross amount less the discount, a missing discount counting as 0: 500 with a
    // discount of 20 shows 480 here, while the payment section below still lists 500 and 20.
    auto *net = new QLabel(CurrencyHelper::formatAmount(payment_.amount - payment_.discount.value_or(0)), card);
    net->setObjectName(QStringLiteral("checkNetAmount"));
    TextStyle{header, 24, 700}.applyTo(net);
    head->addWidget(net);
    column->addWidget(card);

    column->addWidget(_buildSection(chequeEntries(payment_), tx(u"بيانات الشيك", u"Check Data", u"Çek Verisi"),
                                    QStringLiteral("checkDataSection")));

    QList<_DetailEntry> pay{
        {QStringLiteral("🧾"), tx(u"رقم الإيصال", u"Receipt number", u"Makbuz numarası"), paymentReceiptNumber(payment_.id)},
        {QStringLiteral("🕘"), tx(u"التاريخ", u"Date", u"Tarih"), formatPaymentDate(payment_.createdAt)},
        {QStringLiteral("💰"), tx(u"المبلغ", u"Amount", u"Tutar"), CurrencyHelper::formatAmount(payment_.amount)}};
    // Optional rows are left out rather than shown as unavailable: a discount of 0 or an empty
    // document number adds no row.
    if (payment_.discount.value_or(0) > 0)
        pay << _DetailEntry{QStringLiteral("%"), tx(u"الخصم", u"Discount", u"İndirim"), CurrencyHelper::formatAmount(*payment_.discount)};
    if (payment_.bondNumber && !payment_.bondNumber->isEmpty())
        pay << _DetailEntry{QStringLiteral("📄"), tx(u"رقم السند", u"Document Number", u"Belge Numarası"), *payment_.bondNumber};
    column->addWidget(_buildSection(pay, tx(u"الدفع", u"Payment", u"Ödeme"), QStringLiteral("checkPaymentSection")));
    if (payment_.notes && !payment_.notes->isEmpty())
        column->addWidget(_buildSection({{QStringLiteral("📝"), tx(u"الملاحظات", u"Notes", u"Notlar"), *payment_.notes}},
                                        tx(u"الملاحظات", u"Notes", u"Notlar"), QStringLiteral("checkNotesSection")));
    // _isRefund has established that parentId holds a non-empty value, so it can be dereferenced
    // without another check.
    if (refund) {
        const QString returns = tx(u"مردود للشيك", u"Return of the check", u"Çekin iadesi");
        column->addWidget(_buildSection({{QStringLiteral("↶"), returns, DisplayNumber::of(*payment_.parentId)}}, returns, QStringLiteral("checkReturnSection")));
    }
    column->addStretch(1);
}

// Decodes the JSON again on each call; nothing is cached. The constructor goes through it twice,
// for the direction and for its label.
QVariantMap CheckDetailsView::_checkData() const
{
    return chequeData(payment_);
}

// Peels off one layer of encoding per pass and stops at the first object. Each failure gives an
// empty map, so callers need no error path: their lookups find nothing and the rows fall back to
// the unavailable text.
QVariantMap CheckDetailsView::chequeData(const Payment &payment)
{
    if (!payment.bankCheckData || payment.bankCheckData->isEmpty())
        return {};
    // Older rows carry the details encoded more than once: the text is decoded until it is an object.
    QByteArray text = payment.bankCheckData->toUtf8();
    // Three passes allow for an object that was wrapped in a string up to twice. With one
    // wrapping, the first pass yields the inner text and the second the object; text that is still
    // a string after the third gives an empty map.
    for (int decodings = 0; decodings < 3; ++decodings) {
        // QJsonDocument takes only an array or an object at the top level, so brackets are added
        // to let a bare string through as the single element.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
        // Malformed text leaves a null document, blank text an empty array, and text such as 1,2
        // an array of two; all are rejected.
        if (!doc.isArray() || doc.array().size() != 1)
            return {};
        const QJsonValue value = doc.array().first();
        if (value.isObject())
            return value.toObject().toVariantMap();
        if (!value.isString())
            return {};
        text = value.toString().toUtf8();
    }
    return {};
}

QList<_DetailEntry> CheckDetailsView::chequeEntries(const Payment &payment)
{
    const QVariantMap data = chequeData(payment);
    return {{QStringLiteral("#"), tx(u"رقم الشيك", u"Check Number", u"Çek Numarası"), textOrUnavailable(data, "check_number")},
            {QStringLiteral("📅"), tx(u"شيك", u"Check", u"Çek") + QStringLiteral(" - ") + tx(u"التاريخ", u"Date", u"Tarih"),
             _coerceCheckDate(data.value(QStringLiteral("check_date")))},
            {QStringLiteral("👤"), tx(u"اسم حامل الشيك", u"Check Holder Name", u"Çek Sahibi Adı"),
             textOrUnavailable(data, "check_holder_name")},
            {QStringLiteral("🏦"), tx(u"بنكي", u"Bank", u"Banka"), textOrUnavailable(data, "bank_name")}};
}

// A missing or non-string direction becomes "unknown", which the constructor draws with the up
// arrow.
QString CheckDetailsView::_checkDirection() const
{
    const QVariant v = _checkData().value(QStringLiteral("check_direction"));
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("unknown");
}

bool CheckDetailsView::_isRefund() const
{
    return payment_.parentId && !payment_.parentId->isEmpty();
}

QString CheckDetailsView::_directionLabel() const
{
    return paymentCheckDirectionArabic(_checkDirection());
}

// Reads only the date part of the text: 2026-03-05T23:30:00Z gives 2026-03-05, with no shift to
// the local time zone.
QString CheckDetailsView::_coerceCheckDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return unavailable();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return unavailable();
    // An ISO-8601 date or date-time; a blank may stand for the T.
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (m.hasMatch()) {
        // The pattern checks digits only, so the calendar check is left to QDate: 2026-02-30
        // matches but is invalid, and falls through to be shown as text.
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Group 4 is empty when there is no time part. An hour such as 25 spoils the whole value,
        // and missing seconds count as 0.
        const bool timeOk = m.captured(4).isEmpty() ||
                            QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt()).isValid();
        if (d.isValid() && timeOk)
            return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
    }
    return text;
}

// An invalid border colour means no border, which is how the cheque-kind badge is drawn.
QWidget *CheckDetailsView::_buildBadge(const QColor &fill, const QString &icon, const QString &text, const QColor &textColor,
                                       const QColor &border, const QString &name)
{
    auto *badge = new QLabel(icon + QLatin1Char(' ') + text, this);
    badge->setObjectName(name);
    badge->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border:%3;border-radius:10px;padding:3px 10px;font-weight:bold;}")
                             .arg(paymentRgba(fill, fill.alphaF()), textColor.name(),
                                  border.isValid() ? QStringLiteral("1px solid %1").arg(border.name()) : QStringLiteral("none")));
    return badge;
}

// The row has no parent until _buildSection adds it to the section's layout, which makes the
// section its owner.
QWidget *CheckDetailsView::_buildDetailRow(const _DetailEntry &entry)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 6, 0, 6);
    auto *icon = new QLabel(entry.icon, row);
    TextStyle{ColorsManager::grayLight500(), 13, 400}.applyTo(icon);
    h->addWidget(icon);
    auto *label = new QLabel(entry.label, row);
    label->setFixedWidth(120);
    TextStyle{ColorsManager::grayLight500(), 13, 500}.applyTo(label);
    h->addWidget(label);
    auto *value = new QLabel(entry.value, row);
    value->setObjectName(QStringLiteral("entryValue"));
    // The value labels share one object name, so this property tells which entry a label belongs
    // to.
    value->setProperty("entryLabel", entry.label);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setWordWrap(true);
    TextStyle{ColorsManager::blackText(), 13, 600}.applyTo(value);
    h->addWidget(value, 1);
    return row;
}

QWidget *CheckDetailsView::_buildSection(const QList<_DetailEntry> &entries, const QString &title, const QString &name)
{
    auto *section = new QFrame(this);
    section->setObjectName(name);
    section->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid %2;border-radius:12px;}").arg(name, ColorsManager::grayLight300().name()));
    auto *column = new QVBoxLayout(section);
    auto *heading = new QLabel(title, section);
    TextStyle{ColorsManager::grayLight500(), 14, 700}.applyTo(heading);
    column->addWidget(heading);
    for (int i = 0; i < entries.size(); ++i) {
        // A line goes before each row but the first, so four entries get three separators and a
        // single entry none.
        if (i > 0) {
            auto *line = new QFrame(section);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight300().name()));
            column->addWidget(line);
        }
        column->addWidget(_buildDetailRow(entries[i]));
    }
    return section;
}

// The title bar sits outside the scroll area, so the back button stays in place while the cheque
// scrolls.
_CheckDetailsScreen::_CheckDetailsScreen(Payment payment, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_CheckDetailsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(paymentBackButton(this));
    auto *title = new QLabel(tx(u"بيانات الشيك", u"Check Data", u"Çek Verisi"), this);
    title->setObjectName(QStringLiteral("checkDetailsTitle"));
    TextStyle{ColorsManager::blackText(), 18, 700}.applyTo(title);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget(scroll);
    auto *inner = new QVBoxLayout(holder);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->addWidget(new CheckDetailsView(std::move(payment), holder));
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
}

// Returns without waiting: dialog and page both run as tasks whose result is dropped. The payment
// is copied into the new view, so the caller's object need not outlive the call.
void showCheckDetails(QWidget *context, const Payment &payment)
{
    if (Responsive::isDesktop(context)) {
        QCoro::connect(CustomAlertMixin::showAlert(context, new CheckDetailsView(payment), 0.5), context, [](const QVariant &) {});
        return;
    }
    // The application is the receiver here and not context, so the connection does not depend on
    // the widget that opened the page still being there.
    QCoro::connect(NavigationRoutes::jump(new _CheckDetailsScreen(payment)), QCoreApplication::instance(), [](const QVariant &) {});
}
