// The MPF scheme lines through their screen against the server: a header with its scheme lines stored
// in one request or not at all, the header's refusals (unknown, closed or mismatched case, empty numbers,
// a case another header has, also in edit mode), the receiver choice, the line numbers of a stored header
// whose lines come back in any order, and the view mode.

#include "trustee_fixture.h"

#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/form_registry.h"
#include "framework/zlst.h"
#include "trustee/mpf.h"
#include "trustee/register_trustee_forms.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

namespace {

// Types into an edit without Enter: the screen's save writes it into its field.
void type_only(QLineEdit *edit, const QString &text)
{
    // Focus comes first so the key clicks reach this edit. Ctrl+A then Delete clears what it held,
    // so the text replaces the old value rather than adding to it. No Enter is pressed, so no
    // lookup runs and both numbers reach the save exactly as typed.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// Qt Test runs every private slot as a test function, calling init before each one and cleanup
// after it. Each test therefore starts with a freshly started session and the standard rows, and
// leaves no screen behind.
class tst_mpf : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newHeader_twoSchemeLines_stored();
    void failedLine_storesNoHeaderEither();
    // Supplies one row per refusal. headerRefused runs once for each row and reads it through
    // QFETCH.
    void headerRefused_data();
    void headerRefused();
    void editedHeader_keepsItsOwnCase();
    void receiverChoice_copiesOrClearsTheSixColumns();
    void pickers_offerOpenCasesAndActiveReceivers();
    void inactiveReceiver_showsOnItsOwnLineOnly();
    void storedLinesInAnyOrder_newLineTakesTheNextNumber();
    void headerRefusal_leavesTheListPage();
    void viewMode_onlyViews();
    void editedLine_takesTheTyping();
    void pages_tabDownInTheirOrder();
    void program_reachedThroughTheList();

private:
    // Opens the screen for a new header, with no key to load.
    Tfrm_mpf *openNew();
    // Types the case number, Enter looks it up.
    void takeCase(Tfrm_mpf *f, const QString &caseNo);
    // Adds one line through the detail page. The bank is chosen by its visible text, and the
    // scheme number is the scheme name plus "-NO". The test fails with the last message shown if
    // the line does not close.
    void addLine(Tfrm_mpf *f, const QString &bank, const QString &scheme);
    // A stored header of the case with lines numbered seqs, inserted in that order.
    QString storeHeader(const QString &key, const QString &caseNo, const QString &courtNo,
                        const QList<int> &seqs = {});
    // Runs any query, not only counts, and gives its single value as text. Counts are therefore
    // compared as "2", and an empty result as QString().
    QString count(const QString &sql) const { return m_s.scalar(sql); }

    // The session that all tests share. Tests use it for direct SQL, for saving a screen and for
    // reading the last message box shown.
    ScreenSession m_s;
};

void tst_mpf::init()
{
    // If the session cannot start, QVERIFY ends init here, before the user code and the seeded
    // rows are set.
    QVERIFY(m_s.start());
    // The first test expects this user code, 'ADMIN', in the FIRSTSTAFF column of every line it
    // stores.
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    // The tests rely on these rows. 101/2020 belongs to ALPHA CLIENT and 103/2020 to GAMMA CLIENT,
    // while 109/2020 is closed. TEST BANK A and B are active receivers with addresses, and TEST
    // BANK GONE is inactive.
    TrusteeRows{m_s}.standard();
}

void tst_mpf::cleanup()
{
    m_s.stop<Tfrm_mpf>();
}

Tfrm_mpf *tst_mpf::openNew()
{
    // An empty key is enough for new mode. Edit and view tests pass a stored header's key to
    // open_screen instead.
    return open_screen<Tfrm_mpf>(Tfrm_zsimple::omNew);
}

void tst_mpf::takeCase(Tfrm_mpf *f, const QString &caseNo)
{
    // The editor gets focus before typing, so the Enter sent by type_into fires the case lookup
    // from this field.
    f->editCaseNo->setFocus();
    type_into(f->editCaseNo, caseNo);
}

void tst_mpf::addLine(Tfrm_mpf *f, const QString &bank, const QString &scheme)
{
    // The new line must open its detail page before the fields below exist to be filled.
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    // findText returns -1 for a bank that is not offered. That index selects nothing, so the bank
    // named here must be one of the active receivers.
    f->ComboBoxBANKNAME->setCurrentIndex(f->ComboBoxBANKNAME->findText(bank));
    type_into(f->editSCHEMENAME, scheme);
    type_into(f->editSCHEMENO, scheme + QStringLiteral("-NO"));
    // Confirming the line is what adds it to the screen's list. A refusal keeps the detail page
    // open, and the QVERIFY2 below then shows that refusal's message.
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
}

// Writes a header and its lines straight into the tables, bypassing the screen. The header is open
// ('O') with client name 'STORED'. Returning the key lets a caller write "key = storeHeader(...)".
QString tst_mpf::storeHeader(const QString &key, const QString &caseNo, const QString &courtNo,
                             const QList<int> &seqs)
{
    // The single arg call fills %1, %2 and %3 in order, with the key, the case number and the
    // court number.
    m_s.exec(QStringLiteral("insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values "
                            "('%1', '%2', '%3', 'STORED', 'O')")
                 .arg(key, caseNo, courtNo));
    // Lines are inserted in the order of seqs. For seq 5 and key TMH1, .arg(seq) fills both %1
    // places and .arg(key) fills %2. That gives ISEQ 5, KEYNO 'TMH1' and SCHEMENAME 'S5', all at
    // TEST BANK A.
    for (int seq : seqs)
        m_s.exec(QStringLiteral("insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, STATUS) values "
                                "(%1, '%2', 'TEST BANK A', 'S%1', 'O')")
                     .arg(seq)
                     .arg(key));
    return key;
}

// Runs the full new-header path: case lookup, two lines, one save, then a read of the stored rows.
void tst_mpf::newHeader_twoSchemeLines_stored()
{
    QPointer<Tfrm_mpf> f = openNew();
    takeCase(f, QStringLiteral("101/2020"));
    // Enter on the case number fills the court number and the client name from that case.
    QCOMPARE(f->editCOURTNO->text(), QStringLiteral("HCB101/2020"));
    QCOMPARE(f->editCLIENTNAME->text(), QStringLiteral("ALPHA CLIENT"));
    addLine(f, QStringLiteral("TEST BANK A"), QStringLiteral("Plan A"));
    addLine(f, QStringLiteral("TEST BANK B"), QStringLiteral("Plan B"));
    // save returns the key under which the header was stored, and the checks below query by it.
    const QString key = m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("New Completed!"));
    // QPointer turns null if the screen was deleted. Either a deleted or a hidden screen counts as
    // closed after a successful save.
    QVERIFY(f.isNull() || !f->isVisible());

