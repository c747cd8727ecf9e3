#include <QtTest>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "framework/message_box_qt.h"

// The real boxes: which buttons a question offers, and what Enter and Esc answer.
class tst_message_box_qt : public QObject
{
    Q_OBJECT
private:
    struct Seen
    {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // Shows the box of kind, records its buttons and presses key on it.
    static int answerWithKey(MessageKind kind, Qt::Key key, Seen *seen)
    {
        QTimer::singleShot(0, [=] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen->buttons = box->standardButtons();
            seen->defaultButton = box->standardButton(box->defaultButton());
            QTest::keyClick(box, key);
        });
        QtMessageBoxHandler handler;
        return handler.show(QStringLiteral("你确定要关闭窗口吗?"), kind);
    }

private slots:
    void questions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("result");
        const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
        const int yesCancel = int(QMessageBox::Yes | QMessageBox::Cancel);
        QTest::newRow("yes/no, Enter") << int(mkConfirmation) << int(Qt::Key_Return) << yesNo
                                       << int(QMessageBox::Yes) << mrYes;
        QTest::newRow("yes/no, Esc") << int(mkConfirmation) << int(Qt::Key_Escape) << yesNo
                                     << int(QMessageBox::Yes) << mrNo;
        QTest::newRow("yes/cancel, Enter") << int(mkYesCancel) << int(Qt::Key_Return) << yesCancel
                                           << int(QMessageBox::Yes) << mrYes;
        QTest::newRow("yes/cancel, Esc") << int(mkYesCancel) << int(Qt::Key_Escape) << yesCancel
                                         << int(QMessageBox::Yes) << mrCancel;
        // Enter on a question that would throw work away keeps the work.
        QTest::newRow("keep work, Enter") << int(mkYesCancelKeepWork) << int(Qt::Key_Return) << yesCancel
                                          << int(QMessageBox::Cancel) << mrCancel;
    }
    void questions()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, result);
        Seen seen;
        QCOMPARE(answerWithKey(MessageKind(kind), Qt::Key(key), &seen), result);
        QCOMPARE(int(seen.buttons), buttons);
        QCOMPARE(int(seen.defaultButton), defaultButton);
    }
};

QTEST_MAIN(tst_message_box_qt)
#include "tst_message_box_qt.moc"
