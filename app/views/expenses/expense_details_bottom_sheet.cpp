/*
 * Builds a read-only sheet for one expense and opens it as a modal. The static show() wraps the
 * construction in a builder that AppSheet calls, and the constructor then assembles the header,
 * amount card, image, detail rows and description from its own copy of the expense. Parts whose
 * data is missing are left out during construction, and nothing is refreshed afterwards, so a
 * changed expense needs a new sheet. Edit and delete are not carried out here: the buttons close
 * the modal and then call the opener's callbacks.
 */
#include "views/expenses/expense_details_bottom_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/label_tables.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "views/expenses/expense_widgets.h"
#include "core/widgets/label_sides.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Used by the date rows of the sheet. formatDate swaps MMM for the month name of the language
// shown, so 3 February 2026 reads "Feb 03, 2026" in English.
const QString kDatePattern = QStringLiteral("MMM dd, yyyy");
}

// The header is added to the outer column and the rest to the scroll area, so the title and its
// buttons stay visible while long content scrolls.
ExpenseDetailsBottomSheet::ExpenseDetailsBottomSheet(ExpenseModel expense, std::function<void()> onEdit,
                                                     std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), expense_(std::move(expense)), onEdit_(std::move(onEdit)), onDelete_(std::move(onDelete))
{
    setObjectName(QStringLiteral("ExpenseDetailsBottomSheet"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    column->addWidget(_buildHeader());
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *rows = new QVBoxLayout(body);
    rows->addWidget(_buildAmountCard());
    // Both tests are needed here because _buildExpenseImage dereferences the optional without
    // checking it. The description below follows the same rule.
    if (expense_.image && !expense_.image->isEmpty())
        rows->addWidget(_buildExpenseImage());
    rows->addWidget(_buildDetailsSection());
    if (expense_.description && !expense_.description->isEmpty())
        rows->addWidget(_buildDescriptionSection());
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The height comes from the parent's window, else from the primary screen, else from the
    // fallback of 720. A window 800 high gives a minimum of 680; one 1000 high gives 850, which is
    // cut to 700 and so equals the maximum, fixing the height.
    const int windowHeight = parent && parent->window() ? parent->window()->height() : (screen ? screen->availableGeometry().height() : 720);
    setMinimumHeight(std::min(700, static_cast<int>(windowHeight * 0.85)));
    setMaximumHeight(700);
}

// The expense and both callbacks are copied into the builder, so the caller's objects need not
// outlive this call.
void ExpenseDetailsBottomSheet::show(QWidget *context, ExpenseModel expense, std::function<void()> onEdit, std::function<void()> onDelete)
{
    // A QPointer turns null if the window is destroyed before the builder runs; the constructor
    // then falls back to the screen height.
    QPointer<QWidget> window = context ? context->window() : nullptr;
    auto builder = [expense, onEdit, onDelete, window]() -> QWidget * {
        auto *sheet = new ExpenseDetailsBottomSheet(expense, onEdit, onDelete, window);
        // The window is passed as parent just so that the constructor can read its height.
        // Detaching afterwards hands out a sheet without a parent, so from here on the receiver of
        // the pointer has to own it.
        sheet->setParent(nullptr);
        return sheet;
    };
    // The coroutine lambda captures nothing and gets its data as parameters. Parameters are copied
    // into the coroutine frame, whereas captures would live in the temporary lambda and be gone
    // when the coroutine resumes after this statement.
    startDetached([](QWidget *ctx, AppSheet::Builder b) -> QCoro::Task<void> { co_await AppSheet::show(ctx, std::move(b)); }(context, builder));
}

int ExpenseDetailsBottomSheet::_dayCount() const
{
    return expense_.accrualWindowDays();
}

QWidget *ExpenseDetailsBottomSheet::_buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    auto *name = new QLabel(expenseNameLabel(expense_.name, &AppLocalizations::forActiveLanguage()), header);
    name->setObjectName(QStringLiteral("expenseDetailsName"));
    name->setWordWrap(true);
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    name->setFont(bold);
    titles->addWidget(name);
    auto *badge = new QLabel(ExpenseViews::typeLabel(expense_.type), header);
    badge->setObjectName(QStringLiteral("expenseDetailsTypeBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel{color:#0277BF;background:rgba(2,119,191,0.1);border-radius:6px;padding:2px 8px;}"));
    titles->addWidget(badge, 0, Qt::AlignLeading);
    row->addLayout(titles, 1);
    // Shared by the three header buttons. The action is captured by value because it has to
    // outlive both this function and the button.
    auto button = [header, row](const QString &objectName, const QString &glyph, const QString &tip, std::function<void()> action) {
        auto *b = new QPushButton(glyph, header);
        b->setObjectName(objectName);
        b->setFlat(true);
        b->setToolTip(tip);
        QObject::connect(b, &QPushButton::clicked, header, [b, action] {
            // Close first, then hand over to the opener.
            ModalLayer::close(b);
            // The zero timer runs the action in a later turn of the event loop, after the click
            // handler has returned. It holds its own copy of the action and has no context object,
            // so it still fires if the button has been deleted by then.
            if (action)
                QTimer::singleShot(0, [action] { action(); });
        });
        row->addWidget(b);
    };
    // An opener that passes no callback gets no button, so the sheet can also be shown purely for
    // reading.
    if (onEdit_)
        button(QStringLiteral("expenseDetailsEdit"), QStringLiteral("✎"), tx(u"تعديل", u"Edit", u"Düzenle"), onEdit_);
    if (onDelete_)
        button(QStringLiteral("expenseDetailsDelete"), QStringLiteral("🗑"), tx(u"حذف", u"Delete", u"Sil"), onDelete_);
    // The empty action makes this button close the sheet and do nothing more.
    button(QStringLiteral("expenseDetailsClose"), QStringLiteral("✕"), QString(), {});
    return header;
}

QWidget *ExpenseDetailsBottomSheet::_buildAmountCard()
{
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("expenseAmountCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QWidget#expenseAmountCard{background:rgba(2,119,191,0.08);border-radius:12px;}"));
    auto *column = new QVBoxLayout(card);
    column->addWidget(new QLabel(tx(u"اجمالي الرصيد", u"Total Balance", u"Toplam Bakiye"), card));
    auto *total = new QLabel(CurrencyHelper::formatAmount(expense_.total), card);
    total->setObjectName(QStringLiteral("expenseDetailsTotal"));
    QFont big = total->font();
    big.setBold(true);
    big.setPixelSize(26);
    total->setFont(big);
    column->addWidget(total);
    const int days = _dayCount();
    // With a single day the daily amount would equal the total, so the row is left out. The test
    // also keeps a zero day count away from the division. A total of 280 over 28 days shows 10 per
    // day.
    if (days > 1) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(tx(u"المبلغ اليومي", u"Daily Amount", u"Günlük Tutar"), card));
        auto *daily = new QLabel(CurrencyHelper::formatAmount(expense_.total / days), card);
        daily->setObjectName(QStringLiteral("expenseDetailsDaily"));
        row->addWidget(daily, 1);
        auto *badge = new QLabel(QString::number(days) + QLatin1Char(' ') + tx(u"أيام", u"days", u"gün"), card);
        badge->setObjectName(QStringLiteral("expenseDetailsDays"));
        badge->setStyleSheet(QStringLiteral("QLabel{background:rgba(2,119,191,0.15);border-radius:6px;padding:2px 8px;}"));
        row->addWidget(badge);
        column->addLayout(row);
    }
    return card;
}

