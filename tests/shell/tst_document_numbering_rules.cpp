// Document numbering without a screen: the sample number's trimming and date digits, the prefixes the
// shipped types keep, the prefix sort, the names read from the type's row before they go into a statement,
// the sequence summary's statements, and the highest number a counter's documents use, asked of a real
// database with prefixes that carry the wildcards of a LIKE.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "shell/document_numbering_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Each slot pair is table-driven: the _data slot adds named rows and its partner fetches them by
// column name, so a row's values must follow the columns in the order they were added. Only the
// last slot needs a database; every other slot checks a function on its inputs alone.
class tst_document_numbering_rules : public QObject
{
    Q_OBJECT
private slots:
    void example_trimsAndTakesTheDatesDigits_data();
    void example_trimsAndTakesTheDatesDigits();
    void fixedPrefix_data();
    void fixedPrefix();
    void sort_data();
    void sort();
    void identifier_data();
    void identifier();
    void storedNumberLead_data();
    void storedNumberLead();
    void countersStatement_data();
    void countersStatement();
    void countStatement_data();
    void countStatement();
    void countStatement_refusesAHostileName();
    void summaryLine_data();
    void summaryLine();
    void counterLowering_data();
    void counterLowering();
    void highestUsed_overTheTypesOfTheCounter();
};

// Each row gives the inputs to doc_number_example and the sample it must build. Blanks around the
// method, prefix and company are trimmed, and a shown company comes before a shown prefix.
void tst_document_numbering_rules::example_trimsAndTakesTheDatesDigits_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("usePrefix");
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("useCompany");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("example");
    // Worked: PO and WL are trimmed and both shown, giving WLPO; yy of 2026 gives 26, mm of March
    // gives 03, and the run 9999 becomes 1 padded to its four places, 0001, so the sample is
    // WLPO26030001.
    QTest::newRow("blanks around the method and the prefixes")
        << " yymm9999 "
        << " PO " << true << " WL " << true << QDate(2026, 3, 7) << "WLPO26030001";
    // A two-digit year is the year's last two digits, so 2000 gives 00 and 2099 gives 99, and the
    // separator stays where the method puts it.
    QTest::newRow("the year 2000") << "yy/9999"
                                   << "" << false << "" << false << QDate(2000, 1, 31) << "00/0001";
    // yyyy keeps all four digits of the year, so 2105 appears whole.
    QTest::newRow("a century on") << "yyyy9999"
                                  << "" << false << "" << false << QDate(2105, 12, 1) << "21050001";
    QTest::newRow("year ending in nine") << "9999/yy"
                                         << "" << false << "" << false << QDate(2099, 1, 1) << "0001/99";
    // With both flags off the prefix and company texts are ignored, and five nines give 00001.
    QTest::newRow("a prefix not shown") << "99999"
                                        << "PO" << false << "WL" << false << QDate(2026, 1, 1) << "00001";
    // Only lower-case y and m are date digits: the upper-case method adds nothing at all, so the
    // sample is the shown prefix alone.
    QTest::newRow("upper-case method is no method")
        << "YYMM9999"
        << "PO" << true << "" << false << QDate(2026, 1, 1) << "PO";
    QTest::newRow("no method") << ""
                               << "" << false << "" << false << QDate(2026, 1, 1) << "";
}

void tst_document_numbering_rules::example_trimsAndTakesTheDatesDigits()
{
    QFETCH(QString, method);
    QFETCH(QString, prefix);
    QFETCH(bool, usePrefix);
    QFETCH(QString, company);
    QFETCH(bool, useCompany);
    QFETCH(QDate, date);
    QFETCH(QString, example);
    QCOMPARE(doc_number_example(method, prefix, usePrefix, company, useCompany, date), example);
}

