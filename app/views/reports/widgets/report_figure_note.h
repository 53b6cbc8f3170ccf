#pragma once

#include <QString>

class QLabel;
class QWidget;

// A small muted line under a report's figures that says how they are counted, where two screens
// count a figure of the same name differently. Wraps; plain text.
QLabel *reportFigureNote(const QString &text, const QString &objectName, QWidget *parent);
