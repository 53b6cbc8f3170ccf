#pragma once

#include "core/utils/observable.h"

#include <QProgressBar>

// The thin running bar a report shows above what it has while its first rows are on screen and the
// rest of its load is still being read (a report controller's isFilling): it follows the flag, takes
// no focus and no input, so nothing typed meanwhile goes elsewhere.
class ReportFillingBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ReportFillingBar(Observable<bool> &isFilling, QWidget *parent = nullptr);
};
