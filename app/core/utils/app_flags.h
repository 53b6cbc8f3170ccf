#pragma once

#include "core/utils/observable.h"

#include <QString>

// Process-wide flags through which start-up, sign-out and the database phase tell the root view and
// the sync parts what state the application is in. Created on first use; live for the process.
Observable<bool> &sessionInvalidatingObs(); // a signed-in session is being torn down
Observable<bool> &initCompleteObs();        // the selected pharmacy's local database is ready
Observable<bool> &hasOpenedHomeObs();       // the home feed was shown since the pharmacy was opened
Observable<bool> &dbInitControllerReadyObs();
Observable<QString> &currentRouteObs();     // the name of the current route
