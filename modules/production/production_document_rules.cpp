/*
 * Builds what production documents share: a definition with item lines and no amount or total
 * fields, the statement listing valid items, and the item lookups over it.
 * production_line_item_lookup starts from production_item_lookup and adds the fields a pick copies
 * into the line.
 */
#include "modules/production/production_document_rules.h"

TDocumentDefinition production_document(const QString &programId, const QString &prefix)
{
    TDocumentDefinition d;
    d.ProgramId = programId;
    d.Prefix = prefix;
    d.LineKind = TDocumentDefinition::TLineKind::ItemLines;
    // Clearing the line amount, line sum, other amount and total fields leaves a production
    // document with no price sums on its lines or its header.
    d.LineAmountField.clear();
    d.LineSumField.clear();
    d.OtherAmountField.clear();
    d.TotalField.clear();
    return d;
}

QString production_item_list_sql()
{
    return QStringLiteral(" select b.itemno,b.cname,b.unitvno,b.guige,b.unitcname from QXITEM b where "
                          "b.status<>'X' order by b.itemno");
}

TDocumentLookup production_item_lookup(const QString &field, bool onLines, const QString &name,
                                       const QString &caption, const QString &codeTitle,
                                       const QString &nameTitle, const QString &sql)
{
    TDocumentLookup l;
    l.Field = field;
    l.OnLines = onLines;
    l.Name = name;
    l.Caption = caption;
    l.Sql = sql;
    l.Columns = {{field, codeTitle, 0},
                 {QStringLiteral("CNAME"), nameTitle, 0},
                 {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                 {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
                 {QStringLiteral("UNITCNAME"), QStringLiteral("单位名称"), 0}};
    return l;
}

TDocumentLookup production_line_item_lookup()
{
    TDocumentLookup l = production_item_lookup(QStringLiteral("ITEMNO"), true, QString(),
                                               QStringLiteral("物品信息"), QStringLiteral("物品编号"),
                                               QStringLiteral("物品名称"), production_item_list_sql());
    // Each fill's number matches that field's position in production_item_list_sql's select list
    // (cname 1, unitvno 2, guige 3), not its place in Columns, where GUIGE comes before UNITVNO.
    l.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
               {QStringLiteral("GUIGE"), 3, false},
               {QStringLiteral("WHUNITNO"), 2, false}};
    return l;
}