// fixed_document_prefix maps a document id, trimmed and upper-cased first, to the prefix its
// shipped type keeps. An id with no fixed prefix gives an empty string.
void tst_document_numbering_rules::fixedPrefix_data()
{
    QTest::addColumn<QString>("docId");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("purchase order") << "PO"
                                    << "PO";
    QTest::newRow("receipt") << "STOCKIN"
                             << "SI";
    // the sales order and the delivery cross over: SD and SO
    QTest::newRow("sales order") << "SO"
                                 << "SD";
    QTest::newRow("delivery") << "SALE"
                              << "SO";
    QTest::newRow("production receipt") << "ISSUEPROD"
                                        << "IP";
    QTest::newRow("system log") << "ZSYSLOG"
                                << "Z";
    // " issue " is matched as ISSUE, so callers need not normalise the id first.
    QTest::newRow("typed in lower case with blanks") << " issue "
                                                     << "IS";
    // An empty result means the id fixes no prefix. This holds for OTHERTRAN, for an unknown id
    // and for the empty id alike.
    QTest::newRow("vouchers take their row's") << "OTHERTRAN"
                                               << "";
    QTest::newRow("a type added by hand") << "TSTFREE"
                                          << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void tst_document_numbering_rules::fixedPrefix()
{
    QFETCH(QString, docId);
    QFETCH(QString, prefix);
    QCOMPARE(fixed_document_prefix(docId), prefix);
}

// sort_document_prefixes orders by prefix without regard to letter case, then by description. It
// puts empty pairs last and keeps the list's length.
void tst_document_numbering_rules::sort_data()
{
    QTest::addColumn<QStringList>("pairs"); // "prefix##description", "" for an empty pair
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("letter case ignored")
        << QStringList{"b##x", "A##y", "", "C##z"} << QStringList{"A##y", "b##x", "C##z", ""};
    QTest::newRow("one prefix, by description") << QStringList{"PO##order", "PO##Export", "PO##local"}
                                                << QStringList{"PO##Export", "PO##local", "PO##order"};
    // The second PO##o is dropped and an empty pair takes its place at the end, so four pairs in
    // give four out: AP##p, PO##o and two empty ones.
    QTest::newRow("an identical pair kept once")
        << QStringList{"PO##o", "", "PO##o", "AP##p"} << QStringList{"AP##p", "PO##o", "", ""};
    // two pairs that differ in letter case only are two pairs
    QTest::newRow("different in case only") << QStringList{"po##o", "PO##o"} << QStringList{"po##o", "PO##o"};
    // An empty prefix with a description is a real pair, not an empty one, and it sorts first:
    // ##none comes before SI##r.
    QTest::newRow("a description without a prefix")
        << QStringList{"SI##r", "##none"} << QStringList{"##none", "SI##r"};
    QTest::newRow("all empty") << QStringList{"", "", ""} << QStringList{"", "", ""};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void tst_document_numbering_rules::sort()
{
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, sorted);
    // Splits each text at its first ##. A text without ##, the empty text included, becomes a
    // default PrefixPair, which is what the rows mean by an empty pair.
    const auto toPairs = [](const QStringList &texts) {
        QList<PrefixPair> out;
        for (const QString &t : texts) {
            const qsizetype at = t.indexOf(QStringLiteral("##"));
            out.append(at < 0 ? PrefixPair() : PrefixPair{t.left(at), t.mid(at + 2)});
        }
        return out;
    };
    QCOMPARE(sort_document_prefixes(toPairs(pairs)), toPairs(sorted));
}

// checked_identifier trims the name, then accepts a Latin letter or an underscore first, followed
// by letters, digits, underscores or dollars. Anything else raises, and the message quotes the
// name as it was given.
void tst_document_numbering_rules::identifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a table") << "RV_SYSLOG"
                             << "RV_SYSLOG" << false;
    QTest::newRow("blanks around") << " keyno "
                                   << "keyno" << false;
    QTest::newRow("underscore first, dollar inside") << "_T$1"
                                                     << "_T$1" << false;
    QTest::newRow("digit first") << "1TABLE"
                                 << "" << true;
    // Semicolons, comment dashes, quotes and inner blanks are refused rather than escaped, because
    // the count statement below puts these names into its text unquoted.
    QTest::newRow("a statement") << "RV_SYSLOG; delete from rv_user"
                                 << "" << true;
    QTest::newRow("a comment") << "keyno--"
                               << "" << true;
    QTest::newRow("a quote") << "key'no"
                             << "" << true;
    QTest::newRow("a blank inside") << "key no"
                                    << "" << true;
    QTest::newRow("dollar first") << "$T"
                                  << "" << true;
    QTest::newRow("not a latin letter") << "表"
                                        << "" << true;
    QTest::newRow("empty") << ""
                           << "" << true;
}

