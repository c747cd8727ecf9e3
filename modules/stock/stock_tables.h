#pragma once

#include <QString>
#include <QStringList>

class TBandReport;
class TKWDBGrid;
class TdbOClientDataset;

// What the stock screens share: memory tables filled from one statement, and the frame of their
// printed reports.

// The rows of sql, a statement of the stock rules, loaded into table (load_stock_rows) with the grid
// detached while the table is reloaded and bound again afterwards, also when the request fails (the table
// then keeps what it had).
void load_stock_table(TdbOClientDataset *table, TKWDBGrid *grid, const QString &sql,
                      const QStringList &sortFields);

// "记录数=" and the count in "#,##0".
QString stock_record_count_text(int rows);

// A report on A4 (margins top 6, bottom 6, left 8, right 6 mm) with the company (item "pplbl_company")
// and title centred in the page header, and "打印日期时间: " with the print time and "第n页共 m页" in
// the page footer.
void stock_report_frame(TBandReport &report, const QString &title, double headerHeightMm);
// The company label and, when the workstation has a page setup of its own, its paper.
void stock_report_init(TBandReport &report);
