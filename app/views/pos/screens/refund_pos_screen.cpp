/*
 * Wraps a point-of-sale screen set to refund mode, passing the source invoice in through its
 * arguments and filling the whole widget with it.
 */
#include "views/pos/screens/refund_pos_screen.h"

#include "core/styles/dark_mode.h"
#include "views/pos/screens/point_of_sales_screen.h"

#include <QVBoxLayout>

RefundPosScreen::RefundPosScreen(QList<QVariantMap> sourceRows, QVariantMap sourceInvoice, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RefundPosScreen"));
    PointOfSalesScreen::Args args;
    args.primary = QColor::fromRgba(0xFF07BD74);
    // Chosen once at construction; a later change of theme does not reach it.
    args.secondary = QColor::fromRgba(isDarkMode() ? 0xFF14301F : 0xFFDCFFE5);
    args.state.screenType = PurchasingItemsScreenType::refund;
    args.state.returnSourceRows = std::move(sourceRows);
    args.state.returnSourceInvoice = std::move(sourceInvoice);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The parent owns the inner screen and deletes it.
    pos_ = new PointOfSalesScreen(args, this);
    column->addWidget(pos_);
}
