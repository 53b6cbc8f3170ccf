/*
 * Gives the localised text for an ended session and wraps that same text in an UnexpectedFailure.
 */
#include "core/session/session_ticket.h"

#include "core/error/failure.h"
#include "core/localization/app_language.h"

QString SessionTicket::endedMessage()
{
    return tx(u"انتهت الجلسة قبل وصول الرد", u"The session ended before the answer came", u"Yanıt gelmeden oturum sona erdi");
}

Failure SessionTicket::endedFailure() { return UnexpectedFailure(endedMessage()); }
