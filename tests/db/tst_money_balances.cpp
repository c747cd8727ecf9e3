#include "support/test_login.h"
#include <QtTest>

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/server/dm_server.h"

#include "posting_fixture.h"

// The money balances are the database's: cash movements move their account, payments take from an
// account and raise their payable, receipts put into one and raise their receivable, and every refusal
// leaves the figures as they were. Two workstations paying from one account at once cannot overdraw it,
// and a payable or receivable made by a goods receipt or delivery follows only its document.
namespace {

// Account A (key KA) and B (key KB) start at 0; payable P owes 800, receivable R 1000.
const char *kBase[] = {
    "insert into CASHH (KEYNO, ACCNO, ACCGLR, AMOUNT, STATUS) values ('KA', 'A', 'g', 0, 'O')",
    "insert into CASHH (KEYNO, ACCNO, ACCGLR, AMOUNT, STATUS) values ('KB', 'B', 'g', 0, 'O')",
    "insert into APH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, AMOUNT, PAIDAMT, SOURCENO, STATUS) "
    "values ('P', 'AP', 'AP1', current_date, 'V1', 800, 0, '', 'O')",
    "insert into ARH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, AMOUNT, PAIDAMT, SOURCENO, STATUS) "
    "values ('R', 'AR', 'AR1', current_date, 'C1', 1000, 0, '', 'O')",
};

QString cash(const QString &account, int seq, const QString &amount)
{
    return QStringLiteral("insert into CASHL (KEYNO, ISEQ, BOOKDATE, AMOUNT, BALAMT, VUSENAME) "
                          "values ('%1', %2, current_date, %3, 0, 'u')")
        .arg(account)
        .arg(seq)
        .arg(amount);
}

QString line(const QString &table, const QString &header, int seq, const QString &account,
             const QString &amount)
{
    return QStringLiteral("insert into %1 (KEYNO, ISEQ, BOOKDATE, FROMACCNO, PAIDAMT, VUSENAME, STATUS) "
                          "values ('%2', %3, current_date, '%4', %5, 'u', 'O')")
        .arg(table, header)
        .arg(seq)
        .arg(account, amount);
}

QString pay(int seq, const QString &amount, const QString &account = QStringLiteral("A"))
{
    return line(QStringLiteral("APL"), QStringLiteral("P"), seq, account, amount);
}

QString receive(int seq, const QString &amount, const QString &account = QStringLiteral("A"))
{
    return line(QStringLiteral("ARL"), QStringLiteral("R"), seq, account, amount);
}

const QString kPaid = QStringLiteral("select PAIDAMT from APH where KEYNO = 'P'");
const QString kReceived = QStringLiteral("select PAIDAMT from ARH where KEYNO = 'R'");

} // namespace

class tst_money_balances : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

    void balances_data();
    void balances();
    void amountTexts_data();
    void amountTexts();
    void twoWorkstationsPayFromOneAccount_data();
    void twoWorkstationsPayFromOneAccount();
    void generatedLedgerFollowsOnlyItsDocument_data();
    void generatedLedgerFollowsOnlyItsDocument();
    void databaseCheckStillRepairsAGeneratedPayable();

private:
    double account(const QString &accno)
    {
        return f.number("select AMOUNT from CASHH where ACCNO = ?", {accno});
    }

    PostingFixture f;
};