    // Joining four columns into one string checks the whole header row with a single compare.
    QCOMPARE(count(QStringLiteral("select caseno || '|' || courtno || '|' || clientname || '|' || status "
                                  "from mpfh where keyno='%1'")
                       .arg(key)),
             QStringLiteral("101/2020|HCB101/2020|ALPHA CLIENT|O"));
    // The lines are numbered 1 and 2 in the order they were added. Address1 and fax are copied
    // from each line's chosen receiver, and the order by iseq keeps the joined list stable.
    QCOMPARE(count(QStringLiteral("select list(iseq || ':' || trim(bankname) || ':' || schemename || ':' || "
                                  "schemeno || ':' || address1 || ':' || fax, ',') from "
                                  "(select * from mpfl where keyno='%1' order by iseq)")
                       .arg(key)),
             QStringLiteral("1:TEST BANK A:Plan A:Plan A-NO:1 A Street:Fax A,"
                            "2:TEST BANK B:Plan B:Plan B-NO:2 B Street:Fax B"));
    // every stored row carries who stored it
    QCOMPARE(count(QStringLiteral("select count(*) from mpfl where keyno='%1' and firststaff='ADMIN' and "
                                  "lastupdate is not null")
                       .arg(key)),
             QStringLiteral("2"));
}

// The check constraint is added before the screen opens, and an empty result from owner is
// expected. The screen itself accepts a 'BAD' line; only the database refuses it, during the save.
void tst_mpf::failedLine_storesNoHeaderEither()
{
    // The database refuses the second line: the header and the first line must not be stored without it.
    QCOMPARE(
        m_s.owner(QStringLiteral("alter table mpfl add constraint ck_test_scheme check (schemename<>'BAD')")),
        QString());
    QPointer<Tfrm_mpf> f = openNew();
    takeCase(f, QStringLiteral("101/2020"));
    addLine(f, QStringLiteral("TEST BANK A"), QStringLiteral("Good"));
    addLine(f, QStringLiteral("TEST BANK B"), QStringLiteral("BAD"));
    m_s.save(f);
    // A failed save keeps the screen open with its lines.
    QVERIFY(!f.isNull() && f->isVisible());
    // Neither the header nor the accepted first line may remain. This shows that header and lines
    // are written together or not at all.
    QCOMPARE(count(QStringLiteral("select count(*) from mpfh where caseno='101/2020'")), QStringLiteral("0"));
    QCOMPARE(count(QStringLiteral("select count(*) from mpfl where schemename='Good'")), QStringLiteral("0"));
}

