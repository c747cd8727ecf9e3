#pragma once

#include <QString>

// Version texts a.b.c.d compared as one integer: a x 10000 + b x 1000 + c x 100, and the part after the
// last "." added as it is (a fourth part before another "." adds nothing). 1.2.3.4 gives 12304, 1.2 gives
// 10002, the empty text 0. Raises "'<part>' is not a valid integer value" for a part that is not one.
int version_number(const QString &text);

// The version of the running program file, and "Version: <version> on <last-modified date and time>".
void exe_version_info(QString &version, QString &text);
// "Ver: " + the program file's version.
QString exe_version_caption();

// Editing of the protected texts of the help, history-log, program-parameter and setup screens is for
// the developer only: the workstation's setting DEVELOPERMODE=Y in section SYS of qxclientinfo.ini beside
// the program turns it on; without it those texts stay read-only.
bool developer_mode();
// For tests: 1 on, 0 off, -1 back to the setting.
void set_developer_mode_override(int mode);
