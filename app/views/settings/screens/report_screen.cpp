/*
 * Holds a report form and an archive page that shows two sample reports. In the form, the picker
 * and the dropdowns report through callbacks to setters, which store the choice and pass it on to
 * the matching widget. The archive keeps its state in reports_, rowsPerPage_ and currentPage_, and
 * render() rebuilds the whole body from them; a change of width, of rows per page or of page ends
 * in that same call.
 */
#include "views/settings/screens/report_screen.h"

#include "core/forms/app_text_form_field.h"
#include "core/helper/image_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/label_tables.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/pagination_bar.h"
#include "core/widgets/pos_compact_table.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/info_section_card.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These texts are functions so that tx runs at each call and not once at program start. The form
// and the archive share them, which keeps the archive's column labels the same as the form's field
// labels.
QString reportsTitle() { return tx(u"البلاغات والمشاكل", u"Reports & Issues", u"Raporlar ve Sorunlar"); }
QString titleLabel() { return tx(u"عنوان البلاغ", u"Report Title", u"Rapor Başlığı"); }
QString typeLabel() { return tx(u"نوع البلاغ", u"Report Type", u"Rapor Türü"); }
QString importanceLabel() { return tx(u"درجة الأهمية", u"Importance Degree", u"Önem Derecesi"); }

// Two widgets side by side on a desktop-wide window, one under the other otherwise.
QBoxLayout *pair(WidthForms &forms, QWidget *first, QWidget *second)
{
    // Starts stacked, and sideBySide lets the width forms turn it. The equal stretch of 1 gives
    // both widgets the same share of a row. The layout has no parent yet, so the caller has to add
    // it to another layout.
    auto *row = new QBoxLayout(QBoxLayout::TopToBottom);
    row->setSpacing(12);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    forms.sideBySide(row);
    return row;
}

QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(infoText(label, 16, 500, QColor(), box));
    // The field moves from the parent it was created with into the box, so label and field are
    // shown, hidden and destroyed together.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

} // namespace

// --- the report form

