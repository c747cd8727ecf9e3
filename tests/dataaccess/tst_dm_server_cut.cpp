// A backup or restore cut short by the program being killed (kill -9) after each of its steps, and the
// start after it: the database under its name is whole, the engine is out of its backup state, and
// nothing the cut one made is left beside the database or the backup.

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/server/dm_server.h"
#include "support/raised_message.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Step = Tfrm_server::MaintenanceStep;
// The connection key for every server this file builds, in the killed child and in the parent's
// next start alike, so both attach to the database the same way.
const QByteArray kKey = "dm-server-cut-test-key";

// Both the child and the parent's next start build their module here, so a cut run and the start
// that mends it differ only in what happens after DataModuleCreate. ConnectPauseMs is set to 0 on
// each.
std::unique_ptr<Tfrm_server> newServer(const QString &file)
{
    auto s = std::make_unique<Tfrm_server>();
    s->DatabaseFile = file;
    s->PortText = QStringLiteral("0");
    s->ConnectionKey = kKey;
    s->Settings.ConnectPauseMs = 0;
    return s;
}

// One statement on an attachment of its own, closed again, so that another program may open the file.
QString direct(const QString &file, const QString &sql)
{
    // The connection name is fixed, so calls never overlap: each call adds it, then removes it at
    // the end. The inner block ends the QSqlDatabase handle before removeDatabase runs, because Qt
    // wants no handle to a connection still alive when it is removed.
    const QString name = QStringLiteral("cut-direct");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(file);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("vodizired"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        // The result is empty when the statement ran and gave no row, as an update does. A failure
        // comes back as text in angle brackets. This is why callers compare an update's result
        // with QString() to show that it worked.
        if (!db.open()) {
            value = QStringLiteral("<open failed: %1>").arg(db.lastError().text());
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                value = QStringLiteral("<%1>").arg(q.lastError().text());
            else if (q.next())
                value = q.value(0).toString().trimmed();
            // The query is finished and the transaction committed before close, so an update is
            // stored and the file is let go before the next program attaches.
            q.finish();
            db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// Lists every file in the database's folder, hidden ones too, except the database itself. A cut's
// leftovers, such as the ".delta" file or a safety copy, show up here. After a good start the
// tests expect this list to be empty.
QStringList files_beside(const QString &database)
{
    const QFileInfo info(database);
    QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(info.fileName());
    return names;
}

// The child: starts the server on the database, runs the backup or restore and kills itself at the step.
int run_cut(const QString &kind, int step, const QString &database, const QString &file)
{
    // Runs in the child process. A failed start returns 3, and returning 4 means the step was
    // never reached. The parent wants a crash exit, so either return fails the test and prints
    // this process's stderr.
    auto s = newServer(database);
    try {
        s->DataModuleCreate();
    } catch (const AppError &e) {
        std::fprintf(stderr, "start: %s\n", qPrintable(e.message()));
        return 3;
    }
    // SIGKILL cannot be caught, so no destructor, no rollback and no cleanup runs after the chosen
    // step. The files are left just as a real kill -9 would leave them. The step is compared as an
    // int because it comes from the environment.
    s->FailAt = [step](Step reached) {
        if (int(reached) == step)
            ::kill(::getpid(), SIGKILL);
    };
    // Any kind other than "backup" runs a restore.
    if (kind == QLatin1String("backup")) {
        const QString failure = s->BackupDatabase(file);
        std::fprintf(stderr, "backup ended: %s\n", qPrintable(failure));
    } else {
        const Tfrm_server::RestoreResult r = s->RestoreDatabase(file);
        std::fprintf(stderr, "restore ended: %d %s\n", int(r.outcome), qPrintable(r.Detail));
    }
    return 4; // the step was not reached
}

} // namespace

class tst_dm_server_cut : public QObject
{
    Q_OBJECT
private slots:
    void cutAfterAStep_nextStartFindsAWholeDatabase_data();
    void cutAfterAStep_nextStartFindsAWholeDatabase();
    void failedRestoreThatCannotPutTheOriginalBack_nextStartDoes_data();
    void failedRestoreThatCannotPutTheOriginalBack_nextStartDoes();
    void restoredFile_keepsTheModeAndOwnerOfTheOriginal_data();
    void restoredFile_keepsTheModeAndOwnerOfTheOriginal();
};

// The expected alias tells which file the next start opened. The backup file says 'from the
// backup' and the live one says 'live'. Every cut before RestoreMoved must come back as the live
// database, even at RestoreSafetyMade, where nothing lies under the database's name. Cuts at
// RestoreMoved or later must keep the restored file.
void tst_dm_server_cut::cutAfterAStep_nextStartFindsAWholeDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("expected"); // the company alias the started database answers

    const QString live = QStringLiteral("live"), restored = QStringLiteral("from the backup");
    QTest::newRow("backup: in backup state") << "backup" << int(Step::BackupBegun) << live;
    QTest::newRow("backup: copied, still in backup state") << "backup" << int(Step::BackupCopied) << live;
    QTest::newRow("backup: ended, not yet renamed") << "backup" << int(Step::BackupEnded) << live;
    QTest::newRow("restore: staged") << "restore" << int(Step::RestoreStaged) << live;
    QTest::newRow("restore: validated") << "restore" << int(Step::RestoreValidated) << live;
    QTest::newRow("restore: closed") << "restore" << int(Step::RestoreClosed) << live;
    QTest::newRow("restore: between the two renames") << "restore" << int(Step::RestoreSafetyMade) << live;
    QTest::newRow("restore: moved into place") << "restore" << int(Step::RestoreMoved) << restored;
    QTest::newRow("restore: answered, safety copy still there")
        << "restore" << int(Step::RestoreAnswered) << restored;
}

void tst_dm_server_cut::cutAfterAStep_nextStartFindsAWholeDatabase()
{
    QFETCH(QString, kind);
    QFETCH(int, step);
    QFETCH(QString, expected);

    TestDatabase db;
    QVERIFY(db.isValid());
    QTemporaryDir elsewhere;
    // The backup goes in a folder of its own, so files_beside, which looks in the database's
    // folder, never counts it as a leftover.
    const QString backup = elsewhere.filePath(QStringLiteral("Back_cut.qxk"));
    // The live database is changed after the copy. The backup and the live file then answer
    // different aliases, which is how the expected column tells them apart.
    QCOMPARE(direct(db.path(), QStringLiteral("update SETUP set COMPALIAS = 'from the backup'")), QString());
    QVERIFY(QFile::copy(db.path(), backup));
    QCOMPARE(direct(db.path(), QStringLiteral("update SETUP set COMPALIAS = 'live'")), QString());

    // A backup writes a new file beside Back_cut.qxk. A restore reads Back_cut.qxk itself. Either
    // way, the other folder must hold only Back_cut.qxk afterwards.
    const QString target =
        kind == QLatin1String("backup") ? elsewhere.filePath(QStringLiteral("Back_new.qxk")) : backup;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is this same test binary. main sees WOLAN_TEST_CUT and runs run_cut instead of the
    // tests, taking the kind, step, database and file from these variables.
    env.insert(QStringLiteral("WOLAN_TEST_CUT"), kind);
    env.insert(QStringLiteral("WOLAN_TEST_CUT_STEP"), QString::number(step));
    env.insert(QStringLiteral("WOLAN_TEST_CUT_DATABASE"), db.path());
    env.insert(QStringLiteral("WOLAN_TEST_CUT_FILE"), target);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // Waits up to 180000 ms, which is three minutes, for the child to die.
    QVERIFY(child.waitForFinished(180000));
    QVERIFY2(child.exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("exit %1: %2")
                            .arg(child.exitCode())
                            .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
    // the cut left its traces (else the start below would have nothing to mend)
    if (step == int(Step::RestoreSafetyMade))
        QVERIFY(!QFile::exists(db.path()));
    // While the engine is in backup state it writes to the ".delta" file beside the database. A
    // cut at these two steps must leave that file behind.
    if (step == int(Step::BackupBegun) || step == int(Step::BackupCopied))
        QVERIFY(QFile::exists(db.path() + QStringLiteral(".delta")));
    // Every row must leave at least one leftover file. Otherwise a start that did nothing would
    // pass this test.
    QVERIFY(!files_beside(db.path()).isEmpty());

    // the next start
    {
        MessageBoxAnswerer boxes;
        auto s = newServer(db.path());
        QStringList messages;
        // raised_message gives the text of any error raised inside the lambda, so an empty result
        // means the start raised nothing. DataModuleCreate's returned messages must also be empty:
        // the start mends the cut without telling the clerk.
        QCOMPARE(raised_message([&] { messages = s->DataModuleCreate(); }), QString());
        QCOMPARE(messages, QStringList());
        QSqlQuery q(s->Database1());
        // A MON$BACKUP_STATE of 0 is the engine's normal state. Any other value would mean the cut
        // left the database locked for backup.
        QVERIFY(q.exec(
            QStringLiteral("select COMPALIAS, (select MON$BACKUP_STATE from MON$DATABASE) from SETUP")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), expected);
        QCOMPARE(q.value(1).toInt(), 0);
        q.finish();
        // the database takes writes again
        QVERIFY(q.exec(QStringLiteral("update SETUP set COMPALIAS = 'after the start'")));
        // After the start, both folders must be bare. A half-written Back_new.qxk from a cut
        // backup counts as a leftover too.
        QCOMPARE(files_beside(db.path()), QStringList());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("Back_cut.qxk")});
    }
    // The server has been destroyed when its block ended, so direct can attach to the file. The
    // write made through the started server must be stored there.
    QCOMPARE(direct(db.path(), QStringLiteral("select COMPALIAS from SETUP")),
             QStringLiteral("after the start"));
}

