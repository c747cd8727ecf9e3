/*
 * Tests lookup_picker against a real database. initTestCase builds table TLP with three rows and
 * an LKP list definition in RV_PARAMETER. Each test calls pick, which arms when_modal and then
 * calls lookup_picker. A timer finds the Tfrm_zlst once it runs modally, records a Seen snapshot
 * and lets the test drive the list before lookup_picker returns. The checks cover the rows and SQL
 * the list opened with, how search, Enter, Ctrl+Enter, double click, OK and Escape end the pick,
 * and what the edit holds afterwards. They also check that no busy cursor or list window is left
 * behind.
 */
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/kwdbgrid.h"
#include "framework/lookup_picker.h"
#include "framework/zlst.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

namespace {

// What the list showed when it came up, then how the user left it.
struct Seen
{
    bool shown = false;
    // rows and busyDepth start at -1, so a list that never showed cannot pass a check for 0.
    int rows = -1;
    QString sql;
    bool lookupMode = false;
    int busyDepth = -1;
};

// Runs f on the modal window of class T as soon as it shows (the list runs queries, and so nested event
// loops, before it shows).
template <class T>
void when_modal(QObject *context, std::function<void(T *)> f)
{
    // The timer polls because lookup_picker blocks in the list's modal loop. It is parented to
    // context, so it goes with the test object if no window ever shows. It is stopped before f
    // runs, because f spins nested event loops (QTRY_VERIFY, key clicks) in which the timer could
    // fire again.
    auto *timer = new QTimer(context);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, context, [timer, f] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

} // namespace

class tst_lookup_picker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void emptyFilter_opensEmptyUntilASearch();
    void presetText_searchesFirstAndOkFillsTheEdit();
    void filter_limitsTheRows();
    void enterSearches_ctrlEnterOnARowTakesIt();
    void readOnlyEdit_getsFocusButKeepsItsText();
    void badDefinition_raisesAndLeavesNothingBehind();

private:
    // Each statement is committed at once, so later reads on other connections see the rows.
    void exec(const QString &sql);
    // Runs lookup_picker while onShown drives the list that came up.
    Seen pick(const QString &filter, QLineEdit *edit, const std::function<void(Tfrm_zlst *)> &onShown);

    std::unique_ptr<DataModuleFixture> m_fx;
    MessageBoxAnswerer *m_boxes = nullptr;
};

void tst_lookup_picker::exec(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_lookup_picker::initTestCase()
{
    m_boxes = new MessageBoxAnswerer;
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    exec(QStringLiteral("create table TLP (CODE varchar(20) not null primary key, NAME varchar(40))"));
    exec(QStringLiteral("grant select, insert, update, delete on TLP to WOLAN"));
    exec(QStringLiteral("insert into TLP values ('P1', 'Pear')"));
    exec(QStringLiteral("insert into TLP values ('P2', 'O''Brien')"));
    exec(QStringLiteral("insert into TLP values ('Q3', 'Quince')"));
    // LKP names a caption, the master table TLP and the order CODE. NOSUCHLIST in badDefinition
    // has no such rows.
    for (const auto &[name, value] : QList<QPair<QString, QString>>{
             {"FORMCAPTION", "Pick a code"}, {"MASTERTABLE", "TLP"}, {"MASTERORDERBY", "CODE"}})
        exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('LKP', %1, %2)")
                 .arg(quoted_str(name), quoted_str(value)));
}

void tst_lookup_picker::init()
{
    m_boxes->clear();
    // Reset before each test, so a setting made in one test does not carry into the next.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYY"));
}

Seen tst_lookup_picker::pick(const QString &filter, QLineEdit *edit,
                             const std::function<void(Tfrm_zlst *)> &onShown)
{
    Seen seen;
    // The lambda holds seen by reference. It runs only inside lookup_picker's modal loop, before
    // pick returns.
    when_modal<Tfrm_zlst>(this, [&](Tfrm_zlst *list) {
        seen.shown = true;
        seen.rows = list->ds_master()->RecordCount();
        seen.sql = list->MasterSQL();
        seen.lookupMode = list->btn_ok->isVisible();
        seen.busyDepth = BusyCursor::depth();
        onShown(list);
    });
    lookup_picker(QStringLiteral("Codes"), QStringLiteral("LKP"), QStringLiteral("CODE"), filter, edit);
    return seen;
}

