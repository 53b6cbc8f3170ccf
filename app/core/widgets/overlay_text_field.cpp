#include "core/widgets/overlay_text_field.h"

#include "core/utils/responsive.h"
#include "core/widgets/custom_one_select_dropdown.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

OverlayTextField::OverlayTextField(QString label, QString hint, PanelBuilder builder, int panelWidth, int panelHeight,
                                   QColor color, QWidget *parent)
    : QWidget(parent), builder_(std::move(builder)), panelWidth_(panelWidth), panelHeight_(panelHeight)
{
    LabeledTextField::Args a;
    a.label = std::move(label);
    a.hint = std::move(hint);
    a.suffixIcon = QStringLiteral("calendar");
    a.labelFontSize = 16;
    a.labelColor = color;
    a.isDate = true;
    a.onTap = [this] {
        if (Responsive::isDesktop(this))
            toggle();
    };
    a.onSuffixIconTap = a.onTap;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    field_ = new LabeledTextField(std::move(a), this);
    l->addWidget(field_);
    setCursor(Qt::PointingHandCursor);
}

OverlayTextField::~OverlayTextField()
{
    removePanel();
}

QSize OverlayTextField::effectivePanelSize() const
{
    if (Responsive::isDesktop(this))
        return {std::max(400, panelWidth_), std::max(460, panelHeight_)};
    return {panelWidth_, panelHeight_};
}

QRect OverlayTextField::panelGeometry(const QRect &f, const QSize &screen, const QSize &panel, int T, int B)
{
    const int x = f.left(), y = f.top(), h = f.height(), W = screen.width(), H = screen.height();
    const int w = panel.width(), p = panel.height();
    const int below = H - (y + h) - B - 8;
    const int above = y - T - 8;
    const bool down = p <= below || (p > above && below >= above);
    int top, height;
    if (down) {
        top = y + h + 8;
        height = std::min(p, H - B - top - 8);
    } else {
        top = y - p - 8;
        height = p;
        if (top < T) {
            top = T + 8;
            height = y - (T + 8) - 8;
        }
    }
    int left = x;
    if (left + w > W - 8)
        left = W - w - 8;
    if (left < 8)
        left = 8;
    return {left, top, w, height};
}

void OverlayTextField::toggle()
{
    if (isOpen())
        removePanel();
    else
        showPanel();
}

QWidget *OverlayTextField::panel() const
{
    return overlay_ ? overlay_->card() : nullptr;
}

void OverlayTextField::showPanel()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("overlay_field_panel"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QWidget *content = builder_ ? builder_([this] { removePanel(); },
                                           [this](const QString &text) {
                                               field()->setText(text);
                                               removePanel();
                                           })
                                : new QWidget;
    scroll->setWidget(content);
    overlay_ = new DropdownOverlay(this, scroll);
    connect(overlay_, &DropdownOverlay::dismissed, this, &OverlayTextField::removePanel);
    // Never wider than its content can grow (a calendar keeps its width): no empty strip beside it.
    QSize size = effectivePanelSize();
    size.setWidth(std::min(size.width(), content->maximumWidth()));
    scroll->setGeometry(panelGeometry(overlay_->rectOf(field_), overlay_->size(), size));
    scroll->show();
}

void OverlayTextField::removePanel()
{
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
}
