#include "core/utils/responsive.h"

#include <QWidget>

double Responsive::windowWidth(const QWidget *context)
{
    if (!context)
        return 0;
    return context->window()->width();
}
