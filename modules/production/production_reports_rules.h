#pragma once

#include "framework/report_query_rules.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The production folder's reports, the production report and the issue report: their definitions,
// statements and columns, free of windows.

// The production report's filters as the clerk fills them in.
struct Prodin1Filter
{
    QDate FromDate, ToDate;
    QString VtxNo, ItemNo, ItemName, ItemNoL, ItemNameL;
};

// One row per material line of a valid production document.
QString prodin1_lines_sql(const Prodin1Filter &filter);
// One row per valid document that holds a material matching the filters.
QString prodin1_documents_sql(const Prodin1Filter &filter);
QString prodin1_grid_titles(bool amountRight);
QString prodin1_grid_fields(bool amountRight);
// "生产入库及原料报表": its name, the date message, the sort and the grid with and without the amounts.
TReportScreenDef prodin1_definition();

// The issue report's filters; IssueType empty for every type.
struct IssueQtyFilter
{
    QDate FromDate, ToDate;
    QString VtxNo, ItemNo, ItemName, DeptVno, VUser, IssueType;
    bool OnlyAvailable = true;
};

// The choices of the issue-type filter: "所有类型" first, then the six issue types.
QStringList issueqty_issue_types();
QString issueqty_query_sql(const IssueQtyFilter &filter);
QString issueqty_grid_titles();
QString issueqty_grid_fields();
// "生产库存查询": its name, the date message, the sort and the grid.
TReportScreenDef issueqty_definition();
