/*
 * Tests run_guarded and guarded, which run a callable and turn what it throws into an error
 * message box instead of letting it escape. MessageBoxAnswerer records each box shown, so every
 * test checks both the outcome and the boxes.
 */
#include "framework/error_guard.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

class tst_error_guard : public QObject
{
    Q_OBJECT

private slots:
    void defaultHandler_data();
    void defaultHandler();
    void guardedSlotKeepsTheEventLoopAndPassesArguments();
    void nothingRunsOnceTheContextIsGone();
};

void tst_error_guard::defaultHandler_data()
{
    // thrown picks the lambda's branch: 0 returns, 1 raises an AppError, 2 aborts silently, 3
    // throws a std::runtime_error and 4 throws an int.
    QTest::addColumn<int>("thrown");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing thrown") << 0 << true << "";
    QTest::newRow("AppError shows its message") << 1 << false << "Sequence No. Error, contact EDP!";
    QTest::newRow("silent abort shows nothing") << 2 << false << "";
    QTest::newRow("other exception") << 3 << false << "意外错误: disk full";
    QTest::newRow("not an exception class") << 4 << false << "意外错误。";
}

void tst_error_guard::defaultHandler()
{
    QFETCH(int, thrown);
    QFETCH(bool, finished);
    QFETCH(QString, message);
    MessageBoxAnswerer answers;
    // run_guarded returns true only when the callable returned normally.
    const bool done = run_guarded([thrown] {
        switch (thrown) {
        case 1:
            raise_error(QStringLiteral("Sequence No. Error, contact EDP!"));
        case 2:
            silent_abort();
        case 3:
            throw std::runtime_error("disk full");
        case 4:
            throw 42;
        default:
            break;
        }
    });
    QCOMPARE(done, finished);
    if (message.isEmpty()) {
        QVERIFY(answers.shown().isEmpty());
    } else {
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.last_text(), message);
        QCOMPARE(answers.shown().first().kind, mkError);
    }
}

void tst_error_guard::guardedSlotKeepsTheEventLoopAndPassesArguments()
{
    MessageBoxAnswerer answers;
    QPushButton button;
    button.setCheckable(true);
    QList<bool> seen;
    // The guarded slot gets the toggled state passed through. The exception on the first toggle is
    // shown and swallowed, so the second connection still runs and the second toggle still
    // arrives.
    QObject::connect(&button, &QPushButton::toggled, &button, guarded(&button, [&](bool on) {
        seen << on;
        if (on)
            raise_error(QStringLiteral("refused"));
    }));
    int plain = 0;
    // A callable taking no arguments is accepted too, and is called on every toggle.
    QObject::connect(&button, &QPushButton::toggled, &button, guarded(&button, [&] { ++plain; }));
    button.toggle(); // throws inside the slot: shown, and the emit returns normally
    button.toggle();
    QCOMPARE(seen, QList<bool>({true, false}));
    QCOMPARE(plain, 2);
    // Only the first toggle threw, so only one box appears.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.last_text(), QStringLiteral("refused"));
}

void tst_error_guard::nothingRunsOnceTheContextIsGone()
{
    auto *context = new QObject;
    int runs = 0;
    // guarded ties the callable to context: once context is deleted, calling the wrapper does
    // nothing.
    auto slot = guarded(context, [&] { ++runs; });
    slot();
    delete context;
    slot();
    QCOMPARE(runs, 1);
}

QTEST_MAIN(tst_error_guard)
#include "tst_error_guard.moc"