void tst_document_numbering_rules::identifier()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    QFETCH(bool, refused);
    // got stays empty when the call raises, because the assignment never runs; the empty result
    // expected for refused rows checks exactly that.
    QString got;
    QCOMPARE(raised_message([&] { got = checked_identifier(name); }),
             refused ? QStringLiteral("Invalid name in the document type: ") + name : QString());
    QCOMPARE(got, result);
}

// stored_number_lead puts the company before the prefix, each trimmed and upper-cased, and leaves
// out whichever the type does not show: " ta " and "wl " give WLTA.
void tst_document_numbering_rules::storedNumberLead_data()
{
    QTest::addColumn<bool>("usePrefix");
    QTest::addColumn<bool>("useCompany");
    QTest::addColumn<QString>("lead");
    QTest::newRow("both") << true << true << "WLTA";
    QTest::newRow("the prefix") << true << false << "TA";
    QTest::newRow("the company") << false << true << "WL";
    QTest::newRow("neither") << false << false << "";
}

void tst_document_numbering_rules::storedNumberLead()
{
    QFETCH(bool, usePrefix);
    QFETCH(bool, useCompany);
    QFETCH(QString, lead);
    DocNumbering doc;
    doc.usePrefix = usePrefix;
    doc.useCoPrefix = useCompany;
    // stored numbers are upper case whatever was typed
    QCOMPARE(stored_number_lead(doc, QStringLiteral(" ta "), QStringLiteral("wl ")), lead);
}

// The statement sums rv_seq's num per month for one year, prefix and type. The prefix is trimmed,
// upper-cased and quoted as a literal.
void tst_document_numbering_rules::countersStatement_data()
{
    QTest::addColumn<QString>("typeId");
    QTest::addColumn<bool>("usePrefix");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("sql");
    const QString head =
        QStringLiteral("select monthno,sum(num) num from rv_seq where yearno=2025 and prefixid=");
    const QString tail = QStringLiteral(" group by monthno order by monthno");
    QTest::newRow("the prefix chosen") << "T" << true << " tb " << head + "'TB' and typeid='T'" + tail;
    // With usePrefix off, the chosen TB is ignored and the type's firstPrefix is counted instead,
    // with ta upper-cased to TA.
    QTest::newRow("a type not showing its prefix counts on its first")
        << "T" << false << "TB" << head + "'TA' and typeid='T'" + tail;
    // A blank type id falls back to type A.
    QTest::newRow("no type is type A") << " " << true << "TB" << head + "'TB' and typeid='A'" + tail;
    // Each single quote is doubled in both the prefix and the type id, so T'B becomes 'T''B' and
    // T'1 becomes 'T''1'.
    QTest::newRow("a quote in the prefix")
        << "T'1" << true << "T'B" << head + "'T''B' and typeid='T''1'" + tail;
}

void tst_document_numbering_rules::countersStatement()
{
    QFETCH(QString, typeId);
    QFETCH(bool, usePrefix);
    QFETCH(QString, prefix);
    QFETCH(QString, sql);
    DocNumbering doc;
    doc.typeId = typeId;
    doc.usePrefix = usePrefix;
    doc.firstPrefix = QStringLiteral("ta");
    QCOMPARE(sequence_counters_sql(doc, prefix, 2025), sql);
}

