/*
 * Checks the framework tables of the test database in three ways: each table's columns and key,
 * the uniqueness of RV_SEQ counters, and whether the stored list filters run as SQL. The layout
 * rows come from systemTables through table_catalogue::addRows and are checked on the shared m_db
 * connection. The counter test opens its own TestDatabase for each data row. The filter test reads
 * RV_PARAMETER and RV_PGM on m_db and runs each list's query in turn.
 */
#include <QtTest>
#include <QSqlError>
#include <QSqlQuery>

#include "support/testdb.h"
#include "table_catalogue.h"

// The framework tables as the data modules and the screens' SQL expect them.
// Wider than the screens once had: USERPASSWORD holds a password hash, OUTPUTPATH a full archive path.
static const std::initializer_list<TableLayout> systemTables = {
    {"SETUP", "SEQNO",
     "SEQNO:SI COMPALIAS:S60 PREFIX:S2 CURRENCYID:S3 DATEFORMAT:S10 LANGUAGEID:S1 PERIODMONTH:SI "
     "CURRENTPLACCOUNT:S10 RETAINEARNINGACCOUNT:S10 TOPMARGIN:I TOPADJUST:I PRINTCONAME:S1 "
     "KEEPJOBDAY:I REPORTSEQ:I PRINTDOCOPTION:S1 DBOPORT:S4 VERSIONNO:S10 VERSIONNO_CREDITOR:S10 "
     "COMPAUTHORISEDSHARE:I USERLEVELCONTROL:S1 USERLOGINMAXTRY:SI ACCOUNTRATECONTROL:S1 "
     "OTHERRATECONTROL:S1 SHOWSECUREMENUONLY:S1 SMTPSERVER:S30 SMTPPORT:SI USERACCOUNT:S20 "
     "USERNAME:S30 USEREMAILADDRESS:S50 ARAGINGPERIOD1:S10 ARAGINGPERIOD2:S10 ARAGINGPERIOD3:S10 "
     "ARAGINGPERIOD4:S10 APAGINGPERIOD1:S10 APAGINGPERIOD2:S10 APAGINGPERIOD3:S10 "
     "APAGINGPERIOD4:S10 ACCOUNTUSERLEVELCONTROL:S1 REPORTPATH:S60 HISTORYLOG:M DUEDAY1:SI "
     "DUEDAY2:SI DUEDAY3:SI DUEDAY4:SI DUEDAY5:SI INVOTYPEID:S2 OUTVOTYPEID:S2 TIVOTYPEID:S2 "
     "TOVOTYPEID:S2 CLIENTMONEYACCOUNT:S10 PGMPARAMETER:M LETTERTYPE1:S10 LETTERTYPE2:S10 "
     "LETTERTYPE3:S10 LETTERTYPE4:S10 LETTERTYPE5:S10"},
    {"RV_PGM", "PROGRAMID",
     "PROGRAMID:S10 DESCRIPTION:S60 DESCRIPTION_C:S120 TYPEID:S1 FUNCTION1:S10 FUNCTION2:S10 "
     "FUNCTION3:S10 FUNCTION4:S10 FUNCTION5:S10 FUNCTION6:S10 FUNCTION7:S10 FUNCTION8:S10 "
     "FUNCTION9:S10 FUNCTION10:S10 FUNCTION11:S10 FUNCTION12:S10 ISREPORT:S1 REPORTGROUP:S10 "
     "PRINTDOCOPTION:S1 FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_RCO", "NAME",
     "NAME:S40 NAMELINE2:S40 OWNBY:S60 ADDRESS1:S70 ADDRESS2:S70 PHONE:S20 FAX:S20 EMAIL:S60 "
     "REMARKS:M LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_USR", "USERID",
     "USERID:S10 NAME:S20 SECTION:S20 LEVELNO:SI USERPASSWORD:S128 EQUALUSERID:S10 "
     "LOADALLRECORDOVERRIDE:S1 AUTODISPLAYOVERRIDE:S1 AUTOCALCULATEOVERRIDE:S1 USERTYPENO:S1 "
     "LASTLOGINTIME:DT LASTLOGINSTATUS:S10 FAILLOGINCOUNT:SI SUCCESSLOGINCOUNT:SI FLOOR:S20 "
     "STATUS:S1 FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10 SHOWWHWARNING:S1"},
    {"RV_SECU", "USERID PROGRAMID",
     "USERID:S10 PROGRAMID:S10 FUNCTION1:S1 FUNCTION2:S1 FUNCTION3:S1 FUNCTION4:S1 FUNCTION5:S1 "
     "FUNCTION6:S1 FUNCTION7:S1 FUNCTION8:S1 FUNCTION9:S1 FUNCTION10:S1 FUNCTION11:S1 "
     "FUNCTION12:S1 FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_MENUOPTION", "MENUID",
     "MENUID:SI MENUTITLE:S30 MENUTITLE_C:S60 PROGRAMID:S10 PARENTMENUID:SI ISSHOWONMENU:S1"},
    {"RV_PARAMETER", "KEY1ID KEY2ID", "KEY1ID:S15 KEY2ID:S15 PVALUE:S200"},
    {"RV_DOC", "DOCID",
     "DOCID:S15 TYPEID:S1 PREFIXID:S2 DESCRIPTION:S30 TABLENAME:S15 NUMNAME:S15 DATENAME:S15 "
     "PREFIXID2:S2 DESCRIPTION2:S30 PREFIXID3:S2 DESCRIPTION3:S30 PREFIXID4:S2 DESCRIPTION4:S30 "
     "PREFIXID5:S2 DESCRIPTION5:S30 PREFIXID6:S2 DESCRIPTION6:S30 PREFIXID7:S2 DESCRIPTION7:S30 "
     "PREFIXID8:S2 DESCRIPTION8:S30 PREFIXID9:S2 DESCRIPTION9:S30 PREFIXID10:S2 DESCRIPTION10:S30 "
     "PREFIXID11:S2 DESCRIPTION11:S30 PREFIXID12:S2 DESCRIPTION12:S30 PREFIXID13:S2 "
     "DESCRIPTION13:S30 PREFIXID14:S2 DESCRIPTION14:S30 PREFIXID15:S2 DESCRIPTION15:S30 "
     "PREFIXID16:S2 DESCRIPTION16:S30 PREFIXID17:S2 DESCRIPTION17:S30 PREFIXID18:S2 "
     "DESCRIPTION18:S30 PREFIXID19:S2 DESCRIPTION19:S30 PREFIXID20:S2 DESCRIPTION20:S30 "
     "PREFIXID21:S2 DESCRIPTION21:S30 PREFIXID22:S2 DESCRIPTION22:S30 PREFIXID23:S2 "
     "DESCRIPTION23:S30 PREFIXID24:S2 DESCRIPTION24:S30 PREFIXID25:S2 DESCRIPTION25:S30 "
     "PREFIXID26:S2 DESCRIPTION26:S30 PREFIXID27:S2 DESCRIPTION27:S30 PREFIXID28:S2 "
     "DESCRIPTION28:S30 PREFIXID29:S2 DESCRIPTION29:S30 PREFIXID30:S2 DESCRIPTION30:S30 "
     "SEQMETHOD:S13 USECOPREFIX:S1 USEPREFIX:S1 DOCINCREMENT:SI SYSTEMGENERATE:S1 CHECKPERIOD:S1 "
     "EXAMPLE:S15 FIRSTUPDATE:DT LASTUPDATE:DT FIRSTSTAFF:S10 LASTSTAFF:S10"},
    {"RV_SEQ", "KEYNO", "KEYNO:S15 TYPEID:S1 PREFIXID:S2 YEARNO:SI MONTHNO:SI DAYNO:SI NUM:I"},
    {"RV_PERIOD", "TRANYEAR",
     "TRANYEAR:S6 ACCOUNTYEAR:SI ACCOUNTPERIOD:SI TRADINGMONTHSTATUS:S34 ACCOUNTMONTHSTATUS:S34 "
     "FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10 ISLOCKED:S1"},
    {"RV_CUR", "CURRENCYID",
     "CURRENCYID:S3 DESCRIPTION:S30 FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_RATE", "CURRENCYID REFDATE", "CURRENCYID:S3 REFDATE:DT RATE:F"},
    {"RV_REMARK", "REMARKID",
     "REMARKID:S15 DESCRIPTION:S30 CONTENTWIDTH:I REMARKCONTENT:M LINELIMIT:SI REMARKFONTNAME:S30 "
     "REMARKFONTSIZE:SI FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_REMARK2", "REMARKID",
     "REMARKID:S15 DESCRIPTION:S30 CONTENTWIDTH:I REMARKCONTENT:M LINELIMIT:SI REMARKFONTNAME:S30 "
     "REMARKFONTSIZE:SI FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_IMAGE", "IMAGEID",
     "IMAGEID:S15 DESCRIPTION:S120 CONTENTWIDTH:I CONTENTHEIGHT:I IMAGECONTENT:B FIRSTUPDATE:DT "
     "FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_RTF", "RTFID",
     "RTFID:S15 DESCRIPTION:S30 RTFCONTENT:M FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT "
     "LASTSTAFF:S10"},
    {"RV_RPTJOB", "OUTPUTPATH",
     "OUTPUTPATH:S255 JOBDATE:DT REPORTID:S10 DESCRIPTION:S60 PRINTFLAG:S1 TOTALPAGE:SI OWNER:S10 "
     "KEEPING:S1"},
    {"RV_SYSLOG", "KEYNO",
     "KEYNO:S15 PREFIXID:S2 REFKEY:S15 PROJECTID:S10 PROGRAMID:S10 ISSUEDATE:DT DESCRIPTION:S60 "
     "ISSUEBY:S10 FOLLOWBY:S10 COMPLETEDATE:DT REMARKID:S15 REMARKID2:S15 STATUS:S1 "
     "FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_USERMSG", "KEYNO",
     "KEYNO:S15 STATUS:S1 SENDDATE:DT SENDFROMUSERID:S10 SENDTOUSERID:S10 MSG:S60 USERACTION:S60 "
     "FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_LOCK", "WORKSTATIONID LOCKTABLENAME KEYNO KEYNO2",
     "WORKSTATIONID:S15 LOCKTABLENAME:S50 KEYNO:S30 KEYNO2:S30 LOCKCODE:S1 LOCKDESCRIPTION:S30 "
     "USERID:S10 LOCKINGDATE:DT"},
    {"RV_DBFM", "DATASETID",
     "DATASETID:S30 DESCRIPTION:S40 PACKETSIZE:SI DESCENDORDER:S1 FIRSTUPDATE:DT FIRSTSTAFF:S10 "
     "LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_SCHH", "KEYNO SCHEDULEID",
     "KEYNO:S15 SCHEDULEID:S10 RUNTYPE:S2 OWNERID:S10 STATUS:S1 FIRSTUPDATE:DT FIRSTSTAFF:S10 "
     "LASTUPDATE:DT LASTSTAFF:S10"},
    {"RV_SCHL", "KEYNO SEQNO",
     "KEYNO:S15 SEQNO:F PROGRAMID:S10 DESCRIPTION:S30 PARM1:S15 PARM2:S15 PARM3:S15 PARM4:S15 "
     "PARM5:S15 PARM6:S15 PARM7:S15 PARM8:S15 PARM9:S15 PARM10:S15 PARM11:S15 PARM12:S15 "
     "PARM13:S15 PARM14:S15 PARM15:S15 PARM16:S15 PARM17:S15 PARM18:S15 PARM19:S15 PARM20:S15 "
     "FIRSTUPDATE:DT FIRSTSTAFF:S10 LASTUPDATE:DT LASTSTAFF:S10"},

    {"RV_MENUUSEROPTION", "USERID PROGRAMID", "USERID:S10 PROGRAMID:S10"},
    {"RV_DEFPARM", "TYPEDESC CODE", "TYPEDESC:S30 DESCRIPTION:S60 CODE:S30 EXAMPLE:S60"},
};

