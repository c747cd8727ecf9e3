/*
 * Turns a TVoucherSearch into the voucher list's condition text, using the shared range and
 * condition builders.
 */
#include "framework/zvoselect_rules.h"

#include "dataaccess/routines/sql_builders.h"

QString voucher_search_filter(const TVoucherSearch &search)
{
    // Every condition follows the fixed "1=1", so each is joined with " and (".
    bool started = true;
    QString filter = QStringLiteral("1=1");
    filter += add_range_condition(started, QStringLiteral("VoucherNo"), search.fromVoucher, search.toVoucher);
    filter += add_date_range_condition(started, QStringLiteral("BookDate"), search.fromDate, search.toDate);
    filter += add_range_condition(started, QStringLiteral("BatchNo"), search.fromBatch, search.toBatch);
    // An empty status skips the clause entirely, so a voucher of any status matches.
    if (!search.status.isEmpty())
        filter += add_condition(started, QStringLiteral("Status"), QStringLiteral("="), search.status);
    return filter;
}
