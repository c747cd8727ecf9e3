/*
 * Holds the window-free rules for cash accounts and the helpers the money documents share. The
 * cash checks raise AppError, and cash_document wires them into a header and line document on
 * cashh and cashl, where every new movement updates both its own running balance and the header's.
 * TAccountTally keeps one pending total per account in insertion order, and the balance queries
 * read what the database holds for one account or for every account in a tally. TFiguresNotSent
 * marks balance fields as the database's for the length of a save and restores the dataset's
 * earlier marks when it is destroyed.
 */
#include "modules/money/cash_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/display_format.h"
#include "modules/lines/item_lines.h"

#include <QHash>

namespace {

// Dates further back than this are typing errors.
constexpr int kEarliestDays = 8000;

} // namespace

// --- shared by the money documents ---

bool money_date_too_old(const QDate &date, const QDate &today)
{
    // An invalid date counts as too old. A date exactly 8000 days before today is still accepted,
    // and one 8001 days back is refused.
    return !date.isValid() || date < today.addDays(-kEarliestDays);
}

QDate money_field_date(const TdbOClientDataset &ds, const QString &field)
{
    return ds.FieldByName(field)->asDateTime().date();
}

// Uses a dataset of its own with the shared query's OnDataDone handler, so a caller can be walking
// cds_query at the same time. A query that did not open counts as finding no row.
bool money_query_finds_row(const QString &sql)
{
    TdbOClientDataset probe;
    probe.OnDataDone = dm_master1->cds_query->OnDataDone;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &probe, sql);
    return probe.Active() && !probe.IsEmpty();
}

// --- cash accounts ---

void cash_check_rights(const QString &rights)
{
    // Position 12 of the rights string must be set.
    if (!has_right_flag(rights, 12))
        raise_error(QStringLiteral("您没有权限,此模块一定要有 操作金额 的权限的人员才能打开!"));
}

