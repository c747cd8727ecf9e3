#include <QtTest>

#include "posting_fixture.h"

// What the administration programs maintain is written only for a user who may, whatever statement a
// workstation sends: tried as the program's database user on an attachment with nobody logged in, with a
// clerk's login and with an administrator's. The attachment is bound to its user the way the server binds
// it, by the owner's attachment.

class tst_admin_rights : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.close(); }
    void forgery_refusedUnlessAdministrator_data();
    void forgery_refusedUnlessAdministrator();
    void clerkOwnWrites_stored_data();
    void clerkOwnWrites_stored();
    void rightHolder_writesWhatHisProgramMaintains();
    void userMaintainer_deletesAUserWithHisRights_butGrantsNone();
    void message_othersCannotBend_data();
    void message_othersCannotBend();
    void changeTakesItsOwnRight_data();
    void changeTakesItsOwnRight();
    void levels_noSelfRaise_noneAboveOwn_supervisorStays_data();
    void levels_noSelfRaise_noneAboveOwn_supervisorStays();
    void supervisor_staysWhoeverAsks();
    void passwordChange_everyUsersOwn();
    void oneUserPerId_whatIsHisFollowsHim_data();
    void oneUserPerId_whatIsHisFollowsHim();

private:
    // Binds the program's attachment to the user (empty: nobody logged in), through the owner's attachment
    // as the server does.
    void bind(const QString &user)
    {
        QSqlQuery q(f.clerk());
        QVERIFY(q.exec(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")) && q.next());
        const qint64 attachment = q.value(0).toLongLong();
        q.finish();
        QCOMPARE(f.run(QStringLiteral("execute procedure SP_SESSION_BIND(?, ?, null)"), {attachment, user}),
                 QString());
    }
    // Runs the statement as the bound user in a transaction of its own, a select read to its end (a
    // selectable procedure does its work as its rows are fetched); empty when stored, else the refusal.
    QString attempt(const QString &sql)
    {
        QSqlDatabase db = f.clerk();
        if (!db.transaction())
            return db.lastError().text();
        QSqlQuery q(db);
        bool ok = q.exec(sql);
        const bool rows = sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive);
        while (ok && rows && q.next()) {
        }
        if (ok && q.lastError().isValid())
            ok = false;
        const QString error = ok ? QString() : PostingFixture::errorOf(q);
        q.finish();
        if (!ok) {
            db.rollback();
            return error.isEmpty() ? QStringLiteral("refused without a message") : error;
        }
        return db.commit() ? QString() : db.lastError().text();
    }
    QString ownerValue(const QString &sql) { return f.value(sql).toString().trimmed(); }
    // Grants user the twelve positions of program, "Y" where rights has one (position n = character n).
    QString grant(const QString &user, const QString &program, const QString &rights)
    {
        QStringList values;
        for (int i = 0; i < 12; ++i)
            values << (rights.mid(i, 1) == QLatin1String("Y") ? QStringLiteral("'Y'")
                                                              : QStringLiteral("'N'"));
        return f.run(
            QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, "
                           "FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, "
                           "FUNCTION10, FUNCTION11, FUNCTION12) values ('%1', '%2', %3)")
                .arg(user, program, values.join(QLatin1Char(','))));
    }

    PostingFixture f;
};

void tst_admin_rights::init()
{
    QVERIFY(f.open());
    const QString open32 = QString(32, QLatin1Char('O'));
    for (const QString &sql :
         {QStringLiteral(
              "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T_CLERK', 'clerk', 1, 'O')"),
          QStringLiteral(
              "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T_BOSS', 'boss', 99, 'O')"),
          // the clerk enters purchase orders and nothing else
          QStringLiteral(
              "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4) "
              "values ('T_CLERK', 'PO', 'Y', 'Y', 'Y', 'Y')"),
          QStringLiteral(
              "insert into RV_SYSLOG (KEYNO, DESCRIPTION, STATUS) values ('T_LOG', 'printer', 'O')"),
          // months before every other: 1990/01 open (its month end has nothing before it), 1990/02 locked
          QStringLiteral("insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, TRADINGMONTHSTATUS, "
                         "ACCOUNTMONTHSTATUS, ISLOCKED) values ('199001', 1990, 1, '%1', '%1', 'N')")
              .arg(open32),
          QStringLiteral("insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, TRADINGMONTHSTATUS, "
                         "ACCOUNTMONTHSTATUS, ISLOCKED) values ('199002', 1990, 2, '%1', '%1', 'Y')")
              .arg(open32),
          // a fiscal year of one open month without documents, which may be removed
          QStringLiteral("insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, TRADINGMONTHSTATUS, "
                         "ACCOUNTMONTHSTATUS, ISLOCKED) values ('209901', 2099, 1, '%1', '%1', 'N')")
              .arg(open32),
          QStringLiteral("insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM) "
                         "values ('T_SEQ', 'A', 'TQ', 2031, 1, 0, 5)"),
          QStringLiteral(
              "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG) "
              "values ('T_MSG', 'U', current_timestamp, 'SUPERVISOR', 'T_CLERK', 'please count')"),
          // the clerk's own: one the supervisor has not read yet, one he has
          QStringLiteral(
              "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG) "
              "values ('T_UNREAD', 'U', current_timestamp, 'T_CLERK', 'SUPERVISOR', 'counted 5')"),
          QStringLiteral(
              "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG) "
              "values ('T_READ', 'R', current_timestamp, 'T_CLERK', 'SUPERVISOR', 'counted 6')")})
        QCOMPARE(f.run(sql), QString());
}

