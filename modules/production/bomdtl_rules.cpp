/*
 * The bill of materials as a TDocumentDefinition plus the checks it runs, built once and shared:
 * its tables and fields, defaults for a new bill and a new line, checks on line OK and on save,
 * and the lookups the screen adds. The hooks talk through the TDocumentSession they receive,
 * keeping two values in s.Values across calls: whether a stored bill's lines were touched, and the
 * version it had at the first save attempt. Together these raise VERNO by exactly one per editing
 * of a stored bill, however often its save is retried.
 */
#include "modules/production/bomdtl_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/item_lines.h"
#include "modules/production/production_document_rules.h"

#include <QDateTime>

namespace {

// Set by any line OK of a stored bill, even a refused one: the save then raises the version.
const QString kLinesChanged = QStringLiteral("LinesChanged");
// The version the bill had when its first save was tried, so that a retried save raises it once.
const QString kVersionOpened = QStringLiteral("VersionOpened");

// Asks the server for a bill of the same product under another key; any row means one exists.
bool other_bill_exists(const TDocumentSession &s)
{
    TdbOClientDataset probe;
    // The probe reuses the header dataset's OnDataDone, so the answer is handled as header queries
    // are.
    probe.OnDataDone = s.Header().OnDataDone;
    run_remote_query(s.Header().Connection(), QStringLiteral("MetaSql"), &probe,
                     bomdtl_other_bill_sql(s.HeaderTrimmed(QStringLiteral("KEYNO")),
                                           s.HeaderTrimmed(QStringLiteral("PRODUCTNO"))));
    return !probe.IsEmpty();
}

// Whether a line other than the open one holds the item.
bool component_on_other_line(const TDocumentSession &s, const QString &itemNo)
{
    // Scans the rows held in the line dataset, which include the line being entered at the current
    // row.
    const TdbOClientDataset &lines = s.Lines();
    const TDataField *item = lines.FieldByName(QStringLiteral("ITEMNO"));
    for (int row = 0; row < lines.RowCount(); ++row) {
        // The current row is the line under test and would always match itself.
        if (row == lines.CurrentRow())
            continue;
        // Trimmed, case-insensitive match: "ab01 " on another line equals a typed "AB01".
        if (lines.RowValues(row)
                .value(item->Index())
                .toString()
                .trimmed()
                .compare(itemNo, Qt::CaseInsensitive)
            == 0)
            return true;
    }
    return false;
}

} // namespace

QString bomdtl_product_list_sql()
{
    // Items with status 'X' are left out; the order of the selected columns fixes the indices the
    // product lookup fills from.
    return QStringLiteral(" select b.itemno ProductNo,b.cname,b.unitvno,b.guige,b.unitcname from QXITEM b"
                          " where b.status<>'X' order by b.itemno");
}

void bomdtl_check_line(const TBomLineValues &line)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品信息不能为空 !"));
    // A component equal to the bill's product, compared case-insensitively, would make the product
    // need itself and is refused.
    if (line.ItemNo.trimmed().compare(line.ProductNo.trimmed(), Qt::CaseInsensitive) == 0)
        raise_error(QStringLiteral("错误:物品信息不能和产品信息相同!"));
    // A required quantity below qty_tolerance counts as zero and is refused.
    if (line.RequireQty < qty_tolerance)
        raise_error(QStringLiteral("错误:需求数量必须大于 0 !"));
}

QString bomdtl_duplicate_message(const QString &itemNo)
{
    return QStringLiteral("错误:物品编号 [") + itemNo + QStringLiteral("] 已经在BOM中存在,不能重复 !");
}

QString bomdtl_other_bill_sql(const QString &keyNo, const QString &productNo)
{
    // keyno<> leaves out the bill being saved.
    return QStringLiteral(" select keyno from bomh where keyno<>") + quoted_str(keyNo)
           + QStringLiteral(" and PRODUCTNO=") + quoted_str(productNo);
}