void tst_mpf::headerRefused_data()
{
    // Each row gives the screen mode, the case and court numbers typed without a lookup, and the
    // message the save must show.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caseNo");
    QTest::addColumn<QString>("courtNo");
    QTest::addColumn<QString>("message");
    // Modes are held as ints so that one column covers both new and edit.
    const int add = Tfrm_zsimple::omNew;
    const int edit = Tfrm_zsimple::omEdit;
    const QString missing = QStringLiteral("Case No. or HCB No. is not exist!");
    QTest::newRow("unknown case") << add << "999/2020"
                                  << "HCB999/2020" << missing;
    // Each number belongs to a real case, but to two different cases. The expected message is the
    // same one given for an unknown case.
    QTest::newRow("numbers of two cases") << add << "101/2020"
                                          << "HCB102/2020" << missing;
    // 109/2020 exists but is closed, and it is refused with the unknown-case message.
    QTest::newRow("closed case") << add << "109/2020"
                                 << "HCB109/2020" << missing;
    QTest::newRow("empty case number") << add << ""
                                       << "HCB101/2020"
                                       << "Case No. empty!";
    QTest::newRow("empty court number") << add << "101/2020"
                                        << ""
                                        << "Court No. empty!";
    // 102/2020 is the case of TMH2, which headerRefused stores before it opens the screen.
    QTest::newRow("case of another header") << add << "102/2020"
                                            << "HCB102/2020"
                                            << "Case No. has been used !";
    // Edit mode opens TMH1 and moves it onto TMH2's case, so the duplicate check covers edits too.
    QTest::newRow("edited onto another header's case") << edit << "102/2020"
                                                       << "HCB102/2020"
                                                       << "Case No. has been used !";
    // In edit mode the old court number HCB101/2020 stays, while the case number changes to an
    // unknown one.
    QTest::newRow("edited onto an unknown case") << edit << "999/2020"
                                                 << "HCB101/2020" << missing;
}

void tst_mpf::headerRefused()
{
    QFETCH(int, mode);
    QFETCH(QString, caseNo);
    QFETCH(QString, courtNo);
    QFETCH(QString, message);
    // TMH2 is stored with one line and TMH1 with two, so the table holds three lines. The final
    // count of 3 shows that nothing was added or lost.
    storeHeader(QStringLiteral("TMH2"), QStringLiteral("102/2020"), QStringLiteral("HCB102/2020"), {1});
    const QString own = storeHeader(QStringLiteral("TMH1"), QStringLiteral("101/2020"),
                                    QStringLiteral("HCB101/2020"), {1, 2});
    // Only edit mode passes TMH1's key. New mode opens empty.
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(mode, mode == Tfrm_zsimple::omEdit ? own : QString());
    // A new header gets one line first. That line must also stay unstored, so the count still
    // reads 3.
    if (mode == Tfrm_zsimple::omNew)
        addLine(f, QStringLiteral("TEST BANK A"), QStringLiteral("Plan"));
    // type_only skips the lookup, so no field is filled from the case. This lets the mismatched
    // and empty rows reach the save unchanged.
    type_only(f->editCaseNo, caseNo);
    type_only(f->editCOURTNO, courtNo);
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), message);
    QVERIFY(!f.isNull() && f->isVisible());
    // The refusal leaves the list page showing, not an open line.
    QVERIFY(!f->DetailShown());
    // nothing changed in the database
    QCOMPARE(count(QStringLiteral(
                 "select list(trim(caseno), ',') from (select caseno from mpfh order by caseno)")),
             QStringLiteral("101/2020,102/2020"));
    QCOMPARE(count(QStringLiteral("select count(*) from mpfl")), QStringLiteral("3"));
}