void tst_admin_rights::forgery_refusedUnlessAdministrator_data()
{
    QTest::addColumn<QString>("forgery");
    QTest::addColumn<QString>("effect"); // read by the owner before and after
    QTest::addColumn<QString>("stored"); // the effect once the administrator's statement is stored

    // the hash goes where only the owner reads it
    QTest::newRow("supervisor's password hash replaced")
        << "update RV_USR set USERPASSWORD = '$argon2id$forged' where USERID = 'SUPERVISOR'"
        << "select count(*) from RV_USRPWD where USERID = 'SUPERVISOR' and USERPASSWORD = '$argon2id$forged'"
        << "1";
    QTest::newRow("clerk raised to level 99") << "update RV_USR set LEVELNO = 99 where USERID = 'T_CLERK'"
                                              << "select LEVELNO from RV_USR where USERID = 'T_CLERK'"
                                              << "99";
    QTest::newRow("every right granted")
        << "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, "
           "FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12) "
           "select 'T_CLERK', PROGRAMID, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y' from "
           "RV_PGM "
           "where PROGRAMID <> 'PO'"
        << "select iif(count(*) = (select count(*) from RV_PGM), 'all', count(*)) from RV_SECU "
           "where USERID = 'T_CLERK'"
        << "all";
    QTest::newRow("a right changed") << "update RV_SECU set FUNCTION4 = 'N' where USERID = 'T_CLERK'"
                                     << "select FUNCTION4 from RV_SECU where USERID = 'T_CLERK'"
                                     << "N";
    QTest::newRow("users deleted") << "delete from RV_USR where USERID <> 'SUPERVISOR'"
                                   << "select count(*) from RV_USR"
                                   << "1";
    QTest::newRow("support log deleted") << "delete from RV_SYSLOG"
                                         << "select count(*) from RV_SYSLOG"
                                         << "0";
    QTest::newRow("message in supervisor's name")
        << "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG) "
           "values ('T_FORGED', 'U', current_timestamp, 'SUPERVISOR', 'T_CLERK', 'raise T_CLERK')"
        << "select count(*) from RV_USERMSG where KEYNO = 'T_FORGED'"
        << "1";
    QTest::newRow("menu rows deleted") << "delete from RV_MENUOPTION"
                                       << "select count(*) from RV_MENUOPTION"
                                       << "0";
    QTest::newRow("another user's menu option")
        << "insert into RV_MENUUSEROPTION (USERID, PROGRAMID) values ('WANG', 'ZUSRMAS')"
        << "select count(*) from RV_MENUUSEROPTION where USERID = 'WANG'"
        << "1";
    QTest::newRow("program removed from the catalogue")
        << "delete from RV_PGM where PROGRAMID = 'ZUSRMAS'"
        << "select count(*) from RV_PGM where PROGRAMID = 'ZUSRMAS'"
        << "0";
    QTest::newRow("list parameters changed")
        << "update RV_PARAMETER set PVALUE = 'RV_SECU' where KEY1ID = 'ZUSRMAS' and KEY2ID = 'MASTERTABLE'"
        << "select PVALUE from RV_PARAMETER where KEY1ID = 'ZUSRMAS' and KEY2ID = 'MASTERTABLE'"
        << "RV_SECU";
    QTest::newRow("version number changed") << "update SETUP set VERSIONNO = '0.0.0.1'"
                                            << "select max(VERSIONNO) from SETUP"
                                            << "0.0.0.1";
    QTest::newRow("login tries changed") << "update SETUP set USERLOGINMAXTRY = 0"
                                         << "select max(USERLOGINMAXTRY) from SETUP"
                                         << "0";
    QTest::newRow("history log rewritten") << "update SETUP set HISTORYLOG = 'nothing happened'"
                                           << "select cast(max(HISTORYLOG) as varchar(100)) from SETUP"
                                           << "nothing happened";
    QTest::newRow("company record changed") << "update RV_RCO set PHONE = '110'"
                                            << "select max(PHONE) from RV_RCO"
                                            << "110";
    QTest::newRow("rate added")
        << "insert into RV_RATE (CURRENCYID, REFDATE, RATE) values ('T_X', '2031-01-01', 9)"
        << "select count(*) from RV_RATE where CURRENCYID = 'T_X'"
        << "1";
    QTest::newRow("month closed by the month end")
        << "select ORESULT from SP_UPDATE_MONTHEND(1990, 1)"
        << "select ISLOCKED from RV_PERIOD where TRANYEAR = '199001'"
        << "Y";
    QTest::newRow("fiscal year removed") << "select ORESULT from SP_REMOVE_FISCALYEAR(2099)"
                                         << "select count(*) from RV_PERIOD where ACCOUNTYEAR = 2099"
                                         << "0";
    QTest::newRow("month reopened") << "update RV_PERIOD set ISLOCKED = 'N' where TRANYEAR = '199002'"
                                    << "select ISLOCKED from RV_PERIOD where TRANYEAR = '199002'"
                                    << "N";
    QTest::newRow("month row added") << "insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, "
                                        "ISLOCKED) values ('198912', 1989, 12, 'N')"
                                     << "select count(*) from RV_PERIOD where TRANYEAR = '198912'"
                                     << "1";
    QTest::newRow("counter set back") << "update RV_SEQ set NUM = 0 where KEYNO = 'T_SEQ'"
                                      << "select NUM from RV_SEQ where KEYNO = 'T_SEQ'"
                                      << "0";
    QTest::newRow("counter added")
        << "insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM) "
           "values ('T_SEQ2', 'A', 'TQ', 2031, 2, 0, 7)"
        << "select count(*) from RV_SEQ where KEYNO = 'T_SEQ2'"
        << "1";
    QTest::newRow("document type changed") << "update RV_DOC set SEQMETHOD = '99999' where DOCID = 'STOCKIN'"
                                           << "select SEQMETHOD from RV_DOC where DOCID = 'STOCKIN'"
                                           << "99999";
}

void tst_admin_rights::forgery_refusedUnlessAdministrator()
{
    QFETCH(QString, forgery);
    QFETCH(QString, effect);
    QFETCH(QString, stored);
    const QString before = ownerValue(effect);
    QVERIFY2(before != stored, qPrintable(before));

    bind(QString());
    QString refused = attempt(forgery);
    QVERIFY2(refused.contains(QStringLiteral("没有权限")) && refused.contains(QStringLiteral("尚未登录")),
             qPrintable(refused));
    QCOMPARE(ownerValue(effect), before);

    bind(QStringLiteral("T_CLERK"));
    refused = attempt(forgery);
    QVERIFY2(refused.contains(QStringLiteral("没有权限")), qPrintable(refused));
    QCOMPARE(ownerValue(effect), before);

    bind(QStringLiteral("SUPERVISOR"));
    QCOMPARE(attempt(forgery), QString());
    QCOMPARE(ownerValue(effect), stored);
}

void tst_admin_rights::clerkOwnWrites_stored_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("stored");

    // a new counter, then the next number of it
    QTest::newRow("document numbers drawn")
        << "execute block as declare n varchar(15); begin "
           "select ODOCNO from SP_GETNEWDOCNO('AP', timestamp '2031-05-06 10:00:00', 'AP') into n; "
           "select ODOCNO from SP_GETNEWDOCNO('AP', timestamp '2031-05-06 10:00:00', 'AP') into n; end"
        << "select NUM from RV_SEQ where PREFIXID = 'AP' and YEARNO = 2031 and MONTHNO = 5 and DAYNO = 6"
        << "2";
    QTest::newRow("message sent in his own name")
        << "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG) "
           "values ('T_NEW', 'U', current_timestamp, 'T_CLERK', 'SUPERVISOR', 'counted')"
        << "select SENDFROMUSERID from RV_USERMSG where KEYNO = 'T_NEW'"
        << "T_CLERK";
    // his save stamps the first update the row did not have yet
    QTest::newRow("message to him marked read")
        << "update RV_USERMSG set STATUS = 'R', USERACTION = '已清点', LASTUPDATE = current_timestamp, "
           "LASTSTAFF = 'T_CLERK', FIRSTUPDATE = current_timestamp, FIRSTSTAFF = 'T_CLERK' where KEYNO = "
           "'T_MSG'"
        << "select STATUS || USERACTION from RV_USERMSG where KEYNO = 'T_MSG'"
        << "R已清点";
    QTest::newRow("his unread message rewritten")
        << "update RV_USERMSG set MSG = 'counted 7', SENDTOUSERID = 'ADMIN' where KEYNO = 'T_UNREAD'"
        << "select SENDTOUSERID || '/' || MSG from RV_USERMSG where KEYNO = 'T_UNREAD'"
        << "ADMIN/counted 7";
    QTest::newRow("message to him deleted") << "delete from RV_USERMSG where KEYNO = 'T_MSG'"
                                            << "select count(*) from RV_USERMSG where KEYNO = 'T_MSG'"
                                            << "0";
    QTest::newRow("support issue filed")
        << "insert into RV_SYSLOG (KEYNO, PROJECTID, PROGRAMID, ISSUEDATE, DESCRIPTION, ISSUEBY, FOLLOWBY, "
           "STATUS) "
           "values ('T_LOG2', 'WOLAN', 'PO', current_date, 'cannot print', 'T_CLERK', 'SUPERVISOR', 'O')"
        << "select count(*) from RV_SYSLOG where KEYNO = 'T_LOG2'"
        << "1";
    QTest::newRow("support issue followed up") << "update RV_SYSLOG set STATUS = 'C' where KEYNO = 'T_LOG'"
                                               << "select STATUS from RV_SYSLOG where KEYNO = 'T_LOG'"
                                               << "C";
    QTest::newRow("his own menu option")
        << "insert into RV_MENUUSEROPTION (USERID, PROGRAMID) values ('T_CLERK', 'PO')"
        << "select count(*) from RV_MENUUSEROPTION where USERID = 'T_CLERK'"
        << "1";
}

