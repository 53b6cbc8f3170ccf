/*
 * Registers a factory that builds a new StudentRequestsScreen on each call and ignores the route's
 * arguments.
 */
#include "views/students/students_routes.h"

#include "core/routers/route_table.h"
#include "views/students/screens/student_requests_screen.h"

void registerStudentRoutes()
{
    RouteTable::setScreen(QStringLiteral("/student_requests_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new StudentRequestsScreen()); });
}
