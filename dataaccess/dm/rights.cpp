/*
 * Reads 1-based Y flags from rights strings and turns booleans into Y or N.
 */
#include "dataaccess/dm/rights.h"

bool has_right_flag(const QString &rights, int position)
{
    return position >= 1 && position <= rights.size() && rights.at(position - 1) == QLatin1Char('Y');
}

QString yes_no_flag(bool flag)
{
    return flag ? QStringLiteral("Y") : QStringLiteral("N");
}