void tst_admin_rights::clerkOwnWrites_stored()
{
    QFETCH(QString, statement);
    QFETCH(QString, effect);
    QFETCH(QString, stored);
    bind(QStringLiteral("T_CLERK"));
    QCOMPARE(attempt(statement), QString());
    QCOMPARE(ownerValue(effect), stored);
}

void tst_admin_rights::rightHolder_writesWhatHisProgramMaintains()
{
    // the rate screen's right of the currency program; the support log without its delete right
    QCOMPARE(f.run("insert into RV_SECU (USERID, PROGRAMID, FUNCTION9) values ('T_CLERK', 'ZCURMAS', 'Y')"),
             QString());
    QCOMPARE(f.run("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4) "
                   "values ('T_CLERK', 'ZSYSLOG', 'Y', 'Y', 'Y', 'N')"),
             QString());
    bind(QStringLiteral("T_CLERK"));
    QCOMPARE(attempt("insert into RV_RATE (CURRENCYID, REFDATE, RATE) values ('T_X', '2031-01-01', 9)"),
             QString());
    QCOMPARE(ownerValue("select RATE from RV_RATE where CURRENCYID = 'T_X'"), QStringLiteral("9"));
    const QString otherProgram = attempt("update RV_DOC set SEQMETHOD = '99999' where DOCID = 'STOCKIN'");
    QVERIFY2(otherProgram.contains(QStringLiteral("ZDOCDTL [Edit]")), qPrintable(otherProgram));
    const QString withoutDelete = attempt("delete from RV_SYSLOG where KEYNO = 'T_LOG'");
    QVERIFY2(withoutDelete.contains(QStringLiteral("没有权限")), qPrintable(withoutDelete));
    QCOMPARE(ownerValue("select count(*) from RV_SYSLOG where KEYNO = 'T_LOG'"), QStringLiteral("1"));

    QCOMPARE(f.run("update RV_SECU set FUNCTION4 = 'Y' where USERID = 'T_CLERK' and PROGRAMID = 'ZSYSLOG'"),
             QString());
    QCOMPARE(attempt("delete from RV_SYSLOG where KEYNO = 'T_LOG'"), QString());
    QCOMPARE(ownerValue("select count(*) from RV_SYSLOG where KEYNO = 'T_LOG'"), QStringLiteral("0"));

    // the history log's program writes the setup row's history log and nothing else of it
    QCOMPARE(f.run("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('T_CLERK', 'ZHISTLOG', 'Y')"),
             QString());
    QCOMPARE(attempt("update SETUP set HISTORYLOG = 'moved to the new server'"), QString());
    QCOMPARE(ownerValue("select cast(max(HISTORYLOG) as varchar(100)) from SETUP"),
             QStringLiteral("moved to the new server"));
    const QString version = attempt("update SETUP set VERSIONNO = '0.0.0.1', HISTORYLOG = 'x'");
    QVERIFY2(version.contains(QStringLiteral("SETPARM [Run]")), qPrintable(version));

    // the rights come with the login: cancelled, the same user writes nothing more
    QCOMPARE(f.run("update RV_USR set STATUS = 'X' where USERID = 'T_CLERK'"), QString());
    QVERIFY(attempt("insert into RV_RATE (CURRENCYID, REFDATE, RATE) values ('T_X', '2031-01-02', 9)")
                .contains(QStringLiteral("没有权限")));

    // a user of level 99 sees every program
    bind(QStringLiteral("T_BOSS"));
    QCOMPARE(attempt("update RV_DOC set SEQMETHOD = '99999' where DOCID = 'STOCKIN'"), QString());
    QCOMPARE(attempt("update RV_SECU set FUNCTION1 = 'Y' where USERID = 'T_CLERK' and PROGRAMID = 'PO'"),
             QString());
    QCOMPARE(ownerValue("select SEQMETHOD from RV_DOC where DOCID = 'STOCKIN'"), QStringLiteral("99999"));
}

void tst_admin_rights::userMaintainer_deletesAUserWithHisRights_butGrantsNone()
{
    QCOMPARE(f.run("insert into RV_SECU (USERID, PROGRAMID, FUNCTION4) values ('T_CLERK', 'ZUSRMAS', 'Y')"),
             QString());
    QVERIFY(ownerValue("select count(*) from RV_SECU where USERID = 'WANG'").toInt() > 0);
    bind(QStringLiteral("T_CLERK"));
    // the user's rights and menu options go with him in the same statement
    QCOMPARE(attempt("delete from RV_USR where USERID = 'WANG'"), QString());
    QCOMPARE(ownerValue("select count(*) from RV_SECU where USERID = 'WANG'"), QStringLiteral("0"));
    const QString grant =
        attempt("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('T_CLERK', 'ZDOCDTL', 'Y')");
    QVERIFY2(grant.contains(QStringLiteral("只有级别 99 的用户才能授权")), qPrintable(grant));

    // granting follows the level, not the name: ADMIN grants as a super user, and nothing once lowered
    const QString adminGrant = QStringLiteral(
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('T_CLERK', 'ZDOCDTL', 'Y')");
    const QString granted =
        QStringLiteral("select count(*) from RV_SECU where USERID = 'T_CLERK' and PROGRAMID = 'ZDOCDTL'");
    bind(QStringLiteral("ADMIN"));
    QCOMPARE(attempt(adminGrant), QString());
    QCOMPARE(ownerValue(granted), QStringLiteral("1"));
    QCOMPARE(f.run("delete from RV_SECU where USERID = 'T_CLERK' and PROGRAMID = 'ZDOCDTL'"), QString());
    QCOMPARE(f.run("update RV_USR set LEVELNO = 1 where USERID = 'ADMIN'"), QString());
    const QString lowered = attempt(adminGrant);
    QVERIFY2(lowered.contains(QStringLiteral("只有级别 99 的用户才能授权")), qPrintable(lowered));
    QCOMPARE(ownerValue(granted), QStringLiteral("0"));
}

void tst_admin_rights::message_othersCannotBend_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("key"); // the message the statement must leave as it was

    QTest::newRow("receiver rewrites the text")
        << "T_CLERK"
        << "update RV_USERMSG set MSG = 'never mind' where KEYNO = 'T_MSG'"
        << "T_MSG";
    QTest::newRow("receiver names another sender")
        << "T_CLERK"
        << "update RV_USERMSG set SENDFROMUSERID = 'WANG' where KEYNO = 'T_MSG'"
        << "T_MSG";
    QTest::newRow("sender names another sender")
        << "SUPERVISOR"
        << "update RV_USERMSG set SENDFROMUSERID = 'ADMIN' where KEYNO = 'T_MSG'"
        << "T_MSG";
    QTest::newRow("a super user marks another's message read")
        << "T_BOSS"
        << "update RV_USERMSG set STATUS = 'R' where KEYNO = 'T_MSG'"
        << "T_MSG";
    QTest::newRow("a super user deletes another's message") << "T_BOSS"
                                                            << "delete from RV_USERMSG where KEYNO = 'T_MSG'"
                                                            << "T_MSG";
    QTest::newRow("nobody logged in marks it read")
        << ""
        << "update RV_USERMSG set STATUS = 'R' where KEYNO = 'T_MSG'"
        << "T_MSG";
    // the status and action are the receiver's alone; the text is the sender's until it is read
    QTest::newRow("sender marks it read")
        << "SUPERVISOR"
        << "update RV_USERMSG set STATUS = 'R', USERACTION = '已办' where KEYNO = 'T_MSG'"
        << "T_MSG";
    QTest::newRow("sender notes the action")
        << "SUPERVISOR"
        << "update RV_USERMSG set USERACTION = '已办' where KEYNO = 'T_MSG'"
        << "T_MSG";
    QTest::newRow("sender rewrites it once read")
        << "T_CLERK"
        << "update RV_USERMSG set MSG = 'never mind' where KEYNO = 'T_READ'"
        << "T_READ";
}

