/*
 * Walks one purchase order through the PO program, reached through the 采购 menu of the main menu.
 * The list handler, registered with when_shown before the menu entry is triggered, opens the order
 * screen in new, edit and view modes and then changes its status twice. Each screen step is a
 * lambda registered just before the click that opens it. The lambdas share keyNo, number, seenList
 * and done by reference: done records each step that reached its end, so the outer test can check
 * both that every step ran and their order. After the menu run returns, the stored order is
 * checked straight from the database.
 */
#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/zlst_n.h"
#include "modules/purchasing/po.h"
#include "modules/all/all_forms.h"
#include "shell/mainmenu.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// A clerk's day with purchase orders, from the main menu to a cancelled and restored order: every modal
// screen is driven from inside its own modal run, as the clerk's clicks and keys would reach it.

class tst_po_scenario : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clerk_entersEditsViewsCancelsAndRestoresAnOrder();

private:
    void exec(const QString &sql);
    // Reads a field of the current record of the master list.
    QString masterValue(const char *field) const;

    ScreenSession m_s;
};

void tst_po_scenario::exec(const QString &sql)
{
    QSqlDatabase db = m_s.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

// Trims the value. A missing field yields "<no field>", so the comparison fails instead of
// dereferencing null.
QString tst_po_scenario::masterValue(const char *field) const
{
    const TDataField *f = dm_master1->cds_MasterList->FindField(QLatin1String(field));
    return f ? f->asString().trimmed() : QStringLiteral("<no field>");
}

void tst_po_scenario::initTestCase()
{
    QVERIFY(m_s.start(QString()));
    register_framework_forms();
    register_modules_forms();
    // a clerk granted every function of the purchase orders and nothing else
    exec(QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) "
                        "values ('CLERK', 'Clerk', 1, 'O')"));
    // Same rights as the other scenarios: FUNCTION1..12 all 'Y'. Here arg fills %1 with the
    // columns and %2 with the values, for the one program PO.
    QString columns, values;
    for (int i = 1; i <= 12; ++i) {
        columns += QStringLiteral(", FUNCTION%1").arg(i);
        values += QStringLiteral(", 'Y'");
    }
    exec(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID%1) values ('CLERK', 'PO'%2)")
             .arg(columns, values));
    rvglobal1().setUserCode(QStringLiteral("CLERK"));
    m_s.fx->m1->LanguageID = QStringLiteral("C");
}

void tst_po_scenario::cleanupTestCase()
{
    m_s.stop<Tfrm_po>();
}

