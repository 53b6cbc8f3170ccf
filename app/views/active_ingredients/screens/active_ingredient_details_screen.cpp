/*
 * Builds the page of one active ingredient and prints its sections. build() makes the app bar,
 * header card and tabs from ingredient_; tabs() supplies the table of sections, which buildTab()
 * filters through keptSections() and turns into cards. The print buttons pass copies of the kept
 * sections to printSections(), which gathers fonts and branding, has layout() compose the pages
 * from sectionBox() boxes, and gives the result to the printer hook or, without one, to the export
 * service. A language change, or a resize that flips isWide(), runs build() again, and of the old
 * widgets only the selected tab index survives.
 */
#include "views/active_ingredients/screens/active_ingredient_details_screen.h"

#include "views/categories/widgets/catalogue_style.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/bidi_safe_text.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "services/report_export_service.h"
#include "services/report_pdf_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Both values are 0xAARRGGBB, the order QColor::fromRgba() reads, so the leading FF makes them
// opaque.
constexpr quint32 kBlue = 0xFF0277BF;
constexpr quint32 kViolet = 0xFF6C63FF;

// Text made only of whitespace counts as absent, the same as nullopt. After a true result the
// optional may be dereferenced, which build() and buildTab() rely on.
bool present(const std::optional<QString> &v) { return v && !v->trimmed().isEmpty(); }

// A box of one printed section: title, a 6-point gap, the body with a line spacing of 2.
PdfBox sectionBox(const PdfFonts &fonts, const _PrintableSection &section)
{
    // Fonts and texts are copied into locals here because the two lambdas of the box capture them
    // by value and run after this call has returned, when the references to fonts and section may
    // be gone.
    const QFont titleFont = fonts.font(12, true);
    const QFont bodyFont = fonts.font(11);
    const QString title = bidiSafe(section.title);
    const QString body = bidiSafe(section.body);
    // Lays the body out for one width. Measuring and painting both go through this lambda, so the
    // line breaks that decided the height are the ones drawn. The document is shared only with the
    // caller of the moment and dies with the expression that uses it.
    auto bodyDoc = [bodyFont, body](double width) {
        auto doc = std::make_shared<QTextDocument>();
        doc->setDocumentMargin(0);
        doc->setDefaultFont(bodyFont);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
        doc->setTextWidth(width);
        // Escaping has to come before the line breaks are replaced, or the inserted tags would be
        // escaped as well: "a<b", newline, "c" becomes "a&lt;b<br>c". HTML is used at all because
        // the 200% line height is given as a style.
        doc->setHtml(QStringLiteral("<div style=\"line-height: 200%\">") + body.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                     QStringLiteral("</div>"));
        return doc;
    };
    // The last value, after, is the empty space below the frame. It is part of the box's height
    // but is left out of the painted frame, so two boxes in a row do not touch.
    constexpr double pad = 10, gap = 6, after = 14;
    PdfBox box;
    // With a title 20 high and a body 100 high the box takes 10 + 20 + 6 + 100 + 10 + 14 = 160.
    // Any change to this sum has to be matched in paint below, which places the same parts by the
    // same constants.
    box.height = [=](double width) {
        const double inner = width - 2 * pad;
        const double titleH = PdfMeasure::textHeight(titleFont, title, inner);
        return pad + titleH + gap + bodyDoc(inner)->size().height() + pad + after;
    };
    box.paint = [=](QPainter &p, const QRectF &rect) {
        // In the example of a box 160 high the frame is 146 high; the other 14 stay blank.
        const QRectF frame(rect.left(), rect.top(), rect.width(), rect.height() - after);
        p.save();
        p.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 6, 6);
        const double inner = rect.width() - 2 * pad;
        // Measured again with the same inner width as in height, so the body starts exactly where
        // the sum above assumed.
        const double titleH = PdfMeasure::textHeight(titleFont, title, inner);
        p.setFont(titleFont);
        p.setPen(QColor(0x1E, 0x3A, 0x8A));
        // AlignAbsolute keeps the title at the physical right edge. Without it Qt mirrors
        // AlignRight to the left when the text direction is right to left.
        QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        p.drawText(QRectF(frame.left() + pad, frame.top() + pad, inner, titleH), title, option);
        // drawContents() paints from the origin, so the painter is moved to the body's corner
        // instead. restore() undoes the move together with the pen, brush and font, leaving the
        // painter as the next box expects it.
        p.translate(frame.left() + pad, frame.top() + pad + titleH + gap);
        bodyDoc(inner)->drawContents(&p);
        p.restore();
    };
    return box;
}

} // namespace

