#pragma once

#include "dataaccess/document/document_definition.h"
#include "modules/lines/item_lines.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TDocumentSession;
class TdbOClientDataset;

// The production receipt's checks, statements and plan maximum, free of windows so that tests call them
// directly. Every check raises AppError with the message the clerk sees.

// The receipt types in the order the drop-down offers them.
QStringList issueprod_receipt_types();
inline const QString kReworkReceipt = QStringLiteral("返工入库");
inline const QString kOtherReceipt = QStringLiteral("其他入库");

// The plan line's open quantity the receipt may not exceed (0 without a plan line).
void set_plan_maximum(TDocumentSession &s, double qty);
double plan_maximum(const TDocumentSession &s);

// --- statements ---
// The products (columns: itemno, cname, whvno, whcname, unitvno, guige, unitcname) and the departments
// (columns: deptvno, cname, ename) the header picks from.
QString issueprod_product_list_sql();
QString issueprod_department_list_sql();
QString issueprod_open_issue_qty_sql(const QString &issueSourceNo);
QString issueprod_material_list_sql(const QString &deptVno);
QString issueprod_plan_list_sql();
QString issueprod_kit_sql(const QString &productNo, double qty, const QString &deptVno);
QString issueprod_saved_line_sql(const QString &sourceNo);

// --- checks ---
// A new material line (F2) in its order; useQty is the header's used quantity.
void issueprod_check_new_line(const QString &itemNo, const QString &deptVno, double useQty,
                              const QString &prodType);
// A line edit (F3), and what both line commands need.
void issueprod_check_line_allowed(const QString &itemNo, const QString &deptVno, const QString &prodType);

struct TIssueProdLineValues
{
    QString ItemNo;    // the material
    QString ProductNo; // the header's product
    QString ProdType;
    double Qty = 0;
};
// Line OK before the quantity is tested against the issue line.
void issueprod_check_line(const TIssueProdLineValues &line);

// Qty against the issue line's open quantity ("ALL": the caller tests every running total).
void issueprod_check_issued_qty(const QString &key, double qty, double openQty);

// Deleting a material line once the received goods were used.
void issueprod_check_delete_line(double headerUseQty);

// The kit fill's checks before the bill is read, in their order.
void issueprod_check_kit(const QString &itemNo, double headerUseQty, double qty, int lineCount,
                         const QString &prodType, const QString &deptVno);

struct TIssueProdHeaderValues
{
    QDate BookDate;
    QDate StoredBookDate; // as stored; invalid for a new receipt
    double UnitPrice = 0;
    QString ItemNo;
    QString WhVno;
    double Qty = 0;
    double UseQty = 0;
    QString DeptVno;
    QString ProdType;
    QString PlanSourceNo;
    double PlanMaximum = 0;
    int LineCount = 0;
};
// The save's header checks in their order, the month lock after the fields.
void issueprod_check_header(const TIssueProdHeaderValues &h, const QDate &today,
                            const std::function<bool(const QDate &)> &monthLocked);

// The kit fill's refusal for a material the department's issues cannot cover.
QString issueprod_kit_shortage_message(const QString &itemNo, double needQty, const QString &deptVno,
                                       double openQty);

// One material of the kit: taken from the department's open issue line SourceNo, or (HaveError) more
// than those lines hold.
struct TIssueProdKitRow
{
    bool HaveError = false;
    QString ItemNo;
    QString CName;
    QString Guige;
    QString WhVno;
    QString SourceNo;
    QString UnitNo;
    double NeedQty = 0;
    double IssueQty = 0;
};
// The kit procedure's rows as it answered them, and the kit of a product for a quantity from the
// department's open issue lines as the database answers it (empty without a bill).
QList<TIssueProdKitRow> issueprod_kit_rows(const TdbOClientDataset &answer);
QList<TIssueProdKitRow> issueprod_kit(const TDocumentSession &s, const QString &productNo, double qty,
                                      const QString &deptVno);
// Appends and posts the material line of a kit row, under its own line key sourceNo, into the lines' cache.
void issueprod_append_kit_line(TdbOClientDataset &lines, const QString &keyNo, int iseq,
                               const TIssueProdKitRow &row, const QString &sourceNo);

// The production receipt ("ISSUEPROD", "IP") on its own tables.
const TDocumentDefinition &issueprod_document();

// The open quantity of an issue line from the database (0 when it is used up or its issue cancelled),
// and the test of one key or of every running total ("ALL").
double issueprod_open_issue_qty(const TDocumentSession &s, const QString &issueSourceNo);
void issueprod_check_issued(const TDocumentSession &s, const QString &key, double qty);

// The receipt as its screen edits it: the captions and the lookups of the product, its warehouse and
// department, the plan line and the materials.
const TDocumentDefinition &issueprod_screen_document();
