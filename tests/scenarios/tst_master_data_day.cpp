// A master-data clerk's day, from the main menu through the generic list and the edit host: a new item,
// vendor, customer, contract and fixed asset, each copied, none of them deletable, a code already taken,
// a unit renamed in the basic codes while an item uses it; then a purchase order picks the new item,
// vendor and warehouse. The clerk is the demo user WANG with his demo rights (no purchase prices).

#include "support/screen_fixture.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "framework/zdtl.h"
#include "framework/zlst.h"
#include "framework/zlst_n.h"
#include "modules/all/all_forms.h"
#include "modules/master/guding.h"
#include "modules/master/hetong.h"
#include "modules/master/party_register.h"
#include "modules/master/qxitem.h"
#include "modules/purchasing/po.h"
#include "shell/mainmenu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <tuple>
#include <memory>

// Runs one long scenario whose steps share state: codes saved by earlier steps (the item, the
// vendor) are used by later ones, so the steps must run in the order written. One main menu made
// in initTestCase serves every step.
class tst_master_data_day : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clerk_keepsTheMasterFilesThenOrders();

private:
    // Runs a statement on the fixture's connection and commits it, so the screens' later queries
    // see the change. A failing statement fails the test, with the database error and the SQL in
    // the message.
    void exec(const QString &sql);
    // Looks only in the submenus under the basic-data top menu and matches the program id kept in
    // each action's data. Returns null when nothing matches; callers turn that into a failure.
    QAction *entry(const QString &program) const;
    // Opens the program's list from the menu and runs step in it.
    void inList(const QString &program, std::function<void(Tfrm_zlst *)> step);
    // Runs a list command while hostStep drives the edit host; returns the last message shown.
    QString command(Tfrm_zlst *list, QToolButton *button, std::function<void(Tfrm_zdtl *)> hostStep = {});
    // Reads the field from the list's current master row as trimmed text, so it can be compared
    // with a plain expected value.
    QString listValue(Tfrm_zlst *list, const char *field) const;

    // Holds the fixture, the recorder of message boxes, and the scalar-query and save helpers that
    // every step uses.
    ScreenSession m_s;
    std::unique_ptr<Tfrm_mainmenu> m_menu;
};

void tst_master_data_day::exec(const QString &sql)
{
    QSqlDatabase db = m_s.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    // The explicit commit is needed because the screens read through their own datasets, not this
    // query.
    db.commit();
}

void tst_master_data_day::initTestCase()
{
    QVERIFY(m_s.start(QString()));
    register_framework_forms();
    register_modules_forms();
    // The user code is set before the menu is built. The clerk's rights are what hide purchase
    // prices, which the item step checks.
    rvglobal1().setUserCode(QStringLiteral("WANG"));
    m_s.fx->m1->LanguageID = QStringLiteral("C");
    m_menu.reset(make_form<Tfrm_mainmenu>());
    m_menu->show();
}

void tst_master_data_day::cleanupTestCase()
{
    // The menu is destroyed before the session stops, while its database is still available.
    m_menu.reset();
    m_s.stop<Tfrm_zdtl>();
}

QAction *tst_master_data_day::entry(const QString &program) const
{
    for (QAction *top : m_menu->MainMenu_apps->actions()) {
        // Skips every other top menu, and any top action that has no submenu.
        if (top->text() != QStringLiteral("基础资料(&B)") || !top->menu())
            continue;
        for (QAction *a : top->menu()->actions()) {
            if (a->data().toString() == program)
                return a;
        }
    }
    return nullptr;
}

QString tst_master_data_day::listValue(Tfrm_zlst *list, const char *field) const
{
    return field_text(*list->ds_master(), field).trimmed();
}

void tst_master_data_day::inList(const QString &program, std::function<void(Tfrm_zlst *)> step)
{
    QAction *a = entry(program);
    QVERIFY2(a, qPrintable(program));
    bool shown = false;
    // The handler must be registered before the trigger, because triggering the action opens the
    // list. The shown flag turns a missing list into a failure instead of a silent pass.
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        shown = true;
        QCOMPARE(list->ProgramID(), program);
        // Tab 1 lists all records, so rows just made or copied can be located in the list.
        list->RequestTabControlChange(1); // all records
        step(list);
    });
    a->trigger();
    QVERIFY(shown);
}