// ---- printing ------------------------------------------------------------------------------------

QString _PrintHelper::headingLine(const QString &title, const ActiveIngredient &ingredient)
{
    // A missing name and a name of spaces are treated alike. "Ibuprofen " with the title
    // "Cautions" gives "Ibuprofen — Cautions".
    const QString name = ingredient.name.value_or(QString()).trimmed();
    return name.isEmpty() ? title : name + QStringLiteral(" — ") + title;
}

// Returns a reference to one process-wide hook, so assigning through it redirects every later
// print. It starts empty, and printSections() tests for that.
_PrintHelper::Printer &_PrintHelper::printer()
{
    static Printer p;
    return p;
}

// Composes the pages without any input or output of its own. The heading goes into the page
// header, each section becomes one block in the given order, and both font use and measuring go by
// the fonts passed in.
PdfPageLayout _PrintHelper::layout(const QString &heading, const QList<_PrintableSection> &sections, const PdfFonts &fonts,
                                   std::optional<QImage> pharmacyLogo, QString address, QString name, QString phone,
                                   std::optional<QImage> appLogo)
{
    PdfSection section;
    section.orientation = QPageLayout::Portrait;
    section.margins = QMarginsF(28, 28, 28, 56);
    section.direction = Qt::RightToLeft;
    section.fonts = fonts;
    section.header = ReportPdfTheme::pharmacyHeader(fonts, std::move(pharmacyLogo), address, name, phone, heading);
    // The footer brings its height and its painter together. Both are copied into the section
    // below, since the space reserved and the space painted have to agree.
    const PdfFooter footer = ReportPdfTheme::footer(fonts, std::move(appLogo),
                                                    [](int c, int n) { return ReportExportService::pageLabel(c, n); });
    section.footerHeight = footer.height;
    section.paintFooter = footer.paint;
    for (const _PrintableSection &s : sections)
        section.body << PdfBlock::ofBox(sectionBox(fonts, s));
    return PdfPageLayout({section});
}

// The parameters are taken by value because this is a coroutine started from a click: the
// handler's arguments may be gone once the first co_await suspends, while these copies live in the
// coroutine's own frame.
QCoro::Task<void> _PrintHelper::printSections(QString title, ActiveIngredient ingredient, QList<_PrintableSection> sections)
{
    // With nothing to print it ends before any font or branding is loaded.
    if (sections.isEmpty())
        co_return;
    // Cairo regular for both regular and bold text.
    PdfFonts fonts;
    // A font that cannot be read does not stop the printing. Its entry stays an empty string and
    // the document is built with what is left; the fallback font below is handled the same way.
    if (const Result<QByteArray> cairo = ReportPdfTheme::assetBytes(QStringLiteral("assets/fonts/Cairo-Regular.ttf")); cairo.isRight()) {
        fonts.regular = ReportPdfTheme::ttfFromAsset(cairo.value()).value_or(QString());
        fonts.bold = fonts.regular;
    }
    if (const Result<PdfAssets> assets = ReportPdfTheme::fontAssets(); assets.isRight())
        fonts.fallback = ReportPdfTheme::ttfFromAsset(assets.value().fallbackFont).value_or(QString());
    // The first point where the coroutine can suspend. What follows uses only locals and
    // parameters, never the screen that started it.
    const PdfBranding branding = co_await ReportExportService::currentBranding();
    const QString heading = headingLine(title, ingredient);
    const PdfPageLayout document = layout(heading, sections, fonts, branding.orgLogo, branding.orgAddress.value_or(QString()),
                                          branding.orgName.value_or(QString()), branding.orgPhone.value_or(QString()),
                                          branding.appLogo);
    // The hook is copied, so the function object stays alive in this frame while it is awaited,
    // even if printer() is assigned anew in the meantime.
    const Printer hand = printer();
    if (hand) {
        // The hook receives the layout itself; no PDF or picture is produced on this path.
        co_await hand(heading, metadataTitle(title), document);
        co_return;
    }
    // The page pictures are rendered only after the PDF has succeeded. Without bytes the coroutine
    // ends and nothing reaches the print path.
    const std::optional<QByteArray> bytes = document.toPdf(metadataTitle(title));
    if (!bytes)
        co_return;
    const QList<QByteArray> pages = document.toPngPages();
    co_await ReportExportService::printPdfBytes(*bytes, heading, pages);
}

// ---- screen --------------------------------------------------------------------------------------