QWidget *ExpenseDetailsBottomSheet::_buildExpenseImage()
{
    const std::optional<QPixmap> picture = ExpenseViews::decodeImage(*expense_.image);
    // Image text that cannot be decoded still gets a box: width 0 leaves the width to the layout,
    // and the height is 120.
    if (!picture)
        return ExpenseViews::placeholderImage(0, 120, this);
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("expenseDetailsImage"));
    const int width = 560;
    // Scales until the picture covers 560 × 220, then keeps the top left part. A 1000 × 1000
    // picture becomes 560 × 560 and loses its lower 340 rows. The std::min calls keep the copied
    // rectangle inside the scaled picture.
    const QPixmap scaled = picture->scaled(width, 220, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    image->setPixmap(scaled.copy(0, 0, std::min(width, scaled.width()), std::min(220, scaled.height())));
    image->setMaximumHeight(220);
    image->setAlignment(Qt::AlignCenter);
    return image;
}

// The value label gets the given object name and the caption the same name with "_label". Neither
// has a parent at first; they get one from the widget that owns the rows layout, so rows must
// already be installed on a widget or be added to one later.
void ExpenseDetailsBottomSheet::_buildDetailRow(QVBoxLayout *rows, const QString &name, const QString &label, const QString &value)
{
    auto *row = new QHBoxLayout;
    auto *l = new QLabel(label);
    l->setObjectName(name + QStringLiteral("_label"));
    l->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight500().name()));
    row->addWidget(l);
    row->addStretch(1);
    auto *v = new QLabel(value);
    v->setObjectName(name);
    v->setWordWrap(true);
    alignBySides(v, Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(v);
    rows->addLayout(row);
}

