/*
 * Reads one program's list settings from default.ini in the report temp folder, taking its values
 * from the section named by the program id and trimming every value except the tab string.
 */
#include "framework/list_parameters.h"

#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/rvglobal.h"

#include <QDir>

QString default_ini_path()
{
    return QDir(rvglobal1().RptTempPath()).filePath(QStringLiteral("default.ini"));
}

ListIniSettings read_list_ini_settings(const QString &programId)
{
    const QString file = default_ini_path();
    ListIniSettings s;
    bool ok = false;
    const QString packets = ini_read(file, programId, QStringLiteral("Packet Size")).trimmed();
    // Only a whole number sets packetSize; an empty or non-numeric value leaves it unset.
    const int n = packets.toInt(&ok);
    if (ok)
        s.packetSize = n;
    s.tableSortOrder = ini_read(file, programId, QStringLiteral("Table Sort Order")).trimmed();
    s.tabString = ini_read(file, programId, QStringLiteral("Tab String"));
    s.docPrintOption = ini_read(file, programId, QStringLiteral("Doc Print Option")).trimmed();
    return s;
}