// Each case: statements that must succeed, then one step, refused with a message (or stored when the
// message is empty); afterwards account A's balance and one more figure.
void tst_money_balances::balances_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("balanceA");
    QTest::addColumn<QString>("check");
    QTest::addColumn<double>("expected");

    const QString balamt = QStringLiteral("select BALAMT from CASHL where KEYNO = 'KA' and ISEQ = %1");
    QTest::newRow("movement in keeps the balance after it")
        << QStringList{} << cash("KA", 1, "500") << "" << 500.0 << balamt.arg(1) << 500.0;
    QTest::newRow("movement out to exactly zero")
        << QStringList{cash("KA", 1, "100")} << cash("KA", 2, "-100") << "" << 0.0 << balamt.arg(2) << 0.0;
    QTest::newRow("movement below zero refused, naming the most it may take")
        << QStringList{cash("KA", 1, "1234.5")} << cash("KA", 2, "-1234.51")
        << "错误:结余金额不能小于0,您最多可输入的发生金额= -1,234.50  !" << 1234.5
        << "select count(*) from CASHL" << 1.0;
    QTest::newRow("movement of an unknown account refused")
        << QStringList{} << cash("NOSUCH", 1, "5") << "表头不存在" << 0.0 << "select count(*) from CASHL"
        << 0.0;
    QTest::newRow("movement delete refused")
        << QStringList{cash("KA", 1, "500")} << "delete from CASHL where KEYNO = 'KA'"
        << "不能修改删除" << 500.0 << "select count(*) from CASHL" << 1.0;
    QTest::newRow("client's movement amount and balance refused")
        << QStringList{cash("KA", 1, "500")}
        << "update CASHL set AMOUNT = 1, BALAMT = 1, REMARK = 'fixed' where KEYNO = 'KA'"
        << "no permission" << 500.0
        << "select AMOUNT + BALAMT + iif(REMARK = 'fixed', 1, 0) from CASHL where KEYNO = 'KA'" << 1000.0;
    QTest::newRow("client's movement keeps its account, other columns stored")
        << QStringList{cash("KA", 1, "500")}
        << "update CASHL set KEYNO = 'KB', REMARK = 'fixed' where KEYNO = 'KA'"
        << "" << 500.0 << "select AMOUNT + BALAMT + iif(REMARK = 'fixed', 1, 0) from CASHL where KEYNO = 'KA'"
        << 1001.0;
    QTest::newRow("client's account balance refused")
        << QStringList{cash("KA", 1, "500")}
        << "update CASHH set AMOUNT = 9999, REMARK = 'r' where KEYNO = 'KA'"
        << "no permission" << 500.0 << "select count(*) from CASHH where REMARK = 'r'" << 0.0;
    QTest::newRow("client's account balance refused with the old posting switch")
        << QStringList{cash("KA", 1, "500")}
        << "update CASHH set AMOUNT = 9999 where KEYNO = 'KA' and "
           "rdb$set_context('USER_TRANSACTION', 'DB_POSTING', 'Y') is not null"
        << "no permission" << 500.0 << "select AMOUNT from CASHH where KEYNO = 'KA'" << 500.0;
    QTest::newRow("new account starts at zero whatever it is sent")
        << QStringList{}
        << "insert into CASHH (KEYNO, ACCNO, ACCGLR, AMOUNT, STATUS) values ('KC', 'C', 'g', 700, 'O')"
        << "" << 0.0 << "select AMOUNT from CASHH where KEYNO = 'KC'" << 0.0;
    QTest::newRow("account number taken")
        << QStringList{} << "insert into CASHH (KEYNO, ACCNO, ACCGLR, STATUS) values ('KC', 'A', 'g', 'O')"
        << "帐号 [A] 已经存在,不能重复 !" << 0.0 << "select count(*) from CASHH" << 2.0;

    QTest::newRow("payment of the whole balance")
        << QStringList{cash("KA", 1, "500")} << pay(1, "500") << "" << 0.0 << kPaid << 500.0;
    QTest::newRow("payment beyond the balance refused")
        << QStringList{cash("KA", 1, "500"), pay(1, "500")} << pay(2, "1")
        << "错误:付款账户[ A ]付款金额不能大于可用余额0" << 0.0 << kPaid << 500.0;
    QTest::newRow("balance in the refusal grouped and to four decimals")
        << QStringList{cash("KA", 1, "1234.56789"), "update APH set AMOUNT = 5000 where KEYNO = 'P'"}
        << pay(1, "1300") << "错误:付款账户[ A ]付款金额不能大于可用余额1,234.5679" << 1234.56789 << kPaid
        << 0.0;
    QTest::newRow("paid 800.0001 of 800 refused")
        << QStringList{cash("KA", 1, "1000")} << pay(1, "800.0001") << "错误:已付金额不能大于应付金额 !"
        << 1000.0 << kPaid << 0.0;
    QTest::newRow("paid 800.00009 of 800 accepted")
        << QStringList{cash("KA", 1, "1000")} << pay(1, "800.00009") << "" << 199.99991 << kPaid << 800.00009;
    QTest::newRow("payment from an unknown account refused")
        << QStringList{} << pay(1, "0", "NOSUCH") << "错误:付款账户[ NOSUCH ]不存在或已作废 !" << 0.0
        << "select count(*) from APL" << 0.0;
    QTest::newRow("payment from a cancelled account refused")
        << QStringList{cash("KB", 1, "50"), "update CASHH set STATUS = 'X' where KEYNO = 'KB'"}
        << pay(1, "10", "B") << "不存在或已作废" << 0.0 << "select AMOUNT from CASHH where KEYNO = 'KB'"
        << 50.0;
    QTest::newRow("negative payment refused") << QStringList{cash("KA", 1, "500")} << pay(1, "-5")
                                              << "错误:付款金额不能小于 0 !" << 500.0 << kPaid << 0.0;
    QTest::newRow("deleting a payment gives it back")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")} << "delete from APL where KEYNO = 'P'"
        << "" << 500.0 << kPaid << 0.0;
    QTest::newRow("changing a payment gives the old back and takes the new")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")}
        << "update APL set PAIDAMT = 450 where KEYNO = 'P'"
        << "" << 50.0 << kPaid << 450.0;
    QTest::newRow("moving a payment to another account")
        << QStringList{cash("KA", 1, "500"), cash("KB", 1, "100"), pay(1, "300")}
        << "update APL set FROMACCNO = 'B', PAIDAMT = 100 where KEYNO = 'P'"
        << "" << 500.0 << "select AMOUNT from CASHH where KEYNO = 'KB'" << 0.0;
    QTest::newRow("cancelling a payment gives it back")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")} << "update APL set STATUS = 'X' where KEYNO = 'P'"
        << "" << 500.0 << kPaid << 0.0;
    QTest::newRow("client's paid amount refused")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")} << "update APH set PAIDAMT = 0 where KEYNO = 'P'"
        << "no permission" << 200.0 << kPaid << 300.0;
    QTest::newRow("new payable starts unpaid")
        << QStringList{}
        << "insert into APH (KEYNO, PREFIXID, AMOUNT, PAIDAMT, STATUS) values ('P2', 'AP', 100, 100, 'O')"
        << "" << 0.0 << "select PAIDAMT from APH where KEYNO = 'P2'" << 0.0;
    QTest::newRow("payable lowered under what was paid refused")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")}
        << "update APH set AMOUNT = 299.99 where KEYNO = 'P'"
        << "错误:已付金额不能大于应付金额 !" << 200.0 << "select AMOUNT from APH where KEYNO = 'P'" << 800.0;
    QTest::newRow("negative payable refused")
        << QStringList{} << "update APH set AMOUNT = -1 where KEYNO = 'P'"
        << "错误:应付金额不能小于0 !" << 0.0 << "select AMOUNT from APH where KEYNO = 'P'" << 800.0;
    QTest::newRow("payment of a payable not stored refused")
        << QStringList{cash("KA", 1, "500")} << line("APL", "NOSUCH", 1, "A", "5") << "表头不存在" << 500.0
        << "select count(*) from APL" << 0.0;
    QTest::newRow("deleting a payable gives its payments back")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")} << "delete from APH where KEYNO = 'P'"
        << "" << 500.0 << "select count(*) from APL" << 0.0;
    QTest::newRow("account named by payments is not deleted")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")} << "delete from CASHH where KEYNO = 'KA'"
        << "已有付款或收款记录" << 200.0 << "select count(*) from CASHH where KEYNO = 'KA'" << 1.0;
    QTest::newRow("account named by payments keeps its number")
        << QStringList{cash("KA", 1, "500"), pay(1, "300")}
        << "update CASHH set ACCNO = 'A2' where KEYNO = 'KA'"
        << "已有付款或收款记录" << 200.0 << "select count(*) from CASHH where ACCNO = 'A'" << 1.0;

    QTest::newRow("receipt into an empty account")
        << QStringList{} << receive(1, "300") << "" << 300.0 << kReceived << 300.0;
    QTest::newRow("receipt beyond the receivable refused")
        << QStringList{} << receive(1, "1000.0001") << "错误:实收金额不能大于应收金额 !" << 0.0 << kReceived
        << 0.0;
    QTest::newRow("deleting a receipt paid out meanwhile refused")
        << QStringList{receive(1, "300"), pay(1, "200")} << "delete from ARL where KEYNO = 'R'"
        << "错误:收款账户[ A ]删除收款金额不能大于可用余额100" << 100.0 << kReceived << 300.0;
    QTest::newRow("deleting a receipt still covered")
        << QStringList{receive(1, "300")} << "delete from ARL where KEYNO = 'R'"
        << "" << 0.0 << kReceived << 0.0;
    QTest::newRow("lowering a receipt paid out meanwhile refused")
        << QStringList{receive(1, "300"), pay(1, "250")} << "update ARL set PAIDAMT = 200 where KEYNO = 'R'"
        << "删除收款金额不能大于可用余额50" << 50.0 << kReceived << 300.0;
    QTest::newRow("deleting a receivable whose receipts were paid out refused")
        << QStringList{receive(1, "300"), pay(1, "200")} << "delete from ARH where KEYNO = 'R'"
        << "删除收款金额不能大于可用余额100" << 100.0 << "select count(*) from ARL" << 1.0;
    QTest::newRow("client's received amount refused")
        << QStringList{receive(1, "300")} << "update ARH set PAIDAMT = 999, REMARK = 'r' where KEYNO = 'R'"
        << "no permission" << 300.0 << kReceived << 300.0;
}