void tst_mpf::editedHeader_keepsItsOwnCase()
{
    const QString key =
        storeHeader(QStringLiteral("TMH1"), QStringLiteral("101/2020"), QStringLiteral("HCB101/2020"), {1});
    // TMH1 opens with its one stored line, numbered 1.
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, key);
    // The added line takes number 2, one past the stored line.
    addLine(f, QStringLiteral("TEST BANK B"), QStringLiteral("Second"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    QCOMPARE(count(QStringLiteral("select list(iseq, ',') from (select iseq from mpfl where keyno='%1' "
                                  "order by iseq)")
                       .arg(key)),
             QStringLiteral("1,2"));

    // A header moved to a free case takes it.
    f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, key);
    // Typing the court number and pressing Enter looks up in the other direction: it fills the
    // case number and client from HCB103/2020.
    f->editCOURTNO->setFocus();
    type_into(f->editCOURTNO, QStringLiteral("HCB103/2020"));
    QCOMPARE(f->editCaseNo->text(), QStringLiteral("103/2020"));
    QCOMPARE(f->editCLIENTNAME->text(), QStringLiteral("GAMMA CLIENT"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    // The edit moves the header to free case 103/2020 and stores that case's client.
    QCOMPARE(count(QStringLiteral("select caseno || '|' || clientname from mpfh where keyno='%1'").arg(key)),
             QStringLiteral("103/2020|GAMMA CLIENT"));
}

void tst_mpf::receiverChoice_copiesOrClearsTheSixColumns()
{
    QPointer<Tfrm_mpf> f = openNew();
    QComboBox *banks = f->ComboBoxBANKNAME;
    // the active receivers after an empty first item; an inactive one is not offered
    QCOMPARE(banks->itemText(0), QString());
    QVERIFY(banks->findText(QStringLiteral("TEST BANK A")) > 0);
    QCOMPARE(banks->findText(QStringLiteral("TEST BANK GONE")), -1);

    // on the list page a choice changes nothing
    banks->setCurrentIndex(banks->findText(QStringLiteral("TEST BANK B")));
    // With no line open, choosing a receiver adds no line and fills nothing.
    QVERIFY(f->ds_qxl->IsEmpty());

    click(f->btn_detailnew);
    banks->setCurrentIndex(banks->findText(QStringLiteral("TEST BANK A")));
    // These are the six receiver columns that a choice copies into the line.
    const char *columns[] = {"ADDRESS1", "ADDRESS2", "ADDRESS3", "CONTACT", "TEL", "FAX"};
    QStringList filled;
    for (const char *c : columns)
        filled << f->ds_qxl->FieldByName(QString::fromLatin1(c))->asString();
    QCOMPARE(filled, (QStringList{"1 A Street", "Floor A", "District A", "Contact A", "Tel A", "Fax A"}));
    // Returning to the empty item clears all six columns and BANKNAME together.
    banks->setCurrentIndex(0);
    for (const char *c : columns)
        QVERIFY2(f->ds_qxl->FieldByName(QString::fromLatin1(c))->asString().isEmpty(), c);
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("BANKNAME"))->asString(), QString());
}