void bomdtl_check_header(const QString &productNo)
{
    if (productNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:产品信息不能为空 !"));
}

const TDocumentDefinition &bomdtl_document()
{
    // Built on first call and returned by reference afterwards; bomdtl_screen_document starts from
    // a copy of it.
    static const TDocumentDefinition d = [] {
        // The empty second argument gives no document prefix, matching the cleared number field
        // below.
        TDocumentDefinition d = production_document(QStringLiteral("BOMDTL"), QString());
        // Each field is given as name;type;size, and the last string lists the key fields with
        // their types.
        d.HeaderTable.Dataset = {"cds_Bomh", "bomh",
                                 "KEYNO;ftString;15;PRODUCTNO;ftString;15;PRODUCTCNAME;ftString;120;"
                                 "GUIGE;ftString;60;WHUNITNO;ftString;15;VERNO;ftInteger;0;"
                                 "EFFECTIVEDATE;ftDateTime;0;VPAUSE;ftString;1;REMARKH;ftString;60;"
                                 "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
                                 "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
                                 "KEYNO;ftString;PRODUCTNO;ftString;"};
        d.LineTable.Dataset = {"cds_boml", "boml",
                               "KEYNO;ftString;15;LINENO;ftInteger;0;SEQNO;ftFloat;0;ITEMNO;ftString;15;"
                               "ITEMCNAME;ftString;120;GUIGE;ftString;60;REQUIREQTY;ftFloat;0;"
                               "WHUNITNO;ftString;15;REMARK;ftString;60;STATUS;ftString;1;"
                               "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                               "LASTSTAFF;ftString;10",
                               "KEYNO;ftString;LINENO;ftInteger;"};
        // A bill has no document number, and its lines have no key field of their own beyond
        // LINENO.
        d.NumberField.clear();
        d.LineSeqField = QStringLiteral("SEQNO");
        d.LineKeyField.clear();
        // The header's item field is PRODUCTNO, the product the bill describes.
        d.HeaderItemField = QStringLiteral("PRODUCTNO");
        d.GridTitles = QStringLiteral(
            "序号,物品编号,物品名称,规格,需求数量,单位编号,备注,输入人,输入日期,修改人,修改日期");
        d.GridColumns =
            QStringLiteral("SEQNO:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,REQUIREQTY,WHUNITNO,remark:60,"
                           "firststaff,firstupdate,laststaff,lastupdate");
        // A new bill starts at version 1, effective from today at midnight, not suspended, status
        // "O".
        d.NewHeaderValues = [](TDocumentSession &s) {
            s.SetHeader(QStringLiteral("EFFECTIVEDATE"), QDateTime(QDate::currentDate(), QTime(0, 0)));
            s.SetHeader(QStringLiteral("VERNO"), 1);
            s.SetHeader(QStringLiteral("VPAUSE"), QStringLiteral("N"));
            s.SetHeader(QStringLiteral("REMARKH"), QString());
            s.SetHeader(QStringLiteral("STATUS"), QStringLiteral("O"));
        };
        // No line can be added before the product is chosen, since bomdtl_check_line compares each
        // component with it.
        d.CheckLineAllowed = [](TDocumentSession &s) {
            if (s.HeaderTrimmed(QStringLiteral("PRODUCTNO")).isEmpty())
                raise_error(QStringLiteral("错误:请先输入产品信息 !"));
        };
        d.NewLineValues = [](TDocumentSession &s) {
            // A new line needs 1 of its component until changed.
            s.SetLine(QStringLiteral("REQUIREQTY"), 1.0);
            s.SetLine(QStringLiteral("WHUNITNO"), QString());
            s.SetLine(QStringLiteral("STATUS"), QStringLiteral("O"));
        };
        d.CheckLine = [](TDocumentSession &s) {
            // The flag is set before the checks, so an edited-bill line OK that is then refused
            // still marks the bill as changed.
            if (s.Mode() == TDocumentSession::omEdit)
                s.Values.insert(kLinesChanged, true);
            TBomLineValues line;
            line.ItemNo = s.LineTrimmed(QStringLiteral("ITEMNO"));
            line.ProductNo = s.HeaderTrimmed(QStringLiteral("PRODUCTNO"));
            line.RequireQty = s.LineFloat(QStringLiteral("REQUIREQTY"));
            bomdtl_check_line(line);
            // Only a new line is tested for duplicates; an edited line keeps its component because
            // the screen disables the item lookup.
            if (s.LineMode() == TDocumentSession::lmNew && component_on_other_line(s, line.ItemNo)) {
                // The typed line is dropped, its number given back.
                s.CancelLine();
                raise_error(bomdtl_duplicate_message(line.ItemNo));
            }
        };
        d.LineConfirming = [](TDocumentSession &s) {
            // A new line's LINENO copies its SEQNO as an integer, e.g. SEQNO 3 gives LINENO 3;
            // edited lines keep theirs.
            if (s.LineMode() == TDocumentSession::lmNew)
                s.SetLine(QStringLiteral("LINENO"),
                          s.Lines().FieldByName(QStringLiteral("SEQNO"))->asInteger());
        };
        d.CheckHeader = [](TDocumentSession &s) {
            bomdtl_check_header(s.HeaderTrimmed(QStringLiteral("PRODUCTNO")));
            // Only a new bill is checked against existing bills of the product; a stored bill
            // keeps its product.
            if (s.Mode() == TDocumentSession::omNew && other_bill_exists(s))
                raise_error(QStringLiteral("该产品信息的BOM表已经存在,不能重复 !"));
            // E.g. a bill opened at VERNO 4: the first save attempt records 4 and sets 5; a retry
            // after a failed save sets 5 again, not 6.
            if (s.Values.value(kLinesChanged).toBool()) {
                if (!s.Values.contains(kVersionOpened))
                    s.Values.insert(kVersionOpened,
                                    s.Header().FieldByName(QStringLiteral("VERNO"))->asInteger());
                s.SetHeader(QStringLiteral("VERNO"), s.Values.value(kVersionOpened).toInt() + 1);
            }
        };
        return d;
    }();
    return d;
}

const TDocumentDefinition &bomdtl_screen_document()
{
    // Adds the saved message and the lookups to a copy of the shared definition, leaving
    // bomdtl_document unchanged.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = bomdtl_document();
        d.SavedMessage = QStringLiteral("BOM 保存成功 !");
        // The product (columns: productno, cname, unitvno, guige, unitcname) after the lines' items.
        TDocumentLookup product = production_item_lookup(
            QStringLiteral("PRODUCTNO"), false, QStringLiteral("ProductNo"), QStringLiteral("产品信息"),
            QStringLiteral("产品编号"), QStringLiteral("产品名称"), bomdtl_product_list_sql());
        // Indices count from 0 in the product list's columns: 1 is cname, 3 guige and 2 unitvno,
        // filling PRODUCTCNAME, GUIGE and WHUNITNO.
        product.Fills = {{QStringLiteral("PRODUCTCNAME"), 1, false},
                         {QStringLiteral("GUIGE"), 3, false},
                         {QStringLiteral("WHUNITNO"), 2, false}};
        // The lines' item lookup comes first and the product lookup after it.
        d.Lookups = {production_line_item_lookup(), product};
        return d;
    }();
    return d;
}
