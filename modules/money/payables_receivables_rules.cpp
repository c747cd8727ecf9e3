/*
 * Builds the payable and receivable documents from one TMoneyKind each, and supplies the checks
 * that raise the message the clerk sees. money_document wires hooks into a TDocumentDefinition:
 * the new header and line values, the line check, the line confirmation, the delete check and the
 * header check. These hooks share the window's TMoneyState through a pointer, and its Pending
 * tally carries per-account totals from one line to the next. For a new payment, CheckLine must
 * run before LineConfirming, because the total it tests is handed over in the session's Values.
 * Balances and the stored-line test come from the state's functions when they are set, and from
 * the database otherwise.
 */
#include "modules/money/payables_receivables_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/display_format.h"
#include "modules/lines/item_lines.h"

namespace {

// The date part of the server's clock: a new line's date is the server's, not the workstation's.
QDateTime server_day()
{
    // An invalid server timestamp raises an error instead of falling back to the workstation's
    // clock.
    const QDateTime now = server_timestamp();
    if (!now.isValid())
        raise_error(server_time_unavailable_message());
    // Midnight is used, so the line's BOOKDATE carries the day only.
    return QDateTime(now.date(), QTime(0, 0));
}

// Shared base of both kinds' account lists, with each kind appending its own where clause; the
// aliases match the lookup columns FROMACCNO, ACCGLR and AMOUNT in money_document.
const QString kAccountListSql = QStringLiteral("select h.accno fromaccno,h.accglr,h.amount from cashh h");

} // namespace

const TMoneyKind &payable_kind()
{
    // Built once, on the first call; the returned reference lives for the whole program, which the
    // &kind captures in money_document rely on.
    static const TMoneyKind k = [] {
        TMoneyKind k;
        k.Payable = true;
        k.ProgramId = QStringLiteral("AP");
        k.Prefix = QStringLiteral("AP");
        k.WindowTitle = QStringLiteral("应付帐");
        // The field list runs name;type;size for each field, and the last string names the key,
        // KEYNO.
        k.Header.Dataset = {"cds_aph", "APH",
                            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
                            "VENDORID;ftString;15;VENDORCNAME;ftString;120;AMOUNT;ftFloat;0;"
                            "PAIDAMT;ftFloat;0;REMARK;ftString;120;SOURCENO;ftString;15;STATUS;ftString;1;"
                            "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                            "LASTSTAFF;ftString;10",
                            "KEYNO;ftString;"};
        // Lines are keyed by KEYNO and ISEQ together.
        k.Lines.Dataset = {"cds_apl", "apl",
                           "KEYNO;ftString;15;ISEQ;ftInteger;0;BOOKDATE;ftDateTime;0;FROMACCNO;ftString;60;"
                           "PAIDAMT;ftFloat;0;VUSENAME;ftString;60;VINVOICENO;ftString;60;"
                           "REMARK;ftString;120;SOURCENO;ftString;15;STATUS;ftString;1;"
                           "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                           "LASTSTAFF;ftString;10",
                           "KEYNO;ftString;ISEQ;ftInteger;"};
        // Used by money_stored_line_sql to find a stored line by its SOURCENO.
        k.LineTable = QStringLiteral("apL");
        k.PartyField = QStringLiteral("VENDORID");
        k.PartyNameField = QStringLiteral("VENDORCNAME");
        k.PartyCaption = QStringLiteral("收款方编号");
        k.PartyNameCaption = QStringLiteral("收款方名称");
        k.NumberCaption = QStringLiteral("应付帐编号");
        k.AmountCaption = QStringLiteral("应付金额");
        k.PaidCaption = QStringLiteral("已付金额");
        // A header whose trimmed SOURCENO starts with SI, in either case, counts as generated for
        // money_generated.
        k.GeneratedPrefix = QStringLiteral("SI");
        k.GeneratedMessage = QStringLiteral("错误:此应付帐由进货单 [ %1 ] 产生,不能单独删除或作废 !");
        k.LineDateCaption = QStringLiteral("付款日期");
        k.AccountCaption = QStringLiteral("付款账户");
        k.LineAmountCaption = QStringLiteral("付款金额");
        k.Note = QStringLiteral("注意:付款金额一但保存就不能修改 ");
        k.GridTitles = QStringLiteral(
            "序号,付款日期,付款帐号,付款金额,经手人,发票编号,备注,输入人,输入日期,修改人,修改日期");
        // Only accounts that can pay; the tolerance is the database's own.
        k.AccountListSql = kAccountListSql + QStringLiteral(" where h.status<>'X' and h.amount>QTY_TOL()");
        // money_check_account fills in %1 with the account and %2 with the formatted balance.
        k.BalanceMessage = QStringLiteral("错误:付款账户[ %1 ]付款金额不能大于可用余额%2");
        return k;
    }();
    return k;
}