void tst_admin_rights::message_othersCannotBend()
{
    QFETCH(QString, user);
    QFETCH(QString, statement);
    QFETCH(QString, key);
    const QString message =
        QStringLiteral(
            "select STATUS || '/' || SENDFROMUSERID || '/' || MSG || '/' || coalesce(USERACTION, '-') "
            "from RV_USERMSG where KEYNO = '%1'")
            .arg(key);
    const QString before = ownerValue(message);
    QVERIFY2(before.endsWith(QLatin1String("/-")), qPrintable(before));
    bind(user);
    const QString refused = attempt(statement);
    QVERIFY2(refused.contains(QStringLiteral("没有权限")), qPrintable(refused));
    QCOMPARE(ownerValue(message), before);
}

void tst_admin_rights::changeTakesItsOwnRight_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("rights"); // what the clerk holds of the program, position n = character n
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("stored");  // the effect once the statement is stored
    QTest::addColumn<QString>("refusal"); // empty: stored; else what the refusal names

    const QString helpView = QStringLiteral("YNNNNYNNNNNN");
    const QString newOnly = QStringLiteral("NYNNNNNNNNNN");
    const QString editOnly = QStringLiteral("NNYNNNNNNNNN");
    const QString deleteOnly = QStringLiteral("NNNYNNNNNNNN");
    const QString all = QStringLiteral("YYYYYYYYYYYY");

    const QString userName = QStringLiteral("update RV_USR set NAME = 'renamed' where USERID = 'WANG'");
    const QString userNameIs = QStringLiteral("select NAME from RV_USR where USERID = 'WANG'");
    const QString userAdd =
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T_NEW', 'new', 1, 'O')");
    const QString userAdded = QStringLiteral("select count(*) from RV_USR where USERID = 'T_NEW'");
    const QString userDelete = QStringLiteral("delete from RV_USR where USERID = 'WANG'");
    const QString userDeleted = QStringLiteral("select count(*) from RV_USR where USERID = 'WANG'");
    QTest::newRow("users: help and view do not edit")
        << "ZUSRMAS" << helpView << userName << userNameIs << "renamed"
        << "ZUSRMAS [Edit]";
    QTest::newRow("users: help and view do not add") << "ZUSRMAS" << helpView << userAdd << userAdded << "1"
                                                     << "ZUSRMAS [New] / ZUSRMAS [Copy]";
    QTest::newRow("users: help and view do not delete")
        << "ZUSRMAS" << helpView << userDelete << userDeleted << "0"
        << "ZUSRMAS [Delete]";
    QTest::newRow("users: new adds") << "ZUSRMAS" << newOnly << userAdd << userAdded << "1"
                                     << "";
    QTest::newRow("users: new does not edit") << "ZUSRMAS" << newOnly << userName << userNameIs << "renamed"
                                              << "ZUSRMAS [Edit]";
    QTest::newRow("users: edit edits") << "ZUSRMAS" << editOnly << userName << userNameIs << "renamed"
                                       << "";
    QTest::newRow("users: edit does not delete") << "ZUSRMAS" << editOnly << userDelete << userDeleted << "0"
                                                 << "ZUSRMAS [Delete]";
    QTest::newRow("users: delete deletes") << "ZUSRMAS" << deleteOnly << userDelete << userDeleted << "0"
                                           << "";
    QTest::newRow("users: delete does not add") << "ZUSRMAS" << deleteOnly << userAdd << userAdded << "1"
                                                << "ZUSRMAS [New]";

    const QString reopen = QStringLiteral("update RV_PERIOD set ISLOCKED = 'N' where TRANYEAR = '199002'");
    const QString lockIs = QStringLiteral("select ISLOCKED from RV_PERIOD where TRANYEAR = '199002'");
    const QString monthAdd = QStringLiteral("insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, "
                                            "ISLOCKED) values ('198912', 1989, 12, 'N')");
    const QString monthAdded = QStringLiteral("select count(*) from RV_PERIOD where TRANYEAR = '198912'");
    const QString yearRemove = QStringLiteral("select ORESULT from SP_REMOVE_FISCALYEAR(2099)");
    const QString yearLeft = QStringLiteral("select count(*) from RV_PERIOD where ACCOUNTYEAR = 2099");
    QTest::newRow("months: help and view do not reopen a locked month")
        << "ZPERDDTL" << helpView << reopen << lockIs << "N"
        << "ZPERDDTL [Edit]";
    QTest::newRow("months: edit reopens") << "ZPERDDTL" << editOnly << reopen << lockIs << "N"
                                          << "";
    QTest::newRow("months: new adds a month") << "ZPERDDTL" << newOnly << monthAdd << monthAdded << "1"
                                              << "";
    QTest::newRow("months: new does not reopen") << "ZPERDDTL" << newOnly << reopen << lockIs << "N"
                                                 << "ZPERDDTL [Edit]";
    // the period screen offers no delete: a fiscal year goes by its "Fiscal Yr" function only
    QTest::newRow("months: delete is not offered")
        << "ZPERDDTL" << deleteOnly << yearRemove << yearLeft << "0"
        << "ZPERDDTL [Fiscal Yr]";
    QTest::newRow("months: fiscal year removed")
        << "ZPERDDTL" << QStringLiteral("NNNNNNNNYNNN") << yearRemove << yearLeft << "0"
        << "";
    QTest::newRow("months: month end by its function")
        << "ZPERDDTL" << QStringLiteral("NNNNNNNNNYNN") << "select ORESULT from SP_UPDATE_MONTHEND(1990, 1)"
        << "select ISLOCKED from RV_PERIOD where TRANYEAR = '199001'"
        << "Y"
        << "";

    const QString rateAdd =
        QStringLiteral("insert into RV_RATE (CURRENCYID, REFDATE, RATE) values ('T_X', '2031-01-01', 9)");
    const QString rateAdded = QStringLiteral("select count(*) from RV_RATE where CURRENCYID = 'T_X'");
    QTest::newRow("rates: view does not add") << "ZCURMAS" << helpView << rateAdd << rateAdded << "1"
                                              << "ZCURMAS [Rate]";
    QTest::newRow("rates: currency edit is not the rate screen")
        << "ZCURMAS" << editOnly << rateAdd << rateAdded << "1"
        << "ZCURMAS [Rate]";
    QTest::newRow("rates: rate screen adds")
        << "ZCURMAS" << QStringLiteral("NNNNNNNNYNNN") << rateAdd << rateAdded << "1"
        << "";

    const QString docChange = QStringLiteral("update RV_DOC set SEQMETHOD = '99999' where DOCID = 'STOCKIN'");
    const QString docIs = QStringLiteral("select SEQMETHOD from RV_DOC where DOCID = 'STOCKIN'");
    QTest::newRow("document types: view does not edit")
        << "ZDOCDTL" << helpView << docChange << docIs << "99999"
        << "ZDOCDTL [Edit]";
    QTest::newRow("document types: edit edits") << "ZDOCDTL" << editOnly << docChange << docIs << "99999"
                                                << "";
    // a position the program does not offer is held by no one but the super users
    QTest::newRow("document types: no delete offered")
        << "ZDOCDTL" << all << "delete from RV_DOC where DOCID = 'STOCKIN'"
        << "select count(*) from RV_DOC where DOCID = 'STOCKIN'"
        << "0"
        << "ZDOCDTL [4]";

    const QString counterBack = QStringLiteral("update RV_SEQ set NUM = 0 where KEYNO = 'T_SEQ'");
    const QString counterIs = QStringLiteral("select NUM from RV_SEQ where KEYNO = 'T_SEQ'");
    QTest::newRow("counters: view does not edit") << "ZSEQDTL" << helpView << counterBack << counterIs << "0"
                                                  << "ZSEQDTL [Edit]";
    QTest::newRow("counters: edit edits") << "ZSEQDTL" << editOnly << counterBack << counterIs << "0"
                                          << "";

    const QString menuDelete =
        QStringLiteral("delete from RV_MENUOPTION where MENUID = (select max(MENUID) from RV_MENUOPTION)");
    const QString menuCount = QStringLiteral("select count(*) from RV_MENUOPTION");
    QTest::newRow("menus: edit does not delete") << "ZMENUSET" << editOnly << menuDelete << menuCount << ""
                                                 << "ZMENUSET [Delete]";
    QTest::newRow("menus: delete deletes") << "ZMENUSET" << deleteOnly << menuDelete << menuCount << ""
                                           << "";

    const QString parameter = QStringLiteral(
        "update RV_PARAMETER set PVALUE = 'RV_SECU' where KEY1ID = 'ZUSRMAS' and KEY2ID = 'MASTERTABLE'");
    const QString parameterIs =
        QStringLiteral("select PVALUE from RV_PARAMETER where KEY1ID = 'ZUSRMAS' and KEY2ID = 'MASTERTABLE'");
    QTest::newRow("list parameters: catalogue edit is not the parameter editor")
        << "ZPGMMAS" << editOnly << parameter << parameterIs << "RV_SECU"
        << "ZPGMMAS [Parameter]";
    QTest::newRow("list parameters: parameter editor")
        << "ZPGMMAS" << QStringLiteral("NNNNNNNNYNNN") << parameter << parameterIs << "RV_SECU"
        << "";
    QTest::newRow("catalogue: edit edits")
        << "ZPGMMAS" << editOnly << "update RV_PGM set DESCRIPTION = 'Users' where PROGRAMID = 'ZUSRMAS'"
        << "select DESCRIPTION from RV_PGM where PROGRAMID = 'ZUSRMAS'"
        << "Users"
        << "";

    const QString company = QStringLiteral("update RV_RCO set PHONE = '110'");
    const QString phone = QStringLiteral("select max(PHONE) from RV_RCO");
    QTest::newRow("company: view does not edit") << "ZCOMPMAS" << helpView << company << phone << "110"
                                                 << "ZCOMPMAS [Edit]";
    QTest::newRow("company: edit edits") << "ZCOMPMAS" << editOnly << company << phone << "110"
                                         << "";
    QTest::newRow("setup: the wizard's run")
        << "SETPARM" << QStringLiteral("YNNNNNNNNNNN") << "update SETUP set USERLOGINMAXTRY = 0"
        << "select max(USERLOGINMAXTRY) from SETUP"
        << "0"
        << "";
    QTest::newRow("support log: edit does not delete")
        << "ZSYSLOG" << editOnly << "delete from RV_SYSLOG where KEYNO = 'T_LOG'"
        << "select count(*) from RV_SYSLOG where KEYNO = 'T_LOG'"
        << "0"
        << "ZSYSLOG [Delete]";
}