QList<QPair<QString, QList<_Section>>> ActiveIngredientDetailsScreen::tabs(const ActiveIngredient &i)
{
    // Captures the ingredient by reference, which is fine because the lambda is used only within
    // this call. Each section gets its own copy of the ingredient, and that copy is what makes
    // buildTab() show a print button on its card. Bodies are passed on as they are, empty ones
    // included.
    auto s = [&i](QString title, const std::optional<QString> &body) { return _Section{std::move(title), body, i}; };
    return {
        {tx(u"المرضى وحالات خاصة", u"Patient & Special populations", u"Hasta ve Özel Popülasyonlar"),
         {s(tx(u"التثقيف للمريض", u"Patient Education", u"Hasta Eğitimi"), i.patientEducation),
          s(tx(u"تصنيف الحمل (FDA)", u"Pregnancy Category (FDA)", u"Gebelik Kategorisi (FDA)"), i.pregnancyCategoryFda),
          s(tx(u"تصنيف الحمل (TGA)", u"Pregnancy Category (TGA)", u"Gebelik Kategorisi (TGA)"), i.pregnancyCategoryTga),
          s(tx(u"الإرضاع", u"Lactation", u"Emzirme"), i.lactation),
          s(tx(u"المعاملات الحركية الدوائية", u"Pharmacokinetic Parameters", u"Farmakokinetik Parametreler"), i.pharmacokineticParameters)}},
        {tx(u"معلومات عامة", u"General", u"Genel"),
         {s(tx(u"الاسم", u"Name", u"Ad"), i.name), s(tx(u"كود ATC", u"ATC Code", u"ATC Kodu"), i.atcCode),
          s(tx(u"الوصف", u"Description", u"Açıklama"), i.description),
          s(tx(u"آلية العمل", u"Mechanism of Action", u"Etki Mekanizması"), i.mechanismOfAction)}},
        {tx(u"الاستخدام السريري", u"Clinical Usage", u"Klinik Kullanım"),
         {s(tx(u"الاستطبابات والجرعات", u"Indications & Dosage", u"Endikasyonlar ve Dozaj"), i.indicationsDosage),
          s(tx(u"استخدامات خارج المؤشرات", u"Off-Label Uses", u"Endikasyon Dışı Kullanımlar"), i.offLabelUses),
          s(tx(u"جرعات الأطفال", u"Children Doses", u"Çocuk Dozları"), i.childrenDoses)}},
        {tx(u"السلامة والاحتياطات", u"Safety & Precautions", u"Güvenlik ve Önlemler"),
         {s(tx(u"الموانع", u"Contraindications", u"Kontrendikasyonlar"), i.contraindications),
          s(tx(u"التحذيرات", u"Cautions", u"Uyarılar"), i.cautions),
          s(tx(u"التداخلات الدوائية", u"Drug Interactions", u"İlaç Etkileşimleri"), i.drugInteractions),
          s(tx(u"الآثار الجانبية", u"Side Effects", u"Yan Etkiler"), i.sideEffects)}},
    };
}

// Keeps the order and copies the sections. Everything in the result has a body with visible text,
// so the caller can read *s.body without a test.
QList<_Section> ActiveIngredientDetailsScreen::keptSections(const QList<_Section> &sections)
{
    QList<_Section> kept;
    for (const _Section &s : sections)
        if (present(s.body))
            kept << s;
    return kept;
}

// The first build() goes by the size class known at construction. If the screen then gets a size
// of the other class, resizeEvent() builds it again.
ActiveIngredientDetailsScreen::ActiveIngredientDetailsScreen(ActiveIngredient ingredient, bool hideShell, QWidget *parent)
    : QWidget(parent), ingredient_(std::move(ingredient)), hideShell_(hideShell)
{
    setObjectName(QStringLiteral("ActiveIngredientDetailsScreen"));
    build();
}

void ActiveIngredientDetailsScreen::open(ActiveIngredient ingredient, bool hideShell)
{
    AppNavigator::push(QStringLiteral("ActiveIngredientDetailsScreen"), new ActiveIngredientDetailsScreen(std::move(ingredient), hideShell));
}

// The texts are fetched through tx() while building, so a new language needs a full rebuild.
// layout() is null until the first build(), and an event arriving before that is only passed on.
void ActiveIngredientDetailsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && layout())
        build();
    QWidget::changeEvent(event);
}

// With hideShell_ set the answer is false at any size, so such a page keeps the narrow frame and
// its back arrow even in a desktop window.
bool ActiveIngredientDetailsScreen::isWide() const
{
    return Responsive::isDesktop(this) && !hideShell_;
}

