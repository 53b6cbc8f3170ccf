#pragma once

#include "models/active_ingredients/active_ingredient.h"
#include "services/pdf_page_layout.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QTabWidget;

// One titled text block of the monograph; with an ingredient the card offers printing it.
struct _Section {
    QString title;
    std::optional<QString> body;
    std::optional<ActiveIngredient> ingredient;
};

// What is printed of a section.
struct _PrintableSection {
    QString title;
    QString body;
};

// Prints monograph sections as an A4 document through the system print dialog.
class _PrintHelper {
public:
    _PrintHelper() = delete;
    static QCoro::Task<void> printSections(QString title, ActiveIngredient ingredient, QList<_PrintableSection> sections);

    // The trimmed ingredient name, " — " and the title; the title alone without a name.
    static QString headingLine(const QString &title, const ActiveIngredient &ingredient);
    static QString metadataTitle(const QString &title) { return QStringLiteral("Kavelo — ") + title; }
    // The document's pages: header, footer and one box per section.
    static PdfPageLayout layout(const QString &heading, const QList<_PrintableSection> &sections, const PdfFonts &fonts,
                                std::optional<QImage> pharmacyLogo, QString address, QString name, QString phone,
                                std::optional<QImage> appLogo);

    // Hands the built document to the printer (job name, metadata title, the layout); unset: the
    // report export service's print path.
    using Printer = std::function<QCoro::Task<void>(QString jobName, QString metadataTitle, const PdfPageLayout &layout)>;
    static Printer &printer();
};

// The monograph of one active ingredient in four tabs of titled sections, each printable.
class ActiveIngredientDetailsScreen : public QWidget {
    Q_OBJECT
public:
    ActiveIngredientDetailsScreen(ActiveIngredient ingredient, bool hideShell, QWidget *parent = nullptr);

    // Opens the screen as a full page on the navigator.
    static void open(ActiveIngredient ingredient, bool hideShell = false);

    // The four tabs in display order: their titles and all their sections (kept or not).
    static QList<QPair<QString, QList<_Section>>> tabs(const ActiveIngredient &ingredient);
    // The sections of a tab with a non-empty body, in order.
    static QList<_Section> keptSections(const QList<_Section> &sections);

    QTabWidget *tabWidget() const { return tabs_; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    bool isWide() const;
    QWidget *buildTab(const QString &title, const QList<_Section> &sections);

    ActiveIngredient ingredient_;
    bool hideShell_;
    bool wide_ = false;
    QTabWidget *tabs_ = nullptr;
};
