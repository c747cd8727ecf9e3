/*
 * Holds the rules of the basic-code screen without any window: who may change or delete codes,
 * where a code is still in use, how a typed line code is normalised, and which types a new header
 * can be made for. qxtype_document joins these checks into the document definition for the tables
 * qxtypeh and qxtypel. Saving a new header first checks that its type name and fixed key are not
 * already stored, then take_type_key moves the header and all its lines under that key.
 * basic_code_uses looks codes up by that same key, so deleting a line only finds the tables that
 * use it once the header carries the fixed key.
 */
#include "modules/master/qxtype_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QScopeGuard>

// The user code is trimmed and upper-cased before the comparison, so " admin " and "Supervisor"
// are both accepted.
bool may_change_basic_codes(const QString &userCode)
{
    const QString user = userCode.trimmed().toUpper();
    return user == QLatin1String("SUPERVISOR") || user == QLatin1String("ADMIN");
}

// Raises AppError for every user that may_change_basic_codes refuses, and returns quietly
// otherwise.
void qxtype_check_edit_allowed(const QString &userCode)
{
    if (!may_change_basic_codes(userCode))
        raise_error(QStringLiteral("基本类型只有 ADMIN 用户才能修改和删除,其他用户只能增加 !"));
}

// The rights check comes first, so a user without rights gets the rights message even for the
// reserved code. Only after that is the trimmed code compared with kReservedBasicCode.
void qxtype_check_delete_allowed(const QString &userCode, const QString &code)
{
    if (!may_change_basic_codes(userCode))
        raise_error(QStringLiteral("基本类型只有 ADMIN 用户才能删除,其他用户只能增加 !"));
    if (code.trimmed() == kReservedBasicCode)
        raise_error(QStringLiteral("编号[ ") + code.trimmed()
                    + QStringLiteral(" ] 为系统预留编号,不能删除 !"));
}

// Returns the tables and columns to search, in a fixed order, and qxtype_check_not_in_use names
// the first one that holds the code. A key that matches none of the known type keys gives an empty
// list, so no usage check is made for it.
QList<TBasicCodeUse> basic_code_uses(const QString &typeKey)
{
    // The helper pairs each table with one column. Calls are joined with +, so one table can be
    // listed twice with different columns, as tranwhh is for its two warehouse columns.
    auto in = [](std::initializer_list<const char *> tables, const char *column) {
        QList<TBasicCodeUse> uses;
        for (const char *t : tables)
            uses << TBasicCodeUse{QString::fromLatin1(t), QString::fromLatin1(column)};
        return uses;
    };
    // The key is only trimmed, not upper-cased, so it has to match the constants exactly.
    const QString key = typeKey.trimmed();
    if (key == kWarehouseTypeKey)
        return in({"qxitem"}, "whvno")
               + in({"pol", "stockinl", "sol", "salel", "issuel", "issueprodh", "prodh", "prodl", "balancel",
                     "returnvl", "returncl", "returnil", "scrapl"},
                    "whvno")
               + in({"tranwhh"}, "fromwhvno") + in({"tranwhh"}, "towhvno")
               + in({"whh", "whl", "whm", "salem", "issuem", "prodm"}, "whvno");
    if (key == kUnitTypeKey)
        return in({"qxitem"}, "unitvno") + in({"pol", "stockinl", "sol", "salel", "issuel"}, "unitno")
               + in({"pol", "stockinl", "sol", "salel", "issueplanl", "issueh", "issuel", "issueprodh",
                     "issueprodl", "bomh", "boml", "balancel", "returnvl", "returncl", "returnil", "scrapl",
                     "tranwhl"},
                    "whunitno")
               + in({"unittran"}, "zhunitvno") + in({"unittran"}, "jbunitvno");
    if (key == kItemTypeKey)
        return in({"qxitem"}, "typevno");
    if (key == kColourTypeKey)
        return in({"qxitem"}, "colorvno");
    // An issue's WHVNO is the department it went to, and a receipt's material line carries the
    // department of the issue it consumes: both are department codes, not warehouses.
    if (key == kDepartmentTypeKey)
        return in({"issueh", "issueprodl"}, "whvno") + in({"issueprodh", "returnih"}, "deptvno");
    return {};
}

