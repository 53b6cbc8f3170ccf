/*
 * Renders the form's invoice into page images and shows them in a scroll area. setInvoice compares
 * a signature of the data with the last one and, on a change, restarts a single-shot timer whose
 * timeout starts rebuild. Builds may overlap, so a generation number lets only the newest replace
 * the pages and emit built, while a separate count keeps the progress bar visible until the last
 * one ends.
 */
#include "views/manual_invoices/widgets/manual_invoice_preview.h"

#include "core/utils/detach.h"
#include "services/manual_invoices/manual_invoice_pdf.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMaxPageWidth = 700;

} // namespace

ManualInvoicePreview::ManualInvoicePreview(QWidget *parent, int delayMs) : QWidget(parent)
{
    setObjectName(QStringLiteral("mi-preview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(this);
    // An empty range makes the bar a moving busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    progress_->hide();
    column->addWidget(progress_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    pagesBox_ = new QWidget(scroll_);
    pagesBox_->setStyleSheet(QStringLiteral("background: #9E9E9E;"));
    pagesLayout_ = new QVBoxLayout(pagesBox_);
    pagesLayout_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pagesLayout_->setSpacing(12);
    scroll_->setWidget(pagesBox_);
    column->addWidget(scroll_, 1);
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { startDetached(rebuild(), this); });
}

// Seal bytes are not part of the text, only their count and update time: 2048 bytes updated at "T"
// give "2048:T", and an absent seal gives null. This keeps the comparison cheap on every edit.
QString ManualInvoicePreview::_signatureOf(const ManualInvoice &invoice, const PharmacySeals &seals)
{
    nlohmann::ordered_json signature = invoice.toPayload();
    for (const auto &[key, seal] : {std::pair{"stamp", seals.stamp}, std::pair{"signature", seals.signature}}) {
        if (seal)
            signature[key] = (QString::number(seal->bytes.size()) + QLatin1Char(':') + seal->updatedAt.value_or(QString()))
                                 .toStdString();
        else
            signature[key] = nullptr;
    }
    return QString::fromStdString(signature.dump());
}

void ManualInvoicePreview::setInvoice(const ManualInvoice &invoice, const PharmacySeals &seals)
{
    const QString signature = _signatureOf(invoice, seals);
    // The stored signature starts empty and JSON text never is, so the first call always schedules
    // a build.
    if (signature == signature_)
        return;
    signature_ = signature;
    invoice_ = invoice;
    seals_ = seals;
    timer_.start(); // restarts a pending one
}

QCoro::Task<void> ManualInvoicePreview::rebuild()
{
    QPointer<ManualInvoicePreview> self(this);
    // If build 2 starts while build 1 is waiting, build 1 later finds 1 != 2 and leaves the pages
    // to build 2.
    const int generation = ++generation_;
    ++builds_;
    ++running_;
    progress_->show();
    QList<QByteArray> pngs;
    int pages = 0;
    // For a page 595.28 points wide at pixel ratio 1, 700 * 72 / 595.28 is 84.67, cut to 84, plus
    // 1 gives 85 dpi, about 703 pixels. Rounding up this way avoids enlarging a blurred image;
    // ratio 2 gives 170 dpi.
    try {
        // Page images at a resolution that fills the widest page shown.
        const int dpi = int(kMaxPageWidth * 72.0 / 595.28 * devicePixelRatioF()) + 1;
        ManualInvoiceDocument document = co_await ManualInvoicePdf::buildInWorker(invoice_, seals_, true, dpi);
        pngs = document.pngPages;
        pages = document.pageCount;
    } catch (const std::exception &) {
        // The preview shows nothing new; saving reports its own errors.
    }
    if (!self)
        co_return;
    // Counted down before the generation check, because a superseded build must also release the
    // progress bar.
    --running_;
    progress_->setVisible(running_ > 0);
    if (generation != generation_)
        co_return; // a newer build runs
    // takeAt hands over the layout item but not its widget, so both are deleted. After a failed
    // build the image list is empty: the old pages go, the page count becomes 0 and built is still
    // emitted.
    while (QLayoutItem *item = pagesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Keeps the width between 200 and 700: a viewport of 500 gives 476, one of 100 gives 200 and
    // one of 1000 gives 700.
    const int width = std::min(kMaxPageWidth, std::max(200, scroll_->viewport()->width() - 24));
    for (const QByteArray &png : pngs) {
        QPixmap page;
        page.loadFromData(png, "PNG");
        auto *label = new QLabel(pagesBox_);
        label->setPixmap(page.scaledToWidth(width, Qt::SmoothTransformation));
        pagesLayout_->addWidget(label);
    }
    pages_ = pages;
    emit built();
}
