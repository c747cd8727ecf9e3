/*
 * Supplies the contract register's code rules, fills a new or copied contract, computes the
 * outstanding amount and checks a contract before it is saved. Insert defaults run the copy
 * defaults first and then add the dates and zero amounts. The check rewrites CHAAMT with the same
 * hetong_outstanding that the screen uses while amounts are typed, so a saved record holds the
 * value the check accepted.
 */
#include "modules/master/hetong_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"

#include <QDateTime>

TRegisterCode hetong_register_code()
{
    TRegisterCode code;
    code.Field = QStringLiteral("HETONGNO");
    // The select stops at its equals sign, so it is complete only once the contract number is
    // written after it.
    code.ExistsSelect = QStringLiteral(" select HETONGNO from hetong where HETONGNO=");
    code.ExistsMessage = QStringLiteral("合同编号已经存在,不能重复!");
    code.DeleteMessage = QStringLiteral("合同编号不能删除,可以按红色的X作废该物品!");
    code.CheckCharacters = false;
    code.RequiredFields = {QStringLiteral("HTTYPE"), QStringLiteral("YINAME"), QStringLiteral("YIDAIBIAO"),
                           QStringLiteral("QIANYUEDATE"), QStringLiteral("ENDDATE")};
    return code;
}

void hetong_copy_defaults(TdbOClientDataset &ds)
{
    // Both keys are drawn afresh on every call, so a copy never keeps the KEYNO or HETONGNO of the
    // record it came from; the number is "HT" followed by whatever the "no8" generator returns.
    set_field(ds, "KEYNO", next_key_no(QStringLiteral("genno")));
    set_field(ds, "HETONGNO", QStringLiteral("HT") + next_key_no(QStringLiteral("no8")));
    set_field(ds, "STATUS", QStringLiteral("O"));
}

void hetong_insert_defaults(TdbOClientDataset &ds)
{
    hetong_copy_defaults(ds);
    const QDate today = QDate::currentDate();
    // Both dates are set at midnight, and ENDDATE falls one day after QIANYUEDATE, so a fresh
    // contract passes the date-order check in hetong_check unchanged.
    set_field(ds, "QIANYUEDATE", QDateTime(today, QTime(0, 0)));
    set_field(ds, "ENDDATE", QDateTime(today.addDays(1), QTime(0, 0)));
    // Zero amounts give an outstanding amount of 0, which clears all three non-negative checks.
    for (const char *field : {"HTAMT", "HADAMT", "CHAAMT"})
        set_field(ds, field, 0.0);
}

double hetong_outstanding(double amount, double paid)
{
    // Rounding the difference keeps it to cents, e.g. 100.10 less 33.333 is 66.767, stored as
    // 66.77.
    return round_to(2, amount - paid);
}

void hetong_check(TdbOClientDataset &ds)
{
    // The checks follow the screen's order: number and type, then the other party, then the dates,
    // then the amounts.
    if (field_text_empty(ds, "HETONGNO", true) || field_text_empty(ds, "HTTYPE", true))
        raise_error(QStringLiteral("合同编号或合同类型不能为空!"));
    if (field_text_empty(ds, "YINAME", true) || field_text_empty(ds, "YIDAIBIAO", true))
        raise_error(QStringLiteral("乙方名称或乙方代表不能为空!"));
    const TDataField *signedOn = ds.FieldByName(QStringLiteral("QIANYUEDATE"));
    const TDataField *endsOn = ds.FieldByName(QStringLiteral("ENDDATE"));
    // a contract without either date could never be compared or reminded of
    if (signedOn->isNull() || endsOn->isNull())
        raise_error(QStringLiteral("签约日期和到期日期不能为空!"));
    // Only the calendar dates are compared, so a contract that is signed and ends on the same day
    // is accepted whatever the times.
    if (signedOn->asDateTime().date() > endsOn->asDateTime().date())
        raise_error(QStringLiteral("到期日期不能小于签约日期!"));
    if (field_number(ds, "HTAMT") < 0)
        raise_error(QStringLiteral("合同金额不能小于 0!"));
    if (field_number(ds, "HADAMT") < 0)
        raise_error(QStringLiteral("已付金额不能小于 0!"));
    // CHAAMT is written before its sign is tested, e.g. HTAMT 500 and HADAMT 600 store -100 and
    // then raise the error.
    set_field(ds, "CHAAMT", hetong_outstanding(field_number(ds, "HTAMT"), field_number(ds, "HADAMT")));
    if (field_number(ds, "CHAAMT") < 0)
        raise_error(QStringLiteral("未付金额不能小于 0!"));
}