// Checks the columns one at a time and stops at the first column where inUse reports the value.
// That table is named in the message and no later column is asked.
void qxtype_check_not_in_use(const QString &typeKey, const QString &code, const TValueInUse &inUse)
{
    const QString value = code.trimmed();
    for (const TBasicCodeUse &use : basic_code_uses(typeKey))
        if (inUse(use.Table, use.Column, value))
            raise_error(QStringLiteral("编号[ ") + value + QStringLiteral(" ] 在表[ ") + use.Table
                        + QStringLiteral(" ]中已经使用,不能删除!"));
}

// Example: " ab " is returned as "AB". If another line holds "ab ", a new line is refused with
// TCodeTakenError. An existing line being edited skips the duplicate scan and only gets the empty
// check.
QString qxtype_check_line_code(const QString &typed, bool newLine, const QStringList &otherCodes)
{
    const QString code = typed.trimmed().toUpper();
    if (code.isEmpty())
        raise_error(QStringLiteral("错误:编号不能为空"));
    if (newLine) {
        // The other codes are normalised the same way as the typed one, so stored codes that
        // differ only in spaces or case still count as duplicates.
        for (const QString &other : otherCodes)
            if (other.trimmed().toUpper() == code) {
                throw TCodeTakenError(QStringLiteral("错误:该编号已经存在于表格中!"));
            }
    }
    return code;
}

// Reads from the shared dataset cds_query1. The scope guard closes it on every exit, including
// when the query or a field read raises.
QList<TBasicType> basic_types()
{
    TdbOClientDataset *q = zdm_master->cds_query1;
    auto close = qScopeGuard([q] { q->Close(); });
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), q,
                     QStringLiteral("select keyno,cvtype from qxtype where keyno like '600000000003%' "
                                    "order by keyno "));
    QList<TBasicType> types;
    // Because of the Active() test, a query that did not open gives an empty list instead of an
    // error.
    for (q->First(); q->Active() && !q->Eof(); q->Next())
        types << TBasicType{field_trimmed(*q, "cvtype"), field_trimmed(*q, "keyno")};
    return types;
}

// The parentheses keep the "or" inside the keyno<> condition, so the current header is left out of
// both the name test and the fixed-key test. All values are passed through quoted_str. With an
// empty fixedKey only the name test is made.
QString qxtype_type_exists_sql(const QString &keyNo, const QString &fixedKey, const QString &type)
{
    QString sql = QStringLiteral(" select keyno from qxtypeh where keyno<>") + quoted_str(keyNo)
                  + QStringLiteral(" and (VTYPE=") + quoted_str(type);
    if (!fixedKey.isEmpty())
        sql += QStringLiteral(" or keyno=") + quoted_str(fixedKey);
    return sql + QLatin1Char(')');
}

namespace {

// Collects the VNO of every row except the current one, using the stored row values. The current
// row is the one being checked, so it must not be counted as its own duplicate.
QStringList other_line_codes(const TdbOClientDataset &lines)
{
    QStringList codes;
    const TDataField *vno = lines.FieldByName(QStringLiteral("VNO"));
    for (int row = 0; row < lines.RowCount(); ++row)
        if (row != lines.CurrentRow())
            codes << lines.RowValues(row).value(vno->Index()).toString();
    return codes;
}

// A new header takes the fixed key of its type, and its lines with it, so that every reader of the
// type's codes (the item master, the stock lookups) finds them under that key.
void take_type_key(TDocumentSession &s, const QString &fixedKey)
{
    // Does nothing when no type was chosen or the header already has the key. Saving again
    // therefore does not rewrite the lines.
    if (fixedKey.isEmpty() || s.HeaderTrimmed(QStringLiteral("KEYNO")) == fixedKey)
        return;
    s.SetHeader(QStringLiteral("KEYNO"), fixedKey);
    TdbOClientDataset &lines = s.Lines();
    // RecNo is 1-based, which is why row 0 is reached with setRecNo(row + 1). The old position is
    // kept so it can be restored after the walk.
    const int current = lines.RecNo();
    for (int row = 0; row < lines.RowCount(); ++row) {
        // Each line is put into edit, changed and posted one at a time, because SetLine writes to
        // the current record.
        lines.setRecNo(row + 1);
        lines.Edit();
        s.SetLine(QStringLiteral("KEYNO"), fixedKey);
        lines.Post();
    }
    // A RecNo of 0 or less means there was no current record, so there is no position to go back
    // to.
    if (current > 0)
        lines.setRecNo(current);
}

} // namespace

