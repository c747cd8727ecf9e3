/*
 * Runs the issue-quantity report. The constructor builds the criteria panel around the inherited
 * date edits and query button. buildReports lays out the landscape band report. querySql gathers
 * the entered criteria into an IssueQtyFilter for issueqty_query_sql. The base Tfrm_zreport_screen
 * takes issueqty_definition and supplies pplist and P_input.
 */
#include "modules/production/issueqty.h"

#include "framework/kwedits.h"
#include "framework/report_frame.h"
#include "modules/production/production_reports_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

Tfrm_issueqty::Tfrm_issueqty(QWidget *parent)
    : Tfrm_zreport_screen(issueqty_definition(), parent)
{
    // The list is printed across the page: it has many columns.
    pplist.Page.PaperMm = QSizeF(pplist.Page.PaperMm.height(), pplist.Page.PaperMm.width());
    // The date range opens wide, from the start of 2000 to today.
    FromBookDate->setDate(QDate(2000, 1, 1));
    ToBookDate->setDate(QDate::currentDate());
    Edit_VTXNO = edit("Edit_VTXNO");
    Edit_ItemNO = edit("Edit_ItemNO");
    Edit_CName = edit("Edit_CName");
    ComBox_ISSUETYPE = control("ComBox_ISSUETYPE", new QComboBox(P_input));
    ComBox_ISSUETYPE->addItems(issueqty_issue_types());
    Edit_WHVNOH = edit("Edit_WHVNOH");
    Edit_VUser = edit("Edit_VUser");
    CB_ChaQty = control("CB_ChaQty", new QCheckBox(QStringLiteral("仅显示可用数量 >0  的数据"), P_input));
    // The available-only filter starts on.
    CB_ChaQty->setChecked(true);

    criteriaRow({"领料编号", Edit_VTXNO});
    criteriaRow({"领料日期", FromBookDate, "到", ToBookDate});
    criteriaRow({"物品编号 , 名称", Edit_ItemNO, nullptr, Edit_CName});
    criteriaRow({"领料类型", ComBox_ISSUETYPE, "部门编号", Edit_WHVNOH});
    criteriaRow({"领料人", Edit_VUser, btn_Query, CB_ChaQty});

    // Only these five widgets are passed to addCriterion. The type box, department, user and check
    // box are not.
    for (QWidget *w :
         std::initializer_list<QWidget *>{Edit_VTXNO, FromBookDate, ToBookDate, Edit_ItemNO, Edit_CName})
        addCriterion(w);
}

void Tfrm_issueqty::buildReports()
{
    TBandReport &r = pplist;
    const double w = report_body_width(r);
    r.ColumnHeader.HeightMm = 7;
    r.Detail.HeightMm = 5.5;
    // Each column gives caption, field, left edge and width in millimetres, and an optional
    // format. The last column takes whatever width remains past 260.
    add_report_columns(r.ColumnHeader, 0.5, r.Detail, 0.25,
                       {{"领料编号", "vtxno", 0, 24},
                        {"日期", "bookdate", 25, 20},
                        {"物品编号", "itemno", 46, 22},
                        {"物品名称", "itemcname", 69, 40},
                        {"规格", "guige", 110, 22},
                        {"领料数量", "unitqty", 133, 20, "#,##0.00##"},
                        {"单位编号", "unitno", 154, 16},
                        {"单位名称", "unitname", 171, 16},
                        {"部门编号", "whvno", 188, 16},
                        {"部门名称", "whcname", 205, 20},
                        {"领料类型", "issuetype", 226, 18},
                        {"领料人", "VUSER", 245, 14},
                        {"备注2", "remarkl", 260, w - 260}});
    r.ColumnHeader.add(TReportItemKind::Line, QString(), QRectF(0, 6.5, w, 0), QString());
    r.Summary.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, w, 0), QString());
    r.Summary.add(TReportItemKind::Label, QString(), QRectF(0, 1.5, 20, 5), QStringLiteral("总条数 ="));
    r.Summary.add(TReportItemKind::Count, QString(), QRectF(20, 1.5, 20, 5), QString()).Format =
        QStringLiteral("#,##0");
    // The quantity sum sits at 133, right under the unitqty column, with the same format.
    r.Summary
        .add(TReportItemKind::Sum, QStringLiteral("sum_unitqty"), QRectF(133, 1.5, 20, 5),
             QStringLiteral("unitqty"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00##");
    place_end_of_report(r, 7);
}

QString Tfrm_issueqty::querySql() const
{
    IssueQtyFilter filter;
    filter.FromDate = FromBookDate->date();
    filter.ToDate = ToBookDate->date();
    filter.VtxNo = Edit_VTXNO->text();
    filter.ItemNo = Edit_ItemNO->text();
    filter.ItemName = Edit_CName->text();
    filter.DeptVno = Edit_WHVNOH->text();
    filter.VUser = Edit_VUser->text();
    // Index 0 leaves IssueType empty; any other choice passes its text.
    if (ComBox_ISSUETYPE->currentIndex() > 0)
        filter.IssueType = ComBox_ISSUETYPE->currentText();
    filter.OnlyAvailable = CB_ChaQty->isChecked();
    return issueqty_query_sql(filter);
}

#include "moc_issueqty.cpp"
