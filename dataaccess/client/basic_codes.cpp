/*
 * Builds the lookup select that reads one basic-code type through sp_getqxtype, with the code
 * column renamed to codeColumn.
 */
#include "dataaccess/client/basic_codes.h"

#include "dataaccess/routines/sql_builders.h"

QString basic_code_lookup_sql(const QString &typeKey, const QString &codeColumn)
{
    return QStringLiteral(" select ovno as ") + codeColumn
           + QStringLiteral(",ocname,oename from sp_getqxtype(") + quoted_str(typeKey)
           + QStringLiteral(",'ALL') order by ovno");
}
