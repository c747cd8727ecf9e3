// The main menu opens the stock warning at start for a user who asked for it ("Y"), exactly when the
// warning has something to list; never for other users.

#include "support/screen_fixture.h"

#include "dataaccess/dm/dm_master1.h"
#include "modules/all/all_forms.h"
#include "modules/stock/whwarning.h"
#include "shell/mainmenu.h"

#include <QtTest>

class tst_mainmenu_warning : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startUp_data();
    void startUp();

private:
    ScreenSession m_s;
};

void tst_mainmenu_warning::init()
{
    QVERIFY(m_s.start());
    register_modules_forms();
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
}

void tst_mainmenu_warning::cleanup()
{
    m_s.stop<Tfrm_mainmenu>();
}

void tst_mainmenu_warning::startUp_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("itemBelowMinimum");
    QTest::addColumn<bool>("opens");
    QTest::newRow("wanted, an item below its minimum") << "Y" << true << true;
    QTest::newRow("wanted, nothing to warn about") << "Y" << false << false;
    QTest::newRow("not wanted") << "N" << true << false;
    QTest::newRow("not set") << "" << true << false;
}

void tst_mainmenu_warning::startUp()
{
    QFETCH(QString, flag);
    QFETCH(bool, itemBelowMinimum);
    QFETCH(bool, opens);
    // only our item has limits; an item never received counts as below its minimum
    m_s.exec(QStringLiteral("update QXITEM set MINWHQTY = 0, MAXWHQTY = 0"));
    m_s.exec(QStringLiteral(
                 "insert into QXITEM (ITEMNO, CNAME, MINWHQTY, MAXWHQTY, STATUS) values ('WARN1', '预警料', "
                 "%1, 0, 'O')")
                 .arg(itemBelowMinimum ? 5 : 0));
    dm_master1->ShowWHWarning = flag;
    QStringList listed;
    int shown = 0;
    // the warning runs modally inside the menu's creation: a poll answers it and closes it
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *warning = qobject_cast<Tfrm_whwarning *>(w);
            if (!warning || !warning->isVisible())
                continue;
            ++shown;
            for (warning->ds_warning->First(); !warning->ds_warning->Eof(); warning->ds_warning->Next())
                listed << warning->ds_warning->FieldByName(QStringLiteral("itemno"))->asString();
            warning->btn_Close->click();
        }
    });
    poll.start();
    std::unique_ptr<Tfrm_mainmenu> menu(make_form<Tfrm_mainmenu>());
    poll.stop();
    QCOMPARE(shown, opens ? 1 : 0);
    if (opens)
        QCOMPARE(listed, QStringList{QStringLiteral("WARN1")});
    QCOMPARE(Tfrm_mainmenu::has_low_stock(), itemBelowMinimum);
}

QTEST_MAIN(tst_mainmenu_warning)
#include "tst_mainmenu_warning.moc"
