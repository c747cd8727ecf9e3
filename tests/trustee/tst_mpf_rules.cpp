// The MPF scheme lines' rules without a screen: the statements with the case number in its stored form and
// hostile input, the refusals told to the clerk, and against a real database the case check (an open case
// with both numbers), the case lookups, and one header per case through the document's save, the header's
// own row not counting when it is edited.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/document/document_session.h"
#include "trustee/jobcase_rules.h"
#include "trustee/mpf_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Runs without a window. The first five slots check functions that only build text or read the
// document definition. The last two each open their own DataModuleFixture and insert the rows they
// read.
class tst_mpf_rules : public QObject
{
    Q_OBJECT
private slots:
    void statements_storedFormAndQuotes();
    void saveRefusal_data();
    void saveRefusal();
    void caseCheck_emptyNumbersBeforeTheDatabase_data();
    void caseCheck_emptyNumbersBeforeTheDatabase();
    void definition_noNumberNoAmounts();
    void cases_checkedLookedUpAndUsedOnce();
    void receivers_activeOfferedAndTakenOntoTheLine();
};

// Each expected statement shows two rules the builders keep. A typed number is trimmed and the
// spaces around its slash are dropped, so " 12 / 2024 " is sent as '12/2024'. A single quote is
// doubled, so " O'Bank " is sent as 'O''Bank'.
void tst_mpf_rules::statements_storedFormAndQuotes()
{
    // The receiver statement skips rows whose status is 'X', so an inactive receiver is never
    // offered even when its name is typed exactly.
    QCOMPARE(mpf_receiver_sql(QStringLiteral(" O'Bank ")),
             QStringLiteral(" select bankname,address1,address2,address3,contact,tel,fax from mpfbank where "
                            "status<>'X'  and bankname='O''Bank'"));
    // A blank key adds no keyno clause, so the new header's case number is compared with every
    // stored header.
    QCOMPARE(mpf_case_used_sql(QStringLiteral(" 12 / 2024 "), QStringLiteral("  ")),
             QStringLiteral("select h.keyno from mpfh h where h.caseno='12/2024'"));
    // With a key, that header's own row is left out of the comparison. The quote in the case
    // number and the one in the key are each doubled.
    QCOMPARE(mpf_case_used_sql(QStringLiteral("1'/2024"), QStringLiteral(" K'1 ")),
             QStringLiteral("select h.keyno from mpfh h where h.caseno='1''/2024' and h.keyno<>'K''1'"));
    // Here the number is also upper-cased: "hcb 1 / 2024" reaches the stored procedure as 'HCB
    // 1/2024'. The space inside is kept; only the spaces around the slash go.
    QCOMPARE(check_caseno_sql(QStringLiteral("hcb 1 / 2024"), QStringLiteral(" H'1 ")),
             QStringLiteral("select oresult from SP_CHECK_CASENO('HCB 1/2024','H''1')"));
    // A case lookup normalises the case number the same way and leaves out closed cases (status
    // 'X').
    QCOMPARE(jobcase_lookup_sql(TJobCaseKey::CaseNo, QStringLiteral(" 7 /2021")),
             QStringLiteral(
                 " select j.keyno,j.caseno,j.courtno,j.clientname from jobcase j where j.status<>'X' and "
                 "j.caseno='7/2021'"));
    // an HCB number is looked up as typed, trimmed
    QVERIFY(jobcase_lookup_sql(TJobCaseKey::CourtNo, QStringLiteral(" hcb'7 "))
                .endsWith(QStringLiteral("j.courtno='hcb''7'")));
    // These six columns are the ones after bankname in the receiver statement; the line check in
    // receivers_activeOfferedAndTakenOntoTheLine reads BANKNAME on its own before them.
    QCOMPARE(mpf_receiver_columns().size(), 6);
}

// The unique index name is found anywhere in the server's message and in either case, and is then
// replaced by the clerk's wording. Any other message is passed on as it came, and an empty one
// stays empty.
void tst_mpf_rules::saveRefusal_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("told");
    const QString used = QStringLiteral("Case No. has been used !");
    QTest::newRow("the case index") << "attempt to store duplicate value (visible to active transactions) in "
                                       "unique index \"UX_MPFH_CASENO\""
                                    << used;
    QTest::newRow("the index in lower case") << "unique index ux_mpfh_caseno" << used;
    QTest::newRow("another refusal as it came") << "lock conflict on no wait transaction"
                                                << "lock conflict on no wait transaction";
    QTest::newRow("nothing") << ""
                             << "";
}

void tst_mpf_rules::saveRefusal()
{
    QFETCH(QString, message);
    QFETCH(QString, told);
    QCOMPARE(mpf_save_refusal(message), told);
}

