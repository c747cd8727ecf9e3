/*
 * Defines the two quotation kinds, vendor and customer, and the item search and save checks behind
 * the quotation screen. Each kind is one record that differs from the other only in caption, party
 * column, party list SQL, grid layout, messages and dataset getter. The item search SQL is built
 * here and run through the shared query dataset, whose rows are copied into plain records before
 * it is closed. check_quotation holds the save checks in order: a party first, then a non-negative
 * price, then a non-negative quantity.
 */
#include "modules/master/price_quotation_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/item_lines.h"

#include <QScopeGuard>

namespace {

// The grid columns after the party code, as name:width pairs, with UNITPRICE given no width;
// kTitleTail titles them in the same order from QXDATE on, while CNAME's title comes in each
// kind's own prefix.
const QString kGridTail =
    QStringLiteral("CNAME:150,QXDATE:80,QXQTY:80,UNITPRICE,YXFLAG:40,QXREN:80,LIANXI:80,REMARK:150,"
                   "FIRSTUPDATE:80,FIRSTSTAFF:80,LASTUPDATE:80,LASTSTAFF:80");
const QString kTitleTail =
    QStringLiteral("报价日期,报价数量,单价,有效?,报价人,联系方式,备注,输入日期,输入人,修改日期,修改人");

} // namespace

const TPriceQuotationKind &vendor_quotations()
{
    // A function-local static is built once on the first call, so every screen of a kind shares
    // one record; DataSet is a lambda, so dm_master1 is read only when the dataset is asked for.
    static const TPriceQuotationKind k{
        QStringLiteral("供应商报价单"),
        QStringLiteral("VENDORID"),
        QStringLiteral("供应商"),
        QStringLiteral("select vendorid vendorcustid,cname vendorcustcname from vendor where status<>'X' "
                       "order by vendorid "),
        QStringLiteral("供应商编号,供应商名称,") + kTitleTail,
        QStringLiteral("VENDORID:120,") + kGridTail,
        QStringLiteral("错误:供应商不能为空 !"),
        QStringLiteral("不能删除供应商报价单!"),
        [] { return dm_master1->cds_vendorprice; },
    };
    return k;
}

const TPriceQuotationKind &customer_quotations()
{
    static const TPriceQuotationKind k{
        QStringLiteral("客户报价单"),
        QStringLiteral("CUSTID"),
        QStringLiteral("客户"),
        QStringLiteral("select custid vendorcustid,cname vendorcustcname from customer where status<>'X' "
                       "order by custid "),
        QStringLiteral("客户编号,客户名称,") + kTitleTail,
        QStringLiteral("CUSTID:120,") + kGridTail,
        QStringLiteral("错误:客户不能为空 !"),
        QStringLiteral("不能删除客户报价单!"),
        [] { return dm_master1->cds_custprice; },
    };
    return k;
}

QString quotation_item_search_sql(const QString &code, const QString &name)
{
    // Example: code " A1 " and an empty name give the patterns %A1% and %%, and the second matches
    // every non-null name.
    return QStringLiteral(" select i.itemno,i.cname,i.ename,i.vdesc from qxitem i where i.status<>'X' and "
                          "i.itemno like ")
           + quoted_str(QLatin1Char('%') + code.trimmed() + QLatin1Char('%'))
           + QStringLiteral(" and i.cname like ")
           + quoted_str(QLatin1Char('%') + name.trimmed() + QLatin1Char('%'));
}

QList<TQuotationItem> quotation_items(const QString &code, const QString &name)
{
    TdbOClientDataset *q = zdm_master->cds_query1;
    // The guard closes the shared query dataset on every exit, also when the remote query raises.
    auto close = qScopeGuard([q] { q->Close(); });
    run_remote_query(dm_master1->cds_query->Connection(), QStringLiteral("MetaSql"), q,
                     quotation_item_search_sql(code, name));
    QList<TQuotationItem> items;
    // Active() is tested so that a dataset left inactive by the query yields an empty list instead
    // of being read.
    for (q->First(); q->Active() && !q->Eof(); q->Next())
        items << TQuotationItem{field_text(*q, "itemno"), field_text(*q, "cname"), field_text(*q, "ename"),
                                field_text(*q, "vdesc")};
    return items;
}

QString quotation_item_filter(const QString &itemNo)
{
    return QStringLiteral("itemno=") + quoted_str(itemNo);
}

void check_quotation(const TPriceQuotationKind &kind, const QString &party, double unitPrice, double qty)
{
    // The party is tested first, so a missing party is reported even when price or quantity are
    // negative too; a value below zero by no more than qty_tolerance passes.
    if (party.trimmed().isEmpty())
        raise_error(kind.EmptyPartyMessage);
    if (unitPrice < -qty_tolerance)
        raise_error(QStringLiteral("错误:单价不能小于 0 !"));
    if (qty < -qty_tolerance)
        raise_error(QStringLiteral("错误:定额数量不能小于 0 !"));
}