void tst_money_balances::balances()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, step);
    QFETCH(QString, refusal);
    QFETCH(double, balanceA);
    QFETCH(QString, check);
    QFETCH(double, expected);
    for (const char *sql : kBase)
        QCOMPARE(f.run(QString::fromUtf8(sql)), QString());
    for (const QString &sql : setup)
        QCOMPARE(f.run(sql), QString());

    // the step is what a workstation sends: as the program's database user
    const QString e = f.runAsClerk(step);
    if (refusal.isEmpty())
        QVERIFY2(e.isEmpty(), qPrintable(e));
    else
        QVERIFY2(e.contains(refusal), qPrintable(e));
    QCOMPARE(account("A"), balanceA);
    QCOMPARE(f.number(check), expected);
}

// The amounts in the refusals are written as the screens write theirs.
void tst_money_balances::amountTexts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals, grouped") << 1234567.891 << 2 << 2 << "1,234,567.89";
    QTest::newRow("two decimals, negative") << -100.0 << 2 << 2 << "-100.00";
    QTest::newRow("two decimals of nothing") << -0.001 << 2 << 2 << "0.00";
    QTest::newRow("up to four decimals, whole") << 200.0 << 0 << 4 << "200";
    QTest::newRow("up to four decimals, trailing zeros dropped") << 999.5 << 0 << 4 << "999.5";
    QTest::newRow("up to four decimals, rounded") << 1234.00005 << 0 << 4 << "1,234.0001";
    QTest::newRow("exactly a thousand") << 1000.0 << 0 << 4 << "1,000";
}