// Rebuilds only when the class flips, not on each resize step. wide_ holds the class that the
// present widgets were built for.
void ActiveIngredientDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frame follows the window's size class.
    if (isWide() != wide_)
        build();
}

// Replaces the whole content of the page. The order matters: the tab index is read while the old
// tabs exist, the old layout is emptied and deleted, and only then is a new one installed.
void ActiveIngredientDetailsScreen::build()
{
    const int current = tabs_ ? tabs_->currentIndex() : 0;
    if (QLayout *old = layout()) {
        // A layout item does not own its widget, so the two are released separately. deleteLater()
        // leaves the widgets alive until control is back in the event loop, in case one of them is
        // still handling an event.
        while (QLayoutItem *item = old->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        // A widget accepts a layout only while it has none, so the old one must be gone before the
        // new column is constructed on this.
        delete old;
    }
    wide_ = isWide();
    const bool wide = wide_;
    const int side = wide ? 32 : 16;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(side, wide ? 12 : 8, side, 8);
    column->setSpacing(10);
    const QString name = ingredient_.name.value_or(QString()).trimmed();

    // Not wide: an app bar with the name and a back arrow.
    if (!wide) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("aid_app_bar"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        auto *back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("aid_back"));
        // The arrow points to the start edge: right in a right-to-left layout, left otherwise.
        back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
        row->addWidget(back);
        // Without a name the bar falls back to a general title, while the card below shows "-".
        QLabel *title = catalogLabel(name.isEmpty() ? tx(u"مادة فعالة", u"Active Ingredient", u"Aktif Madde") : name, 18, QFont::Bold,
                                  ColorsManager::blackLight900(), bar);
        title->setObjectName(QStringLiteral("aid_app_bar_title"));
        row->addWidget(title, 1);
        column->addWidget(bar);
    }

    // Header card: icon, name, ATC line and the strength and unit chips.
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("aid_header"));
    // The rule names the object because QLabel is itself a QFrame: a bare QFrame rule would put
    // the border around every label in the card too.
    card->setStyleSheet(QStringLiteral("QFrame#aid_header { background: %1; border-radius: 16px; border: 1px solid %2; }")
                            .arg(ColorsManager::white().name(), ColorsManager::lightGray50().name()));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 12, 16, 12);
    QLabel *icon = catalogLabel(QStringLiteral("🧪"), 22, QFont::Normal, QColor::fromRgba(kBlue), card);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    // The radius of 22 is half of the fixed 44, which makes the tile a circle.
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 22px; }").arg(catalogTint(QColor::fromRgba(kBlue), 0.10)));
    cardRow->addWidget(icon, 0, Qt::AlignTop);
    auto *info = new QVBoxLayout;
    QLabel *nameLabel = catalogLabel(name.isEmpty() ? QStringLiteral("-") : name, 18, QFont::Bold, ColorsManager::blackLight900(), card);
    nameLabel->setObjectName(QStringLiteral("aid_name"));
    info->addWidget(nameLabel);
    if (present(ingredient_.atcCode)) {
        QLabel *atc = catalogLabel(QStringLiteral("ATC: ") + *ingredient_.atcCode, 13, QFont::Normal, ColorsManager::grayLight400(), card);
        atc->setObjectName(QStringLiteral("aid_atc"));
        info->addWidget(atc);
    }
    // The row is made when at least one of the two values is present, so no empty row takes up
    // space; each chip is then tested for itself.
    if (present(ingredient_.strength) || present(ingredient_.unit)) {
        auto *chips = new QWidget(card);
        chips->setObjectName(QStringLiteral("aid_chips"));
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        auto chip = [chips, chipRow](const QString &objectName, const QString &text, quint32 color) {
            QLabel *l = catalogLabel(text, 12, QFont::DemiBold, QColor::fromRgba(color), chips);
            l->setObjectName(objectName);
            l->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 2px 10px; }")
                                 .arg(catalogTint(QColor::fromRgba(color), 0.10)));
            chipRow->addWidget(l);
        };
        if (present(ingredient_.strength))
            chip(QStringLiteral("aid_strength_chip"), tx(u"القوة", u"power", u"güç") + QStringLiteral(": ") + *ingredient_.strength, kBlue);
        if (present(ingredient_.unit))
            chip(QStringLiteral("aid_unit_chip"), *ingredient_.unit, kViolet);
        chipRow->addStretch();
        info->addWidget(chips);
    }
    cardRow->addLayout(info, 1);
    column->addWidget(card);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("aid_tabs"));
    tabs_->setUsesScrollButtons(true);
    tabs_->setDocumentMode(true);
    for (const auto &[title, sections] : tabs(ingredient_))
        tabs_->addTab(buildTab(title, sections), title);
    // This has to follow the addTab() calls, since an index without a page is ignored. tabs()
    // returns the same four tabs in the same order for any ingredient, so the saved index means
    // the same tab as before.
    tabs_->setCurrentIndex(current);
    column->addWidget(tabs_, 1);
}