void cash_check_line(const QDate &bookDate, const QDate &today, const QString &handler)
{
    if (money_date_too_old(bookDate, today))
        raise_error(QStringLiteral("错误:请输入正确的发生日期 !"));
    if (handler.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:经手人不能为空 !"));
}

// Example: with a balance of 100, an amount of -150 gives -50. That is below -qty_tolerance, so it
// is refused, and the message names -100 as the most the user can enter. An amount of -100 leaves
// 0 and is accepted, and tiny negative rounding results within the tolerance pass as well.
double cash_balance_after(double balance, double amount)
{
    const double after = balance + amount;
    if (after < -qty_tolerance)
        raise_error(QStringLiteral("错误:结余金额不能小于0,您最多可输入的发生金额= ")
                    + format_float(QStringLiteral("#,##0.00"), -balance) + QStringLiteral("  !"));
    return after;
}

// The checks run in a fixed order and the first failing one raises its message, so the date is
// reported before a missing account number.
void cash_check_header(const QDate &openDate, const QDate &today, const QString &accNo, const QString &keeper,
                       double balance)
{
    if (money_date_too_old(openDate, today))
        raise_error(QStringLiteral("请输入正确的开户日期 !"));
    if (accNo.trimmed().isEmpty())
        raise_error(QStringLiteral("帐号不能为空!"));
    if (keeper.trimmed().isEmpty())
        raise_error(QStringLiteral("管理人不能为空!"));
    if (balance < -qty_tolerance)
        raise_error(QStringLiteral("账户余额不能小于0!"));
}

QString cash_account_exists_sql(const QString &keyNo, const QString &accNo)
{
    return QStringLiteral(" select keyno from cashh where keyno<>") + quoted_str(keyNo)
           + QStringLiteral(" and ACCNO=") + quoted_str(accNo);
}

const TDocumentDefinition &cash_document()
{
    // The definition is built once, on first use, and the same object is returned each time
    // afterwards.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d;
        d.ProgramId = QStringLiteral("QXCASH");
        d.HeaderTable.Dataset = {"cds_cashh", "cashh",
                                 "KEYNO;ftString;15;ACCNO;ftString;60;ACCGLR;ftString;60;AMOUNT;ftFloat;0;"
                                 "ACCKHR;ftString;60;ACCKHBANK;ftString;120;ACCKHDATE;ftDateTime;0;"
                                 "REMARK;ftString;250;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
                                 "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
                                 "KEYNO;ftString;"};
        d.LineTable.Dataset = {
            "cds_cashl", "cashl",
            "KEYNO;ftString;15;ISEQ;ftInteger;0;BOOKDATE;ftDateTime;0;AMOUNT;ftFloat;0;"
            "BALAMT;ftFloat;0;VUSENAME;ftString;60;VINVOICENO;ftString;60;VREFNO;ftString;60;"
            "REASON;ftString;250;REMARK;ftString;250;STATUS;ftString;1;"
            "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
            "LASTSTAFF;ftString;10",
            "KEYNO;ftString;ISEQ;ftInteger;"};
        // Only a new movement gets its first staff, and its creation time is the one the cash screen gave
        // the line when it made it, not the time of the save. An edit changes only the "last" columns.
        d.LineTable.First = FirstStamp::NewStaffOnly;
        // An account has no number drawn and its movements no key of their own.
        d.NumberField.clear();
        d.LineKeyField.clear();
        d.LineKind = TDocumentDefinition::TLineKind::AmountLines;
        d.LineZeroFields = {QStringLiteral("AMOUNT")};
        // The thirteen titles pair position by position with the thirteen columns in GridColumns.
        d.GridTitles = QStringLiteral("序号,发生日期,发生金额,结余金额,经手人,发票编号,单据编号,发生原因,"
                                      "备注,输入人,输入日期,修改人,修改日期");
        d.GridColumns =
            QStringLiteral("iseq:40,bookdate:80,amount:100,balamt:100,vusename:80,vinvoiceno:80,"
                           "vrefno:80,reason:100,remark:60,firststaff,firstupdate,laststaff,lastupdate");
        // A new account starts with empty text fields, a balance of 0 and today's date at midnight
        // as its opening date.
        d.NewHeaderValues = [](TDocumentSession &s) {
            for (const char *f : {"ACCNO", "ACCGLR", "ACCKHR", "ACCKHBANK"})
                s.SetHeader(QString::fromLatin1(f), QString());
            s.SetHeader(QStringLiteral("AMOUNT"), 0.0);
            s.SetHeader(QStringLiteral("ACCKHDATE"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        };
        // A new movement starts with the header's current balance as its running balance. Its
        // creation time comes from the server, and the line is refused when the server time cannot
        // be read. The book date is that server day at midnight.
        d.NewLineValues = [](TDocumentSession &s) {
            s.SetLine(QStringLiteral("BALAMT"), s.HeaderFloat(QStringLiteral("AMOUNT")));
            const QDateTime now = server_timestamp();
            if (!now.isValid())
                raise_error(server_time_unavailable_message());
            s.SetLine(QStringLiteral("FIRSTUPDATE"), now);
            s.SetLine(QStringLiteral("BOOKDATE"), QDateTime(now.date(), QTime(0, 0)));
        };
        // The date and handler are checked for every line. Only a new line changes the balances.
        d.CheckLine = [](TDocumentSession &s) {
            cash_check_line(money_field_date(s.Lines(), QStringLiteral("BOOKDATE")), QDate::currentDate(),
                            s.LineTrimmed(QStringLiteral("VUSENAME")));
            if (s.LineMode() != TDocumentSession::lmNew)
                return; // a stored movement keeps its amount
            // The header shows the balance with every movement of this window: the next one starts there.
            const double after = cash_balance_after(s.HeaderFloat(QStringLiteral("AMOUNT")),
                                                    s.LineFloat(QStringLiteral("AMOUNT")));
            // The same figure becomes the line's running balance and the header's balance, so the
            // next new line starts from it. Example: a header balance of 200 and a new line of -50
            // set both to 150.
            s.SetLine(QStringLiteral("BALAMT"), after);
            s.SetHeader(QStringLiteral("AMOUNT"), after);
        };
        // A movement is never deleted: the screen offers no delete, and a caller that asks gets nothing.
        d.CheckDeleteLine = [](TDocumentSession &) { silent_abort(); };
        // ACCNO is written back trimmed, so the stored value matches the one used in the
        // uniqueness query.
        d.CheckHeader = [](TDocumentSession &s) {
            const QString accNo = s.HeaderTrimmed(QStringLiteral("ACCNO"));
            s.SetHeader(QStringLiteral("ACCNO"), accNo);
            cash_check_header(money_field_date(s.Header(), QStringLiteral("ACCKHDATE")), QDate::currentDate(),
                              accNo, s.HeaderTrimmed(QStringLiteral("ACCGLR")),
                              s.HeaderFloat(QStringLiteral("AMOUNT")));
            // Only a new account is checked for a duplicate number. The current KEYNO is left out
            // of the search.
            if (s.Mode() == TDocumentSession::omNew
                && money_query_finds_row(
                    cash_account_exists_sql(s.HeaderTrimmed(QStringLiteral("KEYNO")), accNo)))
                raise_error(QStringLiteral("帐号 [") + accNo + QStringLiteral("] 已经存在,不能重复 !"));
        };
        return d;
    }();
    return d;
}

// --- balances of the cash accounts ---

double TAccountTally::Sum(const QString &account) const
{
    // Lookup is a linear search of the account list. The position found indexes m_totals, which
    // always has the same length because every change touches both lists together.
    const qsizetype i = m_accounts.indexOf(account);
    return i < 0 ? 0.0 : m_totals.at(i);
}

// An existing account's total is replaced, not added to.
void TAccountTally::Record(const QString &account, double total)
{
    const qsizetype i = m_accounts.indexOf(account);
    if (i < 0) {
        m_accounts << account;
        m_totals << total;
    } else {
        m_totals[i] = total;
    }
}

// An unknown account is ignored. Example: a total of 50 lowered by 50 leaves 0, which is at or
// below the tolerance, so the account is removed. Lowered by 20, it stays with 30.
void TAccountTally::Lower(const QString &account, double amount)
{
    const qsizetype i = m_accounts.indexOf(account);
    if (i < 0)
        return;
    const double rest = m_totals.at(i) - amount;
    if (rest <= qty_tolerance) {
        m_accounts.removeAt(i);
        m_totals.removeAt(i);
    } else {
        m_totals[i] = rest;
    }
}

void TAccountTally::Clear()
{
    m_accounts.clear();
    m_totals.clear();
}

QString account_balance_sql(const QString &account)
{
    return QStringLiteral("select amount from cashh where accno=") + quoted_str(account);
}

// Takes the first column of the first row. If the query did not open or found no row, the result
// is 0.
double database_account_balance(const QString &account)
{
    TdbOClientDataset probe;
    probe.OnDataDone = dm_master1->cds_query->OnDataDone;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &probe,
                     account_balance_sql(account));
    if (!probe.Active() || probe.IsEmpty())
        return 0.0;
    return probe.Field(0)->asFloat();
}

// Each account is quoted with quoted_str and the results are joined by commas into one IN list, in
// tally order. An empty tally gives an empty string so that no query is sent.
QString accounts_balance_sql(const TAccountTally &tally)
{
    if (tally.IsEmpty())
        return QString();
    QStringList accounts;
    for (const QString &a : tally.Accounts())
        accounts << quoted_str(a);
    return QStringLiteral("select accno, amount from cashh where accno in (")
           + accounts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The lambda holds its own copy of the map. An account missing from the answer, or any account
// when the tally is empty, reads as 0 through QHash::value's default.
TAccountBalance database_account_balances(const TAccountTally &tally)
{
    QHash<QString, double> balances;
    const QString sql = accounts_balance_sql(tally);
    if (!sql.isEmpty()) {
        TdbOClientDataset answer;
        answer.OnDataDone = dm_master1->cds_query->OnDataDone;
        run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &answer, sql);
        for (answer.First(); answer.Active() && !answer.Eof(); answer.Next())
            balances.insert(answer.Field(0)->asString(), answer.Field(1)->asFloat());
    }
    return [balances](const QString &account) { return balances.value(account); };
}

// --- figures the database keeps ---

TFiguresNotSent::TFiguresNotSent(TdbOClientDataset &dataset, const QStringList &fields)
    : m_dataset(dataset)
    , m_before(dataset.DatabaseKeptFields())
{
    // The existing marks are split on ';' with empty parts dropped before the new fields are
    // appended. Example: "X;" with the field AMOUNT becomes "X;AMOUNT".
    QStringList kept = m_before.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    kept << fields;
    m_dataset.setDatabaseKeptFields(kept.join(QLatin1Char(';')));
}

// Restores the exact string read in the constructor. Because the guard is a local object, this
// also happens when the save raises.
TFiguresNotSent::~TFiguresNotSent()
{
    m_dataset.setDatabaseKeptFields(m_before);
}
