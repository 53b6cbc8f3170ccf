/*
 * Builds a transfer form page in steps that depend on their order. frame() makes the parts with
 * only the loading page in the stack, the caller fills formColumn through the row and card
 * helpers, and mount() joins the parts, adds the second page and puts the result in the host.
 * showLoaded() switches between the two pages, so it needs a mounted frame. Codes from the scan
 * button and from the wedge both end in an onScan task started with the host.
 */
#include "views/storages/transfer_form_frame.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_loading_widget.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/storage_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace transfer_form {

Frame frame(const QString &prefix)
{
    Frame f;
    f.pages = new QStackedWidget;
    auto *spinner = new CustomLoadingWidget;
    spinner->setObjectName(prefix + QStringLiteral("-loading"));
    // Added first, so it gets index 0, which showLoaded() counts on.
    f.pages->addWidget(spinner);
    f.content = new QWidget;
    f.column = new QVBoxLayout(f.content);
    f.column->setContentsMargins(24, 16, 24, 24);
    f.column->setSpacing(12);
    f.errorBanner = storage_kit::errorBanner(prefix + QStringLiteral("-error"));
    f.column->addWidget(f.errorBanner);
    // The form and the content have no parent until mount() hands them to the column and the
    // scroll area.
    f.form = new QWidget;
    f.formColumn = new QVBoxLayout(f.form);
    f.formColumn->setContentsMargins(0, 0, 0, 0);
    f.formColumn->setSpacing(12);
    return f;
}

CategoryDropdownManual *productRow(QVBoxLayout *productColumn, const QString &prefix, QWidget *host, ScanStep onScan)
{
    auto *pickerRow = new QHBoxLayout;
    auto *picker = new CategoryDropdownManual(CategoryDropdownManual::Args{});
    picker->setObjectName(prefix + QStringLiteral("-product"));
    pickerRow->addWidget(picker, 1);
    // The guard drops a code that arrives after the host is destroyed.
    QPointer<QWidget> self(host);
    auto *scan = storage_kit::scanButton(prefix + QStringLiteral("-scan"), host, [self, onScan](QString code) {
        if (self)
            startDetached(onScan(code), self);
    });
    pickerRow->addWidget(scan);
    productColumn->addLayout(pickerRow);
    return picker;
}

QWidget *linesCard(QVBoxLayout *formColumn, const QString &cardName, QLabel *heading, const QString &headingName,
                   QVBoxLayout **tiles)
{
    QVBoxLayout *linesColumn = nullptr;
    QWidget *card = storage_kit::sectionCard(&linesColumn);
    card->setObjectName(cardName);
    heading->setObjectName(headingName);
    linesColumn->addWidget(heading);
    *tiles = new QVBoxLayout;
    // The tiles get a column of their own, so they can be cleared and refilled without touching
    // the heading.
    linesColumn->addLayout(*tiles);
    formColumn->addWidget(card);
    return card;
}

void notesCard(QVBoxLayout *formColumn, QPlainTextEdit *notes, const std::function<QLabel *(const QString &)> &makeCaption)
{
    QVBoxLayout *notesColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&notesColumn));
    const QString notesText = tx(u"ملاحظات (اختيارية)", u"Notes (optional)", u"Notes (optional)");
    notesColumn->addWidget(makeCaption(notesText));
    notes->setPlaceholderText(notesText);
    // Two text lines plus 16 pixels: a line spacing of 18 gives 18 * 2 + 16 = 52.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 2 + 16);
    notesColumn->addWidget(notes);
}

Buttons buttons(QVBoxLayout *formColumn, const QString &cancelName, const QString &submitName, QWidget *host,
                std::function<QCoro::Task<void>()> onSubmit)
{
    Buttons b;
    auto *row = new QHBoxLayout;
    b.cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"));
    b.cancel->setObjectName(cancelName);
    QObject::connect(b.cancel, &QPushButton::clicked, host, [] { AppNavigator::pop(); });
    // The button has no text yet; the caller sets it through the returned struct.
    b.submit = new QPushButton;
    b.submit->setObjectName(submitName);
    // A plain host pointer is enough here because host is also the connection's context: once it
    // is destroyed, the lambda no longer runs.
    QObject::connect(b.submit, &QPushButton::clicked, host, [host, onSubmit] { startDetached(onSubmit(), host); });
    row->addWidget(b.cancel);
    row->addWidget(b.submit);
    formColumn->addLayout(row);
    return b;
}

void mount(const Frame &frame, QWidget *host, const QString &title, QList<QWidget *> actions, ScanStep onScan)
{
    frame.column->addWidget(frame.form);
    // Takes up the spare height, so a short form stays at the top.
    frame.column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(frame.content);
    frame.pages->addWidget(scroll);
    auto *scaffold = new DesktopPageScaffold(title, frame.pages, std::move(actions), std::nullopt, nullptr, true, {}, nullptr);
    auto *wedge = new BarcodeWedgeScope(
        scaffold, [host, onScan](const QString &code) { startDetached(onScan(code), host); }, true, host);
    // A widget takes only one layout, so host must come without one and be mounted once.
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wedge);
}

bool showLoaded(QStackedWidget *pages, QLabel *errorBanner, bool loading, const std::optional<QString> &error)
{
    // Loading wins over an error: the banner stays as it was, and false tells the caller that the
    // form is not on view.
    if (loading) {
        pages->setCurrentIndex(0);
        return false;
    }
    pages->setCurrentIndex(1);
    errorBanner->setVisible(error.has_value());
    if (error)
        errorBanner->setText(QStringLiteral("⚠ ") + *error);
    return true;
}

} // namespace transfer_form