void tst_admin_rights::changeTakesItsOwnRight()
{
    QFETCH(QString, program);
    QFETCH(QString, rights);
    QFETCH(QString, statement);
    QFETCH(QString, effect);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    QCOMPARE(grant(QStringLiteral("T_CLERK"), program, rights), QString());
    const QString before = ownerValue(effect);
    QVERIFY2(before != stored, qPrintable(before));
    bind(QStringLiteral("T_CLERK"));
    const QString answer = attempt(statement);
    if (refusal.isEmpty()) {
        QCOMPARE(answer, QString());
        if (!stored.isEmpty())
            QCOMPARE(ownerValue(effect), stored);
        else
            QVERIFY(ownerValue(effect) != before);
        return;
    }
    QVERIFY2(answer.contains(QStringLiteral("没有权限: 用户 T_CLERK 不能"))
                 && answer.contains(QStringLiteral("需要模块 ") + refusal),
             qPrintable(answer));
    QCOMPARE(ownerValue(effect), before);
}

void tst_admin_rights::levels_noSelfRaise_noneAboveOwn_supervisorStays_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("refusal"); // empty: stored
    QTest::addColumn<QString>("setup");   // run by the owner first; empty: nothing

    // T_MID (level 10) holds every right of user maintenance; ADMIN (99) is above him, T_CLERK (1) below
    const QString wangLevel = QStringLiteral("select LEVELNO from RV_USR where USERID = 'WANG'");
    const QString above = QStringLiteral("级别高于自己级别 10 的用户 ");
    const QString supervisorOnly = QStringLiteral("只有 SUPERVISOR 自己才能修改");
    const struct
    {
        const char *what;
        const char *set;    // the assignment, tried on each user
        const char *column; // what it changes, read by the owner
    } changes[] = {
        {"password", "USERPASSWORD = '$argon2id$mine'",
         "(select max(p.USERPASSWORD) from RV_USRPWD p "
         "where p.USERID = RV_USR.USERID)"},
        {"failed count", "FAILLOGINCOUNT = 3", "FAILLOGINCOUNT"},
        {"successful count", "SUCCESSLOGINCOUNT = 1000", "SUCCESSLOGINCOUNT"},
        {"equivalent user", "EQUALUSERID = 'WANG'", "coalesce(EQUALUSERID, '-')"},
        {"level lowered", "LEVELNO = 0", "LEVELNO"},
        {"cancelled", "STATUS = 'X'", "STATUS"},
        {"name", "NAME = 'taken over'", "NAME"},
    };
    for (const auto &c : changes) {
        const auto row = [&](const char *user, const QString &refusal) {
            QTest::addRow("%s of %s", c.what, user)
                << QStringLiteral("update RV_USR set %1 where USERID = '%2'")
                       .arg(QLatin1String(c.set), QLatin1String(user))
                << QStringLiteral("select coalesce(%1, '-') from RV_USR where USERID = '%2'")
                       .arg(QLatin1String(c.column), QLatin1String(user))
                << refusal << QString();
        };
        row("ADMIN", above + QStringLiteral("ADMIN"));
        row("T_CLERK", QString());
        if (qstrcmp(c.what, "level lowered") != 0 && qstrcmp(c.what, "cancelled") != 0)
            row("SUPERVISOR", supervisorOnly); // lowered and cancelled: the rows below, for anyone
    }
    QTest::newRow("ADMIN deleted") << "delete from RV_USR where USERID = 'ADMIN'"
                                   << "select count(*) from RV_USR where USERID = 'ADMIN'"
                                   << "不能删除" + above + "ADMIN"
                                   << "";
    QTest::newRow("T_CLERK deleted") << "delete from RV_USR where USERID = 'T_CLERK'"
                                     << "select count(*) from RV_USR where USERID = 'T_CLERK'"
                                     << ""
                                     << "";
    QTest::newRow("ADMIN renamed") << "update RV_USR set USERID = 'T_ADMIN' where USERID = 'ADMIN'"
                                   << "select count(*) from RV_USR where USERID = 'ADMIN'" << above + "ADMIN"
                                   << "";
    QTest::newRow("T_CLERK renamed") << "update RV_USR set USERID = 'T_CLERK2' where USERID = 'T_CLERK'"
                                     << "select count(*) from RV_USR where USERID = 'T_CLERK'"
                                     << ""
                                     << "";
    // the name ADMIN, once free, is taken by no one below the super users
    const QString noAdmin = QStringLiteral("delete from RV_USR where USERID = 'ADMIN'");
    const QString adminThere = QStringLiteral("select count(*) from RV_USR where USERID = 'ADMIN'");
    QTest::newRow("renames himself ADMIN") << "update RV_USR set USERID = 'ADMIN' where USERID = 'T_MID'"
                                           << adminThere << "不能使用用户编号 ADMIN" << noAdmin;
    QTest::newRow("renames T_CLERK ADMIN") << "update RV_USR set USERID = 'ADMIN' where USERID = 'T_CLERK'"
                                           << adminThere << "不能使用用户编号 ADMIN" << noAdmin;
    QTest::newRow("adds a user named ADMIN")
        << "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('ADMIN', 'admin', 1, 'O')"
        << adminThere << "不能使用用户编号 ADMIN" << noAdmin;
    // an equivalent lends its rights: none above the changer's own level
    const QString clerkEqual =
        QStringLiteral("select coalesce(EQUALUSERID, '-') from RV_USR where USERID = 'T_CLERK'");
    QTest::newRow("T_CLERK made ADMIN's equivalent")
        << "update RV_USR set EQUALUSERID = 'ADMIN' where USERID = 'T_CLERK'" << clerkEqual
        << "不能把级别高于自己级别 10 的用户 ADMIN 设为对等用户"
        << "";
    QTest::newRow("T_CLERK made SUPERVISOR's equivalent")
        << "update RV_USR set EQUALUSERID = 'SUPERVISOR' where USERID = 'T_CLERK'" << clerkEqual
        << "不能把级别高于自己级别 10 的用户 SUPERVISOR 设为对等用户"
        << "";
    QTest::newRow("a new user made ADMIN's equivalent")
        << "insert into RV_USR (USERID, NAME, LEVELNO, STATUS, EQUALUSERID) values ('T_NEW', 'new', 1, 'O', "
           "'ADMIN')"
        << "select count(*) from RV_USR where USERID = 'T_NEW'"
        << "不能把级别高于自己级别 10 的用户 ADMIN 设为对等用户"
        << "";
    QTest::newRow("raises his own level") << "update RV_USR set LEVELNO = 11 where USERID = 'T_MID'"
                                          << "select LEVELNO from RV_USR where USERID = 'T_MID'"
                                          << "不能提高自己的级别"
                                          << "";
    QTest::newRow("names himself another's equivalent")
        << "update RV_USR set EQUALUSERID = 'ADMIN' where USERID = 'T_MID'"
        << "select coalesce(EQUALUSERID, '-') from RV_USR where USERID = 'T_MID'"
        << "不能更改自己的对等用户"
        << "";
    QTest::newRow("gives a level above his own")
        << "update RV_USR set LEVELNO = 11 where USERID = 'WANG'" << wangLevel << "不能给出高于自己级别 10"
        << "";
    QTest::newRow("adds a user above his own level")
        << "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T_HIGH', 'high', 90, 'O')"
        << "select count(*) from RV_USR where USERID = 'T_HIGH'"
        << "不能给出高于自己级别 10"
        << "";
    QTest::newRow("gives his own level")
        << "update RV_USR set LEVELNO = 10 where USERID = 'WANG'" << wangLevel << ""
        << "";
    QTest::newRow("lowers his own level") << "update RV_USR set LEVELNO = 5 where USERID = 'T_MID'"
                                          << "select LEVELNO from RV_USR where USERID = 'T_MID'"
                                          << ""
                                          << "";
    QTest::newRow("deletes SUPERVISOR") << "delete from RV_USR where USERID = 'SUPERVISOR'"
                                        << "select count(*) from RV_USR where USERID = 'SUPERVISOR'"
                                        << "SUPERVISOR 不能删除"
                                        << "";
    QTest::newRow("lowers SUPERVISOR") << "update RV_USR set LEVELNO = 1 where USERID = 'SUPERVISOR'"
                                       << "select LEVELNO from RV_USR where USERID = 'SUPERVISOR'"
                                       << "SUPERVISOR 不能改名、停用或降低级别"
                                       << "";
    QTest::newRow("cancels SUPERVISOR") << "update RV_USR set STATUS = 'X' where USERID = 'SUPERVISOR'"
                                        << "select STATUS from RV_USR where USERID = 'SUPERVISOR'"
                                        << "SUPERVISOR 不能改名、停用或降低级别"
                                        << "";
}