void tst_dm_server_cut::failedRestoreThatCannotPutTheOriginalBack_nextStartDoes_data()
{
    QTest::addColumn<int>("step"); // where the restore fails; the original then cannot go back
    QTest::newRow("the copy cannot take the database's name") << int(Step::RestoreSafetyMade);
    QTest::newRow("the restored file does not open") << int(Step::RestoreMoved);
    QTest::newRow("the restored file answered, then failed") << int(Step::RestoreAnswered);
}

// A restore fails at the chosen step, and then its attempt to put the original back fails as well.
// The module must leave the original under a telling name, refuse further restores and close the
// database. The next start must then bring the original back.
void tst_dm_server_cut::failedRestoreThatCannotPutTheOriginalBack_nextStartDoes()
{
    QFETCH(int, step);
    TestDatabase db;
    QVERIFY(db.isValid());
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("Back_failed.qxk"));
    QCOMPARE(direct(db.path(), QStringLiteral("update SETUP set COMPALIAS = 'from the backup'")), QString());
    QVERIFY(QFile::copy(db.path(), backup));
    QCOMPARE(direct(db.path(), QStringLiteral("update SETUP set COMPALIAS = 'live'")), QString());

    QString kept;
    {
        MessageBoxAnswerer boxes;
        auto s = newServer(db.path());
        QCOMPARE(raised_message([&] { s->DataModuleCreate(); }), QString());
        // FailAt raises twice: once at the chosen step, which starts the undo, and again at
        // RestorePutBack, so the undo fails too. The Detail text must carry the second failure's
        // message.
        s->FailAt = [step](Step reached) {
            if (int(reached) == step)
                raise_error(QStringLiteral("the restore fails here"));
            if (reached == Step::RestorePutBack)
                raise_error(QStringLiteral("the original cannot go back"));
        };
        const Tfrm_server::RestoreResult r = s->RestoreDatabase(backup);
        QCOMPARE(int(r.outcome), int(Tfrm_server::RestoreResult::Failed));
        QVERIFY2(r.Detail.contains(QLatin1String("the original cannot go back")), qPrintable(r.Detail));
        // The only copy of the original says so by its name; what lies under the database's name is not
        // the database this program ran on, so nothing is stored in it.
        kept = r.SafetyCopy;
        QVERIFY2(kept.endsWith(QLatin1String("_ORIGINAL.qxk")), qPrintable(kept));
        QVERIFY(QFile::exists(kept));
        QVERIFY(!r.Reopened);
        QVERIFY(!s->Database1().isOpen());
        // Another restore now would be undone by the next start: it is refused, and changes nothing.
        const QStringList before = files_beside(db.path());
        // The hook is cleared, so the refusal comes from the module's own state and not from a
        // raised step.
        s->FailAt = nullptr;
        const Tfrm_server::RestoreResult again = s->RestoreDatabase(backup);
        QCOMPARE(int(again.outcome), int(Tfrm_server::RestoreResult::Failed));
        QCOMPARE(again.SafetyCopy, kept);
        QCOMPARE(files_beside(db.path()), before);
    }

    // the next start: the original is the database again, whatever the restore left under its name
    {
        // A fresh module on the same path. Whatever the failed restore left under the database's
        // name, the start must put the _ORIGINAL copy back, as the alias 'live' shows, and remove
        // every other file beside it.
        MessageBoxAnswerer boxes;
        auto s = newServer(db.path());
        QStringList messages;
        QCOMPARE(raised_message([&] { messages = s->DataModuleCreate(); }), QString());
        QCOMPARE(messages, QStringList());
        QSqlQuery q(s->Database1());
        QVERIFY(q.exec(QStringLiteral("select COMPALIAS from SETUP")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("live"));
        QCOMPARE(files_beside(db.path()), QStringList());
    }
    // The backup the restore read from is left in place.
    QVERIFY(QFile::exists(backup));
}

