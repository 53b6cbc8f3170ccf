#pragma once

#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_layout.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// The head of a report list, the same on the desktop lower section and on the narrow report header:
// the title, the columns with the choice of them, the filter and the export (shown while the export
// right holds). A head is the lower section's arguments before its rows.
namespace ReportListHead {

inline CustomReportMovementLowerSection::Args make(QString title, QStringList columns, QStringList selectedColumns,
                                                   std::function<void(const QStringList &)> onColumnsChanged,
                                                   std::function<void()> onFilterTap, CustomReportHeader::ExportAction onExport,
                                                   bool showExport)
{
    CustomReportMovementLowerSection::Args head;
    head.title = std::move(title);
    head.columns = std::move(columns);
    head.selectedColumns = std::move(selectedColumns);
    head.onColumnsChanged = std::move(onColumnsChanged);
    head.onFilterTap = std::move(onFilterTap);
    head.onExport = std::move(onExport);
    head.showExport = showExport;
    return head;
}

// The narrow report header of the head, its filter button shown.
inline CustomReportHeader::Args header(const CustomReportMovementLowerSection::Args &head)
{
    CustomReportHeader::Args h;
    h.title = head.title;
    h.showFilter = true;
    h.onFilterTap = head.onFilterTap;
    h.columns = head.columns;
    h.selectedColumns = head.selectedColumns;
    h.onColumnsChanged = head.onColumnsChanged;
    h.onExport = head.onExport;
    h.showExport = head.showExport;
    return h;
}

// The filter action that opens the screen's filter dialog, and the column choice that the screen
// stores, while the screen is there.
template <typename Screen>
std::function<void()> filterDialogOf(Screen *screen)
{
    QPointer<Screen> self(screen);
    return [self] {
        if (self)
            QCoro::connect(self->_openFilterDialog(), self.data(), [] {});
    };
}

template <typename Screen>
std::function<void(const QStringList &)> columnChoiceOf(Screen *screen)
{
    QPointer<Screen> self(screen);
    return [self](const QStringList &chosen) {
        if (self)
            self->setSelectedColumns(chosen);
    };
}

} // namespace ReportListHead