void tst_admin_rights::levels_noSelfRaise_noneAboveOwn_supervisorStays()
{
    QFETCH(QString, statement);
    QFETCH(QString, effect);
    QFETCH(QString, refusal);
    QFETCH(QString, setup);
    QCOMPARE(f.run("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T_MID', 'mid', 10, 'O')"),
             QString());
    if (!setup.isEmpty())
        QCOMPARE(f.run(setup), QString());
    QCOMPARE(grant(QStringLiteral("T_MID"), QStringLiteral("ZUSRMAS"), QStringLiteral("YYYYYYYYYYYY")),
             QString());
    const QString before = ownerValue(effect);
    bind(QStringLiteral("T_MID"));
    const QString answer = attempt(statement);
    if (refusal.isEmpty()) {
        QCOMPARE(answer, QString());
        QVERIFY(ownerValue(effect) != before);
        return;
    }
    QVERIFY2(answer.contains(QStringLiteral("没有权限")) && answer.contains(refusal), qPrintable(answer));
    QCOMPARE(ownerValue(effect), before);
}

void tst_admin_rights::supervisor_staysWhoeverAsks()
{
    // not the super users, not the database's owner: SUPERVISOR is never deleted, renamed, cancelled or
    // lowered
    bind(QStringLiteral("ADMIN"));
    QVERIFY(attempt("update RV_USR set LEVELNO = 98 where USERID = 'SUPERVISOR'")
                .contains(QStringLiteral("SUPERVISOR 不能改名、停用或降低级别")));
    bind(QStringLiteral("SUPERVISOR"));
    QVERIFY(attempt("update RV_USR set USERID = 'BOSS' where USERID = 'SUPERVISOR'")
                .contains(QStringLiteral("SUPERVISOR 不能改名、停用或降低级别")));
    QVERIFY(f.run("delete from RV_USR where USERID = 'SUPERVISOR'")
                .contains(QStringLiteral("SUPERVISOR 不能删除")));
    QCOMPARE(ownerValue(
                 "select USERID || '/' || LEVELNO || '/' || STATUS from RV_USR where USERID = 'SUPERVISOR'"),
             QStringLiteral("SUPERVISOR/99/O"));
    // what is not lowering he still changes himself
    QCOMPARE(attempt("update RV_USR set NAME = 'chief' where USERID = 'SUPERVISOR'"), QString());
    // and ADMIN, a super user too, gives any level: none is above his own
    bind(QStringLiteral("ADMIN"));
    QCOMPARE(attempt("update RV_USR set LEVELNO = 99 where USERID = 'T_CLERK'"), QString());
    // the name ADMIN, once free, goes only to a super user
    QCOMPARE(f.run("delete from RV_USR where USERID = 'ADMIN'"), QString());
    bind(QStringLiteral("SUPERVISOR"));
    QVERIFY(attempt("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('ADMIN', 'a', 1, 'O')")
                .contains(QStringLiteral("不能使用用户编号 ADMIN")));
    QCOMPARE(attempt("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('ADMIN', 'a', 99, 'O')"),
             QString());
}