void tst_money_balances::amountTexts()
{
    QFETCH(double, amount);
    QFETCH(int, minDecimals);
    QFETCH(int, maxDecimals);
    QFETCH(QString, text);
    QCOMPARE(f.value("select MONEY_TEXT(?, ?, ?) from RDB$DATABASE", {amount, minDecimals, maxDecimals})
                 .toString(),
             text);
}

// One workstation's payment from A is stored but not yet committed when another pays from A through
// the server: the server's request waits for the account, loses with an update conflict once the first
// commits, runs again and then meets the balance the first left.
void tst_money_balances::twoWorkstationsPayFromOneAccount_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("balanceA");
    QTest::addColumn<double>("secondPaid");
    QTest::newRow("second no longer covered")
        << "300"
        << "错误:付款账户[ A ]付款金额不能大于可用余额200" << 200.0 << 0.0;
    QTest::newRow("second still covered") << "200"
                                          << "" << 0.0 << 200.0;
}

void tst_money_balances::twoWorkstationsPayFromOneAccount()
{
    QFETCH(QString, second);
    QFETCH(QString, refusal);
    QFETCH(double, balanceA);
    QFETCH(double, secondPaid);
    for (const char *sql : kBase)
        QCOMPARE(f.run(QString::fromUtf8(sql)), QString());
    QCOMPARE(f.run(cash("KA", 1, "500")), QString());
    QCOMPARE(
        f.run("insert into APH (KEYNO, PREFIXID, AMOUNT, PAIDAMT, STATUS) values ('P2', 'AP', 800, 0, 'O')"),
        QString());

    MessageBoxAnswerer boxes;
    Tfrm_server server;
    server.DatabaseFile = f.database().path();
    server.PortText = QStringLiteral("0"); // any free port
    server.ConnectionKey = "money-test-key";
    server.Settings.ConnectPauseMs = 0;
    server.DataModuleCreate();
    QVERIFY(server.ListeningPort() != 0);
    TdbOClientConnection client;
    client.Server = QStringLiteral("127.0.0.1");
    client.Port = QString::number(server.ListeningPort());
    client.ConnectionKey = "money-test-key";
    QVERIFY(log_in_test_client(client, f.database()));

    QSqlDatabase first = f.database().connection(QStringLiteral("first workstation"));
    QVERIFY(first.transaction());
    QCOMPARE(PostingFixture::runOn(first, pay(1, "300")), QString());
    bool committed = false;
    QTimer::singleShot(300, [&first, &committed] { committed = first.commit(); });

    DboRequest r;
    r.FunctionCode = QStringLiteral("ExecCacheSQL");
    r.SQL = QStringList{line("APL", "P2", 1, "A", second)};
    const DboAnswer a = client.request(r);
    if (refusal.isEmpty()) {
        QVERIFY2(a.Status == 200, qPrintable(a.message()));
    } else {
        QVERIFY(a.Status != 200);
        QVERIFY2(a.message().contains(refusal), qPrintable(a.message()));
    }
    QVERIFY(committed);
    QCOMPARE(account("A"), balanceA);
    QCOMPARE(f.number(kPaid), 300.0);
    QCOMPARE(f.number("select PAIDAMT from APH where KEYNO = 'P2'"), secondPaid);
}

