/*
 * Edits one manual invoice, whose texts and item rows live in the widgets themselves: _current()
 * reads them into a ManualInvoice whenever the totals, the preview or a save need it. Changes to
 * the fields lead to refresh(), which redraws what is derived from them. The item search goes from
 * its field through a delay timer to runSearch(), whose answer counts only while its sequence
 * number is the latest. _save() stores the invoice through the service, keeps the returned id and,
 * if asked, passes the stored invoice on to _deliver(). The form column has to be built before the
 * constructor can fill it.
 */
#include "views/manual_invoices/screens/manual_invoice_form_screen.h"

#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/manual_invoices/manual_invoice_pdf.h"
#include "views/manual_invoices/widgets/manual_invoice_failure_text.h"
#include "views/manual_invoices/widgets/manual_invoice_preview.h"
#include "views/manual_invoices/widgets/manual_invoice_session.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace {

// Width of this screen in pixels from which the preview stands beside the form; below it the
// preview sits inside the form column.
constexpr int kWideFrom = 1100;
// Limit of the visible result list. Further answers stay in results_ undisplayed; since the list
// is filled from the start of results_, a list row is also an index into it.
constexpr int kShownResults = 8;

// Pads day and month to two digits: day 5 of month 3 gives 05/03 before the year. arg() writes
// ASCII digits whatever the interface language.
QString dayText(const QDate &day)
{
    return QStringLiteral("%1/%2/%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #616161;"));
    return label;
}

// Fixes the height to the given number of text lines in the field's font plus 14 px: with a line
// spacing of 17 px, 4 lines give 17 * 4 + 14 = 82 px. Longer text scrolls inside the field.
QPlainTextEdit *multiLine(int lines, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    // Tab moves on to the next field; without this a QPlainTextEdit would insert a tab character.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(line * lines + 14);
    return edit;
}

// A label above its field.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent, const QString &hint = {})
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(caption(label, box));
    // The field may arrive without a parent; from here the box owns it. The hint reaches only the
    // two text editor types and is ignored for other fields, such as the date button.
    field->setParent(box);
    if (auto *line = qobject_cast<QLineEdit *>(field); line && !hint.isEmpty())
        line->setPlaceholderText(hint);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(field); edit && !hint.isEmpty())
        edit->setPlaceholderText(hint);
    column->addWidget(field);
    return box;
}

} // namespace

// The enum value is used as an index, so the order of the names must follow the enumerators, and a
// new enumerator needs a name here too; value 1 gives "ManualInvoiceSaveThen.pdf".
QString toString(ManualInvoiceSaveThen then)
{
    static const char *const names[] = {"stay", "pdf", "print"};
    return QStringLiteral("ManualInvoiceSaveThen.") + QLatin1String(names[int(then)]);
}

