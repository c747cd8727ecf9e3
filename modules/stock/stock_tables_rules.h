#pragma once

#include <QString>
#include <QStringList>

class TdbOClientDataset;

// How the stock screens' memory tables are filled: the statements come from the stock rules
// (stock_query_rules.h); this runs one of them.

// The rows of sql copied into table (emptied first; its columns sized from the answer), sorted on
// sortFields and positioned on its first row. A failed request raises and leaves the table as it was.
void load_stock_rows(TdbOClientDataset &table, const QString &sql, const QStringList &sortFields);