void tst_dm_server_cut::restoredFile_keepsTheModeAndOwnerOfTheOriginal_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner"); // given to another user and group (only root can)
    QTest::newRow("660") << 0660 << false;
    QTest::newRow("600") << 0600 << false;
    QTest::newRow("640, another owner") << 0640 << true;
}

// A restore puts a new file under the database's name. That file must take the mode and owner of
// the file it replaces, not those of the backup it came from.
void tst_dm_server_cut::restoredFile_keepsTheModeAndOwnerOfTheOriginal()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root gives a file to another user");
    TestDatabase db;
    QVERIFY(db.isValid());
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("Back_mode.qxk"));
    QCOMPARE(direct(db.path(), QStringLiteral("update SETUP set COMPALIAS = 'from the backup'")), QString());
    QVERIFY(QFile::copy(db.path(), backup));
    // The backup gets 0644, which differs from every row's mode. A restored file that kept the
    // backup's mode would fail the comparison below.
    QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0644) == 0);
    const QByteArray live = QFile::encodeName(db.path());
    QVERIFY(::chmod(live.constData(), mode_t(mode)) == 0);
    if (otherOwner)
        QVERIFY(::chown(live.constData(), 1, 1) == 0);
    struct stat before;
    QVERIFY(::stat(live.constData(), &before) == 0);

    MessageBoxAnswerer boxes;
    auto s = newServer(db.path());
    QCOMPARE(raised_message([&] { s->DataModuleCreate(); }), QString());
    const Tfrm_server::RestoreResult r = s->RestoreDatabase(backup);
    QCOMPARE(int(r.outcome), int(Tfrm_server::RestoreResult::Restored));
    QSqlQuery q(s->Database1());
    QVERIFY(q.exec(QStringLiteral("select COMPALIAS from SETUP")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("from the backup"));
    struct stat after;
    QVERIFY(::stat(live.constData(), &after) == 0);
    // A different inode shows that a new file was renamed into place rather than the old one
    // written over. Because of this, the mode and owner below had to be copied on purpose.
    QVERIFY(after.st_ino != before.st_ino); // another file took the name
    // The mask 07777 compares the permission bits together with the setuid, setgid and sticky
    // bits, and leaves out the file-type bits.
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The binary is also the child that cut-after-a-step starts. When the variable is set, it runs
    // one cut and exits, either by SIGKILL or with code 3 or 4, and runs no tests.
    if (qEnvironmentVariableIsSet("WOLAN_TEST_CUT"))
        return run_cut(
            qEnvironmentVariable("WOLAN_TEST_CUT"), qEnvironmentVariableIntValue("WOLAN_TEST_CUT_STEP"),
            qEnvironmentVariable("WOLAN_TEST_CUT_DATABASE"), qEnvironmentVariable("WOLAN_TEST_CUT_FILE"));
    tst_dm_server_cut tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dm_server_cut.moc"