// A payable made by a goods receipt and a receivable made by a delivery: a client may pay on them and
// change their remark, but not delete, cancel or restore them, nor change their amount, party or source;
// cancelling, restoring and deleting the document still carries them along.
void tst_money_balances::generatedLedgerFollowsOnlyItsDocument_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("docInsert");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("partyColumn");
    QTest::addColumn<QString>("message");
    QTest::newRow("payable of a goods receipt")
        << "STOCKINH"
        << "insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, OTAMT, "
           "ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values (?, 'SI', ?, current_date, 'V0001', 'v', 0, 50, 50, "
           "0, "
           "'O', 'TEST')"
        << "APH"
        << "APL"
        << "VENDORID"
        << "错误:此应付帐由进货单 [ %1 ] 产生,不能单独删除或作废 !";
    QTest::newRow("receivable of a delivery") << "SALEH"
                                              << "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, "
                                                 "CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, ALLAMT, "
                                                 "PAIDAMT, STATUS, FIRSTSTAFF) values (?, 'SO', ?, "
                                                 "current_date, 'C000001', 'c', 0, 50, 50, 0, 'O', "
                                                 "'TEST')"
                                              << "ARH"
                                              << "ARL"
                                              << "CUSTID"
                                              << "错误:此应收帐由出货单 [ %1 ] 产生,不能单独删除或作废 !";
}