ReportScreen::ReportScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportScreen"));
    // Created without a parent; it is filled first and handed to setSettingsPage as the last step.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(14);
    WidthForms &forms = settingsForms(content);
    forms.sides(column, 0, 16, 0, 16);
    auto *head = new QHBoxLayout;
    auto *heading = new DesktopTitle(reportsTitle(), content);
    head->addWidget(heading);
    forms.desktopOnly(heading);
    // The stretch holds the archive button at the trailing edge, also when the heading before it
    // is hidden on a narrow window.
    head->addStretch(1);
    auto *archive = new QToolButton(content);
    archive->setObjectName(QStringLiteral("report_archive"));
    archive->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("time"), QColor::fromRgba(0xFF0277BF), 20, 20)));
    archive->setAutoRaise(true);
    archive->setCursor(Qt::PointingHandCursor);
    // Each click builds a new archive screen, so its page and rows per page start afresh.
    connect(archive, &QToolButton::clicked, this,
            [] { AppNavigator::push(QStringLiteral("ArchiveProblemsScreen"), new ArchiveProblemsScreen()); });
    head->addWidget(archive);
    column->addLayout(head);

    LabeledTextField::Args titleArgs;
    titleArgs.label = titleArgs.hint = titleLabel();
    title_ = new CustomShapeTextField(titleArgs, QString(), content);
    title_->setObjectName(QStringLiteral("report_title"));
    // pick() is a coroutine, so the first callback starts it detached and returns at once. The
    // second callback clears the attachment through the same setter that pick() uses.
    image_ = new CustomImageSection(std::nullopt, [this] { startDetached(pick(), this); }, [this] { setAttachment(std::nullopt); },
                                    QString(), QColor(), content);
    image_->setObjectName(QStringLiteral("report_attachment"));
    column->addLayout(pair(forms, title_, image_));

    const AppLocalizations *l10n = &AppLocalizations::forActiveLanguage();
    CustomOneSelectDropdown::Options typeOptions;
    typeOptions.hint = typeLabel();
    // Starts with no value, so the hint stands in until a choice is made; setReportType then
    // stores the choice and sets it on the dropdown.
    typeList_ = new CustomOneSelectDropdown([this](const QString &v) { setReportType(v); }, problemsList(l10n), std::nullopt,
                                            typeOptions, content);
    typeList_->setObjectName(QStringLiteral("report_type"));
    CustomOneSelectDropdown::Options importanceOptions;
    importanceOptions.hint = importanceLabel();
    importanceList_ = new CustomOneSelectDropdown([this](const QString &v) { setImportance(v); }, problemDescriptionList(l10n),
                                                  std::nullopt, importanceOptions, content);
    importanceList_->setObjectName(QStringLiteral("report_importance"));
    column->addLayout(pair(forms, labelled(typeLabel(), typeList_, content), labelled(importanceLabel(), importanceList_, content)));

    AppMultiLineTextFormField::Options descriptionOptions;
    descriptionOptions.placeholder = tx(u"الوصف", u"Description", u"Açıklama");
    description_ = new AppMultiLineTextFormField(descriptionOptions, content);
    description_->setObjectName(QStringLiteral("report_description"));
    // 14 lines high on a desktop-wide window, 8 otherwise.
    forms.on([field = description_](bool desktop) { field->setLineRange(desktop ? 14 : 8, desktop ? 14 : 8); });
    column->addWidget(labelled(tx(u"وصف مختصر للمشكلة", u"Short Description of Problem", u"Sorunun Kısa Açıklaması"), description_, content));
    column->addWidget(settingsButton(tx(u"إرسال البلاغ", u"Submit Report", u"Raporu Gönder"), "report_submit", [this] { submit(); }, content));
    column->addStretch(1);

    SettingsPageFrame::Args frame;
    frame.title = tx(u"عرض تقرير", u"View Report", u"Raporu Gör");
    frame.crumbTitle = tx(u"الدعم الفني", u"Support", u"Destek");
    setSettingsPage(this, frame, content);
}

QCoro::Task<void> ReportScreen::pick()
{
    // The coroutine is suspended while the picker is open, and the screen can be destroyed in that
    // time. The QPointer then turns null, whereas a plain this would dangle.
    QPointer<ReportScreen> self(this);
    const std::optional<QString> file = co_await PickerHelper::pickImage();
    // self has to be tested before any member is touched. When no file comes back, the earlier
    // attachment stays as it was.
    if (self && file)
        setAttachment(file);
}

void ReportScreen::setAttachment(std::optional<QString> file)
{
    // Picking and clearing both pass through here, so the stored file and the picture shown stay
    // in step. After the move, file must not be read again, which is why the next line passes
    // attachment_.
    attachment_ = std::move(file);
    image_->setFile(attachment_);
}

void ReportScreen::setReportType(const QString &type)
{
    type_ = type;
    typeList_->setValue(type);
}

void ReportScreen::setImportance(const QString &importance)
{
    importance_ = importance;
    importanceList_->setValue(importance);
}

void ReportScreen::submit()
{
    settingsSnack(this, AppSnackBarType::warning, tx(u"قريباً!", u"Coming soon!", u"Yakında!"));
}

// --- the archive

