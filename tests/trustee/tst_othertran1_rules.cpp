// The other-transaction list's read without a window: a typed case range that cannot be read is refused
// before anything is sent, and against the server the voucher lines each filter brings back: a voucher
// booked late on the last day counts for it, a cancelled one never shows, the bank type is the case's bank
// and a quote in a typed value reaches the database as text.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/routine_dataset.h"
#include "trustee/othertran1_rules.h"

#include <QtTest>

namespace {

// The list of March 2026 for every case, bank and cheque.
TOtherTranListRequest march()
{
    // Tests the other-transaction list in two ways. The first slot checks that othertran_list_sql
    // refuses a case range it cannot read while only building the query, with no database
    // involved. The second slot seeds a DataModuleFixture database with three cases, four voucher
    // headers and five lines. It then checks that load_othertran_list_lines returns exactly the
    // expected cheque numbers, in order, for each filter. Every filter case starts from march()
    // and changes one field through the `with` helper, so its expected list differs from the
    // month's only by that filter.
    TOtherTranListRequest r;
    r.FromDate = QDate(2026, 3, 1);
    r.ToDate = QDate(2026, 3, 31);
    // "ALL" also takes lines whose case has no bank: the first case expects CHQ3, whose case TJ9
    // has no CLIENTBANKID.
    r.BankType = QStringLiteral("ALL");
    return r;
}

} // namespace

class tst_othertran1_rules : public QObject
{
    Q_OBJECT
private slots:
    void unreadableRange_refused();
    void lines_ofTheTypedFilters();
};

void tst_othertran1_rules::unreadableRange_refused()
{
    TOtherTranListRequest r = march();
    // The plain month builds without a message, so the refusal below comes only from the typed
    // FromCase.
    QCOMPARE(raised_message([&] { othertran_list_sql(r); }), QString());
    // The number part of this case is not digits, so the range cannot be read and the raised
    // message is "Case No. is Error!".
    r.FromCase = QStringLiteral("Z9/2024");
    QCOMPARE(raised_message([&] { othertran_list_sql(r); }), QStringLiteral("Case No. is Error!"));
}

void tst_othertran1_rules::lines_ofTheTypedFilters()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // Traced per filter: TO2 is booked at 17:30 on 31 March and must still fall in the month, TO3
    // on 1 April must fall outside it, and TO4 has status 'X' and must never show. 'CHQ''2' stores
    // a cheque number containing one quote, and TJ9 is the only case with no bank.
    const char *rows[] = {
        "insert into JOBCASE (KEYNO, CASENO, COURTNO, STATUS, CLIENTBANKID) values ('TJ1', '12/2024', "
        "'HCB1201/2024', 'O', 'HSBC')",
        "insert into JOBCASE (KEYNO, CASENO, COURTNO, STATUS, CLIENTBANKID) values ('TJ2', '13/2024', "
        "'HCB1315/2024', 'O', 'SCB')",
        "insert into JOBCASE (KEYNO, CASENO, COURTNO, STATUS) values ('TJ9', 'Z9/2024', 'HCBZ9/2024', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, STATUS) values ('TO1', 'OT-1', '2026-03-05', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, STATUS) values ('TO2', 'OT-2', "
        "'2026-03-31 17:30:00', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, STATUS) values ('TO3', 'OT-3', '2026-04-01', 'O')",
        "insert into OTHERTRANH (KEYNO, TRANNO, BOOKDATE, STATUS) values ('TO4', 'OT-4', '2026-03-06', 'X')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, AMOUNT, CHEQUENO, JOBCASEKEYNO) values "
        "('TO1', 1, '12/2024', 'HCB1201/2024', 1, 'CHQ1', 'TJ1')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, AMOUNT, CHEQUENO, JOBCASEKEYNO) values "
        "('TO1', 2, '13/2024', 'HCB1315/2024', 2, 'CHQ''2', 'TJ2')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, AMOUNT, CHEQUENO, JOBCASEKEYNO) values "
        "('TO2', 1, 'Z9/2024', 'HCBZ9/2024', 4, 'CHQ3', 'TJ9')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, AMOUNT, CHEQUENO, JOBCASEKEYNO) values "
        "('TO3', 1, '12/2024', 'HCB1201/2024', 8, 'CHQ4', 'TJ1')",
        "insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, AMOUNT, CHEQUENO, JOBCASEKEYNO) values "
        "('TO4', 1, '12/2024', 'HCB1201/2024', 16, 'CHQ5', 'TJ1')",
    };
    for (const char *sql : rows)
        TESTDB_EXEC(db, QString::fromUtf8(sql));

    // Copies march(), applies the given change to the copy and returns it, so each case differs
    // from the month in one field only.
    const auto with = [](auto change) {
        TOtherTranListRequest r = march();
        change(r);
        return r;
    };
    // Traces: one day ending 5 March drops TO2 and keeps TO1's two lines; the court number typed
    // with spaces around it still matches CHQ1; "OTHER" matches only TJ9, the case with no bank;
    // the widening quote must match nothing, so it is compared as text.
    const struct
    {
        const char *name;
        TOtherTranListRequest request;
        QStringList cheques; // in the list's order
    } cases[] = {
        {"the month, the unreadable case too", march(), {"CHQ1", "CHQ'2", "CHQ3"}},
        {"one day", with([](TOtherTranListRequest &r) { r.ToDate = QDate(2026, 3, 5); }), {"CHQ1", "CHQ'2"}},
        {"a case range",
         with([](TOtherTranListRequest &r) { r.FromCase = r.ToCase = "13/2024"; }),
         {"CHQ'2"}},
        {"an HCB number", with([](TOtherTranListRequest &r) { r.FromCourtNo = " HCB1201/2024 "; }), {"CHQ1"}},
        {"the case's bank", with([](TOtherTranListRequest &r) { r.BankType = "SCB"; }), {"CHQ'2"}},
        {"no bank is another bank", with([](TOtherTranListRequest &r) { r.BankType = "OTHER"; }), {"CHQ3"}},
        {"a cheque with a quote", with([](TOtherTranListRequest &r) { r.FromCheque = "CHQ'2"; }), {"CHQ'2"}},
        {"a quote that would widen the filter",
         with([](TOtherTranListRequest &r) { r.FromCourtNo = "X' or '1'='1"; }),
         {}},
    };
    for (const auto &c : cases) {
        RoutineDataset lines;
        // Each load must raise no message, including for the quoted values.
        QCOMPARE(raised_message([&] { load_othertran_list_lines(lines, c.request); }), QString());
        QStringList cheques;
        // An inactive dataset leaves the list empty, which then fails against any non-empty
        // expected list.
        for (lines.First(); lines.Active() && !lines.Eof(); lines.Next())
            cheques << lines.FieldByName(QStringLiteral("ochequeno"))->asString().trimmed();
        // On failure, names the case and the cheques that did come back, joined with '|'.
        QVERIFY2(cheques == c.cheques, qPrintable(QStringLiteral("%1: %2").arg(
                                           QLatin1String(c.name), cheques.join(QLatin1Char('|')))));
    }
}

QTEST_GUILESS_MAIN(tst_othertran1_rules)
#include "tst_othertran1_rules.moc"
