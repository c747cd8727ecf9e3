// The letter launcher's rules without a screen, against a real database: how a program id is run (the
// report centre, the generic list, or its own form) as the catalogue describes it, and the user's rights
// fetched before it opens, refused in the session's language.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "trustee/letter2_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Runs the letter launcher's rules against a fixture database seeded with three catalogue
// programs, one user and one rights row, so that each program id's kind and the rights check can
// be seen without a screen. letter_program_kind is called for each seeded id and for two ids
// absent from the catalogue. check_letter_program_rights is then called with a blank user, with a
// user who holds rights, and with one who holds none, in both session languages. The test changes
// the global user code, function key and language, and puts back the user code and language at its
// end.
class tst_letter2_rules : public QObject
{
    Q_OBJECT
private slots:
    void buttonNamesTheProgram();
    void programKindAndRights();
};

void tst_letter2_rules::buttonNamesTheProgram()
{
    // The button's text is trimmed and upper-cased to give the program id. An empty text gives an
    // empty id.
    QCOMPARE(letter_program_of_button(QStringLiteral(" letter_mi ")), QStringLiteral("LETTER_MI"));
    QCOMPARE(letter_program_of_button(QString()), QString());
}

void tst_letter2_rules::programKindAndRights()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // TLREP has ISREPORT 'Y'. TLLIST has 'N' and a FORMCAPTION parameter. TLFORM has null. The one
    // RV_SECU row gives TLCLERK only FUNCTION2 of TLFORM and nothing at all for TLLIST.
    for (const char *sql : {
             "insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT, FUNCTION1) values ('TLREP', 'r', 'Y', "
             "'Print')",
             "insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT, FUNCTION1) values ('TLLIST', 'l', 'N', "
             "'Add')",
             "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TLLIST', 'FORMCAPTION', 'List')",
             "insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT, FUNCTION1, FUNCTION2) values ('TLFORM', "
             "'f', "
             "null, 'Add', 'Edit')",
             "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('TLCLERK', 'clerk', 1, 'O')",
             "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2) values ('TLCLERK', 'TLFORM', "
             "'N', 'Y')",
         })
        TESTDB_EXEC(db, QString::fromUtf8(sql));

    const struct
    {
        const char *program;
        TLetterProgramKind kind;
    } kinds[] = {{"TLREP", TLetterProgramKind::Report},
                 {"TLLIST", TLetterProgramKind::List},
                 {"TLFORM", TLetterProgramKind::Form}};
    for (const auto &k : kinds) {
        // got is set only when the call returns. raised_message returns the text raised inside the
        // lambda, and an empty string when nothing is raised.
        TLetterProgramKind got = TLetterProgramKind::Form;
        QCOMPARE(raised_message([&] { got = letter_program_kind(QLatin1String(k.program)); }), QString());
        QVERIFY2(got == k.kind, k.program);
    }
    // An id with a quote and a condition in it must be looked up as one literal id, so it is
    // refused as unknown, just like TLNONE.
    for (const char *unknown : {"TLNONE", "TLFORM' or '1'='1"})
        QCOMPARE(raised_message([&] { letter_program_kind(QLatin1String(unknown)); }),
                 QStringLiteral("No Program definition, Call Administrator!"));

    // The global user code and session language are saved here and restored at the end, so the
    // session is left as it was found.
    const QString userBefore = rvglobal1().UserCode();
    const QString languageBefore = dm_master1->LanguageID;
    // A user code of one blank is refused before any rights are read, as though it were empty.
    rvglobal1().setUserCode(QStringLiteral(" "));
    QCOMPARE(raised_message([] { check_letter_program_rights(QStringLiteral("TLFORM")); }),
             QStringLiteral("User code is null !"));

    rvglobal1().setUserCode(QStringLiteral("TLCLERK"));
    // The function key is first set to a marker, so the comparison below proves that the check
    // wrote it.
    rvglobal1().setPgmFunkey(QStringLiteral("before"));
    QCOMPARE(raised_message([] { check_letter_program_rights(QStringLiteral("TLFORM")); }), QString());
    // the rights and the functions the opened screen reads
    QCOMPARE(rvglobal1().PgmFunkey(), QStringLiteral("NYNNNNNNNNNN"));
    // The function list begins with TLFORM's FUNCTION1 and FUNCTION2 names. The key above holds
    // the clerk's RV_SECU flags, 'N' then 'Y', padded with 'N' to twelve places.
    QVERIFY2(rvglobal1().PgmFunList().startsWith(QStringLiteral("Add,Edit,")),
             qPrintable(rvglobal1().PgmFunList()));

    // no right at all: refused in the session's language, the rights of the last program kept
    dm_master1->LanguageID = QStringLiteral("C");
    // TLCLERK has no RV_SECU row for TLLIST. The refusal text therefore follows LanguageID, and
    // 'C' and 'E' each give their own.
    QCOMPARE(raised_message([] { check_letter_program_rights(QStringLiteral("TLLIST")); }),
             QStringLiteral("您没有权限使用该模块,请与管理员联系 !"));
    dm_master1->LanguageID = QStringLiteral("E");
    QCOMPARE(raised_message([] { check_letter_program_rights(QStringLiteral("TLLIST")); }),
             QStringLiteral("User has no Security!"));
    // A refused check leaves in place the key from the last successful check, which was TLFORM.
    QCOMPARE(rvglobal1().PgmFunkey(), QStringLiteral("NYNNNNNNNNNN"));
    dm_master1->LanguageID = languageBefore;
    rvglobal1().setUserCode(userBefore);
}

QTEST_GUILESS_MAIN(tst_letter2_rules)
#include "tst_letter2_rules.moc"
