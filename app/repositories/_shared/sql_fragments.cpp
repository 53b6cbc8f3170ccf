#include "repositories/_shared/sql_fragments.h"


#include <QDebug>

std::function<int(const Result<int> &)> emitOnError(QString label)
{
    return [label](const Result<int> &event) {
        if (event.isRight())
            return event.value();
        qWarning().noquote() << label + QLatin1Char(' ') + event.failure().message();
        return 0;
    };
}