QString tst_master_data_day::command(Tfrm_zlst *list, QToolButton *button,
                                     std::function<void(Tfrm_zdtl *)> hostStep)
{
    // Clearing first means the returned text comes from this command only.
    m_s.boxes->clear();
    // The host handler is registered before the click that opens the host. With no hostStep, as
    // for delete, only the message is collected.
    if (hostStep)
        when_shown<Tfrm_zdtl>(hostStep);
    click(button);
    return m_s.boxes->last_text();
}

void tst_master_data_day::clerk_keepsTheMasterFilesThenOrders()
{
    // Every program used later must be reachable from the basic-data menu before any step runs.
    for (const char *program : {"QXITEM", "VENDOR", "CUSTOMER", "HETONG", "GUDING"})
        QVERIFY2(entry(QLatin1String(program)), program);
    QCOMPARE(entry(QStringLiteral("QXITEM"))->text(), QStringLiteral("物品信息 - QXITEM"));

    // --- an item: defaults, the unit required, stored; copied; never deleted ---
    QString item, itemCopy;
    inList(QStringLiteral("QXITEM"), [&](Tfrm_zlst *list) {
        command(list, list->btn_new, [&](Tfrm_zdtl *host) {
            auto *f = qobject_cast<Tfrm_qxitem *>(host->ChildForm());
            QVERIFY(f);
            item = f->Edit_itemno->text();
            QCOMPARE(f->Comb_WHVNO->currentText(), QStringLiteral("000"));
            // An index of -1 means no unit is selected yet, which the first OK below relies on.
            QCOMPARE(f->Comb_UNITCNAME->currentIndex(), -1);
            QVERIFY(!f->P_AMT->isVisible()); // the clerk has no right to purchase prices
            type_into(f->Edit_CName, QStringLiteral("Steel nut"));
            m_s.boxes->clear();
            // OK without a unit is refused with the required-unit message, and the host stays
            // open.
            click(host->btn_ok);
            QCOMPARE(m_s.boxes->last_text(), QStringLiteral("库存单位不能为空!"));
            QVERIFY(host->isVisible());
            for (const auto &[names, text] : {std::pair{f->Comb_UNITCNAME, QStringLiteral("千克")},
                                              std::pair{f->Comb_WHCNAME, QStringLiteral("原料仓")}}) {
                // setCurrentIndex does not emit activated; Qt sends that signal only for user
                // picks. Emitting it here runs the form's handlers, and these fill the code fields
                // (the copy later shows KG).
                names->setCurrentIndex(names->findText(text));
                emit names->activated(names->currentIndex());
            }
            click(host->btn_ok);
        });
        // the list shows the new item; the clerk moves onto it
        QVERIFY(list->ds_master()->Locate(QStringLiteral("ITEMNO"), item));
        QCOMPARE(listValue(list, "UNITCNAME"), QStringLiteral("千克"));

        command(list, list->btn_copy, [&](Tfrm_zdtl *host) {
            auto *f = qobject_cast<Tfrm_qxitem *>(host->ChildForm());
            itemCopy = f->Edit_itemno->text();
            QCOMPARE(f->Comb_UNITVNO->currentText(), QStringLiteral("KG"));
            click(host->btn_ok);
        });
        // A copy has to receive a fresh code of its own.
        QVERIFY(!itemCopy.isEmpty() && itemCopy != item);
        QCOMPARE(command(list, list->btn_del), QStringLiteral("物品编号不能删除,可以按红色的X作废该物品!"));
    });
    // Both the item and its copy were stored with unit KG, warehouse WH01 (from the picked
    // warehouse name) and the typed name, so the copy carried those fields over.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from qxitem where itemno in (%1,%2) and unitvno='KG' "
                                       "and whvno='WH01' and cname='Steel nut'")
                            .arg(quoted_str(item), quoted_str(itemCopy))),
             QStringLiteral("2"));

    // --- a vendor and a customer: their prefix, a code already taken, copy, no delete ---
    QMap<QString, QString> party;
    // Each tuple holds a program, the prefix its drawn codes start with, and its duplicate-code
    // message.
    for (const auto &row : {std::tuple{"VENDOR", "V", "供应商编号已经存在,不能重复!"},
                            std::tuple{"CUSTOMER", "C", "客户编号已经存在,不能重复!"}}) {
        const char *program = std::get<0>(row), *prefix = std::get<1>(row), *taken = std::get<2>(row);
        const QString table = QString::fromLatin1(program).toLower();
        // Vendors are keyed by VENDORID and customers by CUSTID; the table name is the program
        // name in lower case.
        const QString codeField =
            table == QLatin1String("vendor") ? QStringLiteral("VENDORID") : QStringLiteral("CUSTID");
        // The lowest stored code is certain to exist, so typing it must be refused as a duplicate.
        const QString existing =
            m_s.scalar(QStringLiteral("select first 1 %1 from %2 order by 1").arg(codeField, table));
        inList(QLatin1String(program), [&](Tfrm_zlst *list) {
            command(list, list->btn_new, [&](Tfrm_zdtl *host) {
                auto *f = qobject_cast<Tfrm_partyregister *>(host->ChildForm());
                const QString drawn = f->CodeEdit->text();
                QVERIFY2(drawn.startsWith(QLatin1String(prefix)), qPrintable(drawn));
                type_into(f->Edit_CName, QStringLiteral("New party ") + QLatin1String(prefix));
                // The taken code is refused and the host stays open. The drawn code is then typed
                // back and saved.
                type_into(f->CodeEdit, existing);
                m_s.boxes->clear();
                click(host->btn_ok);
                QCOMPARE(m_s.boxes->last_text(), QString::fromUtf8(taken));
                type_into(f->CodeEdit, drawn);
                click(host->btn_ok);
                // The code is recorded inside the handler so the Locate that follows can find the
                // saved row.
                party[QLatin1String(program)] = drawn;
            });
            QVERIFY(list->ds_master()->Locate(codeField, party.value(QLatin1String(program))));
            QString copy;
            command(list, list->btn_copy, [&](Tfrm_zdtl *host) {
                auto *f = qobject_cast<Tfrm_partyregister *>(host->ChildForm());
                copy = f->CodeEdit->text();
                click(host->btn_ok);
            });
            QVERIFY(copy.startsWith(QLatin1String(prefix)) && copy != party.value(QLatin1String(program)));
            // Only part of the message is checked for the refusal, not the full text.
            QVERIFY(command(list, list->btn_del).contains(QStringLiteral("不能删除")));
        });
    }
    const QString vendor = party.value(QStringLiteral("VENDOR"));
    QCOMPARE(m_s.scalar(QStringLiteral("select cname from vendor where vendorid=") + quoted_str(vendor)),
             QStringLiteral("New party V"));

    // --- a contract and a fixed asset ---
    QString contract;
    inList(QStringLiteral("HETONG"), [&](Tfrm_zlst *list) {
        command(list, list->btn_new, [&](Tfrm_zdtl *host) {
            auto *f = qobject_cast<Tfrm_hetong *>(host->ChildForm());
            contract = f->Edit_HETONGNO->text();
            // Picks the second contract type and emits activated so the form reacts as it would to
            // a user pick.
            f->ComboBox_HTTYPE->setCurrentIndex(1);
            emit f->ComboBox_HTTYPE->activated(1);
            type_into(f->Edit_YINAME, QStringLiteral("New party V"));
            type_into(f->findChild<QLineEdit *>(QStringLiteral("Edit_YIDAIBIAO")), QStringLiteral("Mr Zhao"));
            type_into(f->Edit_HTAMT, QStringLiteral("5000"));
            click(host->btn_ok);
        });
        QVERIFY(list->ds_master()->Locate(QStringLiteral("HETONGNO"), contract));
        QString copy;
        command(list, list->btn_copy, [&](Tfrm_zdtl *host) {
            copy = qobject_cast<Tfrm_hetong *>(host->ChildForm())->Edit_HETONGNO->text();
            click(host->btn_ok);
        });
        // Copied contracts draw a new code with the HT prefix.
        QVERIFY(copy.startsWith(QLatin1String("HT")) && copy != contract);
        QCOMPARE(command(list, list->btn_del), QStringLiteral("合同编号不能删除,可以按红色的X作废该物品!"));
    });
    // Two distinct keys share the party name: the contract and its copy.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select count(distinct keyno) from hetong where yiname='New party V'")),
        QStringLiteral("2"));

    QString asset;
    inList(QStringLiteral("GUDING"), [&](Tfrm_zlst *list) {
        command(list, list->btn_new, [&](Tfrm_zdtl *host) {
            auto *f = qobject_cast<Tfrm_guding *>(host->ChildForm());
            asset = f->Edit_VTXNO->text();
            type_into(f->Edit_CName, QStringLiteral("Shelf"));
            type_into(f->Edit_QTY, QStringLiteral("1.5"));
            type_into(f->Edit_AMOUNT, QStringLiteral("10.01"));
            // Focus leaves the amount edit before the total is read. Example: 1.5 × 10.01 =
            // 15.015, which is expected as 15.02.
            f->Edit_CName->setFocus();
            QCOMPARE(f->Edit_ALLAMT->value(), 15.02);
            click(host->btn_ok);
        });
        QVERIFY(list->ds_master()->Locate(QStringLiteral("VTXNO"), asset));
        QString copy;
        command(list, list->btn_copy, [&](Tfrm_zdtl *host) {
            copy = qobject_cast<Tfrm_guding *>(host->ChildForm())->Edit_VTXNO->text();
            click(host->btn_ok);
        });
        QVERIFY(!copy.isEmpty() && copy != asset);
        QCOMPARE(command(list, list->btn_del), QStringLiteral("固定资产不能删除,可以按红色的X作废该物品!"));
    });
    // The asset and its copy each hold 15.02, so they sum to 30.04; the copy keeps the total.
    QCOMPARE(m_s.scalar(QStringLiteral("select sum(allamt) from guding where cname='Shelf'")).toDouble(),
             30.04);

    // --- the unit is renamed in the basic codes; editing the item keeps its unit ---
    exec(QStringLiteral("update qxtypel set cname='公斤' where keyno='60000000000302' and vno='KG'"));
    inList(QStringLiteral("QXITEM"), [&](Tfrm_zlst *list) {
        QVERIFY(list->ds_master()->Locate(QStringLiteral("ITEMNO"), item));
        command(list, list->btn_edit, [&](Tfrm_zdtl *host) {
            auto *f = qobject_cast<Tfrm_qxitem *>(host->ChildForm());
            // After the unit's name changes in the basic codes, the item's form still shows the
            // name stored on the item.
            QCOMPARE(f->Comb_UNITCNAME->currentText(), QStringLiteral("千克"));
            type_into(f->findChild<QLineEdit *>(QStringLiteral("Edit_guige")), QStringLiteral("M8"));
            click(host->btn_ok);
        });
    });
    // The stored row keeps code KG, the old unit name and the new spec M8; the rename did not
    // reach the item.
    QCOMPARE(m_s.scalar(QStringLiteral("select unitvno || unitcname || guige from qxitem where itemno=")
                        + quoted_str(item)),
             QStringLiteral("KG千克M8"));

    // --- a purchase order picks the new vendor, item and its warehouse ---
    QString orderKey;
    // Searches every top menu, not just basic data; if several actions match, the last one wins.
    QAction *po = nullptr;
    for (QAction *top : m_menu->MainMenu_apps->actions())
        for (QAction *a : top->menu() ? top->menu()->actions() : QList<QAction *>())
            if (a->data().toString() == QLatin1String("PO"))
                po = a;
    QVERIFY(po);
    // The list handler registers the order form's handler before pressing new, and exits the list
    // once the order is saved.
    when_shown<Tfrm_zlst_n>([&](Tfrm_zlst_n *list) {
        when_shown<Tfrm_po>([&](Tfrm_po *f) {
            QVERIFY(f->Lookup_VENDORID->Pick(vendor));
            QCOMPARE(f->Edit_VENDORCNAME->text(), QStringLiteral("New party V"));
            click(f->btn_detailnew);
            QVERIFY(f->Lookup_ITEMNO->Pick(item));
            type_into(f->Edit_UNITQTY, QStringLiteral("100"));
            type_into(f->Edit_UNITPRICE, QStringLiteral("0.8"));
            click(f->btn_detailok);
            // If the detail is still shown, the line was refused; the last message then explains
            // why.
            QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
            // The save returns the order's key, and the empty check below relies on it.
            orderKey = m_s.save(f);
        });
        click(list->btn_new);
        click(list->btn_exit);
    });
    po->trigger();
    QVERIFY(!orderKey.isEmpty());
    // The order line takes warehouse WH01 and unit KG from the item's stored defaults, joined to
    // the header's vendor.
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select h.vendorid || '|' || l.itemno || '|' || l.whvno || '|' || l.whunitno "
                                "from poh h join pol l on l.keyno=h.keyno where h.keyno=")
                 + quoted_str(orderKey)),
             vendor + QStringLiteral("|") + item + QStringLiteral("|WH01|KG"));
}

// Unlike the guiless document-table test, this one needs a full application because it shows real
// windows.
QTEST_MAIN(tst_master_data_day)
#include "tst_master_data_day.moc"