// sequence_count_sql counts rows of the type's table whose number starts with the lead and has a
// digit right after it. The count is limited to the year and, when the method has mm, also to the
// month.
void tst_document_numbering_rules::countStatement_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("numName");
    QTest::addColumn<QString>("dateName");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("sql");
    // where 1=1 lets every condition be appended with " and ", and it still holds when no
    // condition is added.
    const QString head = QStringLiteral("select count(1) reccount from RV_SYSLOG where 1=1");
    const QString digit = QStringLiteral(" for 1) in ('0','1','2','3','4','5','6','7','8','9')");
    // Worked: the lead WLTA has four characters, so the first four must equal it and the fifth,
    // from 5 for 1, must be a digit. Month 3 is added because the method has mm.
    QTest::newRow("monthly with a lead")
        << "yymm9999"
        << "KEYNO"
        << "ISSUEDATE"
        << "WLTA"
        << head + " and substring(KEYNO from 1 for 4)='WLTA' and substring(KEYNO from 5" + digit
               + " and extract(year from ISSUEDATE)=2025 and extract(month from ISSUEDATE)=3";
    // Without mm only the year is checked, and the one-character lead T puts the digit test at
    // position 2.
    QTest::newRow("yearly: no month")
        << "yy9999"
        << "KEYNO"
        << "ISSUEDATE"
        << "T"
        << head + " and substring(KEYNO from 1 for 1)='T' and substring(KEYNO from 2" + digit
               + " and extract(year from ISSUEDATE)=2025";
    // With no lead the digit test moves to position 1. With no date column, no year or month
    // condition is added.
    QTest::newRow("no lead: a digit first") << "99999"
                                            << "KEYNO"
                                            << ""
                                            << "" << head + " and substring(KEYNO from 1" + digit;
    // The lead T' has two characters, so its literal is 'T''' while the digit test starts at
    // position 3: the position comes from the unescaped length.
    QTest::newRow("a quote in the lead")
        << "yy9999"
        << "KEYNO"
        << ""
        << "T'" << head + " and substring(KEYNO from 1 for 2)='T''' and substring(KEYNO from 3" + digit;
    // Without a number column, both the lead test and the digit test are dropped, leaving only the
    // date conditions.
    QTest::newRow("no number column")
        << "yymm9999"
        << ""
        << "ISSUEDATE"
        << "TA"
        << head
               + " and extract(year from ISSUEDATE)=2025 and extract(month from "
                 "ISSUEDATE)=3";
}

void tst_document_numbering_rules::countStatement()
{
    QFETCH(QString, method);
    QFETCH(QString, numName);
    QFETCH(QString, dateName);
    QFETCH(QString, lead);
    QFETCH(QString, sql);
    DocNumbering doc;
    doc.method = method;
    // Blanks around the table name are trimmed before it goes into the statement, as the expected
    // RV_SYSLOG shows.
    doc.tableName = QStringLiteral(" RV_SYSLOG ");
    doc.numName = numName;
    doc.dateName = dateName;
    QCOMPARE(sequence_count_sql(doc, lead, 2025, 3), sql);
}

// Whichever of the three names fails checked_identifier, the call raises that function's message
// and returns no statement.
void tst_document_numbering_rules::countStatement_refusesAHostileName()
{
    DocNumbering doc;
    doc.method = QStringLiteral("yymm9999");
    QCOMPARE(sequence_count_sql(doc, QStringLiteral("TA"), 2025, 3), QString()); // no table, nothing to count
    doc.tableName = QStringLiteral("RV_SYSLOG");
    for (const char *field : {"tableName", "numName", "dateName"}) {
        // Each pass works on a fresh copy with valid number and date columns, so only the field
        // under test carries the bad name.
        DocNumbering hostile = doc;
        hostile.numName = QStringLiteral("KEYNO");
        hostile.dateName = QStringLiteral("ISSUEDATE");
        const QString bad = QStringLiteral("x) or (1=1");
        if (qstrcmp(field, "tableName") == 0)
            hostile.tableName = bad;
        else if (qstrcmp(field, "numName") == 0)
            hostile.numName = bad;
        else
            hostile.dateName = bad;
        QString sql;
        QCOMPARE(raised_message([&] { sql = sequence_count_sql(hostile, QStringLiteral("TA"), 2025, 3); }),
                 QStringLiteral("Invalid name in the document type: x) or (1=1"));
        // The field's name labels the failure if a statement still came back.
        QVERIFY2(sql.isEmpty(), field);
    }
}