const TDocumentDefinition &qxtype_document()
{
    // The definition is built once, on first use, and the same object is returned by reference
    // from then on.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d;
        d.ProgramId = QStringLiteral("QXTYPE");
        d.HeaderTable.Dataset = {
            "cds_qxtypeh", "qxtypeh",
            "KEYNO;ftString;15;VTYPE;ftString;50;BOOKDATE;ftDateTime;0;REMARK;ftString;60;"
            "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
            "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "KEYNO;ftString;"};
        d.LineTable.Dataset = {"cds_qxtypel", "qxtypel",
                               "KEYNO;ftString;15;VNO;ftString;15;CNAME;ftString;60;ENAME;ftString;60;"
                               "REMARK;ftString;60;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
                               "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
                               "KEYNO;ftString;VNO;ftString;"};
        // No number, no line numbers of their own (a line is known by its code), no party, no amounts.
        d.NumberField.clear();
        d.LineSeqField.clear();
        d.LineKeyField.clear();
        d.LineKind = TDocumentDefinition::TLineKind::AmountLines;
        d.LineAmountField.clear();
        d.LineSumField.clear();
        d.OtherAmountField.clear();
        d.TotalField.clear();
        // VTYPE starts out empty, and CheckLineAllowed refuses to add lines until a type name has
        // been typed.
        d.NewHeaderValues = [](TDocumentSession &s) { s.SetHeader(QStringLiteral("VTYPE"), QString()); };
        d.CheckLineAllowed = [](TDocumentSession &s) {
            if (s.HeaderTrimmed(QStringLiteral("VTYPE")).isEmpty())
                raise_error(QStringLiteral("错误:类型不能为空 !"));
        };
        d.NewLineValues = [](TDocumentSession &s) {
            for (const char *f : {"VNO", "CNAME", "ENAME", "REMARK"})
                s.SetLine(QString::fromLatin1(f), QString());
            s.SetLine(QStringLiteral("STATUS"), QStringLiteral("O"));
        };
        // The code is read untrimmed from the field, normalised by qxtype_check_line_code, and
        // written back. The stored VNO is therefore always upper case with no surrounding spaces.
        d.CheckLine = [](TDocumentSession &s) {
            const QString code =
                qxtype_check_line_code(s.Lines().FieldByName(QStringLiteral("VNO"))->asString(),
                                       s.LineMode() == TDocumentSession::lmNew, other_line_codes(s.Lines()));
            s.SetLine(QStringLiteral("VNO"), code);
            // Names left blank are stored empty, not null.
            for (const char *f : {"CNAME", "ENAME"})
                if (s.Lines().FieldByName(QString::fromLatin1(f))->isNull())
                    s.SetLine(QString::fromLatin1(f), QString());
        };
        // Checks rights and the reserved code first, then looks for the code in every table of the
        // header's KEYNO. That key is the fixed type key set by take_type_key.
        d.CheckDeleteLine = [](TDocumentSession &s) {
            const QString code = s.LineTrimmed(QStringLiteral("VNO"));
            qxtype_check_delete_allowed(rvglobal1().UserCode(), code);
            qxtype_check_not_in_use(s.HeaderTrimmed(QStringLiteral("KEYNO")), code, value_in_use);
        };
        // These checks run only for a new header. Edits keep the name and key they already have.
        d.CheckHeader = [](TDocumentSession &s) {
            if (s.Mode() != TDocumentSession::omNew)
                return;
            const QString type = s.HeaderTrimmed(QStringLiteral("VTYPE"));
            if (type.isEmpty())
                raise_error(QStringLiteral("类型不能为空!"));
            // kChosenTypeKey holds the fixed key the screen stored for the picked type. It is
            // empty when none was picked.
            const QString fixedKey = s.Values.value(kChosenTypeKey).toString().trimmed();
            // The probe uses a dataset of its own and borrows the header's OnDataDone handler, so
            // the header dataset is not disturbed while it is being saved.
            TdbOClientDataset probe;
            probe.OnDataDone = s.Header().OnDataDone;
            run_remote_query(
                s.Header().Connection(), QStringLiteral("MetaSql"), &probe,
                qxtype_type_exists_sql(s.HeaderTrimmed(QStringLiteral("KEYNO")), fixedKey, type));
            if (!probe.IsEmpty())
                raise_error(QStringLiteral("类型 [") + type + QStringLiteral("] 已经存在,不能再新增!"));
            // The key and lines are moved only after the existence check has passed. A refused
            // header keeps its old key.
            take_type_key(s, fixedKey);
        };
        return d;
    }();
    return d;
}
