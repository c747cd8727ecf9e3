/*
 * Holds the record rules of the fixed asset register on a TdbOClientDataset: the code settings,
 * the defaults of a new or copied record, and the save check. ALLAMT is set by guding_total from
 * QTY and AMOUNT. guding_check recomputes it before testing it, so the total it tests matches the
 * row's quantity and price.
 */
#include "modules/master/guding_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "modules/lines/item_lines.h"

#include <QDateTime>

TRegisterCode guding_register_code()
{
    TRegisterCode code;
    code.Field = QStringLiteral("VTXNO");
    code.ExistsSelect = QStringLiteral(" select vtxno from guding where vtxno=");
    code.ExistsMessage = QStringLiteral("资产编号已经存在,不能重复!");
    code.DeleteMessage = QStringLiteral("固定资产不能删除,可以按红色的X作废该物品!");
    code.CheckCharacters = false;
    code.RequiredFields = {QStringLiteral("CNAME")};
    return code;
}

double guding_total(double qty, double amount)
{
    // A zero in either factor returns 0 without rounding; otherwise, for example, 3 × 12.5 gives
    // 37.5.
    if (qty == 0 || amount == 0)
        return 0;
    return round_to(2, qty * amount);
}

void guding_recompute_total(TdbOClientDataset &ds)
{
    set_field(ds, "ALLAMT", guding_total(field_number(ds, "QTY"), field_number(ds, "AMOUNT")));
}

void guding_copy_defaults(TdbOClientDataset &ds)
{
    set_field(ds, "VTXNO", next_key_no(QStringLiteral("no8")));
    set_field(ds, "STATUS", QStringLiteral("O"));
}

void guding_insert_defaults(TdbOClientDataset &ds)
{
    // The copy defaults run first, so a new record draws its VTXNO through next_key_no("no8") just
    // as a copy does.
    guding_copy_defaults(ds);
    set_field(ds, "QTY", 1.0);
    set_field(ds, "AMOUNT", 0.0);
    set_field(ds, "ALLAMT", 0.0);
    const QDate today = QDate::currentDate();
    set_field(ds, "BUYDATE", QDateTime(today, QTime(0, 0)));
    set_field(ds, "BAOXIUDATE", QDateTime(today.addDays(730), QTime(0, 0)));
}

void guding_check(TdbOClientDataset &ds)
{
    guding_recompute_total(ds);
    if (field_text_empty(ds, "VTXNO", true))
        raise_error(QStringLiteral("资产编号不能为空!"));
    if (field_text_empty(ds, "CNAME", true))
        raise_error(QStringLiteral("资产名称不能为空!"));
    if (field_number(ds, "QTY") < -qty_tolerance)
        raise_error(QStringLiteral("资产数量不能小于0!"));
    if (field_number(ds, "AMOUNT") < -qty_tolerance)
        raise_error(QStringLiteral("资产单价不能小于0!"));
    if (field_number(ds, "ALLAMT") < -qty_tolerance)
        raise_error(QStringLiteral("资产总价值不能小于0!"));
    const TDataField *bought = ds.FieldByName(QStringLiteral("BUYDATE"));
    const TDataField *warrantyEnd = ds.FieldByName(QStringLiteral("BAOXIUDATE"));
    // A missing date on either side skips the test, and only the date parts are compared, so equal
    // days pass.
    if (!bought->isNull() && !warrantyEnd->isNull()
        && bought->asDateTime().date() > warrantyEnd->asDateTime().date())
        raise_error(
            QStringLiteral("保修结束日期不能小于采购日期,如果是没保修期的资产请把保修结束日期设为采购日期!"));
}
