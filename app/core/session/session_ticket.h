#pragma once

#include "core/session/session_context.h"

class Failure;

// What a piece of work of the session (a request, the wait for a check, the read before a write)
// takes when it starts: once the session it started in has ended, its answer is dropped, neither
// stored, shown nor sent on. The one form of that guard.
class SessionTicket {
public:
    SessionTicket() : generation_(SessionContext::generation()) {}
    // Whether the session the work started in is still the one signed in.
    bool current() const { return SessionContext::isCurrent(generation_); }
    bool ended() const { return !current(); }
    quint64 generation() const { return generation_; }
    // The failure (and its text) a service answers with when its session ended before the answer.
    static Failure endedFailure();
    static QString endedMessage();

private:
    quint64 generation_;
};