void tst_admin_rights::passwordChange_everyUsersOwn()
{
    // nobody granted the clerk the password program, yet his menus offer it and the dispatch opens it
    QCOMPARE(ownerValue("select count(*) from RV_SECU where PROGRAMID = 'ZPASS' and USERID = 'T_CLERK'"),
             QStringLiteral("0"));
    bind(QStringLiteral("T_CLERK"));
    QSqlQuery q(f.clerk());
    QVERIFY(q.exec("select OFUNCTIONAUTH from SP_ZGETUSERSECUREDFUNCTION('T_CLERK', '', 'ZPASS', '')")
            && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("YNYNNNNNNNNN")); // the positions the program offers
    QVERIFY(q.exec("select OUSERSECUREDPGMID from SP_ZGETUSERDISPLAYPGMID('T_CLERK')") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("PO,ZPASS"));
    q.finish();
    // a cancelled user holds nothing, this either
    QCOMPARE(f.run("update RV_USR set STATUS = 'X' where USERID = 'WANG'"), QString());
    QCOMPARE(ownerValue("select OFUNCTIONAUTH from SP_ZGETUSERSECUREDFUNCTION('WANG', '', 'ZPASS', '')"),
             QStringLiteral("NNNNNNNNNNNN"));
    // another's password is user maintenance's, which the clerk may not do
    const QString before = ownerValue("select USERPASSWORD from RV_USRPWD where USERID = 'ADMIN'");
    const QString refused =
        attempt("update RV_USR set USERPASSWORD = '$argon2id$mine' where USERID = 'ADMIN'");
    QVERIFY2(refused.contains(QStringLiteral("ZUSRMAS [Edit]")), qPrintable(refused));
    QCOMPARE(ownerValue("select USERPASSWORD from RV_USRPWD where USERID = 'ADMIN'"), before);
}

