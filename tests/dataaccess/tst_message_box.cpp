/*
 * Checks show_message_kind and ask_yes_cancel through MessageBoxAnswerer, which records each box
 * shown and answers confirmations from a queue or from a default. An answerer installs itself as
 * the message-box handler while it lives, and answerers nest so that the innermost one answers.
 * With none alive, the headless handler answers. Kinds 0 to 4 are shown and give mrYes, except
 * confirmations (kind 2), which give the answer. Other kinds show nothing and give mrNone.
 */
#include <QtTest>

#include "dataaccess/routines/message_box.h"

class tst_message_box : public QObject
{
    Q_OBJECT
private slots:
    // Kind 2 is the only row whose result follows the answerer's answer. Kinds 5 and -1 give
    // mrNone and are not recorded.
    void resultByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer"); // the answerer's answer to a confirmation
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("shown");
        QTest::newRow("information") << 0 << mrNo << mrYes << true;
        QTest::newRow("error") << 1 << mrNo << mrYes << true;
        QTest::newRow("confirm yes") << 2 << mrYes << mrYes << true;
        QTest::newRow("confirm no") << 2 << mrNo << mrNo << true;
        QTest::newRow("warning") << 3 << mrNo << mrYes << true;
        QTest::newRow("custom") << 4 << mrNo << mrYes << true;
        QTest::newRow("kind 5") << 5 << mrYes << mrNone << false;
        QTest::newRow("kind -1") << -1 << mrYes << mrNone << false;
    }
    void resultByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(bool, shown);
        MessageBoxAnswerer boxes(answer);
        QCOMPARE(show_message_kind(QStringLiteral("记录已保存"), kind), result);
        QCOMPARE(boxes.shown().size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(boxes.last_text(), QStringLiteral("记录已保存"));
            QCOMPARE(int(boxes.shown().first().kind), kind);
        }
    }

    void queuedAnswersComeInOrder()
    {
        MessageBoxAnswerer boxes(mrNo);
        // Queued answers are used first, one per confirmation; after them, the answerer's default
        // mrNo applies.
        boxes.queue_answers({mrYes, mrYes});
        QCOMPARE(show_message_kind(QStringLiteral("a"), 2), mrYes);
        QCOMPARE(show_message_kind(QStringLiteral("b"), 0), mrYes); // not a question: takes no answer
        QCOMPARE(show_message_kind(QStringLiteral("c"), 2), mrYes);
        QCOMPARE(show_message_kind(QStringLiteral("d"), 2), mrNo);
    }

    void answerersNestAndRestore()
    {
        // With no answerer alive, the global handler is the headless one.
        QVERIFY(message_box_handler() == &headless_message_box_handler());
        {
            MessageBoxAnswerer outer(mrYes);
            {
                MessageBoxAnswerer inner(mrNo);
                QCOMPARE(show_message_kind(QStringLiteral("x"), 2), mrNo);
                // While the inner answerer lives, boxes go only to it, and the outer records
                // nothing.
                QVERIFY(outer.shown().isEmpty());
            }
            QCOMPARE(show_message_kind(QStringLiteral("y"), 2), mrYes);
        }
        QVERIFY(message_box_handler() == &headless_message_box_handler());
    }

    // The headless handler answers confirmations with mrNo and informational boxes with mrYes. The
    // confirmation answer is global state, so the test sets it back to mrNo for the tests after
    // it.
    void headlessRefusesConfirmationUnlessSet()
    {
        HeadlessMessageBoxHandler &h = headless_message_box_handler();
        QCOMPARE(show_message_kind(QStringLiteral("删除此记录?"), 2), mrNo);
        QCOMPARE(show_message_kind(QStringLiteral("notice"), 0), mrYes);
        h.set_confirmation_answer(mrYes);
        QCOMPARE(show_message_kind(QStringLiteral("删除此记录?"), 2), mrYes);
        h.set_confirmation_answer(mrNo);
    }

    // Yes/Cancel questions: only Yes goes ahead; any other answer, and the unattended one, is Cancel.
    void yesCancelQuestions()
    {
        // No answerer exists yet, so the headless mrNo answers and is turned into Cancel. This box
        // is not recorded by the answerer created next.
        QCOMPARE(ask_yes_cancel(QStringLiteral("你确定要关闭窗口吗?"), true), mrCancel);
        MessageBoxAnswerer boxes(mrYes);
        // The queue gives mrNo and then mrCancel, both of which become Cancel. The fourth call
        // falls back to the default mrYes, so three boxes are recorded.
        boxes.queue_answers({mrNo, mrCancel});
        QCOMPARE(ask_yes_cancel(QStringLiteral("你确定要关闭窗口吗?"), true), mrCancel);
        QCOMPARE(ask_yes_cancel(QStringLiteral("Quit Now?"), false), mrCancel);
        QCOMPARE(ask_yes_cancel(QStringLiteral("Quit Now?"), false), mrYes);
        QCOMPARE(boxes.shown().size(), 3);
        // The second argument picks the kind: true gives mkYesCancelKeepWork and false gives
        // mkYesCancel.
        QCOMPARE(boxes.shown().at(0).kind, mkYesCancelKeepWork);
        QCOMPARE(boxes.shown().at(1).kind, mkYesCancel);
    }
};

QTEST_GUILESS_MAIN(tst_message_box)
#include "tst_message_box.moc"
