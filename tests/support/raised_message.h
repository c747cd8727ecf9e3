#pragma once

#include "dataaccess/routines/app_error.h"

#include <QString>

// The message of the AppError that body raises; "<silent abort>" for a silent abort; empty when it
// raises nothing.
template <typename F>
QString raised_message(F &&body)
{
    try {
        body();
    } catch (const AppError &e) {
        return e.message();
    } catch (const SilentAbort &) {
        return QStringLiteral("<silent abort>");
    }
    return QString();
}