// The QtTest framework runs the private slots in order. Each slot ending in _data feeds rows to
// the test of the same name, and each of those rows is run and reported on its own.
class tst_system_tables : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase runs before every other slot. If it fails, the framework skips the rest, so no
    // layout or filter check runs against a database that was never opened.
    void initTestCase() { QVERIFY(m_db.isValid()); }

    // Adds one data row for each entry of systemTables, so a table whose layout differs is
    // reported under its own row.
    void layout_data() { table_catalogue::addRows(systemTables); }
    // Runs once for each row added by layout_data, against the shared m_db connection that
    // genericListFilters_areConditions also queries.
    void layout() { CHECK_TABLE_LAYOUT(m_db.connection()); }

    // Two counters for the same type, prefix and date parts would hand out the same document numbers;
    // unused date parts are left empty, and an empty part must not slip past the key.
    void seqCounterIsUnique_data()
    {
        // Each string is the comma-separated SQL values for TYPEID, PREFIXID, YEARNO, MONTHNO and
        // DAYNO, in that order. The test places it after KEYNO in the insert.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Tells whether the second insert must succeed; false means the table must refuse it as a
        // duplicate counter.
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same day") << "'A','PO',26,12,13"
                                  << "'A','PO',26,12,13" << false;
        // The date parts the two rows share here are null, yet the second insert must still fail.
        QTest::newRow("same month, no day") << "'A','PO',26,12,null"
                                            << "'A','PO',26,12,null" << false;
        QTest::newRow("same year, no month or day") << "'A','PO',26,null,null"
                                                    << "'A','PO',26,null,null" << false;
        QTest::newRow("no prefix twice") << "'A',null,26,12,13"
                                         << "'A',null,26,12,13" << false;
        // An empty prefix and a null prefix must count as the same prefix.
        QTest::newRow("empty and missing prefix") << "'A','',26,12,13"
                                                  << "'A',null,26,12,13" << false;
        QTest::newRow("next day") << "'A','PO',26,12,13"
                                  << "'A','PO',26,12,14" << true;
        QTest::newRow("other prefix") << "'A','PO',26,12,13"
                                      << "'A','SO',26,12,13" << true;
        QTest::newRow("other type") << "'A','PO',26,12,13"
                                    << "'B','PO',26,12,13" << true;
        // If month and day were joined as text, 1 and 12 would read "112", and so would 11 and 2.
        // These two rows must stay distinct, so the parts have to be compared one by one.
        QTest::newRow("day part kept apart from month") << "'A','PO',26,1,12"
                                                        << "'A','PO',26,11,2" << true;
    }
    void seqCounterIsUnique()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        // Each data row gets a fresh database. The K1 and K2 rows that one row inserts must not
        // meet those of the next row, and the count check below expects only this row's inserts.
        TestDatabase t;
        QSqlDatabase db = t.connection();
        // %1 takes the KEYNO and %2 the five values from the data row, with NUM fixed at 1. The
        // first row, for example, gives values ('K1', 'A','PO',26,12,13, 1).
        const QString ins = QStringLiteral("insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO,"
                                           " DAYNO, NUM) values ('%1', %2, 1)");
        // The two inserts use different KEYNOs, K1 and K2, so if the second is refused, the
        // refusal comes from the counter's other columns.
        TESTDB_EXEC(db, ins.arg(QStringLiteral("K1"), first));
        QSqlQuery q(db);
        // Uses a plain exec rather than TESTDB_EXEC because a failure here is the expected outcome
        // for the rows marked false.
        const bool ok = q.exec(ins.arg(QStringLiteral("K2"), second));
        // The driver's error text is shown when the outcome differs from the one expected. It is
        // empty when an insert that should have been refused went through.
        QVERIFY2(ok == accepted, qPrintable(q.lastError().text()));
        QSqlQuery n(db);
        QVERIFY(n.exec("select count(*) from RV_SEQ"));
        QVERIFY(n.next());
        // Confirms that a refused insert left no row behind: one row when refused, two when
        // accepted.
        QCOMPARE(n.value(0).toInt(), accepted ? 2 : 1);
    }

    // A list the generic list screen opens (from the menu, not a report or a document list, or behind a
    // picker) takes its MASTERFILTER as the list's condition: a column name there makes the list's query
    // fail before the clerk sees it. Every such list in the catalogue is queried as the list does.
    void genericListFilters_areConditions()
    {
        QSqlDatabase db = m_db.connection();
        QSqlQuery lists(db);
        // t is each program's MASTERTABLE parameter, p is its RV_PGM row if there is one, and f is
        // its MASTERFILTER if there is one. For a program with no RV_PGM row, coalesce turns
        // ISREPORT into 'N' and REPORTGROUP into '', so that program is kept. Only programs marked
        // as a report, or in group PGM2 in any letter case, drop out.
        QVERIFY(lists.exec(
            QStringLiteral("select t.KEY1ID, t.PVALUE, f.PVALUE from RV_PARAMETER t"
                           " left join RV_PGM p on p.PROGRAMID = t.KEY1ID"
                           " left join RV_PARAMETER f on f.KEY1ID = t.KEY1ID and f.KEY2ID = 'MASTERFILTER'"
                           " where t.KEY2ID = 'MASTERTABLE' and coalesce(p.ISREPORT, 'N') <> 'Y'"
                           " and coalesce(upper(p.REPORTGROUP), '') <> 'PGM2'")));
        int checked = 0;
        QStringList refused;
        while (lists.next()) {
            // A missing filter comes back from the left join as null and toString makes it empty.
            // Trimming it means a blank filter is also treated as having none.
            const QString filter = lists.value(2).toString().trimmed();
            QSqlQuery q(db);
            const QString sql =
                QStringLiteral("select count(*) from %1 where %2")
                    .arg(lists.value(1).toString(), filter.isEmpty() ? QStringLiteral("1=1") : filter);
            // Every failing list is collected with its program id and statement instead of
            // stopping at the first, so one run reports them all.
            if (!q.exec(sql))
                refused << lists.value(0).toString() + QStringLiteral(": ") + sql;
            ++checked;
        }
        // Makes the test fail, rather than pass with nothing checked, when the catalogue holds no
        // list that matches the query.
        QVERIFY(checked > 0);
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    }

private:
    // The shared database used by initTestCase, layout and genericListFilters_areConditions. It
    // lives as long as the test object.
    TestDatabase m_db;
};

// Builds a QCoreApplication without widgets, which is enough for the SQL driver.
QTEST_GUILESS_MAIN(tst_system_tables)
#include "tst_system_tables.moc"
