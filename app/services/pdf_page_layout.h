#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QPainter;

// A small paginating layout engine for the system's PDF documents: sections of blocks (fixed boxes
// and tables) flowed over A4 pages with a header and a footer on every page. Layout runs twice in
// effect: pages are computed first, so that the footer knows the page count when the pages are
// painted. All sizes are in points. The engine paints onto a QPdfWriter (the document) or onto
// images (pages for the printing plugin); it is free of shared state and runs in worker threads.

// One cell of a table: its text is drawn wrapped, centred unless the cell names its own horizontal
// side (use Qt::AlignAbsolute with a physical side); the font's direction is the page's.
struct PdfTableCell {
    QString text;
    std::optional<QColor> fill;
    bool bold = false;
    double fontSize = 9;
    QColor textColor = Qt::black;
    std::optional<Qt::Alignment> alignment;
    // One line, vertically centred and clipped at the cell's edge, instead of wrapped text.
    bool oneLine = false;
};

struct PdfTableRow {
    QVector<PdfTableCell> cells;
    std::optional<QColor> fill; // under the cells' own fills
    double minHeight = 0;
    std::optional<double> height; // a fixed height, whatever the texts need
};

// A table; columns are drawn from the left edge in list order. The widths are relative shares of the
// printable width, or widths in points when pointWidths is set. Header rows are repeated at the top
// of every page the table reaches when asked. Without a top edge a table joins the one above it
// into one grid; its last row may close it with a rule of its own.
struct PdfTable {
    QVector<double> widths;
    std::optional<QVector<double>> pointWidths;
    bool topEdge = true;
    std::optional<double> bottomRuleWidth;
    QColor bottomRuleColor = Qt::black;
    QVector<PdfTableRow> headerRows;
    bool repeatHeader = true;
    QVector<PdfTableRow> rows;
    QColor grid = QColor(0xCB, 0xD5, 0xE1);
    double gridWidth = 0.5;
    double paddingH = 4;
    double paddingV = 4;
};

// Fonts of a document: the families registered from the document's font bytes.
struct PdfFonts {
    QString regular;
    QString bold;
    QString fallback;
    QFont font(double pointSize, bool bold = false) const;
};

// Measures and paints on a device at 72 dots per inch, so that one unit is one point.
class PdfMeasure {
public:
    static const QImage &device();
    static double textHeight(const QFont &font, const QString &text, double width, bool wrap = true);
    static double textWidth(const QFont &font, const QString &text);
};

// A block of fixed height that paints itself into its rectangle.
struct PdfBox {
    std::function<double(double width)> height;
    std::function<void(QPainter &painter, const QRectF &rect)> paint;
};

struct PdfBlock {
    std::optional<PdfBox> box;
    std::optional<PdfTable> table;
    // The block stands on the same page as the block after it (and that one's own kept blocks): a
    // closing line never opens a page alone. A table keeps its last `keepLastRows` rows there.
    bool keepWithNext = false;
    int keepLastRows = 1;
    static PdfBlock ofBox(PdfBox box)
    {
        PdfBlock b;
        b.box = std::move(box);
        return b;
    }
    static PdfBlock ofTable(PdfTable table)
    {
        PdfBlock b;
        b.table = std::move(table);
        return b;
    }
};

// One multi-page section: it starts on a new page and flows over as many pages as its blocks need.
struct PdfSection {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{24, 24, 24, 40};
    Qt::LayoutDirection direction = Qt::RightToLeft;
    PdfFonts fonts;
    PdfBox header;                                                                       // on every page
    std::optional<PdfBox> firstPageHeader; // below the header, on the section's first page only
    std::optional<PdfBox> headerTail;      // below those, on every page
    std::function<double(double width)> footerHeight;                                    // on every page
    std::function<void(QPainter &, const QRectF &, int page, int pageCount)> paintFooter; // 1-based page
    QVector<PdfBlock> body;
};

class PdfPageLayout {
public:
    explicit PdfPageLayout(QVector<PdfSection> sections);

    int pageCount() const { return int(pages_.size()); }
    // The whole document as PDF bytes; an error text when the writer fails.
    std::optional<QByteArray> toPdf(const QString &title, QString *error = nullptr) const;
    // Every page as a PNG image at the given resolution (for the printing plugin).
    QList<QByteArray> toPngPages(int dpi = 150) const;

    static QSizeF pageSize(QPageLayout::Orientation orientation);
    // A table laid out as one block of its own, to stand beside other blocks; it is not split over
    // pages and repeats no header.
    static PdfBox tableBox(PdfTable table, PdfFonts fonts, Qt::LayoutDirection direction);

private:
    struct Op {
        int block = -1;
        int row = -1;    // table row, or -1 for a box
        bool header = false; // a header row of the table
        QRectF rect;
    };
    struct Page {
        int section = 0;
        QVector<Op> ops;
        bool first = false; // the section's first page
    };
    void paginate();
    void paintPage(QPainter &painter, int index) const;

    QVector<PdfSection> sections_;
    QVector<Page> pages_;
};
