// The program catalogue in the edit host: Load Default in both languages, the description fill-in, a
// program id that exists already, a delete that takes the program's rights along and keeps its list
// parameters, and the programs' types: those of the shipped catalogue are the Type list's, and the script
// for an older database gives its programs the same.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/routines/sql_builders.h"

#include "framework/zdtl.h"
#include "shell/zpgmdtl.h"
#include "shell/zpgmdtl_rules.h"
#include "shell/zusrdtl.h"

#include "support/testdb.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_zpgmdtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void defaultCaptions_byLanguage_data();
    void defaultCaptions_byLanguage();
    void descriptions_fillEachOther();
    void newProgram_withLoadDefaultAndOneDescription_isStored();
    void anExistingProgramId_isRefused();
    void deletingAProgram_removesItsRights_andKeepsItsListRows();
    void shippedTypes_areTheTypeListsAndShow();
    void upgradeScript_givesAnOlderDatabaseTheTypes();

private:
    // Opens the program form inside the edit host for one command and program, runs step once the
    // host is shown, then confirms with Ctrl+Return.
    void runForm(Tdostatus command, const QString &program, const std::function<void(Tfrm_zpgmdtl *)> &step);
    // One database session is shared by every test, so rows written by one test are still there
    // for the next.
    ScreenSession m_session;
};

void tst_zpgmdtl::initTestCase()
{
    QVERIFY(m_session.start());
    // Registering the admin forms lets the host build its child form from the id ZPGMDTL.
    register_admin_forms();
    // SUPERVISOR is the user the insert test expects to find in FIRSTSTAFF.
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
}

void tst_zpgmdtl::cleanupTestCase()
{
    m_session.stop<Tfrm_zdtl>();
}

void tst_zpgmdtl::runForm(Tdostatus command, const QString &program,
                          const std::function<void(Tfrm_zpgmdtl *)> &step)
{
    std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
    host->ChildProgramID = QStringLiteral("ZPGMDTL");
    host->Command = command;
    host->KeyFieldName = QStringLiteral("PROGRAMID");
    // An insert opens on the filter 1=2, which matches no row, so the form starts blank. Other
    // commands select the program, quoted by quoted_str.
    host->MasterFilter =
        command == doInsert ? QStringLiteral("1=2") : QStringLiteral("PROGRAMID=") + quoted_str(program);
    host->EmbedChildForm();
    auto *form = qobject_cast<Tfrm_zpgmdtl *>(host->ChildForm());
    QVERIFY(form);
    // The callback is registered before RunEditCommand because the host is shown during that call;
    // Ctrl+Return there saves and closes it.
    when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *shown) {
        step(form);
        press(shown, Qt::Key_Return, Qt::ControlModifier);
    });
    host->RunEditCommand();
}

void tst_zpgmdtl::defaultCaptions_byLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    // The twelfth slot of typed captions holds "mine"; the eleventh holds "mine" to show a caption
    // the defaults keep.
    const QStringList typed = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "mine", "l"};
    // In English, slots 1 to 8 take defaults, slots 9 and 10 become empty, slot 11 keeps what was
    // typed, and slot 12 takes its default text as listed.
    QTest::newRow("E") << "E" << QStringList{"Help", "New",   "Edit", "Delete", "Chg Status", "View",
                                             "Copy", "Print", "",     "",       "mine",       "Momey"};
    QTest::newRow("C") << "C" << QStringList{"帮助", "新增", "修改", "删除", "改变状态", "浏览",
                                             "复制", "打印", "",     "",     "mine",     "操作金额"};
    // A language code other than E or C leaves all twelve typed captions unchanged.
    QTest::newRow("other code") << "X" << typed;
}

void tst_zpgmdtl::defaultCaptions_byLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    const QStringList typed = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "mine", "l"};
    QCOMPARE(default_function_captions(language, typed), expected);
}

void tst_zpgmdtl::descriptions_fillEachOther()
{
    const struct
    {
        const char *english, *chinese, *englishAfter, *chineseAfter;
    } cases[] = {{"Stock", "", "Stock", "Stock"},
                 {"", "库存", "库存", "库存"},
                 {"", "", "", ""},
                 {"Stock", "库存", "Stock", "库存"}};
    // A blank description takes the other one. Two filled descriptions stay as they are, and two
    // blank ones stay blank.
    for (const auto &c : cases) {
        QString english = QString::fromUtf8(c.english), chinese = QString::fromUtf8(c.chinese);
        fill_in_descriptions(english, chinese);
        QCOMPARE(english, QString::fromUtf8(c.englishAfter));
        QCOMPARE(chinese, QString::fromUtf8(c.chineseAfter));
    }
    // A 70-character Chinese description copied into a blank English one is cut to 60 characters.
    QString english, chinese(70, QLatin1Char('x'));
    fill_in_descriptions(english, chinese);
    QCOMPARE(english.size(), 60);
}