void tst_mpf::pickers_offerOpenCasesAndActiveReceivers()
{
    QPointer<Tfrm_mpf> f = openNew();
    // the case picker searches the open cases for the number typed; OK takes the first
    type_only(f->editCaseNo, QStringLiteral("10"));
    QStringList offered;
    // The handler is set before the click that opens the list. It records every offered case
    // number, then accepts the list.
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        TdbOClientDataset *rows = list->ds_master();
        for (rows->First(); !rows->Eof(); rows->Next())
            offered << rows->FieldByName(QStringLiteral("CASENO"))->asString().trimmed();
        // Locate makes 103/2020 the current row, so OK returns that case and not the first one
        // read. A QVERIFY failure inside the lambda is recorded for the test.
        QVERIFY(rows->Locate(QStringLiteral("CASENO"), QStringLiteral("103/2020")));
        list->btn_okClick();
    });
    click(f->editCaseNoBtn);
    // Open case 101/2020 is offered, and closed case 109/2020 is not.
    QVERIFY2(offered.contains(QStringLiteral("101/2020")) && !offered.contains(QStringLiteral("109/2020")),
             qPrintable(offered.join(QLatin1Char(','))));
    // A picked case fills the same three fields as an Enter lookup.
    QCOMPARE(f->editCaseNo->text(), QStringLiteral("103/2020"));
    QCOMPARE(f->editCOURTNO->text(), QStringLiteral("HCB103/2020"));
    QCOMPARE(f->editCLIENTNAME->text(), QStringLiteral("GAMMA CLIENT"));

    // the receiver picker behind the label offers the active receivers; its pick fills the line
    click(f->btn_detailnew);
    // The list is cleared so the receiver picker's rows are checked on their own.
    offered.clear();
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        TdbOClientDataset *rows = list->ds_master();
        for (rows->First(); !rows->Eof(); rows->Next())
            offered << rows->FieldByName(QStringLiteral("BANKNAME"))->asString().trimmed();
        QVERIFY(rows->Locate(QStringLiteral("BANKNAME"), QStringLiteral("TEST BANK B")));
        list->btn_okClick();
    });
    // Clicking the label opens the receiver picker. The handler above answers it with TEST BANK B.
    f->lblbanknameClick();
    QVERIFY2(offered.contains(QStringLiteral("TEST BANK A"))
                 && !offered.contains(QStringLiteral("TEST BANK GONE")),
             qPrintable(offered.join(QLatin1Char(','))));
    // A pick from the list has the same effect as choosing in the combo box. It sets BANKNAME and
    // copies the receiver's address, here "2 B Street".
    QCOMPARE(f->ComboBoxBANKNAME->currentText(), QStringLiteral("TEST BANK B"));
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("BANKNAME"))->asString(), QStringLiteral("TEST BANK B"));
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("ADDRESS1"))->asString(), QStringLiteral("2 B Street"));
}

void tst_mpf::inactiveReceiver_showsOnItsOwnLineOnly()
{
    const QString key =
        storeHeader(QStringLiteral("TMH1"), QStringLiteral("101/2020"), QStringLiteral("HCB101/2020"), {1});
    // A line naming the inactive receiver is written straight into the table, because the screen
    // would not offer that receiver.
    m_s.exec(QStringLiteral("insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, ADDRESS1, STATUS) values "
                            "(2, '%1', 'TEST BANK GONE', 'Old', '9 Gone Street', 'O')")
                 .arg(key));
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, key);
    QComboBox *banks = f->ComboBoxBANKNAME;
    const QString gone = QStringLiteral("TEST BANK GONE");

    // the old line shows the receiver it names, which cannot be chosen again
    QVERIFY(f->ds_qxl->Locate(QStringLiteral("ISEQ"), 2));
    click(f->btn_DetailView);
    // A short wait lets pending events run before the combo box is read.
    QTest::qWait(20);
    QCOMPARE(banks->currentText(), gone);
    click(f->btn_detailok);
    // F3 opens the current line for editing.
    press(f, Qt::Key_F3);
    QVERIFY(f->DetailShown());
    QCOMPARE(banks->currentText(), gone);
    // The inactive receiver stays in the combo box only to show this line's value. Its item is
    // disabled, so it cannot be picked again. qobject_cast gives null for any other model type,
    // and the check catches that too.
    auto *items = qobject_cast<QStandardItemModel *>(banks->model());
    QVERIFY(items && !items->item(banks->findText(gone))->isEnabled());
    press(f, Qt::Key_Escape);
    QVERIFY(!f->DetailShown());

    // a new line is offered the active receivers only
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    QCOMPARE(banks->findText(gone), -1);
    QCOMPARE(banks->currentIndex(), 0);
    // one made inactive by another workstation since the list was read is not taken, and leaves the list
    m_s.exec(QStringLiteral("update mpfbank set status='X' where bankname='TEST BANK B'"));
    // Choosing the now-inactive receiver copies nothing. The receiver is dropped from the list and
    // the choice goes back to the empty item.
    banks->setCurrentIndex(banks->findText(QStringLiteral("TEST BANK B")));
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("BANKNAME"))->asString(), QString());
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("ADDRESS1"))->asString(), QString());
    QCOMPARE(banks->findText(QStringLiteral("TEST BANK B")), -1);
    QCOMPARE(banks->currentIndex(), 0);
    // Escape drops the new line, so only the stored lines reach the save.
    press(f, Qt::Key_Escape);

    // the old line keeps its receiver and address through a save
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    QCOMPARE(
        count(QStringLiteral("select trim(bankname) || '|' || address1 from mpfl where keyno='%1' and iseq=2")
                  .arg(key)),
        QStringLiteral("TEST BANK GONE|9 Gone Street"));
}