ArchiveProblemsScreen::ArchiveProblemsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ArchiveProblemsScreen"));
    search_ = new QLineEdit(this);
    search_->hide();
    const QString description =
        tx(u"المستخدم لا يستطيع إتمام عملية الدفع باستخدام البطاقة الائتمانية، حيث يظهر له خطأ بعد إدخال البيانات مباشرة",
           u"The user cannot complete the payment process using the credit card, as an error appears immediately after entering the data",
           u"Kullanıcı, verileri girdikten hemen sonra bir hata göründüğünden kredi kartını kullanarak ödeme işlemini tamamlayamıyor") +
        QLatin1Char('.');
    // The two samples differ only in status and colour. The number is read as alpha, red, green,
    // blue: 0xFF07BD74 is opaque with red 7, green 189 and blue 116.
    for (const auto &[status, argb] : {std::pair{tx(u"جاري المعالجة", u"In Progress", u"Devam Ediyor"), 0xFFFF5C00u},
                                       std::pair{tx(u"تم الحل", u"Solved", u"Çözüldü"), 0xFF07BD74u}}) {
        ArchiveProblems report;
        report.title = tx(u"خلل تقني", u"Technical glitch", u"Teknik aksaklık");
        report.description = description;
        report.attachment = tx(u"صورة", u"Image", u"Resim");
        report.importance = tx(u"متوسطة", u"Medium", u"Orta");
        report.type = tx(u"مشكلة", u"Issue", u"Sorun");
        report.status = status;
        report.statusColor = QColor::fromRgba(argb);
        report.statusTint = report.statusColor;
        // Alpha is lowered on the copy, so the status text stays opaque over a background of the
        // same hue at 15 percent.
        report.statusTint.setAlphaF(0.15);
        reports_ << report;
    }
    // body_ stays for the life of the page, while its single child is replaced by each render().
    // Its layout must exist before the first render(), which takes items from it.
    body_ = new QWidget;
    new QVBoxLayout(body_);
    body_->layout()->setContentsMargins(0, 0, 0, 0);
    // The table and the cards are two forms of the same sample reports, the rows per page and the page kept.
    settingsForms(body_).onChange([this](bool) { render(); });
    SettingsPageFrame::Args frame;
    frame.title = reportsTitle();
    setSettingsPage(this, frame, body_);
    render();
}

int ArchiveProblemsScreen::shownReports() const { return int(reports_.size()); }

void ArchiveProblemsScreen::setRowsPerPage(const QString &choice)
{
    bool ok = false;
    const int rows = choice.trimmed().toInt(&ok);
    // Only a positive whole number is taken: " 20 " gives 20, while "abc", "0" and "-5" leave the
    // old value. render() runs in each case, so the new dropdown shows the number actually in
    // force.
    if (ok && rows > 0)
        rowsPerPage_ = rows;
    render();
}

void ArchiveProblemsScreen::setPage(int page)
{
    // Stored before rendering, because the old pagination bar is discarded and the new one is
    // built from this value.
    currentPage_ = page;
    render();
}