void tst_po_scenario::clerk_entersEditsViewsCancelsAndRestoresAnOrder()
{
    std::unique_ptr<Tfrm_mainmenu> menu(make_form<Tfrm_mainmenu>());
    menu->show();

    // 采购 > 采购订单
    QAction *poEntry = nullptr;
    // Matches the entry by its data "PO" under the 采购(&P) submenu. Its caption is checked
    // separately below.
    for (QAction *top : menu->MainMenu_apps->actions()) {
        if (top->text() != QStringLiteral("采购(&P)") || !top->menu())
            continue;
        for (QAction *a : top->menu()->actions()) {
            if (a->data().toString() == QLatin1String("PO"))
                poEntry = a;
        }
    }
    QVERIFY(poEntry);
    QCOMPARE(poEntry->text(), QStringLiteral("采购订单 - PO"));

    QStringList done; // the steps that ran to their end
    QString keyNo, number;
    Tfrm_zlst_n *seenList = nullptr;

    const auto enterOrder = [&](Tfrm_po *f) {
        QCOMPARE(f->OpenMode, int(Tfrm_zsimple::omNew));
        // The first entries of the lookups are used, so the test does not depend on particular
        // vendor or item numbers.
        type_into(f->Lookup_VENDORID, f->Lookup_VENDORID->itemText(0));
        type_into(f->Edit_REMARK, QStringLiteral("scenario order"));
        const QString items[] = {f->Lookup_ITEMNO->itemText(0), f->Lookup_ITEMNO->itemText(1)};
        const QString quantities[] = {QStringLiteral("10"), QStringLiteral("3")};
        const QString prices[] = {QStringLiteral("5"), QStringLiteral("2.5")};
        for (int i = 0; i < 2; ++i) {
            click(f->btn_detailnew);
            type_into(f->Lookup_ITEMNO, items[i]);
            type_into(f->Edit_UNITQTY, quantities[i]);
            type_into(f->Edit_UNITPRICE, prices[i]);
            click(f->btn_detailok);
            QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
        }
        // 10 × 5 + 3 × 2.5 = 50 + 7.5 = 57.5.
        QCOMPARE(f->DetailSum(), 57.5);
        // save returns the new key. Afterwards the screen must have closed.
        keyNo = m_s.save(f);
        QVERIFY(!f->isVisible());
        done << QStringLiteral("new");
    };

    const auto changeOrder = [&](Tfrm_po *f) {
        QCOMPARE(f->OpenMode, int(Tfrm_zsimple::omEdit));
        QCOMPARE(f->KeyNo, keyNo);
        QCOMPARE(f->Edit_VTXNO->text(), number);
        QVERIFY(f->windowTitle().contains(QStringLiteral("Edit")));
        type_into(f->Edit_REMARK, QStringLiteral("changed order"));
        // Editing the first line to 4 pieces gives 4 × 5 + 3 × 2.5 = 20 + 7.5 = 27.5. The second
        // line stays as it was.
        f->ds_qxl->First();
        click(f->btn_detailedit);
        type_into(f->Edit_UNITQTY, QStringLiteral("4"));
        click(f->btn_detailok);
        QCOMPARE(f->DetailSum(), 27.5);
        // btn_ok stores the change and closes the screen. The list's re-run is checked after the
        // click returns.
        click(f->btn_ok);
        done << QStringLiteral("edit");
    };

    const auto viewOrder = [&](Tfrm_po *f) {
        QCOMPARE(f->OpenMode, int(Tfrm_zsimple::omView));
        QCOMPARE(f->Edit_REMARK->text(), QStringLiteral("changed order"));
        QCOMPARE(f->ds_qxl->RecordCount(), 2);
        // In view mode the detail buttons and the vendor lookup are disabled.
        QVERIFY(!f->btn_detailnew->isEnabled());
        QVERIFY(!f->btn_detailedit->isEnabled());
        QVERIFY(!f->Lookup_VENDORID->isEnabled());
        click(f->btn_exit);
        QVERIFY(!f->isVisible());
        done << QStringLiteral("view");
    };

    const auto workInList = [&](Tfrm_zlst_n *list) {
        seenList = list;
        QCOMPARE(list->ProgramID, QStringLiteral("PO"));
        // The list opens with no orders shown, so the search below is what brings the new order
        // in.
        QVERIFY(dm_master1->cds_MasterList->IsEmpty());

        when_shown<Tfrm_po>(enterOrder);
        click(list->btn_new);
        QVERIFY(done.contains(QStringLiteral("new")));
        // The number is only known once the order is stored, so it is read back from poh by key.
        number = m_s.scalar(QStringLiteral("select vtxno from poh where keyno='%1'").arg(keyNo));
        QVERIFY2(number.startsWith(QLatin1String("PO")), qPrintable(number));
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("保存成功,编号是 [ ") + number + QStringLiteral(" ] !"));

        // the stored order is found by its number
        list->Edit_search->setText(number);
        click(list->btn_quicksearch);
        QCOMPARE(dm_master1->cds_MasterList->RecordCount(), 1);
        QCOMPARE(masterValue("KEYNO"), keyNo);
        QCOMPARE(masterValue("REMARK"), QStringLiteral("scenario order"));
        QCOMPARE(masterValue("ALLAMT").toDouble(), 57.5);
        // The list also loads the order's two detail lines for the one master row in the grid.
        QCOMPARE(dm_master1->cds_DetailList->RecordCount(), 2);
        QCOMPARE(list->Grid_master->model()->rowCount(), 1);

        when_shown<Tfrm_po>(changeOrder);
        click(list->btn_edit);
        QVERIFY(done.contains(QStringLiteral("edit")));
        // the list is re-run and stands on the order again
        QCOMPARE(masterValue("KEYNO"), keyNo);
        QCOMPARE(masterValue("REMARK"), QStringLiteral("changed order"));
        QCOMPARE(masterValue("ALLAMT").toDouble(), 27.5);

        when_shown<Tfrm_po>(viewOrder);
        click(list->btn_view);
        QVERIFY(done.contains(QStringLiteral("view")));

        // cancel, then restore, through the status button
        m_s.boxes->clear();
        // The first click cancels. The first box is the confirmation and the last reports success.
        // STATUS then reads X both in the list and in poh, and laststaff is the user set in
        // initTestCase.
        click(list->btn_chgstatus);
        QCOMPARE(m_s.boxes->shown().first().text, QStringLiteral("你确定要 作废 当前记录吗?"));
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("状态修改操作成功!"));
        QCOMPARE(masterValue("STATUS"), QStringLiteral("X"));
        QCOMPARE(m_s.scalar(QStringLiteral("select status from poh where keyno='%1'").arg(keyNo)),
                 QStringLiteral("X"));
        QCOMPARE(m_s.scalar(QStringLiteral("select laststaff from poh where keyno='%1'").arg(keyNo)),
                 QStringLiteral("CLERK"));
        m_s.boxes->clear();
        // The second click on the same order asks to restore instead, and brings STATUS back to O
        // in both places.
        click(list->btn_chgstatus);
        QCOMPARE(m_s.boxes->shown().first().text, QStringLiteral("你确定要 恢复 当前记录吗?"));
        QCOMPARE(masterValue("STATUS"), QStringLiteral("O"));
        QCOMPARE(m_s.scalar(QStringLiteral("select status from poh where keyno='%1'").arg(keyNo)),
                 QStringLiteral("O"));

        // Closing the list ends the menu's run of the program, so trigger below can return.
        click(list->btn_exit);
        done << QStringLiteral("list");
    };

    // a stuck modal run must not hang the test: whatever is still up after a minute is closed
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The watchdog is the context object, so the connection goes when the timer does. Only visible
    // Tfrm_zsimple top-levels are closed.
    connect(&watchdog, &QTimer::timeout, &watchdog, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && qobject_cast<Tfrm_zsimple *>(w))
                w->close();
        }
    });
    watchdog.start(60000);

    m_s.boxes->clear();
    when_shown<Tfrm_zlst_n>(workInList);
    poEntry->trigger();
    // Stopped once the run is over, so it cannot close anything later.
    watchdog.stop();

    QVERIFY(seenList);
    // The steps ran completely and in this order: new inside the list, then edit, then view, then
    // the list itself.
    QCOMPARE(done, (QStringList{"new", "edit", "view", "list"}));
    // Status panel 0 of the menu reports that the program has ended.
    QCOMPARE(menu->statusText(0), QStringLiteral("程序 PO 已结束."));
    const auto ofOrder = [&](const char *sql) { return m_s.scalar(QString::fromLatin1(sql).arg(keyNo)); };
    // The stored order still has two lines, the edited total 27.5 and the number it got when first
    // saved.
    QCOMPARE(ofOrder("select count(*) from pol where keyno='%1'"), QStringLiteral("2"));
    QCOMPARE(ofOrder("select dtlsumamt from poh where keyno='%1'").toDouble(), 27.5);
    QCOMPARE(ofOrder("select vtxno from poh where keyno='%1'"), number);
}

QTEST_MAIN(tst_po_scenario)
#include "tst_po_scenario.moc"