// The line joins prefix, month, last number and document count with semicolons. It ends with OK
// only when the last two agree; a gap in either direction gives Warning.
void tst_document_numbering_rules::summaryLine_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("line");
    QTest::newRow("alike") << 12 << 12 << "TA;3;12;12;OK";
    QTest::newRow("fewer documents") << 12 << 11 << "TA;3;12;11;Warning";
    QTest::newRow("more documents than numbers") << 2 << 3 << "TA;3;2;3;Warning";
    // Zero and zero agree, so a counter with no documents is OK.
    QTest::newRow("none at all") << 0 << 0 << "TA;3;0;0;OK";
}

void tst_document_numbering_rules::summaryLine()
{
    QFETCH(int, last);
    QFETCH(int, count);
    QFETCH(QString, line);
    QCOMPARE(sequence_summary_line(QStringLiteral("TA"), 3, last, count), line);
}

// counter_lowering_refusal gives a message only when the new last number is below the highest
// used, and the message includes that highest. An equal or higher number gives an empty string.
void tst_document_numbering_rules::counterLowering_data()
{
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QString>("refusal");
    const QString refused =
        QStringLiteral("Error: Last Sequence cannot be lower than the highest number used (%1)!");
    QTest::newRow("below") << 6 << 7 << refused.arg(7);
    QTest::newRow("at the highest") << 7 << 7 << "";
    QTest::newRow("above") << 12 << 7 << "";
    QTest::newRow("nothing used") << 0 << 0 << "";
    // Zero is refused as soon as any number is used.
    QTest::newRow("zero with numbers used") << 0 << 1 << refused.arg(1);
}

void tst_document_numbering_rules::counterLowering()
{
    QFETCH(int, num);
    QFETCH(int, highest);
    QFETCH(QString, refusal);
    QCOMPARE(counter_lowering_refusal(num, highest), refusal);
}