void ArchiveProblemsScreen::render()
{
    QLayout *outer = body_->layout();
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    while (QLayoutItem *item = outer->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // render() can be running inside a callback of the dropdown or the pagination bar that
            // is being removed. Deleting it at once would destroy an object whose code is still on
            // the stack, so deletion waits for the event loop, and hide() takes the old content
            // off the screen until then.
            w->deleteLater();
        }
        delete item;
    }
    const bool desktop = settingsForms(body_).desktop();
    // What this pass builds hangs below this widget, so the next render() frees it all by dropping
    // one child.
    auto *content = new QWidget(body_);
    content->setObjectName(QStringLiteral("archive_content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(desktop ? 0 : 16, 0, desktop ? 0 : 16, 16);
    column->setSpacing(12);
    // The order here is a contract: the value lists below are matched to it by index. Status comes
    // last because the card form uses only the first five labels.
    const QStringList labels{titleLabel(), tx(u"صورة/فيديو المشكلة", u"Problem Image/Video", u"Sorun Resmi/Video"), typeLabel(),
                             importanceLabel(), tx(u"وصف مختصر للبلاغ", u"Brief Description of the Report", u"Raporun Kısa Açıklaması"),
                             tx(u"حالة البلاغ", u"Report status", u"Rapor durumu")};
    // Shared by the table and the cards; the caller passes the parent that is to own the button.
    auto pill = [](const ArchiveProblems &r, QWidget *parent) {
        CustomCrudBtn::Args args;
        args.label = r.status;
        args.color = r.statusTint;
        args.textColor = r.statusColor;
        args.verticalSpace = 4;
        args.horizontalSpace = 10;
        auto *button = new CustomCrudBtn(args, parent);
        button->setObjectName(QStringLiteral("archive_status"));
        return button;
    };
    if (desktop) {
        column->addWidget(new DesktopTitle(reportsTitle(), content));
        auto divider = [content] {
            auto *line = new QFrame(content);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
            return line;
        };
        column->addWidget(divider());
        auto *rows = new DesktopDropdownWrapper(QString::number(rowsPerPage_), [this](const QString &v) { setRowsPerPage(v); },
                                                std::nullopt, false, content);
        rows->setObjectName(QStringLiteral("archive_rows_per_page"));
        column->addWidget(rows);
        column->addWidget(divider());
        TableRows table;
        TableRow header;
        // The first row of the table is the header, whose cells carry the label as their value
        // too.
        for (const QString &label : labels)
            header << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), label}};
        table << header;
        POSCompactTable::Options options;
        options.hideCheckboxes = true;
        for (const ArchiveProblems &r : reports_) {
            // Must have as many entries as labels, in the same order, since the loop below indexes
            // both with i.
            const QStringList values{r.title, r.attachment, r.type, r.importance, r.description, r.status};
            TableRow row;
            for (int i = 0; i < labels.size(); ++i)
                row << QVariantMap{{QStringLiteral("label"), labels[i]}, {QStringLiteral("value"), values[i]}};
            table << row;
            // cellWidgets is one flat list, row after row without the header. Each report adds
            // five empty pointers and then its pill, so with six columns the pills of two reports
            // sit at indexes 5 and 11. A new column has to keep this count in step.
            for (int i = 0; i + 1 < labels.size(); ++i)
                options.cellWidgets << QPointer<QWidget>();
            options.cellWidgets << QPointer<QWidget>(pill(r, content));
        }
        auto *grid = new POSCompactTable(table, options, content);
        grid->setObjectName(QStringLiteral("archive_table"));
        column->addWidget(grid);
        PaginationBar::Args page;
        page.totalItems = 5;
        page.pageSize = rowsPerPage_;
        page.currentPage = currentPage_;
        page.onPageChanged = [this](int p) { setPage(p); };
        page.textDirection = Qt::RightToLeft;
        auto *bar = new PaginationBar(page, content);
        bar->setObjectName(QStringLiteral("archive_pages"));
        column->addWidget(bar);
    } else {
        QVBoxLayout *cardColumn = nullptr;
        QWidget *card = infoSectionCard(content, &cardColumn);
        for (int i = 0; i < reports_.size(); ++i) {
            const ArchiveProblems &r = reports_[i];
            // The line goes before each entry but the first, so two reports get one line between
            // them and none at the edges.
            if (i > 0) {
                auto *line = new QFrame(card);
                line->setFrameShape(QFrame::HLine);
                line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
                cardColumn->addWidget(line);
            }
            auto *entry = new QWidget(card);
            entry->setObjectName(QStringLiteral("archive_entry"));
            auto *entryColumn = new QVBoxLayout(entry);
            entryColumn->setContentsMargins(0, 0, 0, 0);
            // Trailing follows the layout direction: the pill sits on the right in a left-to-right
            // language and on the left in Arabic.
            entryColumn->addWidget(pill(r, entry), 0, Qt::AlignTrailing);
            // Status is left out because the pill already shows it. The loop is bounded by these
            // five values, so the sixth label is never reached.
            const QStringList values{r.title, r.attachment, r.type, r.importance, r.description};
            for (int v = 0; v < values.size(); ++v) {
                auto *line = new QHBoxLayout;
                line->addWidget(infoText(labels[v], 13, 600, QColor(), entry));
                // The stretch gives the value the width that its label leaves over.
                line->addWidget(infoText(values[v], 13, 400, kInfoGrey, entry), 1);
                entryColumn->addLayout(line);
            }
            cardColumn->addWidget(entry);
        }
        column->addWidget(card);
    }
    // Takes up the spare height, so that the table or the card stays at the top.
    column->addStretch(1);
    outer->addWidget(content);
}