// Reads a number as the user typed it and reports no error: empty, unreadable or non-finite text
// counts as 0. A comma is taken as the decimal point, so "12,5" gives 12.5. There are no group
// separators: "1,234.5" turns into "1.234.5", which does not parse and gives 0.
double parseNumber(const QString &text)
{
    QString t = ArabicDigitsInputFormatter::convert(text.trimmed());
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Writes a number for an input field without a needless fraction: 5.0 gives "5", while 2.75 takes
// the second path, which uses the fewest digits that read back as the same double. The limit of
// 1e15 keeps whole numbers within what a double holds exactly and well inside qint64.
QString _LineEditor::_plain(double number)
{
    if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

// Read from the widgets at each call, so a quantity or price that cannot be parsed counts as 0.
// The product id comes from the creation of the row and stays even if the user rewrites the name.
ManualInvoiceLine _LineEditor::toLine() const
{
    return ManualInvoiceLine{productId, name->toPlainText().trimmed(), parseNumber(quantity->text()),
                             parseNumber(price->text())};
}

// Without an invoice the form starts a new one and offers nextNumber; for an existing invoice
// nextNumber is not used. Both services are kept by reference and must outlive the screen.
ManualInvoiceFormScreen::ManualInvoiceFormScreen(QString organizationId, std::optional<ManualInvoice> invoice,
                                                 ManualInvoicesService &service, PharmacySealsService &sealsService,
                                                 QString nextNumber, QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), service_(service), sealsService_(sealsService)
{
    setObjectName(QStringLiteral("ManualInvoiceFormScreen"));
    // This has to come before buildFormColumn(), which hands the two print flags to the seals
    // card. An invoice stored without a date gets today's.
    if (invoice) {
        invoiceId_ = invoice->id;
        isNew_ = false;
        invoiceDate_ = invoice->invoiceDate.value_or(QDate::currentDate());
        printStamp_ = invoice->showStamp;
        printSignature_ = invoice->showSignature;
    }
    searchTimer_.setSingleShot(true);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("mi-back"));
    back->setIcon(style()->standardIcon(layoutDirection() == Qt::RightToLeft ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
    connect(back, &QToolButton::clicked, this, [this] { AppNavigator::pop(QVariant()); });
    bar->addWidget(back);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("mi-title"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(18);
    title_->setFont(big);
    bar->addWidget(title_, 1);
    page->addLayout(bar);

    auto *bodyBox = new QWidget(this);
    body_ = new QBoxLayout(QBoxLayout::LeftToRight, bodyBox);
    body_->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(bodyBox);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(buildFormColumn());
    body_->addWidget(scroll_, 1);
    page->addWidget(bodyBox, 1);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(12, 8, 12, 12);
    struct Action {
        const char *key;
        QString label;
        QStyle::StandardPixmap icon;
        ManualInvoiceSaveThen then;
    };
    const QList<Action> list{
        {"mi-save", tx(u"حفظ", u"Save", u"Kaydet"), QStyle::SP_DialogSaveButton, ManualInvoiceSaveThen::stay},
        {"mi-save-pdf", tx(u"حفظ وPDF", u"Save & PDF", u"Kaydet ve PDF"), QStyle::SP_FileIcon, ManualInvoiceSaveThen::pdf},
        {"mi-save-print", tx(u"حفظ وطباعة", u"Save & print", u"Kaydet ve yazdır"), QStyle::SP_DialogApplyButton,
         ManualInvoiceSaveThen::print},
    };
    for (const Action &a : list) {
        auto *button = new QPushButton(style()->standardIcon(a.icon), a.label, this);
        button->setObjectName(QLatin1String(a.key));
        button->setProperty("kind", a.then == ManualInvoiceSaveThen::print ? "primary" : "outlined");
        // Copied because a refers into a list local to the constructor, while the lambda runs on a
        // later click.
        const ManualInvoiceSaveThen then = a.then;
        connect(button, &QPushButton::clicked, this, [this, then] { startDetached(_save(then), this); });
        actions->addWidget(button, 1);
        actions_ << button;
    }
    page->addLayout(actions);

    // Filling the fields.
    if (invoice) {
        // The change signals of these fields are connected further down, after the filling, so
        // opening an invoice does not run refresh() once per field.
        header_->setPlainText(invoice->headerText);
        titleField_->setText(invoice->title);
        number_->setText(invoice->invoiceNumber);
        customer_->setText(invoice->customerName);
        // No discount is shown as an empty field, which parseNumber() reads back as 0, so the
        // value survives a save unchanged.
        discount_->setText(invoice->discount == 0 ? QString() : _LineEditor::_plain(invoice->discount));
        notes_->setPlainText(invoice->notes);
        footer_->setPlainText(invoice->footerText);
        // addLineRow() and not _addLine(), which would also reset the search and move the focus to
        // it for each stored line.
        for (const ManualInvoiceLine &line : invoice->lines)
            addLineRow(line);
    } else {
        header_->setPlainText(_pharmacyHeader());
        number_->setText(nextNumber);
    }
    applyTitle();
    // Every change of a field redraws the totals and feeds the preview.
    for (QLineEdit *field : {titleField_, number_, customer_, discount_})
        connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    for (QPlainTextEdit *field : {header_, notes_, footer_})
        connect(field, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    connect(&activeLanguageObs(), &ObservableBase::changed, this, [this] { applyTitle(); });
    relayout();
    refresh();
}

ManualInvoiceFormScreen::~ManualInvoiceFormScreen()
{
    searchTimer_.stop();
}

// Default top text for a new invoice: the organization's name and phone on separate lines, with
// blank parts left out, so a missing phone gives the name alone. No role, no organization or an
// exception gives empty text, and the user can still type the header by hand.
QString ManualInvoiceFormScreen::_pharmacyHeader() const
{
    try {
        const std::optional<Roles> role = manualInvoicesCurrentRole();
        if (!role || !role->organization)
            return {};
        QStringList parts;
        for (const std::optional<QString> &part : {role->organization->name, role->organization->phoneNum}) {
            const QString text = part.value_or(QString()).trimmed();
            if (!text.isEmpty())
                parts << text;
        }
        return parts.join(QLatin1Char('\n'));
    } catch (...) {
        return {};
    }
}

// Runs at the start, after a successful save and on a language change. The page title looks at
// invoiceId_, so it turns to editing once a new invoice has been stored. isNew_ tells how the form
// was opened and is not changed by a save; the default invoice title goes only into an empty field
// of such a form, so a title the user typed is kept.
void ManualInvoiceFormScreen::applyTitle()
{
    title_->setText(invoiceId_.isEmpty() ? tx(u"فاتورة يدوية جديدة", u"New manual invoice", u"Yeni manuel fatura")
                                         : tx(u"تعديل الفاتورة اليدوية", u"Edit manual invoice", u"Manuel faturayı düzenle"));
    if (isNew_ && titleField_->text().isEmpty())
        titleField_->setText(tx(u"فاتورة مبيعات", u"Sales invoice", u"Satış faturası"));
}

QWidget *ManualInvoiceFormScreen::section(const QList<QWidget *> &children)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("mi-section"));
    // The selector names this one frame. QLabel is a QFrame too, so a plain QFrame rule would draw
    // the border around each caption inside as well.
    box->setStyleSheet(QStringLiteral("QFrame#mi-section { border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    // The children are placed in list order and become the property of the box, which itself has
    // no parent until the caller adds it to a layout.
    for (QWidget *child : children) {
        child->setParent(box);
        column->addWidget(child);
    }
    return box;
}

QLineEdit *ManualInvoiceFormScreen::numberField(const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Arabic-Indic and Persian digits become ASCII; only digits, point and comma stay.
    connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        static const QRegularExpression other(QStringLiteral("[^0-9.,]"));
        QString cleaned = ArabicDigitsInputFormatter::convert(text);
        cleaned.remove(other);
        if (cleaned != text) {
            // setText() moves the cursor to the end, so it is put back by the number of characters
            // removed before it is lost: "12x" with the cursor at 3 becomes "12", and 3 - 1 = 2.
            const int cursor = field->cursorPosition() - int(text.size() - cleaned.size());
            field->setText(cleaned);
            field->setCursorPosition(std::max(0, cursor));
        }
    });
    return field;
}

// Creates the form's input fields along with their layout, so nothing may read or fill them
// earlier. The captions are fixed in the language active at this moment.
QWidget *ManualInvoiceFormScreen::buildFormColumn()
{
    auto *outer = new QWidget;
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(12, 0, 12, 12);
    auto *columnBox = new QWidget(outer);
    // The column takes nearly all the width, through its stretch of 100 against 1 on either side,
    // until it reaches 920 px; from there the two side stretches centre it.
    columnBox->setMaximumWidth(920);
    formColumn_ = new QVBoxLayout(columnBox);
    formColumn_->setContentsMargins(0, 0, 0, 0);
    formColumn_->setSpacing(12);
    centre->addStretch(1);
    centre->addWidget(columnBox, 100);
    centre->addStretch(1);

    auto *note = new QLabel(QStringLiteral("ⓘ  ") +
                                tx(u"هذه الفاتورة للطباعة فقط: لا تدخل في المخزون ولا الصندوق ولا أي رصيد.",
                                   u"This invoice is for printing only: it does not touch stock, the cashbox or any balance.",
                                   u"Bu fatura yalnızca yazdırma içindir: stoku, kasayı veya herhangi bir bakiyeyi etkilemez."),
                            columnBox);
    note->setWordWrap(true);
    formColumn_->addWidget(note);

    header_ = multiLine(4, nullptr);
    header_->setObjectName(QStringLiteral("mi-header"));
    titleField_ = new QLineEdit;
    titleField_->setObjectName(QStringLiteral("mi-title-field"));
    number_ = new QLineEdit;
    number_->setObjectName(QStringLiteral("mi-number"));
    date_ = new QPushButton;
    date_->setObjectName(QStringLiteral("mi-date"));
    date_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(date_, &QPushButton::clicked, this, [this] { startDetached(_pickDate(), this); });
    customer_ = new QLineEdit;
    customer_->setObjectName(QStringLiteral("mi-customer"));
    auto *row = new QWidget;
    auto *rowLayout = new QBoxLayout(QBoxLayout::LeftToRight, row);
    // relayout() finds this layout by its object name to switch it between a row and a column, so
    // the two names must stay the same.
    rowLayout->setObjectName(QStringLiteral("mi-responsive-row"));
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    rowLayout->addWidget(labelled(tx(u"عنوان الفاتورة", u"Invoice title", u"Fatura başlığı"), titleField_, row), 1);
    rowLayout->addWidget(labelled(tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), number_, row), 1);
    rowLayout->addWidget(labelled(tx(u"التاريخ", u"Date", u"Tarih"), date_, row), 1);
    formColumn_->addWidget(section(
        {labelled(tx(u"أعلى الفاتورة", u"Top of the invoice", u"Faturanın üst kısmı"), header_, nullptr,
                  tx(u"الاسم، الهاتف، العنوان… (أي اسم، كل معلومة بسطر)", u"Name, phone, address… (any name, one item per line)",
                     u"Ad, telefon, adres… (herhangi bir ad, her bilgi bir satırda)")),
         row, labelled(tx(u"اسم الزبون", u"Customer Name", u"Müşteri Adı"), customer_, nullptr)}));

    formColumn_->addWidget(buildItemsSection());

    notes_ = multiLine(3, nullptr);
    notes_->setObjectName(QStringLiteral("mi-notes"));
    footer_ = multiLine(2, nullptr);
    footer_->setObjectName(QStringLiteral("mi-footer"));
    formColumn_->addWidget(section(
        {labelled(tx(u"ملاحظات", u"Notes", u"Notlar"), notes_, nullptr),
         labelled(tx(u"أسفل الفاتورة", u"Bottom of the invoice", u"Faturanın alt kısmı"), footer_, nullptr,
                  tx(u"مثلاً: شكراً لتعاونكم", u"e.g. Thank you for your business", u"örn. İş birliğiniz için teşekkürler"))}));

    PharmacySealsCard::Inputs inputs;
    inputs.organizationId = organizationId_;
    inputs.service = &sealsService_;
    inputs.printStamp = printStamp_;
    inputs.printSignature = printSignature_;
    // The card reports a changed flag instead of keeping the last word on it: the screen stores
    // the value, gives both flags back through setPrintFlags() and redraws the preview. The
    // pointer is tested because it is assigned only after the card's constructor has returned.
    inputs.onPrintStampChanged = [this](bool value) {
        printStamp_ = value;
        if (sealsCard_)
            sealsCard_->setPrintFlags(printStamp_, printSignature_);
        refresh();
    };
    inputs.onPrintSignatureChanged = [this](bool value) {
        printSignature_ = value;
        if (sealsCard_)
            sealsCard_->setPrintFlags(printStamp_, printSignature_);
        refresh();
    };
    // The seals serve the preview and _deliver(). They are not part of what _current() builds,
    // which carries only the two print flags.
    inputs.onSealsChanged = [this](const PharmacySeals &seals) {
        seals_ = seals;
        refresh();
    };
    sealsCard_ = new PharmacySealsCard(inputs, columnBox);
    formColumn_->addWidget(sealsCard_);

    previewPanel_ = new QWidget(columnBox);
    previewPanel_->setObjectName(QStringLiteral("mi-preview-panel"));
    auto *previewColumn = new QVBoxLayout(previewPanel_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(tx(u"معاينة الفاتورة", u"Invoice preview", u"Fatura önizlemesi"), previewPanel_);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    previewColumn->addWidget(heading);
    preview_ = new ManualInvoicePreview(previewPanel_);
    previewColumn->addWidget(preview_, 1);
    formColumn_->addWidget(previewPanel_);
    // This stretch has to remain the last item: relayout() inserts the preview at the position
    // just before it.
    formColumn_->addStretch(1);
    return outer;
}

// Builds the search, the item rows and the totals. An item gets in by Enter, by a click on a
// result or by the button for typed text, and each way ends in _addLine() with quantity 1. A typed
// item has no product id and starts at price 0.
QWidget *ManualInvoiceFormScreen::buildItemsSection()
{
    auto *heading = new QLabel(tx(u"الأصناف", u"Items", u"Ürünler"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("mi-search"));
    search_->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // This goes first because it empties results_ when the text is blank. For other text the
        // previous results stay listed until the next answer arrives.
        _onSearchChanged(text);
        renderResults();
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // Enter prefers the first result; the typed text becomes an item only when there are no
        // results. Blank text without results does nothing.
        if (!results_.isEmpty()) {
            const ManualInvoiceItemOption &first = results_.first();
            _addLine(ManualInvoiceLine{first.productId, first.name, 1, first.price});
            return;
        }
        const QString typed = search_->text().trimmed();
        if (!typed.isEmpty())
            _addLine(ManualInvoiceLine{std::nullopt, typed, 1, 0});
    });
    connect(&searchTimer_, &QTimer::timeout, this, [this] {
        // Raising the number at the start of a search takes away the claim of an earlier one still
        // running. The text is read at the timeout, so it is the latest typed.
        const int sequence = ++searchSequence_;
        startDetached(runSearch(search_->text(), sequence), this);
    });
    resultsBox_ = new QFrame;
    resultsBox_->setObjectName(QStringLiteral("mi-results"));
    resultsBox_->setStyleSheet(QStringLiteral("QFrame#mi-results { border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto *resultsColumn = new QVBoxLayout(resultsBox_);
    resultsColumn->setContentsMargins(4, 4, 4, 4);
    resultsList_ = new QListWidget(resultsBox_);
    resultsList_->setObjectName(QStringLiteral("mi-search-results"));
    resultsList_->setMaximumHeight(8 * 28);
    connect(resultsList_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int index = resultsList_->row(item);
        if (index >= 0 && index < results_.size()) {
            // A copy, since _addLine() empties both results_ and the list that was clicked.
            const ManualInvoiceItemOption option = results_[index];
            _addLine(ManualInvoiceLine{option.productId, option.name, 1, option.price});
        }
    });
    resultsColumn->addWidget(resultsList_);
    addTyped_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QString(), resultsBox_);
    addTyped_->setObjectName(QStringLiteral("mi-add-typed"));
    addTyped_->setFlat(true);
    connect(addTyped_, &QPushButton::clicked, this, [this] {
        const QString typed = search_->text().trimmed();
        if (!typed.isEmpty())
            _addLine(ManualInvoiceLine{std::nullopt, typed, 1, 0});
    });
    resultsColumn->addWidget(addTyped_);
    resultsBox_->hide();

    noLines_ = new QLabel(tx(u"لا أصناف بعد — ابحث بالأعلى لإضافة صنف", u"No items yet — search above to add one",
                             u"Henüz ürün yok — eklemek için yukarıda arayın"));
    noLines_->setObjectName(QStringLiteral("mi-no-lines"));
    auto *linesBox = new QWidget;
    linesLayout_ = new QVBoxLayout(linesBox);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(8);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    auto *totals = new QWidget;
    auto *totalsRow = new QHBoxLayout(totals);
    totalsRow->setContentsMargins(0, 0, 0, 0);
    discount_ = numberField(QStringLiteral("mi-discount"));
    discount_->setFixedWidth(150);
    totalsRow->addWidget(labelled(tx(u"الخصم", u"Discount", u"İndirim"), discount_, totals));
    totalsRow->addStretch(1);
    auto *sums = new QVBoxLayout;
    subTotal_ = new QLabel(totals);
    subTotal_->setObjectName(QStringLiteral("mi-subtotal"));
    total_ = new QLabel(totals);
    total_->setObjectName(QStringLiteral("mi-total"));
    QFont strong = total_->font();
    strong.setBold(true);
    total_->setFont(strong);
    sums->addWidget(subTotal_, 0, Qt::AlignTrailing);
    sums->addWidget(total_, 0, Qt::AlignTrailing);
    totalsRow->addLayout(sums);

    return section({heading, labelled(tx(u"ابحث عن صنف أو اكتب اسمه", u"Search an item or type its name",
                                         u"Bir ürün arayın veya adını yazın"),
                                      search_, nullptr),
                    resultsBox_, noLines_, linesBox, divider, totals});
}

// Builds one item row and appends it to the layout and to lines_, so both keep the same order. The
// row widget owns the fields, and the _LineEditor only points to them. The caller has to run
// refresh() afterwards: the badge number and the amount are still empty here.
void ManualInvoiceFormScreen::addLineRow(const ManualInvoiceLine &line)
{
    auto editor = std::make_unique<_LineEditor>();
    _LineEditor *e = editor.get();
    e->productId = line.productId;
    e->row = new QFrame;
    e->row->setObjectName(QStringLiteral("mi-line"));
    auto *column = new QVBoxLayout(e->row);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    e->badge = new QLabel(e->row);
    e->badge->setObjectName(QStringLiteral("mi-line-badge"));
    e->badge->setFixedSize(24, 24);
    e->badge->setAlignment(Qt::AlignCenter);
    e->badge->setStyleSheet(QStringLiteral("border-radius: 12px; background: #E0E0E0;"));
    top->addWidget(e->badge);
    e->amount = new QLabel(e->row);
    e->amount->setObjectName(QStringLiteral("mi-line-amount"));
    top->addWidget(e->amount, 1);
    auto *remove = new QToolButton(e->row);
    remove->setObjectName(QStringLiteral("mi-line-remove"));
    remove->setText(QStringLiteral("✕"));
    remove->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    remove->setToolTip(tx(u"حذف", u"Delete", u"Sil"));
    // The row is looked up by its editor at the time of the click, because a position stored now
    // would be wrong once an earlier row is removed. The loop has to end after _removeLine(),
    // which shortens lines_ and destroys the editor.
    connect(remove, &QToolButton::clicked, this, [this, e] {
        for (int i = 0; i < int(lines_.size()); ++i)
            if (lines_[size_t(i)].get() == e) {
                _removeLine(i);
                return;
            }
    });
    top->addWidget(remove);
    column->addLayout(top);
    e->name = multiLine(2, nullptr);
    e->name->setObjectName(QStringLiteral("mi-line-name"));
    e->name->setPlainText(line.name);
    column->addWidget(labelled(tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"), e->name, e->row));
    auto *numbers = new QBoxLayout(QBoxLayout::LeftToRight);
    numbers->setSpacing(10);
    e->quantity = numberField(QStringLiteral("mi-line-quantity"));
    e->quantity->setText(ManualInvoicePdf::formatQuantity(line.quantity));
    e->price = numberField(QStringLiteral("mi-line-price"));
    e->price->setText(_LineEditor::_plain(line.price));
    numbers->addWidget(labelled(tx(u"الكمية", u"Quantity", u"Miktar"), e->quantity, e->row), 1);
    numbers->addWidget(labelled(tx(u"السعر", u"Price", u"Fiyat"), e->price, e->row), 1);
    column->addLayout(numbers);
    // Connected only after the initial values are set; otherwise filling the row would run
    // refresh() before the row is in lines_.
    connect(e->name, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    connect(e->quantity, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(e->price, &QLineEdit::textChanged, this, [this] { refresh(); });
    linesLayout_->addWidget(e->row);
    // The editor lives on the heap, so the plain pointer held by the remove button stays valid
    // when the vector grows and moves its elements.
    lines_.push_back(std::move(editor));
}

// Adds an item chosen in the search and returns the search to its empty state, with the focus back
// in the field so that the next item can be typed at once.
void ManualInvoiceFormScreen::_addLine(const ManualInvoiceLine &line)
{
    addLineRow(line);
    {
        // With its signals blocked, clear() does not reach the textChanged handler; the steps that
        // handler would take are done below, once and in order.
        const QSignalBlocker block(search_);
        search_->clear();
    }
    searchTimer_.stop();
    results_.clear();
    ++searchSequence_; // an answer of a search still running is dropped
    renderResults();
    refresh();
    search_->setFocus();
}

// Removes a row at the click of a button inside it. An index outside the list is ignored.
void ManualInvoiceFormScreen::_removeLine(int index)
{
    if (index < 0 || index >= int(lines_.size()))
        return;
    // Taken out before the erase so that the row's widget can still be reached afterwards.
    std::unique_ptr<_LineEditor> editor = std::move(lines_[size_t(index)]);
    lines_.erase(lines_.begin() + index);
    // hide() makes the row vanish now, while the deletion waits for the event loop, because the
    // button that was clicked belongs to this row and is still sending its signal.
    editor->row->hide();
    editor->row->deleteLater();
    // Runs after the erase so that the badges are numbered anew: with the second of three rows
    // removed, the third now shows 2.
    refresh();
}

// Each change of the text restarts the single-shot timer, so a search begins only after
// searchDelayMs without typing. Blank text drops the results at once and starts none.
void ManualInvoiceFormScreen::_onSearchChanged(const QString &text)
{
    searchTimer_.stop();
    if (text.trimmed().isEmpty()) {
        results_.clear();
        renderResults();
        return;
    }
    searchTimer_.start(searchDelayMs);
}

// The text is taken by value because the coroutine keeps running after the caller's string is
// gone.
QCoro::Task<void> ManualInvoiceFormScreen::runSearch(QString text, int sequence)
{
    QPointer<ManualInvoiceFormScreen> self(this);
    QList<ManualInvoiceItemOption> answer = co_await service_.searchItems(organizationId_, text);
    // The lifetime is tested first, since searchSequence_ is a member. An answer is dropped if a
    // later search or an added item has raised the counter: answer 4 is ignored when the counter
    // stands at 5.
    if (!self || sequence != searchSequence_)
        co_return;
    results_ = answer;
    renderResults();
}

// Redraws the results from the typed text and results_ and starts no search. The box appears as
// soon as the text is not blank, so the button for adding it as typed is there before an answer
// comes and also when nothing is found.
void ManualInvoiceFormScreen::renderResults()
{
    const QString typed = search_->text().trimmed();
    resultsBox_->setVisible(!typed.isEmpty());
    resultsList_->clear();
    for (int i = 0; i < results_.size() && i < kShownResults; ++i)
        resultsList_->addItem(results_[i].name + QStringLiteral("  —  ") + ManualInvoicePdf::money(results_[i].price));
    resultsList_->setVisible(!results_.isEmpty());
    const QString label = activeLanguage() == AppLanguage::English   ? QStringLiteral("Add “%1” as typed")
                          : activeLanguage() == AppLanguage::Turkish ? QStringLiteral("“%1” yazıldığı gibi ekle")
                                                                     : QStringLiteral("إضافة «%1» كما هو");
    addTyped_->setText(label.arg(typed));
}

// The dialog reports its day through a callback into a local of this coroutine, which is alive for
// as long as the dialog is awaited. Without a pick the local stays empty and the invoice date is
// left alone.
QCoro::Task<void> ManualInvoiceFormScreen::_pickDate()
{
    QPointer<ManualInvoiceFormScreen> self(this);
    std::optional<QDate> picked;
    const std::function<void(QDate)> onPicked = [&picked](QDate day) { picked = day; };
    co_await PickerHelper::showCustomCalendarDialog(this, invoiceDate_, onPicked, QDate(2100, 1, 1));
    // A day before the year 2000 is ignored without a message, and the previous date remains.
    if (!self || !picked || *picked < QDate(2000, 1, 1))
        co_return;
    invoiceDate_ = *picked;
    refresh();
}

// Takes a snapshot of the form with the texts trimmed. Nothing is validated here: each row is
// included, even one without a name, and _save() decides whether there is enough to store. The id
// is empty until the invoice has been stored.
ManualInvoice ManualInvoiceFormScreen::_current() const
{
    ManualInvoice invoice;
    invoice.id = invoiceId_;
    invoice.organizationId = organizationId_;
    invoice.invoiceNumber = number_->text().trimmed();
    invoice.invoiceDate = invoiceDate_;
    invoice.title = titleField_->text().trimmed();
    invoice.headerText = header_->toPlainText().trimmed();
    invoice.customerName = customer_->text().trimmed();
    for (const auto &editor : lines_)
        invoice.lines << editor->toLine();
    invoice.discount = parseNumber(discount_->text());
    invoice.notes = notes_->toPlainText().trimmed();
    invoice.footerText = footer_->toPlainText().trimmed();
    invoice.showStamp = printStamp_;
    invoice.showSignature = printSignature_;
    return invoice;
}

// Brings everything derived from the form up to date: row numbers, amounts, totals, button states
// and preview. It writes to labels, buttons and the preview but to none of the edited fields, so
// their textChanged signals can call it without a loop.
void ManualInvoiceFormScreen::refresh()
{
    const ManualInvoice invoice = _current();
    date_->setText(dayText(invoiceDate_));
    noLines_->setVisible(lines_.empty());
    for (size_t i = 0; i < lines_.size(); ++i) {
        _LineEditor &e = *lines_[i];
        e.badge->setText(QString::number(i + 1));
        e.amount->setText(tx(u"المبلغ", u"Amount", u"Tutar") + QStringLiteral(": ") +
                          ManualInvoicePdf::money(e.toLine().amount()));
    }
    // Without a discount the subtotal would repeat the final amount, so it is shown only for a
    // discount above 0.
    subTotal_->setVisible(invoice.discount > 0);
    subTotal_->setText(tx(u"المجموع", u"Total", u"Toplam") + QStringLiteral(": ") + ManualInvoicePdf::money(invoice.subTotal()));
    total_->setText(tx(u"مبلغ الفاتورة", u"Final Invoice Amount", u"Son Fatura Tutarı") + QStringLiteral(": ") +
                    ManualInvoicePdf::money(invoice.total()));
    // saving_ alone decides this, so _save() has to call refresh() each time it changes the flag.
    for (QPushButton *button : actions_)
        button->setEnabled(!saving_);
    if (preview_)
        preview_->setInvoice(invoice, seals_);
}

// Moves the single preview panel between two places: beside the form in a wide screen, or above
// the closing stretch of the form column in a narrow one.
void ManualInvoiceFormScreen::relayout()
{
    const bool wide = width() >= kWideFrom;
    // While the width stays on the same side of the limit nothing is moved, so dragging the window
    // edge does not give the preview a new parent at each step.
    if (wide == wide_ && previewPanel_->parentWidget())
        return;
    wide_ = wide;
    if (wide) {
        formColumn_->removeWidget(previewPanel_);
        previewPanel_->setParent(body_->parentWidget());
        // Beside the form the width is fixed and the height is free. setFixedHeight() in the
        // narrow place sets both the minimum and the maximum, so both are lifted here.
        previewPanel_->setFixedWidth(520);
        previewPanel_->setMinimumHeight(0);
        previewPanel_->setMaximumHeight(QWIDGETSIZE_MAX);
        body_->addWidget(previewPanel_);
    } else {
        body_->removeWidget(previewPanel_);
        // The reverse of the wide case: both width limits left by setFixedWidth(520) are lifted,
        // and the height is fixed because the form column scrolls and gives none of its own.
        previewPanel_->setMinimumWidth(0);
        previewPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
        previewPanel_->setFixedHeight(560);
        // The last item is the stretch. With 6 items it stands at index 5; the preview is inserted
        // at 5 and the stretch moves to 6.
        formColumn_->insertWidget(formColumn_->count() - 1, previewPanel_);
    }
    // Qt hides a widget when it gets a new parent, so the panel has to be shown again after the
    // move.
    previewPanel_->show();
    // Title, number and date side by side on desktop windows, stacked otherwise.
    if (auto *row = findChild<QBoxLayout *>(QStringLiteral("mi-responsive-row")))
        row->setDirection(window()->width() >= 1200 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ManualInvoiceFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Stores the form and then stays, makes a PDF or prints. A call during a running save returns at
// once.
QCoro::Task<void> ManualInvoiceFormScreen::_save(ManualInvoiceSaveThen then)
{
    if (saving_)
        co_return;
    QPointer<ManualInvoiceFormScreen> self(this);
    const ManualInvoice invoice = _current();
    // Tested before saving_ is set, so this early return leaves the buttons usable and the service
    // is not called.
    if (invoice.printableLines().isEmpty()) {
        startDetached(AppSnackBar::warning(tx(u"أضف صنفاً واحداً على الأقل", u"Add at least one item", u"En az bir ürün ekleyin"),
                                           std::nullopt, this),
                      this);
        co_return;
    }
    saving_ = true;
    refresh();
    const ManualInvoiceResult<ManualInvoice> result = co_await service_.save(invoice);
    // The screen may have been closed during the save; then there is no message and no delivery.
    if (!self)
        co_return;
    saving_ = false;
    refresh();
    // After a failure the fields and the id are untouched and the buttons are enabled again, so
    // the user can correct the form or simply repeat the save.
    if (result.isLeft()) {
        startDetached(AppSnackBar::danger(manualInvoiceFailureText(result.failure()), std::nullopt, this), this);
        co_return;
    }
    // The next _current() carries this id, so later saves from the same form refer to the invoice
    // just stored. applyTitle() follows because the page title depends on it.
    invoiceId_ = result.value().id;
    applyTitle();
    if (then == ManualInvoiceSaveThen::stay) {
        startDetached(AppSnackBar::success(tx(u"تم حفظ الفاتورة", u"Invoice saved", u"Fatura kaydedildi"), std::nullopt, this), this);
        co_return;
    }
    // What is delivered is the invoice as the service returned it, not a new reading of the form,
    // which the user may have changed during the save.
    co_await _deliver(result.value(), then);
}

// _save() comes here only for pdf and print, so a single flag is enough to tell them apart. The
// stamp and signature images are those last reported by the seals card, and the invoice is taken
// by value so that the coroutine has its own copy while it waits.
QCoro::Task<void> ManualInvoiceFormScreen::_deliver(ManualInvoice invoice, ManualInvoiceSaveThen then)
{
    co_await deliverManualInvoice(this, invoice, seals_, then == ManualInvoiceSaveThen::print, handOut);
}
