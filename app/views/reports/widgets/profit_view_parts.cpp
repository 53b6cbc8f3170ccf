#include "views/reports/widgets/profit_view_parts.h"

#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/layout_clear.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <optional>

namespace {

// Keeps its whole text and draws it on one line, cut with an ellipsis to the width it has. Its width is
// the layout's to give, so a label of plain ASCII text (one font, one line) takes its font's line
// height without laying the text out: a list of many rows asks for the hints of hundreds of them.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        if (const std::optional<int> h = plainLineHeight())
            return {0, *h};
        return QLabel::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        const std::optional<int> h = plainLineHeight();
        return {0, h ? *h : QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QRect r = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        p.drawText(r, int(QStyle::visualAlignment(layoutDirection(), alignment() | Qt::AlignVCenter)), shown);
    }

private:
    // The height QLabel gives a one-line plain text in one font; none where its text or set-up may
    // call for more (other scripts, rich text, wrapping, an indent or a frame).
    std::optional<int> plainLineHeight() const
    {
        const QString t = text();
        if (t.isEmpty() || sizePolicy().horizontalPolicy() != QSizePolicy::Ignored || wordWrap() || indent() >= 0 ||
            frameWidth() != 0 || textFormat() == Qt::RichText)
            return std::nullopt;
        for (QChar c : t)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char('<') || c == QLatin1Char('&'))
                return std::nullopt;
        static QHash<QFont, int> lineOfFont;
        auto it = lineOfFont.constFind(font());
        if (it == lineOfFont.constEnd())
            it = lineOfFont.insert(font(), fontMetrics().boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, QStringLiteral("0")).height());
        const QMargins m = contentsMargins();
        return QSize(0, *it + 2 * margin() + m.top() + m.bottom()).expandedTo(minimumSize()).height();
    }
};

} // namespace

QColor profitGreen() { return QColor::fromRgba(0xFF12B76A); }
QColor profitRed() { return QColor::fromRgba(0xFFEF4444); }
QColor profitAccent() { return QColor::fromRgba(0xFF0277BF); }
QColor profitMainText() { return ColorsManager::blackText(); }
QColor profitMutedText() { return ColorsManager::grayLight500(); }

void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

static QLabel *styled(QLabel *l, int pixelSize, int weight, const QColor &color)
{
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    if (color.isValid())
        setLabelColor(l, color);
    return l;
}

QLabel *profitLabel(const QString &text, int pixelSize, int weight, QWidget *parent, const QColor &color)
{
    return styled(new QLabel(text, parent), pixelSize, weight, color);
}

QLabel *elidedLabel(const QString &text, int pixelSize, int weight, QWidget *parent, const QColor &color)
{
    auto *l = styled(new ElidingLabel(text, parent), pixelSize, weight, color);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

bool profitDesktop(const QWidget *w)
{
    if (w && (w->window() != w || w->isVisible()))
        return Responsive::isDesktop(w);
    return ReportPageFrame::desktopWindow();
}

QFrame *profitDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, ColorsManager::grayLight200());
    line->setPalette(p);
    return line;
}

ProfitCardFrame::ProfitCardFrame(QWidget *parent, double radius) : QFrame(parent), radius_(radius) {}

void ProfitCardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    p.fillPath(path, ColorsManager::white());
    p.setPen(QPen(ColorsManager::grayLight200(), 1));
    p.drawPath(path);
}
