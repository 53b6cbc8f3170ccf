#pragma once

#include "core/error/result.h"
#include "services/pdf_page_layout.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QImage>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// The raw material of one document, copied to the background worker.
struct PdfAssets {
    QByteArray regularFont;
    QByteArray boldFont;
    QByteArray fallbackFont;
    std::optional<QByteArray> pharmacyLogo;
    std::optional<QByteArray> appLogo;

    PdfAssets withoutImages() const
    {
        return PdfAssets{regularFont, boldFont, fallbackFont, std::nullopt, std::nullopt};
    }
};

// The same material packed for documents built outside the report export.
struct PdfBranding {
    std::optional<QString> orgName;
    std::optional<QString> orgAddress;
    std::optional<QString> orgPhone;
    std::optional<QImage> orgLogo;
    std::optional<QImage> appLogo;
};

// The footer of a page: its height and its painting for page n of N.
struct PdfFooter {
    std::function<double(double width)> height;
    std::function<void(QPainter &, const QRectF &, int page, int pageCount)> paint;
};

// The shared look of the system's PDF documents and the loading of what it needs.
class ReportPdfTheme {
public:
    static const QColor primary;
    static const QColor muted;
    static const QColor grid;
    static const QColor lightFill;
    static const QColor headerBox;

    // Loading (UI side).
    static QCoro::Task<Result<PdfAssets>> loadAssets(std::optional<QString> logoUrl);
    static Result<QByteArray> assetBytes(const QString &assetPath);
    // The fonts of the documents (Cairo regular and bold, the fallback), read once, without images.
    static Result<PdfAssets> fontAssets();
    static QCoro::Task<PdfBranding> branding(std::optional<QString> orgName = {}, std::optional<QString> orgAddress = {},
                                             std::optional<QString> orgPhone = {},
                                             std::optional<QString> orgLogoUrl = {});

    // Fonts and images for the worker.
    static std::optional<QString> ttfFromAsset(const QByteArray &bytes); // the registered family
    static PdfFonts themeFromAssets(const PdfAssets &assets);
    static std::optional<QImage> logoFromAssets(const PdfAssets &assets);
    static std::optional<QImage> appLogoFromAssets(const PdfAssets &assets);

    // Logo clean-up.
    static std::optional<QByteArray> normalizeLogoBytes(const QByteArray &bytes);
    static QByteArray downscaleLogoBytes(const QByteArray &bytes);
    static std::optional<QByteArray> renderableImageBytes(const QByteArray &bytes, const QString &source);

    // Layout blocks.
    static PdfBox pharmacyHeader(const PdfFonts &fonts, std::optional<QImage> logo, QString address, QString name,
                                 QString phone, QString title, QString generatedLine = {}, QString periodLine = {},
                                 bool rtl = true);
    static PdfFooter footer(const PdfFonts &fonts, std::optional<QImage> appLogo,
                            std::function<QString(int current, int total)> pageText, QString printDateText = {});
    static QString copyrightLine();
    static PdfBox infoBoxesRow(const PdfFonts &fonts, QList<QPair<QString, QString>> entries, bool rtl);
    static PdfTable styledTable(QVector<double> widths, const QStringList &headers, const QList<QStringList> &rows);

    // The logo fetch: the time limit (8 s) and the largest body accepted; settable for tests.
    static void setLogoFetchLimits(int timeoutMs, qint64 maxBytes);
    // Forgets the cached fonts, logos and application logo (tests only).
    static void resetCachesForTesting();
    // Replaces the asset paths of the fonts and the application logo (tests only); empty restores.
    static void setAssetPathsForTesting(QStringList regular, QStringList bold, QStringList fallback,
                                        QStringList appLogo);

private:
    static QCoro::Task<std::optional<QByteArray>> _loadLogoBytes(std::optional<QString> url);
    static QCoro::Task<std::optional<QByteArray>> _fetchLogoBytes(QString url);
    static std::optional<QByteArray> _loadAppLogoBytes();
    static Result<Unit> _ensureFontBytes();
    static bool _pdfCanParse(const QByteArray &bytes);
    static bool _rendersWithoutThrowing(const QByteArray &bytes);
    static void _rejectedLogo(const QString &reason, const QString &source);
};

// Text reordered for a left-to-right page (bidiSafeFor) held in visual order with an override, so
// that the painter does not reorder it again.
QString visualSafe(const QString &text, bool rtl);
// Draws the image scaled to fit the box, keeping its aspect ratio, centred.
void drawFitted(QPainter &painter, const QRectF &box, const QImage &image);

// Paints text the way the documents need it: text for a left-to-right page that was reordered into
// visual order is held in that order, so that Qt does not reorder it a second time.
void paintPdfText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                  Qt::Alignment alignment, Qt::LayoutDirection direction, bool wrap = false);