const TMoneyKind &receivable_kind()
{
    static const TMoneyKind k = [] {
        TMoneyKind k;
        // With Payable false, money_document skips the balance tests on new and edited lines; a
        // receipt is tested only when a stored one is deleted.
        k.Payable = false;
        k.ProgramId = QStringLiteral("AR");
        k.Prefix = QStringLiteral("AR");
        k.WindowTitle = QStringLiteral("应收帐");
        k.Header.Dataset = {"cds_arh", "ArH",
                            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
                            "CUSTID;ftString;15;CUSTCNAME;ftString;120;AMOUNT;ftFloat;0;PAIDAMT;ftFloat;0;"
                            "REMARK;ftString;120;SOURCENO;ftString;15;STATUS;ftString;1;"
                            "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                            "LASTSTAFF;ftString;10",
                            "KEYNO;ftString;"};
        k.Lines.Dataset = {"cds_arl", "arl",
                           "KEYNO;ftString;15;ISEQ;ftInteger;0;BOOKDATE;ftDateTime;0;FROMACCNO;ftString;60;"
                           "PAIDAMT;ftFloat;0;VUSENAME;ftString;60;VINVOICENO;ftString;60;"
                           "REMARK;ftString;120;SOURCENO;ftString;15;STATUS;ftString;1;"
                           "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                           "LASTSTAFF;ftString;10",
                           "KEYNO;ftString;ISEQ;ftInteger;"};
        k.LineTable = QStringLiteral("arL");
        k.PartyField = QStringLiteral("CUSTID");
        k.PartyNameField = QStringLiteral("CUSTCNAME");
        k.PartyCaption = QStringLiteral("付款方编号");
        k.PartyNameCaption = QStringLiteral("付款方名称");
        k.NumberCaption = QStringLiteral("应收帐编号");
        k.AmountCaption = QStringLiteral("应收金额");
        k.PaidCaption = QStringLiteral("实收金额");
        k.GeneratedPrefix = QStringLiteral("SO");
        k.GeneratedMessage = QStringLiteral("错误:此应收帐由出货单 [ %1 ] 产生,不能单独删除或作废 !");
        k.LineDateCaption = QStringLiteral("收款日期");
        k.AccountCaption = QStringLiteral("收款账户");
        k.LineAmountCaption = QStringLiteral("收款金额");
        k.Note = QStringLiteral("注意:收款金额一但保存就不能修改 ");
        k.GridTitles = QStringLiteral(
            "序号,收款日期,收款帐号,收款金额,经手人,发票编号,备注,输入人,输入日期,修改人,修改日期");
        // Money may go into any valid account, an empty one too.
        k.AccountListSql = kAccountListSql + QStringLiteral(" where h.status<>'X' ");
        k.BalanceMessage = QStringLiteral("错误:收款账户[ %1 ]删除收款金额不能大于可用余额%2");
        return k;
    }();
    return k;
}

void money_check_account(const TMoneyKind &kind, const QString &account, double amount,
                         const TAccountBalance &balance)
{
    if (account.trimmed().isEmpty())
        raise_error(QStringLiteral("检查帐户可用余额出错,帐户编号不能为空!"));
    // The balance function is called at each check, so the figure is read at the moment of the
    // test. Example: amount 150 against an available 100 raises, while 100 against 100 passes
    // because the difference 0 does not exceed the tolerance.
    const double available = balance(account);
    if (amount - available > qty_tolerance)
        raise_error(
            QString(kind.BalanceMessage)
                .replace(QStringLiteral("%1"), account)
                .replace(QStringLiteral("%2"), format_float(QStringLiteral("#,##0.####"), available)));
}

void money_check_pending(const TMoneyKind &kind, const TAccountTally &tally, const TAccountBalance &balance)
{
    // Accounts and Totals are read by the same index; the first account that falls short raises,
    // and the accounts after it are not tested.
    for (qsizetype i = 0; i < tally.Accounts().size(); ++i)
        money_check_account(kind, tally.Accounts().at(i), tally.Totals().at(i), balance);
}

