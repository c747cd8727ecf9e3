#include <QtTest>

#include "shell/program.h"
#include "shell/single_instance.h"

#include <cstdio>
#include <thread>

// Program start in separate processes: this test's own executable plays the copies of the program
// (--hold-instance: a copy that runs until its standard input closes; --run-program: a program start).
class tst_program : public QObject
{
    Q_OBJECT

private slots:
    void second_start_refused_while_the_first_runs();
    void start_without_database_ends_after_the_message();

private:
    static QProcess *start_copy(const QStringList &args);
};

QProcess *tst_program::start_copy(const QStringList &args)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), args);
    return p;
}

void tst_program::second_start_refused_while_the_first_runs()
{
    std::unique_ptr<QProcess> first(start_copy({QStringLiteral("--hold-instance")}));
    QVERIFY(first->waitForStarted(10000));
    QVERIFY(first->waitForReadyRead(10000));
    QCOMPARE(first->readAllStandardOutput().trimmed(), QByteArray("ready"));

    std::unique_ptr<QProcess> second(start_copy({QStringLiteral("--run-program")}));
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 1);
    const QString err = QString::fromUtf8(second->readAllStandardError());
    QVERIFY2(err.contains(kAlreadyRunningMessage), qPrintable(err));
    // Refused before anything else: no module was created, so no server start-up message either.
    QVERIFY2(!err.contains(QStringLiteral("错误:系统出现严重的错误")), qPrintable(err));

    {
        SingleInstance here(kApplicationTitle);
        QVERIFY(!here.claim());
    }

    // Once the first copy has ended, a start is no longer refused.
    first->closeWriteChannel();
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(first->exitCode(), 0);
    SingleInstance later(kApplicationTitle);
    QVERIFY(later.claim());
}

void tst_program::start_without_database_ends_after_the_message()
{
    // The test's folder holds no data/msvcr70.dll: the server module reports it and the program ends by
    // itself once its loop runs, after creating and destroying every module.
    if (QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/data/msvcr70.dll")))
        QSKIP("a database lies beside the test executable");
    std::unique_ptr<QProcess> copy(start_copy({QStringLiteral("--run-program")}));
    QVERIFY(copy->waitForFinished(30000));
    const QString err = QString::fromUtf8(copy->readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("错误:系统出现严重的错误,无法启动")), qPrintable(err));
    QVERIFY2(!err.contains(kAlreadyRunningMessage), qPrintable(err));
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
}

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--hold-instance") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance instance(kApplicationTitle);
        if (!instance.claim())
            return 2;
        std::puts("ready");
        std::fflush(stdout);
        std::thread waiter([&app] {
            int c;
            while ((c = std::getchar()) != EOF) {
            }
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        const int rc = app.exec();
        waiter.join();
        return rc;
    }
    if (argc >= 2 && qstrcmp(argv[1], "--run-program") == 0) {
        ProgramOptions options;
        options.window_message_boxes = false;
        return run_program(argc, argv, options);
    }
    QApplication app(argc, argv);
    tst_program test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
