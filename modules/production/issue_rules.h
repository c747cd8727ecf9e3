#pragma once

#include "modules/lines/item_lines.h"
#include "modules/lines/stock_tally.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TDocumentDefinition;
class TDocumentSession;
class TdbOClientDataset;

// The material issue's checks, running stock totals and kit, free of windows so that tests call them
// directly. Every check raises AppError with the message the clerk sees.

// The six issue types in the order of the drop-down; the first is a new issue's.
QStringList issue_types();
// Only a rework issue may draw the product itself.
bool issue_type_allows_product(const QString &issueType);
// Only production and outsourcing issues may be filled from the bill of materials.
bool issue_type_allows_kit(const QString &issueType);

// The header fields a line and the save need: "错误:" + the field's caption + "不能为空 !".
void issue_check_header_filled(const QString &productNo, const QString &deptNo, const QString &issueType);

// The values of one issue line that line OK checks; Qty is set from UnitQty and the unit factor.
struct TIssueLineValues
{
    QString ItemNo;
    QString ProductNo;
    QString IssueType;
    QString WhVno;
    double UnitQty = 0;
    QString UnitNo;
    QString WhUnitNo;
    double Qty = 0;
};

// The line checks of line OK up to the stock-unit quantity, in their order.
void issue_check_line(TIssueLineValues &line, const TUnitFactor &factor);

// Raises the refusal of deleting a line production receipts used.
void issue_check_line_delete(double useQty);

// The stock test of a new line: the sum of the item and warehouse in tally plus qty against the stock on
// hand; on success the line's quantity joins the tally.
void issue_add_checked(TStockTally &tally, const QString &key, double qty, const TOnHand &onHand);
// The save's stock test: every sum of tally, in its order.
void issue_check_stock(const TStockTally &tally, const TOnHand &onHand);

// The save's header checks in their order: the date, the filled fields and the month lock of the date
// saved and, when a stored issue's date changes, of the date it had (storedDate; invalid for a new
// issue). monthLocked is asked only once the earlier checks pass.
void issue_check_header(const QDate &bookDate, const QDate &today, const QString &productNo,
                        const QString &deptNo, const QString &issueType, const QDate &storedDate,
                        const std::function<bool(const QDate &)> &monthLocked);

// The kit's preconditions in their order.
void issue_check_kit_allowed(const QString &deptNo, const QString &issueType, const QString &productNo,
                             double productQty, bool haveLines);

// One row of the kit procedure.
struct TIssueKitRow
{
    bool HaveError = false;
    QString ItemNo;
    QString CName;
    QString Guige;
    double NeedQty = 0;
    double IssueQty = 0;
    QString WhVno;
    QString WhhKeyNo; // the stock row it is drawn from
    QString UnitNo;
    QString UnitName;
    QString WhCName;
};

// The kit query of a product for a quantity; the quantity is written with a decimal point whatever the
// workstation's language.
QString issue_kit_sql(const QString &productNo, double productQty);
QList<TIssueKitRow> issue_kit_rows(const TdbOClientDataset &answer);
// The kit of a product for a quantity as the database answers it (empty without a bill).
QList<TIssueKitRow> issue_kit(const TDocumentSession &s, const QString &productNo, double productQty);
QString issue_kit_no_bill_message(const QString &productNo);
QString issue_kit_shortage_message(const TIssueKitRow &row);
// The first row the warehouses cannot cover, or nullptr.
const TIssueKitRow *issue_kit_first_shortage(const QList<TIssueKitRow> &rows);
// Appends and posts the issue line of a kit row into the lines' cache.
void issue_append_kit_line(TdbOClientDataset &lines, const QString &keyNo, int iseq, const TIssueKitRow &row);

// The stock rows a line picks from (columns: whhkeyno, itemno, cname, whvno, whcname, qty, unitvno, guige,
// unitcname): every row with stock of a live item, by item and warehouse.
QString issue_onhand_list_sql();
// The stored-line test and the deduction rows of a line.
QString issue_saved_line_sql(const QString &sourceNo);
QString issue_deduction_sql(const QString &keyNo, int iseq);
// The deduction grid's titles and columns; the unit price only with the amount right.
QString issue_deduction_titles(bool amountRight);
QString issue_deduction_columns(bool amountRight);
// "库存总数=" + the quantity + the stock unit.
QString issue_onhand_message(double qty, const QString &unitNo);

// The stock tally a session keeps for its screen.
TStockTally issue_stock_totals(const TDocumentSession &session);
void set_issue_stock_totals(TDocumentSession &session, const TStockTally &totals);

// The material issue ("ISSUE", prefix "IS") on its own tables.
const TDocumentDefinition &issue_document();

// The issue as its screen edits it: the captions, the deduction page and the lookups of the product, the
// department, a line's stock row, its unit and its warehouse.
const TDocumentDefinition &issue_screen_document();
