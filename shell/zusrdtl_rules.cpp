#include "shell/zusrdtl_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/password_encoder.h"

QString password_to_store(const QString &typed, bool newUser)
{
    if (typed.trimmed().isEmpty()) {
        if (newUser)
            raise_error(QStringLiteral("Password cannot be blank!"));
        return QString();
    }
    return encode_password(typed);
}