void tst_money_balances::generatedLedgerFollowsOnlyItsDocument()
{
    QFETCH(QString, document);
    QFETCH(QString, docInsert);
    QFETCH(QString, ledger);
    QFETCH(QString, lines);
    QFETCH(QString, partyColumn);
    QFETCH(QString, message);
    const QString key = f.newKey();
    const QString docno = document == "STOCKINH" ? f.newDocNo("STOCKIN", "SI") : f.newDocNo("SALE", "SO");
    QVERIFY(!docno.isEmpty());
    QCOMPARE(f.run(docInsert, {key, docno}), QString());
    const QString ledgerKey =
        f.value("select KEYNO from " + ledger + " where SOURCENO = ?", {docno}).toString();
    QVERIFY(!ledgerKey.isEmpty());
    const QString where = " where KEYNO = '" + ledgerKey + "'";

    const QStringList refused{"delete from " + ledger + where,
                              "update " + ledger + " set STATUS = 'X'" + where,
                              "update " + ledger + " set AMOUNT = 1" + where,
                              "update " + ledger + " set " + partyColumn + " = 'OTHER'" + where,
                              "update " + ledger + " set SOURCENO = ''" + where};
    for (const QString &sql : refused) {
        const QString e = f.run(sql);
        QVERIFY2(e.contains(message.arg(docno)), qPrintable(sql + ": " + e));
    }
    const auto ledgerRow = [&] {
        return f.rows("select STATUS, AMOUNT, PAIDAMT, " + partyColumn + ", SOURCENO from " + ledger + where)
            .value(0);
    };
    QCOMPARE(ledgerRow().value("STATUS").toString(), QStringLiteral("O"));
    QCOMPARE(ledgerRow().value("AMOUNT").toDouble(), 50.0);
    QCOMPARE(ledgerRow().value("SOURCENO").toString(), docno);
    QCOMPARE(f.run("update " + ledger + " set REMARK = 'note'" + where), QString());

    // paid on: the document can no longer be cancelled; with the payment gone again it can
    QCOMPARE(f.run(QString::fromUtf8(kBase[0])), QString());
    QCOMPARE(f.run(cash("KA", 1, "100")), QString());
    QCOMPARE(f.run(line(lines, ledgerKey, 1, "A", "10")), QString());
    QCOMPARE(ledgerRow().value("PAIDAMT").toDouble(), 10.0);
    QVERIFY(!f.run("update " + document + " set STATUS = 'X' where KEYNO = ?", {key}).isEmpty());
    QCOMPARE(f.run("delete from " + lines + where), QString());
    QCOMPARE(account("A"), 100.0);

    QCOMPARE(f.run("update " + document + " set STATUS = 'X' where KEYNO = ?", {key}), QString());
    QCOMPARE(ledgerRow().value("STATUS").toString(), QStringLiteral("X"));
    QCOMPARE(f.run("update " + document + " set STATUS = 'O' where KEYNO = ?", {key}), QString());
    QCOMPARE(ledgerRow().value("STATUS").toString(), QStringLiteral("O"));
    QCOMPARE(f.run("delete from " + document + " where KEYNO = ?", {key}), QString());
    QCOMPARE(f.count("select count(*) from " + ledger + where), 0);
}

// The database check puts a receipt's payable back at the receipt's total, which no client may do.
void tst_money_balances::databaseCheckStillRepairsAGeneratedPayable()
{
    const QString key = f.newKey();
    const QString docno = f.newDocNo("STOCKIN", "SI");
    QCOMPARE(
        f.run("insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
              "OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values (?, 'SI', ?, current_date, 'V0001', 'v', "
              "0, 50, 50, 0, 'O', 'TEST')",
              {key, docno}),
        QString());
    // out of step behind the triggers' back, as a fault would leave it
    QCOMPARE(f.run("execute block as begin execute procedure POSTING_MARK_SET('LEDGER', '" + docno
                   + "'); "
                     "update APH set AMOUNT = 40 where SOURCENO = '"
                   + docno + "'; end"),
             QString());
    QVERIFY(!f.run("update APH set AMOUNT = 50 where SOURCENO = ?", {docno}).isEmpty());
    QCOMPARE(f.number("select AMOUNT from APH where SOURCENO = ?", {docno}), 40.0);

    QVERIFY(f.count("select OCOUNTER from SP_CHECKLIST('MONEY', null, null, 'Y')") > 0);
    QCOMPARE(f.number("select AMOUNT from APH where SOURCENO = ?", {docno}), 50.0);
    QCOMPARE(f.value("select REPAIRED from Z_CHECKLIST where STAFF = 'MONEY' and CHECKID = 'AP-RECEIPT'")
                 .toString(),
             QStringLiteral("Y"));
}

QTEST_GUILESS_MAIN(tst_money_balances)
#include "tst_money_balances.moc"
