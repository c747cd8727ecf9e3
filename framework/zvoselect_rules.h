#pragma once

#include <QDate>
#include <QString>

// The advanced search of the voucher lists, free of windows.

// What the clerk asked for: number, date and batch ranges (empty or null: not limited) and the status
// ("O" open, "P" posted, "X" cancelled; empty: any).
struct TVoucherSearch
{
    QString fromVoucher;
    QString toVoucher;
    QDate fromDate;
    QDate toDate;
    QString fromBatch;
    QString toBatch;
    QString status;
};

// The list's condition for search: "1=1" and one " and (...)" clause for each limit asked, the values
// quoted.
QString voucher_search_filter(const TVoucherSearch &search);