double money_proposed_amount(double balance, double amount, double paid)
{
    // Example: amount 500 and paid 200 leave 300 owed; a balance of 250 proposes 250, and a
    // balance of 400 proposes 300. If paid exceeds amount, the negative owed is returned as is.
    const double owed = amount - paid;
    return balance > owed ? owed : balance;
}

void money_check_line(const TMoneyKind &kind, const QDate &bookDate, const QDate &today,
                      const QString &account, const QString &handler, double amount)
{
    // The tests run as date, account, handler, then amount, and the first that fails raises.
    if (money_date_too_old(bookDate, today))
        raise_error(QStringLiteral("错误:请输入正确的") + kind.LineDateCaption + QStringLiteral(" !"));
    if (account.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:") + kind.AccountCaption + QStringLiteral("不能为空 !"));
    if (handler.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:经手人不能为空 !"));
    // Zero passes; only a negative beyond the tolerance is refused.
    if (amount < -qty_tolerance)
        raise_error(QStringLiteral("错误:") + kind.LineAmountCaption + QStringLiteral("不能小于 0 !"));
}

void money_check_paid(const TMoneyKind &kind, double amount, double paid)
{
    // Example: paid 1200 against an amount of 1000 raises, while paid equal to the amount passes.
    if (paid - amount > qty_tolerance)
        raise_error(QStringLiteral("错误:") + kind.PaidCaption + QStringLiteral("不能大于")
                    + kind.AmountCaption + QStringLiteral(" !"));
}

void money_check_line_paid(const TMoneyKind &kind, double amount, double paid)
{
    // While the amount is within the tolerance of zero, nothing is tested. Lines can therefore be
    // typed before the header's amount, and CheckHeader's money_check_paid still catches an
    // overpayment at save.
    if (amount > qty_tolerance)
        money_check_paid(kind, amount, paid);
}

void money_check_header(const TMoneyKind &kind, const QDate &bookDate, const QDate &today, double amount,
                        double paid)
{
    if (money_date_too_old(bookDate, today))
        raise_error(QStringLiteral("错误:请输入正确的做帐日期 !"));
    // Paid is tested before a negative amount. For example, amount -5 with paid 0 gives 5 above
    // the tolerance, so the paid message is raised first.
    money_check_paid(kind, amount, paid);
    if (amount < -qty_tolerance)
        raise_error(QStringLiteral("错误:") + kind.AmountCaption + QStringLiteral("不能小于0 !"));
}

bool money_generated(const TMoneyKind &kind, const QString &sourceNo)
{
    // Trimming and case-insensitivity mean a lower-case or space-led prefix still counts as
    // generated.
    return sourceNo.trimmed().startsWith(kind.GeneratedPrefix, Qt::CaseInsensitive);
}

void money_check_not_generated(const TMoneyKind &kind, const QString &sourceNo)
{
    if (money_generated(kind, sourceNo))
        raise_error(QString(kind.GeneratedMessage).replace(QStringLiteral("%1"), sourceNo.trimmed()));
}

double money_paid_sum(const TdbOClientDataset &lines)
{
    // A missing PAIDAMT field or an inactive dataset yields 0 rather than an error; otherwise
    // every row is summed, including the one being edited.
    const TDataField *paid = lines.FindField(QStringLiteral("PAIDAMT"));
    if (!paid || !lines.Active())
        return 0.0;
    double sum = 0;
    for (int row = 0; row < lines.RowCount(); ++row)
        sum += lines.RowValues(row).value(paid->Index()).toDouble();
    return sum;
}

bool money_line_unsaved(const QString &sourceNo)
{
    // A SOURCENO of only spaces also counts as not stored.
    return sourceNo.trimmed().isEmpty();
}

TAccountTally money_unsaved_payments(const TdbOClientDataset &lines)
{
    TAccountTally tally;
    const TDataField *account = lines.FindField(QStringLiteral("FROMACCNO"));
    const TDataField *paid = lines.FindField(QStringLiteral("PAIDAMT"));
    const TDataField *key = lines.FindField(QStringLiteral("SOURCENO"));
    // If any of the three fields is missing, or the dataset is inactive, the tally comes back
    // empty.
    if (!account || !paid || !key || !lines.Active())
        return tally;
    for (int row = 0; row < lines.RowCount(); ++row) {
        const QVariantList values = lines.RowValues(row);
        if (!money_line_unsaved(values.value(key->Index()).toString()))
            continue;
        const QString accNo = values.value(account->Index()).toString().trimmed();
        // Adding to the running Sum builds up each account's total. Example: unsaved rows A 50, B
        // 30, A 20 give A 70 and B 30, with A first.
        tally.Record(accNo, tally.Sum(accNo) + values.value(paid->Index()).toDouble());
    }
    return tally;
}

QString money_stored_line_sql(const TMoneyKind &kind, const QString &sourceNo)
{
    // The key goes through quoted_str before it is placed in the statement.
    return QStringLiteral(" select KEYNO from ") + kind.LineTable + QStringLiteral(" where SOURCENO=")
           + quoted_str(sourceNo);
}

void money_write_paid(TDocumentSession &session)
{
    // Outside editing the header is left untouched.
    if (session.Editing())
        session.SetHeader(QStringLiteral("PAIDAMT"), money_paid_sum(session.Lines()));
}

namespace {

// A line of this window is one without a key yet (keys are drawn when the document is stored); a line
// with a key is stored unless another workstation removed it meanwhile.
bool line_stored(const TMoneyKind &kind, const TMoneyState &state, const QString &sourceNo)
{
    // An unsaved key answers false at once, without any lookup.
    if (money_line_unsaved(sourceNo))
        return false;
    // The state's LineStored, when set, replaces the database query.
    return state.LineStored ? state.LineStored(sourceNo)
                            : money_query_finds_row(money_stored_line_sql(kind, sourceNo));
}

TAccountBalance balance_of(const TMoneyState &state)
{
    // The default reads one account at a time from the database.
    return state.Balance ? state.Balance : TAccountBalance(database_account_balance);
}

} // namespace

TDocumentDefinition money_document(const TMoneyKind &kind, TMoneyState *state)
{
    TDocumentDefinition d;
    d.ProgramId = kind.ProgramId;
    d.Prefix = kind.Prefix;
    d.HeaderTable = kind.Header;
    d.LineTable = kind.Lines;
    d.NumberCaption = kind.NumberCaption;
    d.SavedMessage = QStringLiteral("保存成功,") + kind.NumberCaption + QStringLiteral("是 [ %1 ] !");
    d.LineKind = TDocumentDefinition::TLineKind::AmountLines;
    d.HeaderZeroFields = {QStringLiteral("AMOUNT"), QStringLiteral("PAIDAMT")};
    d.LineZeroFields = {QStringLiteral("PAIDAMT")};
    // The cash account a line pays from or receives into; its label reloads the list.
    TDocumentLookup accounts;
    accounts.Field = QStringLiteral("FROMACCNO");
    accounts.OnLines = true;
    accounts.Caption = kind.AccountCaption;
    accounts.Sql = kind.AccountListSql;
    accounts.Columns = {{QStringLiteral("FROMACCNO"), QStringLiteral("账户编号"), 0},
                        {QStringLiteral("ACCGLR"), QStringLiteral("管理人"), 0},
                        {QStringLiteral("AMOUNT"), QStringLiteral("可用余额"), 0}};
    accounts.NameFields = {QStringLiteral("ACCGLR")};
    d.Lookups = {accounts};
    d.GridTitles = kind.GridTitles;
    d.GridColumns =
        QStringLiteral("iseq:40,bookdate:80,fromaccno:100,paidamt,VUSENAME:80,VINVOICENO:80,remark:60,"
                       "firststaff,firstupdate,laststaff,lastupdate");
    // An empty SOURCENO means money_generated is false for a header made in this window.
    d.NewHeaderValues = [](TDocumentSession &s) { s.SetHeader(QStringLiteral("SOURCENO"), QString()); };
    d.NewLineValues = [](TDocumentSession &s) {
        s.SetLine(QStringLiteral("BOOKDATE"), server_day());
        // The account starts empty, so money_check_line refuses the line until an account is
        // picked.
        s.SetLine(QStringLiteral("FROMACCNO"), QString());
    };
    // The hooks capture the static kind by reference and the state by pointer; the state must
    // outlive the definition, and TMoneyDocument keeps the two together.
    d.CheckLine = [&kind, state](TDocumentSession &s) {
        const QString account = s.LineTrimmed(QStringLiteral("FROMACCNO"));
        const double amount = s.LineFloat(QStringLiteral("PAIDAMT"));
        money_check_line(kind, money_field_date(s.Lines(), QStringLiteral("BOOKDATE")), QDate::currentDate(),
                         account, s.LineTrimmed(QStringLiteral("VUSENAME")), amount);
        // Refused here, while the line is open to be put right, rather than at the save.
        money_check_line_paid(kind, s.HeaderFloat(QStringLiteral("AMOUNT")), money_paid_sum(s.Lines()));
        // A payment is tested with every other payment from its account in this window; a receipt never.
        if (kind.Payable && s.LineMode() == TDocumentSession::lmNew) {
            // Example: account A already has 300 pending from earlier new payments and this line
            // pays 200, so 500 is tested against A's balance.
            const double total = amount + state->Pending.Sum(account);
            money_check_account(kind, account, total, balance_of(*state));
            // The tested total is passed to LineConfirming, so the tally records exactly the
            // figure that passed.
            s.Values.insert(QStringLiteral("PendingTotal"), total);
        } else if (kind.Payable && s.LineMode() == TDocumentSession::lmEdit
                   && money_line_unsaved(s.LineTrimmed(QStringLiteral("SOURCENO")))) {
            // An unsaved payment changed: its account's pending total is that of the lines as they stand.
            money_check_account(kind, account, money_unsaved_payments(s.Lines()).Sum(account),
                                balance_of(*state));
        }
    };
    // Record sets the account's total to the figure checked. An edited unsaved payment rebuilds
    // the whole tally from the lines; within these hooks a payable's Pending holds only unsaved
    // payments, so nothing else is lost.
    d.LineConfirming = [&kind, state](TDocumentSession &s) {
        if (kind.Payable && s.LineMode() == TDocumentSession::lmNew)
            state->Pending.Record(s.LineTrimmed(QStringLiteral("FROMACCNO")),
                                  s.Values.value(QStringLiteral("PendingTotal")).toDouble());
        else if (kind.Payable && s.LineMode() == TDocumentSession::lmEdit
                 && money_line_unsaved(s.LineTrimmed(QStringLiteral("SOURCENO"))))
            state->Pending = money_unsaved_payments(s.Lines());
        // The header's paid amount is rewritten after every confirmed line.
        money_write_paid(s);
    };
    d.CheckDeleteLine = [&kind, state](TDocumentSession &s) {
        const QString account = s.LineTrimmed(QStringLiteral("FROMACCNO"));
        const double amount = s.LineFloat(QStringLiteral("PAIDAMT"));
        // This may query the database when the state gives no LineStored.
        const bool stored = line_stored(kind, *state, s.LineTrimmed(QStringLiteral("SOURCENO")));
        if (kind.Payable) {
            // An unsaved payment gives its amount back to its account's pending total; a stored one gives
            // money back to the account and needs no test.
            if (!stored)
                state->Pending.Lower(account, amount);
            return;
        }
        // A stored receipt takes its money back out of the account: the account must still hold it, with
        // the other stored receipts of this window deleted from it.
        if (stored) {
            // Example: deleting a stored receipt of 80 from B, after another stored receipt of 50
            // from B was deleted in this window, tests 130 against B's balance.
            const double total = amount + state->Pending.Sum(account);
            money_check_account(kind, account, total, balance_of(*state));
            state->Pending.Record(account, total);
        }
    };
    // Runs at save; the date and paid checks come before the account checks.
    d.CheckHeader = [&kind, state](TDocumentSession &s) {
        money_check_header(kind, money_field_date(s.Header(), QStringLiteral("BOOKDATE")),
                           QDate::currentDate(), s.HeaderFloat(QStringLiteral("AMOUNT")),
                           money_paid_sum(s.Lines()));
        // Every account of this window read afresh, in one request: other workstations may have paid from
        // it meanwhile.
        money_check_pending(kind, state->Pending,
                            state->Balance ? state->Balance : database_account_balances(state->Pending));
    };
    return d;
}

QString save_money(TDocumentSession &session)
{
    // A named local, so it lives through the Save call below and PAIDAMT is held back from what is
    // sent.
    TFiguresNotSent header(session.Header(), kMoneyHeaderFigures);
    return session.Save();
}