void tst_mpf::storedLinesInAnyOrder_newLineTakesTheNextNumber()
{
    // lines stored out of order: the highest number, not the last row read, gives the next one
    const QString key = storeHeader(QStringLiteral("TMH1"), QStringLiteral("101/2020"),
                                    QStringLiteral("HCB101/2020"), {5, 9, 2});
    // The stored order 5, 9, 2 puts 2 last. LastSeq must still report the highest number, 9.
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, key);
    QCOMPARE(f->LastSeq(), 9);
    addLine(f, QStringLiteral("TEST BANK B"), QStringLiteral("Next"));
    // The new line is numbered 9 + 1 = 10.
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("ISEQ"))->asInteger(), 10);
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    QCOMPARE(count(QStringLiteral("select list(iseq, ',') from (select iseq from mpfl where keyno='%1' "
                                  "order by iseq)")
                       .arg(key)),
             QStringLiteral("2,5,9,10"));
}

void tst_mpf::headerRefusal_leavesTheListPage()
{
    const QString key = storeHeader(QStringLiteral("TMH1"), QStringLiteral("101/2020"),
                                    QStringLiteral("HCB101/2020"), {1, 2});
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, key);
    // HCB999/2020 matches no case. It is typed without a lookup, so the case number stays
    // 101/2020.
    type_only(f->editCOURTNO, QStringLiteral("HCB999/2020"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Case No. or HCB No. is not exist!"));
    // After the refusal the list page is still showing, and the stored lines are untouched.
    QVERIFY(!f->DetailShown());
    QCOMPARE(f->LastSeq(), 2);
    // Esc on the list asks to close; Cancel keeps the screen and its lines
    m_s.boxes->queue_answers({mrCancel});
    m_s.boxes->clear();
    press(f, Qt::Key_Escape);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Close Now?"));
    // After Cancel the screen stays open with both lines still numbered up to 2.
    QVERIFY(f->isVisible());
    QCOMPARE(f->LastSeq(), 2);

    // With a line open the case is checked first, then the open line refuses the save.
    click(f->btn_detailnew);
    // With a line open, the save checks the case first, and that message comes before any
    // complaint about the open line.
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Case No. or HCB No. is not exist!"));
    // The refusal leaves the new line open.
    QVERIFY(f->DetailShown());
    // With a valid court number the case check passes. The save then stops at the open line
    // instead.
    type_only(f->editCOURTNO, QStringLiteral("HCB101/2020"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Please finish editing !"));
    // While it is open, the new line holds number 3.
    QCOMPARE(f->LastSeq(), 3);
    press(f, Qt::Key_Escape); // reject the new line: its number is given back
    QVERIFY(!f->DetailShown());
    QCOMPARE(f->LastSeq(), 2);
    // No line was stored by these refused saves.
    QCOMPARE(count(QStringLiteral("select count(*) from mpfl where keyno='%1'").arg(key)),
             QStringLiteral("2"));
}

void tst_mpf::viewMode_onlyViews()
{
    const QString key =
        storeHeader(QStringLiteral("TMH1"), QStringLiteral("101/2020"), QStringLiteral("HCB101/2020"), {1});
    // In view mode the header editors and the new, edit and delete buttons are disabled.
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omView, key);
    QVERIFY(!f->editCaseNo->isEnabled());
    QVERIFY(!f->editCOURTNO->isEnabled());
    QVERIFY(!f->btn_detailnew->isEnabled());
    QVERIFY(!f->btn_detailedit->isEnabled());
    QVERIFY(!f->btn_detaildel->isEnabled());
    // Viewing a line still opens it, but its receiver cannot be changed.
    click(f->btn_DetailView);
    QVERIFY(f->DetailShown());
    QVERIFY(!f->ComboBoxBANKNAME->isEnabled());
    QCOMPARE(f->ComboBoxBANKNAME->currentText(), QStringLiteral("TEST BANK A"));
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());
    // In view mode OK only closes the screen.
    f->btn_okClick(); // view: the save only closes
    QVERIFY(f.isNull() || !f->isVisible());
    // An empty LASTSTAFF shows that the view wrote nothing to the header.
    QCOMPARE(count(QStringLiteral("select laststaff from mpfh where keyno='%1'").arg(key)), QString());
}

void tst_mpf::editedLine_takesTheTyping()
{
    // F3 on the list opens the line: what the clerk types next lands in its editors, not nowhere.
    const QString key =
        storeHeader(QStringLiteral("TMH1"), QStringLiteral("101/2020"), QStringLiteral("HCB101/2020"), {1});
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, key);
    // F3 opens the current line, and focus must land on its first editor, the receiver.
    press(f, Qt::Key_F3);
    QVERIFY(f->DetailShown());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->ComboBoxBANKNAME));
    // Tab then reaches the scheme name, which is where the typing goes.
    press(f, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->editSCHEMENAME));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Renamed"));
    // Ctrl+Return confirms the line and closes its page.
    press(f, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!f->DetailShown());
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    // The header has only one line, so the single value returned is the renamed scheme.
    QCOMPARE(count(QStringLiteral("select schemename from mpfl where keyno='%1'").arg(key)),
             QStringLiteral("Renamed"));
}