// The case number is checked before the court number, so when both are empty only the case message
// is raised.
void tst_mpf_rules::caseCheck_emptyNumbersBeforeTheDatabase_data()
{
    QTest::addColumn<QString>("caseNo");
    QTest::addColumn<QString>("courtNo");
    QTest::addColumn<QString>("message");
    QTest::newRow("neither: the case first") << ""
                                             << ""
                                             << "Case No. empty!";
    // Whitespace alone counts as empty for either number.
    QTest::newRow("blank case") << "  "
                                << "HCB1/2024"
                                << "Case No. empty!";
    QTest::newRow("blank court") << "1/2024"
                                 << " "
                                 << "Court No. empty!";
}

void tst_mpf_rules::caseCheck_emptyNumbersBeforeTheDatabase()
{
    QFETCH(QString, caseNo);
    QFETCH(QString, courtNo);
    QFETCH(QString, message);
    // no data module here: a question to the database would not come back as this refusal
    QCOMPARE(raised_message([&] { mpf_check_case(caseNo, courtNo); }), message);
}

// The MPF definition names no number, prefix or date field and no prefix text. The save test below
// therefore reads the new header's KEYNO instead of a document number.
void tst_mpf_rules::definition_noNumberNoAmounts()
{
    const TDocumentDefinition &d = mpf_document();
    QCOMPARE(d.ProgramId, QStringLiteral("MPF"));
    QVERIFY(d.NumberField.isEmpty() && d.PrefixField.isEmpty() && d.DateField.isEmpty());
    QVERIFY(d.Prefix.isEmpty());
}

// Two job cases are inserted: TM1 is open ('O') and TM2 is closed ('X'). mpf_check_case accepts a
// pair only when both numbers belong to one open case; an empty expected message means nothing was
// raised.
void tst_mpf_rules::cases_checkedLookedUpAndUsedOnce()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    TESTDB_EXEC(db,
                QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) "
                               "values ('TM1', 'HCB0001/2024', '1/2024', 'ONE', 'O', '2024-01-15')"));
    // A closed case. It should fail the check and every lookup, even though both of its numbers
    // exist.
    TESTDB_EXEC(db,
                QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) "
                               "values ('TM2', 'HCB0002/2024', '2/2024', 'CLOSED', 'X', '2024-01-15')"));

    // "a quote" only expects the usual refusal: the doubled quote makes '1''/2024' a value that
    // matches no case, instead of an error from the statement.
    const struct
    {
        const char *name, *caseNo, *courtNo, *message;
    } checks[] = {
        {"an open case, typed loosely", " 1 / 2024", " HCB0001/2024 ", ""},
        {"numbers of two cases", "1/2024", "HCB0002/2024", "Case No. or HCB No. is not exist!"},
        {"a closed case", "2/2024", "HCB0002/2024", "Case No. or HCB No. is not exist!"},
        {"no such case", "9/2024", "HCB0009/2024", "Case No. or HCB No. is not exist!"},
        {"a quote", "1'/2024", "HCB0001/2024", "Case No. or HCB No. is not exist!"},
    };
    for (const auto &c : checks)
        QVERIFY2(raised_message([&] {
                     mpf_check_case(QString::fromUtf8(c.caseNo), QString::fromUtf8(c.courtNo));
                 }) == QLatin1String(c.message),
                 c.name);

    // " 1 /2024" is trimmed and its slash closed up to find TM1, stored as '1/2024'.
    const TJobCase byCase = find_jobcase(TJobCaseKey::CaseNo, QStringLiteral(" 1 /2024"));
    QCOMPARE(byCase.KeyNo + QLatin1Char('|') + byCase.CourtNo + QLatin1Char('|') + byCase.ClientName,
             QStringLiteral("TM1|HCB0001/2024|ONE"));
    QCOMPARE(find_jobcase(TJobCaseKey::CourtNo, QStringLiteral("HCB0001/2024 ")).CaseNo,
             QStringLiteral("1/2024"));
    QVERIFY(!find_jobcase(TJobCaseKey::CaseNo, QStringLiteral("2/2024")).Found()); // closed
    // A blank court number finds nothing instead of matching a case that has no court number.
    QVERIFY(!find_jobcase(TJobCaseKey::CourtNo, QStringLiteral("  ")).Found());

    // Returns the first column of the first row, trimmed. On a failed query it returns the error
    // text in angle brackets, so a QCOMPARE shows the failure instead of a value.
    const auto count = [&db](const QString &sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toString().trimmed()
                                       : QStringLiteral("<%1>").arg(q.lastError().text());
    };
    // Carries the saved header's key out of the first session's block so the edit session can
    // reopen that same row.
    QString keyNo;
    {
        // Each session lives in its own block and ends before the next one opens.
        TDocumentSession s(mpf_document());
        s.Open(TDocumentSession::omNew);
        s.SetHeader(QStringLiteral("CASENO"), QStringLiteral(" 1 / 2024"));
        s.SetHeader(QStringLiteral("COURTNO"), QStringLiteral("HCB0001/2024"));
        QCOMPARE(raised_message([&] { s.Save(); }), QString());
        keyNo = s.HeaderTrimmed(QStringLiteral("KEYNO"));
    }
    // stored in the form every lookup uses
    QCOMPARE(count(QStringLiteral("select caseno from mpfh where keyno='%1'").arg(keyNo)),
             QStringLiteral("1/2024"));
    {
        // A second header for the same case is refused with the clerk's wording, not the raw
        // unique index message.
        TDocumentSession second(mpf_document());
        second.Open(TDocumentSession::omNew);
        second.SetHeader(QStringLiteral("CASENO"), QStringLiteral("1/2024"));
        second.SetHeader(QStringLiteral("COURTNO"), QStringLiteral("HCB0001/2024"));
        QCOMPARE(raised_message([&] { second.Save(); }), QStringLiteral("Case No. has been used !"));
    }
    {
        // Editing the saved header must pass the duplicate check, because its own key is left out
        // of the comparison.
        TDocumentSession edit(mpf_document());
        edit.Open(TDocumentSession::omEdit, keyNo);
        edit.SetHeader(QStringLiteral("CLIENTNAME"), QStringLiteral("ONE LTD"));
        QCOMPARE(raised_message([&] { edit.Save(); }), QString());
    }
    // Only the first group is read. "1ONE LTD" means one header carries the edited name, so the
    // refused second save stored nothing.
    QCOMPARE(count(QStringLiteral("select count(*) || clientname from mpfh group by clientname")),
             QStringLiteral("1ONE LTD"));
}