QWidget *ExpenseDetailsBottomSheet::_buildDetailsSection()
{
    // Created without a parent; _buildSection adopts it at the end of this method.
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    _buildDetailRow(rows, QStringLiteral("expenseRowName"), tx(u"اسم المصروف", u"Expense Name", u"Gider Adı"),
                    expenseNameLabel(expense_.name, &AppLocalizations::forActiveLanguage()));
    _buildDetailRow(rows, QStringLiteral("expenseRowType"), tx(u"النوع", u"Type", u"Tür"), ExpenseViews::typeLabel(expense_.type));
    if (expense_.fromDate)
        _buildDetailRow(rows, QStringLiteral("expenseRowFrom"), tx(u"بداية الاحتساب", u"Calculation start", u"Hesaplama başlangıcı"),
                        ExpenseViews::formatDate(*expense_.fromDate, kDatePattern));
    // The type is trimmed and lower-cased before comparing, so " Custom " matches too. For other
    // types an end date is not shown here even if one is stored; the window row below covers the
    // period.
    if (expense_.type.trimmed().toLower() == QLatin1String("custom") && expense_.toDate)
        _buildDetailRow(rows, QStringLiteral("expenseRowTo"), tx(u"إلى تاريخ", u"To Date", u"Bitiş Tarihi"),
                        ExpenseViews::formatDate(*expense_.toDate, kDatePattern));
    // Where the total counts: the days it is spread over and the months those fall in, which the
    // statements and the balance sheet's prepaid and accrued expenses read.
    if (const QString window = ExpenseViews::accrualWindowText(expense_); !window.isEmpty()) {
        // One test decides both rows: accrualWindowText is empty when the first or last accrual
        // day is invalid, and then the months are left out as well.
        _buildDetailRow(rows, QStringLiteral("expenseRowWindow"), tx(u"يُوزَّع على", u"Spread over", u"Dağıtıldığı dönem"), window);
        _buildDetailRow(rows, QStringLiteral("expenseRowMonths"), tx(u"يُحتسب في", u"Counts in", u"Sayıldığı aylar"),
                        ExpenseViews::accrualMonthsText(expense_));
    }
    if (expense_.dueDate)
        _buildDetailRow(rows, QStringLiteral("expenseRowDue"), tx(u"تاريخ الاستحقاق", u"Due date", u"Son ödeme tarihi"),
                        ExpenseViews::formatDate(*expense_.dueDate, kDatePattern));
    // Unlike the other dates, createdAt is not optional, so this row needs no check.
    _buildDetailRow(rows, QStringLiteral("expenseRowCreated"), tx(u"تاريخ الإنشاء", u"Creation Date", u"Oluşturulma Tarihi/Saati"),
                    ExpenseViews::formatDate(expense_.createdAt, kDatePattern));
    if (expense_.userName && !expense_.userName->isEmpty())
        _buildDetailRow(rows, QStringLiteral("expenseRowAddedBy"), tx(u"أُضيف بواسطة", u"Added by", u"Ekleyen"), *expense_.userName);
    return _buildSection(QStringLiteral("expenseDetailsSection"), QStringLiteral("ℹ"),
                         tx(u"تفاصيل المصروف", u"Expense Details", u"Gider detayları"), content);
}

QWidget *ExpenseDetailsBottomSheet::_buildDescriptionSection()
{
    // The constructor calls this method only for a description that is present and not empty,
    // which makes the dereference valid.
    auto *text = new QLabel(*expense_.description);
    text->setObjectName(QStringLiteral("expenseDetailsDescription"));
    text->setWordWrap(true);
    return _buildSection(QStringLiteral("expenseDescriptionSection"), QStringLiteral("📝"), tx(u"الوصف", u"Description", u"Açıklama"),
                         text);
}

// Takes over content by making it a child of the new section, so the caller must not delete it or
// place it elsewhere.
QWidget *ExpenseDetailsBottomSheet::_buildSection(const QString &name, const QString &icon, const QString &title, QWidget *content)
{
    auto *section = new QWidget(this);
    section->setObjectName(name);
    section->setAttribute(Qt::WA_StyledBackground);
    // The name doubles as the stylesheet id, which limits the border to the section itself; a bare
    // QWidget rule would also reach the widgets inside. It must therefore be a plain identifier
    // without spaces.
    section->setStyleSheet(QStringLiteral("QWidget#%1{border:1px solid %2;border-radius:12px;}")
                               .arg(name, ColorsManager::grayLight500().lighter(160).name()));
    auto *column = new QVBoxLayout(section);
    auto *heading = new QLabel(icon + QLatin1Char(' ') + title, section);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    content->setParent(section);
    column->addWidget(content);
    return section;
}
