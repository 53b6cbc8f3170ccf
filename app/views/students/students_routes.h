#pragma once

// The route of the pharmacy's review of student requests.
void registerStudentRoutes();
