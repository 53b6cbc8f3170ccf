#pragma once

class Registry;

// Registry place 33: the students service, and the controllers of student mode (the request
// review and the student's status join the sign-out and switch teardown).
void registerStudentServices(Registry &registry);