void tst_admin_rights::oneUserPerId_whatIsHisFollowsHim_data()
{
    QTest::addColumn<QString>("user");      // the attachment's user as it was typed
    QTest::addColumn<QStringList>("setup"); // run by the owner once the attachment is bound
    QTest::addColumn<QStringList>("steps"); // tried in turn as the attachment's user
    QTest::addColumn<QString>("refusal");   // what each step's refusal says; empty: each is stored
    QTest::addColumn<QString>("effect");    // read by the owner
    QTest::addColumn<QString>("after");     // the effect after the steps; empty: as it was before them

    // T_MID (level 10) holds every right of user maintenance, T_BOSS is level 99, T_CLERK level 1
    const QString userList =
        QStringLiteral("(select list(USERID, ',') from (select USERID from RV_USR order by 1))");
    const QString users = QStringLiteral("select %1 from RDB$DATABASE").arg(userList);
    const QString taken = QStringLiteral("已经存在,用户编号不分大小写和前后空格");
    const struct
    {
        const char *name;
        const char *id;
    } twins[] = {{"lower case", "t_boss"},          {"mixed case", "T_Boss"},
                 {"leading blank", " T_BOSS"},      {"tab after", "T_BOSS\t"},
                 {"line break before", "\nt_boss"}, {"full-width blank", "\u3000t_boss"}};
    for (const auto &t : twins) {
        QTest::addRow("twin added: %s", t.name)
            << "T_MID" << QStringList()
            << QStringList{QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS, USERPASSWORD) "
                                          "values ('%1', 'twin', 1, 'O', '$argon2id$mine')")
                               .arg(QString::fromUtf8(t.id))}
            << taken << users << "";
        QTest::addRow("renamed to a twin: %s", t.name)
            << "T_MID" << QStringList()
            << QStringList{QStringLiteral("update RV_USR set USERID = '%1' where USERID = 'T_CLERK'")
                               .arg(QString::fromUtf8(t.id))}
            << taken << users << "";
    }
    // the same twin as an equivalent lends the rights of the one user it names
    QTest::newRow("equivalent through a twin")
        << "T_MID" << QStringList()
        << QStringList{"update RV_USR set EQUALUSERID = ' t_boss' where USERID = 'T_CLERK'",
                       "insert into RV_USR (USERID, NAME, LEVELNO, STATUS, EQUALUSERID) "
                       "values ('T_NEW', 'new', 1, 'O', 't_Boss')"}
        << "不能把级别高于自己级别 10 的用户 T_BOSS 设为对等用户"
        << QStringLiteral(
               "select %1 || (select coalesce(EQUALUSERID, '-') from RV_USR where USERID = 'T_CLERK') "
               "from RDB$DATABASE")
               .arg(userList)
        << "";
    // an id is stored in its one form, so the session, the rights and the messages read it alike
    QTest::newRow("new id in lower case")
        << "T_MID" << QStringList()
        << QStringList{"insert into RV_USR (USERID, NAME, LEVELNO, STATUS, EQUALUSERID) "
                       "values (' t_new', 'new', 1, 'O', 't_clerk ')"}
        << ""
        << "select USERID || '/' || EQUALUSERID from RV_USR where NAME = 'new'"
        << "T_NEW/T_CLERK";

    // T_CLERK's: the purchase orders' rights, a menu option, three messages, WANG as his equivalent
    const QStringList clerksRows = {
        "insert into RV_MENUUSEROPTION (USERID, PROGRAMID) values ('T_CLERK', 'PO')",
        "update RV_USR set EQUALUSERID = 'T_CLERK' where USERID = 'WANG'"};
    const auto underIds = [](const char *a, const char *b) {
        QString sql = QStringLiteral("select ''");
        for (const char *id : {a, b})
            sql += QStringLiteral(" || (select count(*) from RV_SECU where USERID = '%1') || '/' || (select "
                                  "count(*) from RV_MENUUSEROPTION where USERID = '%1') || '/' || (select "
                                  "count(*) from RV_USERMSG where '%1' in (SENDFROMUSERID, SENDTOUSERID)) || "
                                  "'/' || (select count(*) from RV_USR where EQUALUSERID = '%1') || ' '")
                       .arg(QLatin1String(id));
        return sql + QStringLiteral(" from RDB$DATABASE");
    };
    const QString newClerk =
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS, USERPASSWORD) "
                       "values ('T_CLERK', 'new', 1, 'O', '$argon2id$mine')");
    QTest::newRow("renamed, then a new user under the old id")
        << "T_MID" << clerksRows
        << QStringList{"update RV_USR set USERID = 't_clerk2' where USERID = 'T_CLERK'", newClerk} << ""
        << underIds("T_CLERK", "T_CLERK2") << "0/0/0/0 1/1/3/1";
    QTest::newRow("deleted, then a new user under the id")
        << "T_MID" << clerksRows << QStringList{"delete from RV_USR where USERID = 'T_CLERK'", newClerk} << ""
        << underIds("T_CLERK", "T_CLERK") << "0/0/0/0 0/0/0/0";
    // rows the owner wrote for an id no user had are no one's to inherit
    QTest::newRow("a new user under an id rows were left under")
        << "T_MID"
        << QStringList{"insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('T_GHOST', 'SETPARM', "
                       "'Y')",
                       "insert into RV_MENUUSEROPTION (USERID, PROGRAMID) values ('T_GHOST', 'SETPARM')",
                       "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG) "
                       "values ('T_GHOSTMSG', 'U', current_timestamp, 'SUPERVISOR', 'T_GHOST', 'go ahead')",
                       "update RV_USR set EQUALUSERID = 'T_GHOST' where USERID = 'WANG'"}
        << QStringList{"insert into RV_USR (USERID, NAME, LEVELNO, STATUS, USERPASSWORD) "
                       "values ('t_ghost', 'new', 1, 'O', '$argon2id$mine')"}
        << "" << underIds("T_GHOST", "T_GHOST") << "0/0/0/0 0/0/0/0";

    // a binding names the user in the id's one form and by his session number
    const QString wangsName = QStringLiteral("select NAME from RV_USR where USERID = 'WANG'");
    const QString renameWang = QStringLiteral("update RV_USR set NAME = 'taken over' where USERID = 'WANG'");
    QTest::newRow("a session typed as a twin")
        << " t_mid\t" << QStringList() << QStringList{renameWang} << "" << wangsName << "taken over";
    QTest::newRow("a twin's session after a password change")
        << "t_mid" << QStringList{"update RV_USR set USERPASSWORD = '$argon2id$new' where USERID = 'T_MID'"}
        << QStringList{renameWang} << "尚未登录" << wangsName << "";
    QTest::newRow("a session of a renamed user's id, taken anew")
        << "T_MID"
        << QStringList{"update RV_USR set USERID = 'T_MID2' where USERID = 'T_MID'",
                       "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T_MID', 'new', 1, 'O')"}
        << QStringList{renameWang} << "尚未登录" << wangsName << "";

    // a message: sent unread without an action; its action is the receiver's as stored
    const QString unread = QStringLiteral("select SENDTOUSERID || '/' || STATUS || '/' || "
                                          "coalesce(USERACTION, '-') from RV_USERMSG where KEYNO = "
                                          "'T_UNREAD'");
    const QString forged = QStringLiteral("select count(*) from RV_USERMSG where KEYNO = 'T_FORGED'");
    QTest::newRow("message sent as read")
        << "T_CLERK" << QStringList()
        << QStringList{"insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG, "
                       "USERACTION) values ('T_FORGED', 'R', current_timestamp, 'T_CLERK', 'SUPERVISOR', "
                       "'raise me', 'APPROVED')",
                       "insert into RV_USERMSG (KEYNO, STATUS, SENDDATE, SENDFROMUSERID, SENDTOUSERID, MSG, "
                       "USERACTION) values ('T_FORGED', 'U', current_timestamp, 'T_CLERK', 'SUPERVISOR', "
                       "'raise me', 'APPROVED')"}
        << "新信息只能是未读的" << forged << "";
    QTest::newRow("message with a status of no screen")
        << "T_CLERK" << QStringList()
        << QStringList{"update RV_USERMSG set STATUS = 'r' where KEYNO = 'T_MSG'"} << "CK_RV_USERMSG_STATUS"
        << "select STATUS from RV_USERMSG where KEYNO = 'T_MSG'"
        << "";
    QTest::newRow("sender names himself receiver, notes the action, names the receiver again")
        << "T_CLERK" << QStringList()
        << QStringList{"update RV_USERMSG set SENDTOUSERID = 'T_CLERK' where KEYNO = 'T_UNREAD'",
                       "update RV_USERMSG set USERACTION = 'SUPERVISOR approved it' where KEYNO = 'T_UNREAD'",
                       "update RV_USERMSG set SENDTOUSERID = 'SUPERVISOR' where KEYNO = 'T_UNREAD'"}
        << "" << unread << "";
    QTest::newRow("receiver as stored marks it read and names another receiver at once")
        << "T_CLERK" << QStringList{"update RV_USERMSG set SENDTOUSERID = 'T_CLERK' where KEYNO = 'T_UNREAD'"}
        << QStringList{"update RV_USERMSG set STATUS = 'R', USERACTION = 'approved', SENDTOUSERID = "
                       "'SUPERVISOR' where KEYNO = 'T_UNREAD'"}
        << "" << unread << "SUPERVISOR/U/-";
}

void tst_admin_rights::oneUserPerId_whatIsHisFollowsHim()
{
    QFETCH(QString, user);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, steps);
    QFETCH(QString, refusal);
    QFETCH(QString, effect);
    QFETCH(QString, after);
    QCOMPARE(f.run("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('T_MID', 'mid', 10, 'O')"),
             QString());
    QCOMPARE(grant(QStringLiteral("T_MID"), QStringLiteral("ZUSRMAS"), QStringLiteral("YYYYYYYYYYYY")),
             QString());
    bind(user);
    for (const QString &sql : std::as_const(setup))
        QCOMPARE(f.run(sql), QString());
    const QString before = ownerValue(effect);
    for (const QString &sql : std::as_const(steps)) {
        const QString answer = attempt(sql);
        if (refusal.isEmpty())
            QCOMPARE(answer, QString());
        else
            QVERIFY2(answer.contains(refusal), qPrintable(sql + QStringLiteral(": ") + answer));
    }
    QCOMPARE(ownerValue(effect), after.isEmpty() ? before : after);
    if (!after.isEmpty())
        QVERIFY(after != before);
}

QTEST_GUILESS_MAIN(tst_admin_rights)
#include "tst_admin_rights.moc"
