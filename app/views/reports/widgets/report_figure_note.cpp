/*
 * Creates a wrapping label in plain text format, so characters such as angle brackets in the note
 * show literally.
 */
#include "views/reports/widgets/report_figure_note.h"

#include "views/reports/widgets/report_styles.h"

#include <QLabel>

QLabel *reportFigureNote(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setObjectName(objectName);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    reportText(QColor::fromRgba(0xFF8E8E93), 12, 400).applyTo(note);
    return note;
}
