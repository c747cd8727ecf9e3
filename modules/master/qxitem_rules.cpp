/*
 * Holds the item master's data rules apart from its window: loading the basic-code lists and
 * choosing the entry shown for a stored or a new record. It also holds the register code settings,
 * the defaults of a new or copied item and the checks before a save. Lists come from sp_getqxtype
 * through the shared query dataset and are split by type key into parallel code and name lists.
 */
#include "modules/master/qxitem_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/item_lines.h"

#include <QScopeGuard>

QString item_code_lists_sql(const QString &typeKey)
{
    // "ALL" is written as the literal 'ALL' and any other key goes through quoted_str; the second
    // argument of the procedure is always 'ALL'.
    const QString type = typeKey == QLatin1String("ALL") ? QStringLiteral("'ALL'") : quoted_str(typeKey);
    return QStringLiteral("select okeyno,ovtype,ovno,ocname,oename from sp_getqxtype(") + type
           + QStringLiteral(",'ALL')");
}

QMap<QString, TCodeList> load_item_code_lists(const QString &typeKey)
{
    QMap<QString, TCodeList> lists;
    // Only these four keys get a list; a requested key keeps an empty list when no rows come back
    // for it, and a key that is neither "ALL" nor one of the four returns an empty map.
    const QStringList used{kItemTypeKey, kColourTypeKey, kUnitTypeKey, kWarehouseTypeKey};
    for (const QString &key : used) {
        if (typeKey == QLatin1String("ALL") || typeKey == key)
            lists.insert(key, TCodeList());
    }
    TdbOClientDataset *q = zdm_master->cds_query1;
    auto close = qScopeGuard([q] { q->Close(); });
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), q,
                     item_code_lists_sql(typeKey));
    for (q->First(); !q->Eof(); q->Next()) {
        // Keys and codes are trimmed; names are kept as returned.
        const QString key = field_text(*q, "okeyno").trimmed();
        if (!lists.contains(key))
            continue;
        lists[key].codes << field_text(*q, "ovno").trimmed();
        lists[key].names << field_text(*q, "ocname");
    }
    return lists;
}

int show_stored_code(TCodeList &list, const QString &code, const QString &name)
{
    if (code.trimmed().isEmpty())
        return -1;
    for (int i = 0; i < list.codes.size(); ++i) {
        // A match needs both the trimmed code and the exact name. Example: codes {KG} and names
        // {千克} with a stored KG/公斤 find no match, so the pair is appended and 1 is returned.
        if (list.codes.at(i) == code.trimmed() && list.names.value(i) == name)
            return i;
    }
    list.codes << code.trimmed();
    list.names << name;
    return int(list.codes.size()) - 1;
}

int default_code_entry(const TCodeList &list)
{
    // Example: codes {"010","000"} give 1, codes {"010"} give 0, and an empty list gives -1.
    const int reserved = int(list.codes.indexOf(QStringLiteral("000")));
    if (reserved >= 0)
        return reserved;
    return list.codes.isEmpty() ? -1 : 0;
}

TRegisterCode qxitem_register_code()
{
    TRegisterCode code;
    code.Field = QStringLiteral("ITEMNO");
    code.ExistsSelect = QStringLiteral(" select itemno from qxitem where itemno=");
    code.ExistsMessage = QStringLiteral("物品编号已经存在,不能重复!");
    code.DeleteMessage = QStringLiteral("物品编号不能删除,可以按红色的X作废该物品!");
    code.RequiredFields = {QStringLiteral("CNAME"), QStringLiteral("WHVNO"), QStringLiteral("WHCNAME"),
                           QStringLiteral("UNITVNO"), QStringLiteral("UNITCNAME")};
    return code;
}

void qxitem_insert_defaults(TdbOClientDataset &ds)
{
    // Starts from the copy defaults for the key, status and picture, then sets the maximum stock
    // to 99999999 and sets the minimum stock and both prices to 0.
    qxitem_copy_defaults(ds);
    set_field(ds, "MAXWHQTY", 99999999.0);
    for (const char *field : {"MINWHQTY", "CUSTUNITPRICE", "VENDORUNITPRICE"})
        set_field(ds, field, 0.0);
}

void qxitem_copy_defaults(TdbOClientDataset &ds)
{
    // KEYNO and ITEMNO get the same generated value.
    const QString key = next_key_no(QStringLiteral("itemno"));
    set_field(ds, "KEYNO", key);
    set_field(ds, "ITEMNO", key);
    set_field(ds, "STATUS", QStringLiteral("O"));
    set_field(ds, "PICNO", QString());
}

void qxitem_check(TdbOClientDataset &ds, const QString &minCaption, const QString &maxCaption)
{
    // Null text fields become empty strings and null numbers become 0 before any check, so none of
    // the tests below reads a null.
    for (const char *field : {"GUIGE", "ENAME"}) {
        if (ds.FieldByName(QLatin1String(field))->isNull())
            set_field(ds, field, QString());
    }
    for (const char *field : {"MINWHQTY", "MAXWHQTY", "CUSTUNITPRICE", "VENDORUNITPRICE"}) {
        if (ds.FieldByName(QLatin1String(field))->isNull())
            set_field(ds, field, 0.0);
    }
    if (field_text_empty(ds, "ITEMNO", true))
        raise_error(QStringLiteral("物品编号不能为空!"));
    if (field_text_empty(ds, "CNAME", true))
        raise_error(QStringLiteral("中文名称不能为空!"));
    if (field_text_empty(ds, "WHVNO", true))
        raise_error(QStringLiteral("仓库编号不能为空!"));
    if (field_text_empty(ds, "UNITVNO", true))
        raise_error(QStringLiteral("库存单位不能为空!"));
    const double minQty = field_number(ds, "MINWHQTY");
    if (minQty < -qty_tolerance)
        raise_error(minCaption + QStringLiteral("不能小于0 !"));
    // Example: a minimum of 10 and a maximum of 5 give -5, and the message names the maximum's
    // caption, then the minimum's.
    if (field_number(ds, "MAXWHQTY") - minQty < -qty_tolerance)
        raise_error(maxCaption + QStringLiteral("不能小于") + minCaption + QStringLiteral(" !"));
    if (field_number(ds, "CUSTUNITPRICE") < -qty_tolerance
        || field_number(ds, "VENDORUNITPRICE") < -qty_tolerance)
        raise_error(QStringLiteral("单价不能小于 0 !"));
}