void tst_zpgmdtl::newProgram_withLoadDefaultAndOneDescription_isStored()
{
    // The language set before the form opens decides which captions Load Default writes.
    dm_master1->LanguageID = QStringLiteral("E");
    runForm(doInsert, QString(), [](Tfrm_zpgmdtl *form) {
        type_into(form->EditProgramID, QStringLiteral("ztest1"));
        type_into(form->EditDescription, QStringLiteral("Test Program"));
        // Slot 11 (index 10) is typed before Load Default to show that it survives the load.
        type_into(form->EditFunctions.at(10), QStringLiteral("Mine"));
        click(form->btn_loaddefault);
        // Checking right after the click shows that the edits update from the record at once.
        QCOMPARE(form->EditFunctions.at(0)->text(), QStringLiteral("Help")); // the controls follow the row
        // Print-document button 2 is stored as P, which gives "NP" together with ISREPORT N.
        form->PrintDocButtons->button(2)->click();
    });
    // DESCRIPTION_C took the only description given. FUNCTION1 and FUNCTION5 read Help and Chg
    // Status, FUNCTION11 keeps Mine, and FUNCTION12 is filled. coalesce turns a null FUNCTION9
    // into '', because one null would make the whole || chain null.
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select DESCRIPTION_C || '|' || FUNCTION1 || FUNCTION5 || '|' || "
                                "coalesce(FUNCTION9, '') || '|' || FUNCTION11 || '|' || FUNCTION12 || '|' "
                                "|| ISREPORT || PRINTDOCOPTION || '|' || FIRSTSTAFF from RV_PGM where "
                                "PROGRAMID='ZTEST1'")),
             QStringLiteral("Test Program|HelpChg Status||Mine|Momey|NP|SUPERVISOR"));

    // the Chinese captions, and only a Chinese description on an edit
    dm_master1->LanguageID = QStringLiteral("C");
    runForm(doEdit, QStringLiteral("ZTEST1"), [](Tfrm_zpgmdtl *form) {
        // On an edit the program id, the record's key, must not be changeable.
        QVERIFY(!form->EditProgramID->isEnabled() || form->EditProgramID->isReadOnly());
        click(form->btn_loaddefault);
        // Only a Chinese description is given, so the save copies it into DESCRIPTION.
        type_into(form->EditDescription, QString());
        type_into(form->EditDescription_C, QStringLiteral("Stock Test"));
    });
    // FUNCTION1 now holds the Chinese caption, and the print option chosen on the insert is kept
    // as P.
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select DESCRIPTION || '|' || FUNCTION1 || '|' || PRINTDOCOPTION from "
                                "RV_PGM where PROGRAMID='ZTEST1'")),
             QStringLiteral("Stock Test|帮助|P"));
}

void tst_zpgmdtl::anExistingProgramId_isRefused()
{
    // The stored description is read first so the test can show that the refused insert changes
    // nothing.
    const QString before =
        m_session.scalar(QStringLiteral("select DESCRIPTION from RV_PGM where PROGRAMID='ZUSRMAS'"));
    // The boxes are cleared so last_text holds only this insert's message.
    m_session.boxes->clear();
    runForm(doInsert, QString(), [](Tfrm_zpgmdtl *form) {
        type_into(form->EditProgramID, QStringLiteral("ZUSRMAS"));
        type_into(form->EditDescription, QStringLiteral("Again"));
    });
    // On failure the actual box text is printed, to show what came instead.
    QVERIFY2(m_session.boxes->last_text().contains(QLatin1String("already exists")),
             qPrintable(m_session.boxes->last_text()));
    QCOMPARE(m_session.scalar(QStringLiteral("select DESCRIPTION from RV_PGM where PROGRAMID='ZUSRMAS'")),
             before);
}