// Returns a widget without a parent; addTab() takes it over. The title is used only as the heading
// when the whole tab is printed.
QWidget *ActiveIngredientDetailsScreen::buildTab(const QString &title, const QList<_Section> &sections)
{
    const QList<_Section> kept = keptSections(sections);
    // Leaving here also means that a tab without content offers no print button.
    if (kept.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("aid_empty"));
        auto *col = new QVBoxLayout(empty);
        col->setAlignment(Qt::AlignCenter);
        QLabel *icon = catalogLabel(QStringLiteral("📥"), 48, QFont::Normal, ColorsManager::grayLight400(), empty);
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        QLabel *text = catalogLabel(tx(u"لا توجد بيانات في هذا القسم", u"No data available in this section", u"Bu bölümde veri yok"), 14,
                                 QFont::Normal, ColorsManager::grayLight400(), empty);
        text->setObjectName(QStringLiteral("aid_empty_text"));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        return empty;
    }
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("aid_tab_body"));
    // The content takes the width of the view, so long bodies wrap again on a resize instead of
    // running off to the side.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(area);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(10);
    // The click handlers below capture this copy and the printable texts by value, so a click does
    // not depend on the locals of this call.
    const ActiveIngredient ingredient = ingredient_;
    QList<_PrintableSection> printable;
    for (const _Section &s : kept)
        printable << _PrintableSection{s.title, *s.body};

    auto *printAllRow = new QHBoxLayout;
    printAllRow->addStretch();
    auto *printAll = new QToolButton(inner);
    printAll->setObjectName(QStringLiteral("aid_print_all"));
    printAll->setText(QStringLiteral("🖨 ") + tx(u"طباعة الكل", u"Print all", u"Hepsini yazdir"));
    printAll->setAutoRaise(true);
    // Prints all kept sections under the tab's title. The button of a single card does the same
    // with a list of one and the section's own title.
    connect(printAll, &QToolButton::clicked, this, [this, title, ingredient, printable] {
        startDetached(_PrintHelper::printSections(title, ingredient, printable), this);
    });
    printAllRow->addWidget(printAll);
    col->addLayout(printAllRow);

    for (const _Section &s : kept) {
        auto *card = new QFrame(inner);
        card->setObjectName(QStringLiteral("aid_section"));
        card->setStyleSheet(QStringLiteral("QFrame#aid_section { background: %1; border-radius: 12px; border: 1px solid %2; }")
                                .arg(ColorsManager::white().name(), ColorsManager::lightGray50().name()));
        auto *cardCol = new QVBoxLayout(card);
        cardCol->setContentsMargins(14, 10, 14, 12);
        auto *head = new QHBoxLayout;
        QLabel *sectionTitle = catalogLabel(s.title, 13, QFont::Bold, QColor::fromRgba(kBlue), card);
        sectionTitle->setObjectName(QStringLiteral("aid_section_title"));
        head->addWidget(sectionTitle, 1);
        // Only a section that carries an ingredient gets a button, because the ingredient's name
        // is needed for the printed heading.
        if (s.ingredient) {
            auto *print = new QToolButton(card);
            print->setObjectName(QStringLiteral("aid_section_print"));
            print->setText(QStringLiteral("🖨"));
            print->setToolTip(tx(u"طباعة", u"Print", u"Yazdır"));
            print->setAutoRaise(true);
            const QList<_PrintableSection> one{_PrintableSection{s.title, *s.body}};
            const QString sectionTitleText = s.title;
            connect(print, &QToolButton::clicked, this, [this, sectionTitleText, ingredient, one] {
                startDetached(_PrintHelper::printSections(sectionTitleText, ingredient, one), this);
            });
            head->addWidget(print);
        }
        cardCol->addLayout(head);
        QLabel *body = catalogLabel(*s.body, 14, QFont::Normal, ColorsManager::blackLight900(), card);
        body->setObjectName(QStringLiteral("aid_section_body"));
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        cardCol->addWidget(body);
        col->addWidget(card);
    }
    // Takes up the spare height, so a few short cards stay at the top instead of being stretched.
    col->addStretch();
    area->setWidget(inner);
    return area;
}
