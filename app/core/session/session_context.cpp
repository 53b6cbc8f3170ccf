#include "core/session/session_context.h"

Observable<SessionState> &SessionContext::state()
{
    static Observable<SessionState> holder;
    return holder;
}

std::optional<QString> SessionContext::actingUserId()
{
    const SessionState &s = current();
    if (s.operatorUserId && !s.operatorUserId->isEmpty())
        return s.operatorUserId;
    return s.userId;
}

std::optional<QString> SessionContext::actingUserName()
{
    const SessionState &s = current();
    if (s.operatorUserId && !s.operatorUserId->isEmpty() && s.operatorName)
        return s.operatorName;
    return s.userName;
}

void SessionContext::setSharedTerminal(bool on)
{
    SessionState next = current();
    next.sharedTerminal = on;
    publish(std::move(next));
}