void tst_mpf_rules::receivers_activeOfferedAndTakenOntoTheLine()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // The status in the second column is reused as a suffix, so an active receiver stores contact
    // "MR O", tel "2O" and fax "3O". ADDRESS1 is stored with a trailing space that the trimmed
    // reads drop.
    const char *receivers[][3] = {
        {"RB BANK", "O", "1 B Road"}, {"RA O'BANK", "O", "1 A Road"}, {"RC GONE", "X", "1 C Road"}};
    // The name's quote is doubled before it goes into the insert, so "RA O'BANK" is stored with
    // one quote.
    for (const auto &r : receivers)
        TESTDB_EXEC(db,
                    QStringLiteral("insert into MPFBANK (BANKNAME, ADDRESS1, ADDRESS2, ADDRESS3, CONTACT, "
                                   "TEL, FAX, STATUS) values ('%1', '%3 ', 'FLOOR 2', '', 'MR %2', '2%2', "
                                   "'3%2', '%2')")
                        .arg(QString::fromUtf8(r[0]).replace(QLatin1String("'"), QLatin1String("''")),
                             QString::fromUtf8(r[1]), QString::fromUtf8(r[2])));
    // RA O'BANK must come before RB BANK even though it was inserted after it, and the inactive RC
    // GONE must be absent. On failure the message lists what was offered.
    const QStringList offered = mpf_active_receivers();
    QVERIFY2(offered.indexOf(QStringLiteral("RA O'BANK")) >= 0
                 && offered.indexOf(QStringLiteral("RA O'BANK")) < offered.indexOf(QStringLiteral("RB BANK"))
                 && !offered.contains(QStringLiteral("RC GONE")),
             qPrintable(offered.join(QLatin1Char(','))));

    TDocumentSession s(mpf_document());
    s.Open(TDocumentSession::omNew);
    s.NewLine();
    // Joins BANKNAME and the six receiver columns with '|'. An empty line is seven empty fields,
    // "||||||".
    const auto line = [&s] {
        QStringList values = {s.LineTrimmed(QStringLiteral("BANKNAME"))};
        for (const QString &column : mpf_receiver_columns())
            values << s.LineTrimmed(column);
        return values.join(QLatin1Char('|'));
    };
    // The taken field is what mpf_take_receiver must return. A blank name returns true, while an
    // inactive or unknown name returns false; the line is cleared in all three cases.
    const struct
    {
        const char *name, *bank;
        bool taken;
        const char *line;
    } takes[] = {
        {"an active receiver, typed loosely", " RB BANK ", true, "RB BANK|1 B Road|FLOOR 2||MR O|2O|3O"},
        {"a quote in its name", "RA O'BANK", true, "RA O'BANK|1 A Road|FLOOR 2||MR O|2O|3O"},
        {"none", "  ", true, "||||||"},
        {"an inactive one: not taken", "RC GONE", false, "||||||"},
        {"no such receiver", "RZ NOBODY", false, "||||||"},
    };
    for (const auto &t : takes) {
        // each starts from a line that names a receiver: what it had must not stay
        QVERIFY(mpf_take_receiver(s, QStringLiteral("RB BANK")));
        QVERIFY2(mpf_take_receiver(s, QString::fromUtf8(t.bank)) == t.taken, t.name);
        // On failure the message shows the line as it actually reads.
        QVERIFY2(line() == QString::fromUtf8(t.line), qPrintable(QString::fromUtf8(t.name) + ": " + line()));
    }
}

QTEST_GUILESS_MAIN(tst_mpf_rules)
#include "tst_mpf_rules.moc"
