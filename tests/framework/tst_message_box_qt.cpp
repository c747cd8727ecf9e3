#include <QtTest>

#include <QApplication>
#include <QDialog>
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
    // A box raised right after another (the refusal after its question, the failure after the refusal),
    // before the window system has given the activation back, belongs to the same screen as the first,
    // so that it opens over that screen and stays above it.
    void boxAfterABox_belongsToTheSameScreen_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal screen") << true;
        QTest::newRow("plain window") << false;
    }
    void boxAfterABox_belongsToTheSameScreen()
    {
        QFETCH(bool, modal);
        QDialog screen;
        if (modal)
            screen.setWindowModality(Qt::ApplicationModal);
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QList<QWidget *> owners;
        QtMessageBoxHandler handler;
        for (MessageKind kind : {mkConfirmation, mkError}) {
            QTimer::singleShot(0, [&] {
                QWidget *box = QApplication::activeModalWidget();
                owners << box->parentWidget();
                QTest::keyClick(box, Qt::Key_Return);
            });
            handler.show(QStringLiteral("你确定要保存并退出吗?"), kind);
        }
        QCOMPARE(owners, QList<QWidget *>({&screen, &screen}));
    }

    void questions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("result");
        const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
        const int yesCancel = int(QMessageBox::Yes | QMessageBox::Cancel);
        QTest::newRow("yes/no, Enter")
            << int(mkConfirmation) << int(Qt::Key_Return) << yesNo << int(QMessageBox::Yes) << mrYes;
        QTest::newRow("yes/no, Esc") << int(mkConfirmation) << int(Qt::Key_Escape) << yesNo
                                     << int(QMessageBox::Yes) << mrNo;
        QTest::newRow("yes/cancel, Enter")
            << int(mkYesCancel) << int(Qt::Key_Return) << yesCancel << int(QMessageBox::Yes) << mrYes;
        QTest::newRow("yes/cancel, Esc")
            << int(mkYesCancel) << int(Qt::Key_Escape) << yesCancel << int(QMessageBox::Yes) << mrCancel;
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