// The highest is read from the digits of the stored numbers, not from their dates. Every row gets
// the same June issue date, yet the month-7 counter finds the numbers that carry 07.
void tst_document_numbering_rules::highestUsed_overTheTypesOfTheCounter()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // Two types of type T number with TC: one monthly without the company prefix, one monthly with five
    // digits after the company prefix and TC as its second prefix. A third type numbers with "T_", whose
    // underscore must not match any character.
    TESTDB_EXEC(db, QStringLiteral("insert into rv_doc (docid, typeid, prefixid, seqmethod, useprefix, "
                                   "usecoprefix, tablename, numname, datename) values ('TSTC1', 'T', 'TC', "
                                   "'yymm9999', 'Y', 'N', 'RV_SYSLOG', 'KEYNO', 'ISSUEDATE')"));
    // The second prefix is stored in lower case and still counts for TC. Its five-digit run behind
    // WLTC turns WLTC250600012 into 12.
    TESTDB_EXEC(db,
                QStringLiteral("insert into rv_doc (docid, typeid, prefixid, prefixid2, seqmethod, "
                               "useprefix, usecoprefix, tablename, numname, datename) values ('TSTC2', 'T', "
                               "'TD', 'tc', 'yymm99999', 'Y', 'Y', 'RV_SYSLOG', 'KEYNO', 'ISSUEDATE')"));
    TESTDB_EXEC(db, QStringLiteral("insert into rv_doc (docid, typeid, prefixid, seqmethod, useprefix, "
                                   "usecoprefix, tablename, numname, datename) values ('TSTC3', 'T', 'T_', "
                                   "'yymm9999', 'Y', 'N', 'RV_SYSLOG', 'KEYNO', 'ISSUEDATE')"));
    // a type that lists TC without numbering with its prefix counts on its first prefix only
    TESTDB_EXEC(db,
                QStringLiteral("insert into rv_doc (docid, typeid, prefixid, prefixid2, seqmethod, "
                               "useprefix, usecoprefix, tablename, numname, datename) values ('TSTC4', 'T', "
                               "'TE', 'TC', 'yymm9999', 'N', 'N', 'RV_SYSLOG', 'KEYNO', 'ISSUEDATE')"));
    // TX25060050 would match T_ if the underscore were a wildcard, giving 50. 25060088 has no
    // lead; it belongs to the TE type, which does not show its prefix.
    for (const char *number : {"TC25060003", "TC25060007", "TC25070009", "WLTC250600012", "WLTC250700099",
                               "TX25060050", "25060088"})
        TESTDB_EXEC(db, QStringLiteral("insert into rv_syslog (keyno, issuedate) values ('%1', '2025-06-10')")
                            .arg(QLatin1String(number)));

    // TC gives 12 rather than 7 or 88: TSTC2's 12 beats TSTC1's 0007, and TSTC4's 88 is left out
    // because that type does not number with TC.
    const struct
    {
        const char *name, *type, *prefix;
        int year, month, day, highest;
    } cases[] = {
        {"both types of the counter, the larger", "T", "tc", 2025, 6, 0, 12},
        {"another month", "T", "TC", 2025, 7, 0, 99},
        {"a month without documents", "T", "TC", 2025, 8, 0, 0},
        {"an underscore is no wildcard", "T", "T_", 2025, 6, 0, 0},
        {"a counter per day matches no monthly type", "T", "TC", 2025, 6, 10, 0},
        {"a yearly counter matches no monthly type", "T", "TC", 2025, 0, 0, 0},
        {"another type", "A", "TC", 2025, 6, 0, 0},
        {"the first prefix of a type not showing it", "T", "TE", 2025, 6, 0, 88},
    };
    for (const auto &c : cases) {
        SeqCounter counter;
        counter.typeId = QLatin1String(c.type);
        counter.prefixId = QLatin1String(c.prefix);
        counter.year = c.year;
        counter.month = c.month;
        counter.day = c.day;
        // The value -1 marks a call that raised before it could assign, so that case can never
        // pass for a found 0.
        int highest = -1;
        const QString message = raised_message([&] {
            // WL is the company lead that TSTC2's numbers carry in front of TC.
            highest = highest_sequence_used(fx.zdm->client_connection, counter, QStringLiteral("WL"));
        });
        QVERIFY2(message.isEmpty(), qPrintable(QLatin1String(c.name) + QLatin1String(": ") + message));
        QVERIFY2(highest == c.highest, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                      .arg(QLatin1String(c.name))
                                                      .arg(highest)
                                                      .arg(c.highest)));
    }

    // Once a number with a literal T_ lead exists, the same counter finds its 0004, so T_ is
    // matched exactly and not simply never matched.
    TESTDB_EXEC(
        db, QStringLiteral("insert into rv_syslog (keyno, issuedate) values ('T_25060004', '2025-06-10')"));
    SeqCounter underscore;
    underscore.typeId = QStringLiteral("T");
    underscore.prefixId = QStringLiteral("T_");
    underscore.year = 2025;
    underscore.month = 6;
    QCOMPARE(highest_sequence_used(fx.zdm->client_connection, underscore, QStringLiteral("WL")), 4);
}

QTEST_GUILESS_MAIN(tst_document_numbering_rules)
#include "tst_document_numbering_rules.moc"
