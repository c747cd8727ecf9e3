#pragma once

#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/ini_file.h"

#include <QString>

// The workstation's operation password of the maintenance dialogs: key RPW of section SYS of
// qxclientinfo.ini beside the program, upper-cased; builtInDefault when the file or the key is missing
// or empty. iniFile empty: the one beside the program.
inline QString operation_password(const QString &builtInDefault, const QString &iniFile = QString())
{
    const QString ini =
        iniFile.isEmpty() ? application_folder() + QStringLiteral("qxclientinfo.ini") : iniFile;
    const QString value = ini_read(ini, QStringLiteral("SYS"), QStringLiteral("RPW")).trimmed().toUpper();
    return value.isEmpty() ? builtInDefault : value;
}

// The typed password as the dialogs compare it: trimmed and upper-cased (the edits upper-case as typed).
inline bool operation_password_matches(const QString &typed, const QString &password)
{
    return typed.trimmed().toUpper() == password;
}