void tst_mpf::pages_tabDownInTheirOrder()
{
    // The clerk types a header and its lines from the top down with Tab, as the editors stand on the page.
    QPointer<Tfrm_mpf> f = openNew();
    // The expected Tab stops after the case editor are its picker button, then the court number.
    // tab_names labels both sides, so a mismatch shows which page failed.
    const QList<QWidget *> header = {f->editCaseNoBtn, f->editCOURTNO};
    QCOMPARE(tab_names("header", tabs_from(f->editCaseNo, int(header.size()))), tab_names("header", header));
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    // On a line page, Tab from the receiver goes through the scheme name, the scheme number and
    // the reference.
    const QList<QWidget *> lines = {f->editSCHEMENAME, f->editSCHEMENO, f->editYOURREF};
    QCOMPARE(tab_names("lines", tabs_from(f->ComboBoxBANKNAME, int(lines.size()))),
             tab_names("lines", lines));
}

void tst_mpf::program_reachedThroughTheList()
{
    // Registering the forms first is what allows FormRegistry to create them by program name.
    register_trustee_forms();
    for (const char *program : {"MPF", "MPFBANK"}) {
        const QString id = QString::fromLatin1(program);
        // unique_ptr deletes each created form at the end of its loop pass.
        std::unique_ptr<QWidget> w(FormRegistry::create(FormRegistry::class_name_for_program(id)));
        QVERIFY2(w, program);
        // Each program's CHILDFORM parameter names the program itself.
        QCOMPARE(m_s.scalar(QStringLiteral("select pvalue from rv_parameter where key1id='%1' and "
                                           "key2id='CHILDFORM'")
                                .arg(id)),
                 id);
        // Both programs must sit under the same parent menu entry.
        QCOMPARE(
            m_s.scalar(QStringLiteral("select parentmenuid from rv_menuoption where programid='%1'").arg(id)),
            QStringLiteral("700"));
    }
    // upper() makes the report group compare the same whatever case it is stored in.
    QCOMPARE(m_s.scalar(QStringLiteral("select upper(reportgroup) from rv_pgm where programid='MPF'")),
             QStringLiteral("PGM2"));
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(tst_mpf)
#include "tst_mpf.moc"
