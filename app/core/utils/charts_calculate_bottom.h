#pragma once

#include <QFont>
#include <QStringList>

// The height a bar chart reserves below its bars for its axis labels, for a screen of the given width.
double calculateResponsiveBottomSize(double screenWidth, const QFont &labelFont, const QStringList &labels,
                                     double padding = 12);

// The width each axis label may take: 150 above 1000 px, else 12 % of the width within 40 … 100.
double chartLabelWidth(double screenWidth);