void tst_lookup_picker::emptyFilter_opensEmptyUntilASearch()
{
    QLineEdit edit;
    edit.setText(QStringLiteral(""));
    // With no filter and an empty edit, the list opens with 1=2 and so has 0 rows. The search "q"
    // then finds only Quince (Q3), and Escape leaves without taking it.
    const Seen seen = pick(QString(), &edit, [](Tfrm_zlst *list) {
        list->Edit_search->setText(QStringLiteral("q"));
        int key = Qt::Key_Return;
        list->FormKeyDown(key, Qt::NoModifier);
        QCOMPARE(list->ds_master()->RecordCount(), 1);
        key = Qt::Key_Escape;
        list->FormKeyDown(key, Qt::NoModifier);
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.lookupMode);
    QCOMPARE(seen.rows, 0);
    QVERIFY(seen.sql.contains(QStringLiteral(" and 1=2 ")));
    QCOMPARE(seen.busyDepth, 0);      // the user works in the list with the normal cursor
    QCOMPARE(edit.text(), QString()); // left without OK: nothing taken
    QCOMPARE(BusyCursor::depth(), 0);
    // the list's datasets were its own copies
    QVERIFY(!m_fx->zdm->cds_LookupMasterList->Active());
}

void tst_lookup_picker::presetText_searchesFirstAndOkFillsTheEdit()
{
    QLineEdit edit;
    // The preset "p2" is searched first as the prefix P2%, which finds one row. OK writes the code
    // P2 into the edit.
    edit.setText(QStringLiteral("p2"));
    const Seen seen = pick(QString(), &edit, [](Tfrm_zlst *list) { list->btn_okClick(); });
    QCOMPARE(seen.rows, 1);
    QVERIFY(seen.sql.contains(QStringLiteral("CODE like 'P2%'")));
    QCOMPARE(edit.text(), QStringLiteral("P2"));
}

void tst_lookup_picker::enterSearches_ctrlEnterOnARowTakesIt()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("p"));
    int foundInSearch = -1;
    int foundOnRow = -1;
    const Seen seen = pick(QString(), &edit, [&](Tfrm_zlst *list) {
        const auto inRows = [list] {
            return QApplication::focusWidget()
                   && (QApplication::focusWidget() == list->Grid_master
                       || list->Grid_master->isAncestorOf(QApplication::focusWidget()));
        };
        // Enter in the search box searches and the picker stays
        list->Edit_search->setFocus();
        // QTRY waits because focus arrives through events, not at once.
        QTRY_VERIFY(list->Edit_search->hasFocus());
        list->Edit_search->setText(QStringLiteral("q"));
        QTest::keyClick(list->Edit_search, Qt::Key_Return);
        foundInSearch = list->ds_master()->RecordCount();
        QVERIFY(list->isVisible());
        // Enter on a row searches as well (the text now finds two rows); the row is not taken
        list->Edit_search->setText(QStringLiteral("p"));
        list->Grid_master->setFocus();
        QTRY_VERIFY(inRows());
        // The text "p" now matches P1 and P2, so the count becomes 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        foundOnRow = list->ds_master()->RecordCount();
        QVERIFY(list->isVisible());
        QCOMPARE(list->result(), 0);
        // Ctrl+Enter on a row takes it
        QVERIFY(list->ds_master()->Locate(QStringLiteral("CODE"), QStringLiteral("P2")));
        QTRY_VERIFY(inRows());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    });
    QVERIFY(seen.shown);
    QCOMPARE(foundInSearch, 1);
    QCOMPARE(foundOnRow, 2);
    QCOMPARE(edit.text(), QStringLiteral("P2"));
}

void tst_lookup_picker::filter_limitsTheRows()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("p"));
    const Seen seen =
        pick(QStringLiteral("NAME=") + quoted_str(QStringLiteral("O'Brien")), &edit, [](Tfrm_zlst *list) {
            // double click on the row takes it
            emit list->Grid_master->doubleClicked(list->Grid_master->model()->index(0, 0));
        });
    QCOMPARE(seen.rows, 1);
    QCOMPARE(edit.text(), QStringLiteral("P2"));
}

void tst_lookup_picker::readOnlyEdit_getsFocusButKeepsItsText()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new QLineEdit(&window);
    // The read-only edit's "q" still searches and finds Q3, but its text stays "q"; only the focus
    // moves to it.
    edit->setText(QStringLiteral("q"));
    edit->setReadOnly(true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QCOMPARE(window.focusWidget(), other);
    const Seen seen = pick(QString(), edit, [](Tfrm_zlst *list) { list->btn_okClick(); });
    QCOMPARE(seen.rows, 1);
    QCOMPARE(edit->text(), QStringLiteral("q"));
    // the window may not be active again yet; the edit is the control that has its focus
    QCOMPARE(window.focusWidget(), edit);
}

void tst_lookup_picker::badDefinition_raisesAndLeavesNothingBehind()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("x"));
    // The definition has no MASTERTABLE, so lookup_picker raises before any list shows, and the
    // edit keeps "x".
    const QString message = raised_message([&] {
        lookup_picker(QStringLiteral("Codes"), QStringLiteral("NOSUCHLIST"), QStringLiteral("CODE"),
                      QString(), &edit);
    });
    QCOMPARE(message, QStringLiteral("Parameter: MASTERTABLE setup Error."));
    QCOMPARE(BusyCursor::depth(), 0);
    // No Tfrm_zlst may be left among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Tfrm_zlst *>(w));
    QCOMPARE(edit.text(), QStringLiteral("x"));
}

QTEST_MAIN(tst_lookup_picker)
#include "tst_lookup_picker.moc"