void tst_zpgmdtl::deletingAProgram_removesItsRights_andKeepsItsListRows()
{
    // ZGONE gets one list parameter and one rights row, so the test can tell which of the two the
    // delete removes.
    m_session.exec(QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION) values ('ZGONE', 'Gone')"));
    m_session.exec(
        QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('ZGONE', 'MASTERTABLE', "
                       "'RV_PGM')"));
    m_session.exec(
        QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('ADMIN', 'ZGONE', 'Y')"));
    std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
    host->ChildProgramID = QStringLiteral("ZPGMDTL");
    host->Command = doDel;
    host->KeyFieldName = QStringLiteral("PROGRAMID");
    host->MasterFilter = QStringLiteral("PROGRAMID='ZGONE'");
    host->EmbedChildForm();
    // Answers yes to the delete confirmation.
    m_session.boxes->queue_answers({mrYes});
    // Accepted means the delete went through.
    QCOMPARE(host->RunEditCommand(), int(QDialog::Accepted));
    for (const char *sql : {"select count(*) from RV_PGM where PROGRAMID='ZGONE'",
                            "select count(*) from RV_SECU where PROGRAMID='ZGONE'"})
        QCOMPARE(m_session.scalar(QLatin1String(sql)), QStringLiteral("0"));
    // its list parameters stay, ready for the row entered again; another program's rows stay too
    QCOMPARE(m_session.scalar(QStringLiteral("select PVALUE from RV_PARAMETER where KEY1ID='ZGONE' and "
                                             "KEY2ID='MASTERTABLE'")),
             QStringLiteral("RV_PGM"));
    // Rows of ZUSRMAS, another program, must still exist, which rules out a delete that emptied
    // the whole table.
    QVERIFY(
        m_session.scalar(QStringLiteral("select count(*) from RV_PARAMETER where KEY1ID='ZUSRMAS'")).toInt()
        > 0);
}

void tst_zpgmdtl::shippedTypes_areTheTypeListsAndShow()
{
    QStringList offered;
    // Any existing program serves to open the form and read its Type list.
    runForm(doView, QStringLiteral("QXABORT"), [&](Tfrm_zpgmdtl *form) {
        for (int k = 0; k < form->ComboTypeID->count(); ++k)
            offered << form->ComboTypeID->itemText(k);
    });
    QCOMPARE(offered, QStringList({"A", "I", "T", "S"}));
    // every program of the catalogue every database gets has one of them
    TestDatabase shipped;
    QVERIFY(shipped.isValid());
    QSqlQuery q(shipped.connection());
    // list(distinct ...) gathers all the types into one string, and a null type shows as '-', so a
    // program without a type fails the comparison.
    QVERIFY(q.exec(QStringLiteral("select list(distinct coalesce(TYPEID, '-'), ',') from RV_PGM")));
    QVERIFY(q.next());
    QStringList types = q.value(0).toString().split(QLatin1Char(','));
    // Sorted so the check does not depend on the order list returns.
    types.sort();
    QCOMPARE(types, QStringList({"A", "I", "S", "T"}));
    // a master file, a document, a report and an administration program, each shown with its type
    const struct
    {
        const char *program, *type;
    } shown[] = {{"VENDOR", "A"}, {"PO", "T"}, {"ZUSRMAS1", "I"}, {"ZUSRMAS", "S"}};
    // Each program opens in view mode, and its Type combo must show the stored type.
    for (const auto &p : shown) {
        QString type;
        runForm(doView, QLatin1String(p.program),
                [&](Tfrm_zpgmdtl *form) { type = form->ComboTypeID->currentText(); });
        QCOMPARE(type, QLatin1String(p.type));
    }
}

void tst_zpgmdtl::upgradeScript_givesAnOlderDatabaseTheTypes()
{
    // a database as the catalogue used to be shipped, with a type of an administrator's own beside
    TestDatabase old;
    QVERIFY(old.isValid());
    const struct
    {
        // before is the older type and after is the type expected once the script has run. ZUSRMAS
        // keeps S, and X, an administrator's own type, is left as it is.
        const char *program, *before, *after;
    } programs[] = {{"VENDOR", "M", "A"},
                    {"PO", "P", "T"},
                    {"ZUSRMAS1", "R", "I"},
                    {"ZUSRMAS", "S", "S"},
                    {"QXABORT", "X", "X"}};
    {
        QSqlDatabase db = old.connection();
        for (const auto &p : programs)
            TESTDB_EXEC(db, QStringLiteral("update RV_PGM set TYPEID='%1' where PROGRAMID='%2'")
                                .arg(QLatin1String(p.before), QLatin1String(p.program)));
        // This connection is closed before the script runs in a separate process.
        db.close();
    }
    // The script is found under the source directory named in the environment, so that variable
    // must be set.
    const QString script = QDir(qEnvironmentVariable("WOLAN_SOURCE_DIR"))
                               .filePath(QStringLiteral("db/upgrade/program_types.sql"));
    QVERIFY2(QFileInfo::exists(script), qPrintable(script));
    // The types are checked after each run, so the second run must give the same result as the
    // first.
    for (int run = 1; run <= 2; ++run) { // a second run changes nothing
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                    QStringLiteral("SYSDBA"), QStringLiteral("-i"), script, old.path()});
        // The client gets two minutes, and a timeout fails the test.
        QVERIFY(isql.waitForFinished(120000));
        QVERIFY2(isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0,
                 isql.readAllStandardError().constData());
        QSqlDatabase db = old.connection();
        for (const auto &p : programs) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select TYPEID from RV_PGM where PROGRAMID='%1'")
                               .arg(QLatin1String(p.program))));
            QVERIFY(q.next());
            // Trimmed so that any padding of the type column does not break the comparison.
            QCOMPARE(q.value(0).toString().trimmed(), QLatin1String(p.after));
        }
        db.close();
    }
}

QTEST_MAIN(tst_zpgmdtl)
#include "tst_zpgmdtl.moc"
