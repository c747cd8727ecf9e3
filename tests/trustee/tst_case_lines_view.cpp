/*
 * Tests that the case list of program TJOB shows a trustee case's lines through a TCaseLinesView,
 * with formatted cells and footer totals, and shows the raw detail rows when no view is set.
 * initTestCase builds everything once on the fixture's database: a TJCL table of case lines, the
 * TJOB list parameters and two cases with their lines. Each test opens a fresh list through
 * openList, and cleanup deletes it. init installs the trustee list views again before every test,
 * because withoutTheView_theListShowsTheRawLines removes the view set for JOBCASE_N.
 */
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/zlst_n.h"
#include "trustee/case_lines_view.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

class tst_case_lines_view : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void caseList_linesShownFormattedWithTotals();
    void withoutTheView_theListShowsTheRawLines();

private:
    void exec(const QString &sql);
    void openList();

    std::unique_ptr<DataModuleFixture> m_fx;
    MessageBoxAnswerer *m_boxes = nullptr;
    Tfrm_zlst_n *m_list = nullptr;
};

// Runs the statement on the fixture's direct connection and commits at once, so the rows are
// visible outside this connection's transaction. A failing statement fails the test with the
// database's message followed by the statement.
void tst_case_lines_view::exec(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_case_lines_view::initTestCase()
{
    m_boxes = new MessageBoxAnswerer;
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    // the lines of a trustee case as the case list reads them
    exec(QStringLiteral("create table TJCL (KEYNO varchar(15), SEQNO integer, CREDITORID varchar(10), "
                        "CREDITORNAME varchar(60), SOAAMOUNT double precision, "
                        "SOAPERCENTDISP double precision, "
                        "PREDIV varchar(1), PODRETURNED varchar(1), PODAMOUNT double precision, "
                        "PODPERCENTDISP double precision, PREAMOUNT double precision, "
                        "PREPERCENTDISP double precision, TOTALPAIDDISP double precision, "
                        "TOTALRESERVEDISP double precision)"));
    // The table is created here by the test, so without this grant WOLAN could not read or change
    // it.
    exec(QStringLiteral("grant select, insert, update, delete on TJCL to WOLAN"));
    // CHILDFORM JOBCASE_N picks the lines view, and the second test clears that view under this
    // name. MASTERFILTER is the search column the list falls back to without a view. F12CAPTION
    // shows only without the view.
    const QList<QPair<QString, QString>> caseParams = {
        {"FORMCAPTION", "Cases"},
        {"MASTERTABLE", "JOBCASE"},
        {"MASTERSELECTCOL", "keyno,courtno,caseno,clientname,status"},
        {"MASTERFILTER", "clientname"},
        {"DETAILTABLE", "TJCL"},
        {"DETAILSELECTCOL", "*"},
        {"LINKFIELD", "keyno"},
        {"CHILDFORM", "JOBCASE_N"},
        {"F9CAPTION", "Nine"},
        {"F12CAPTION", "Twelve"},
    };
    for (const auto &p : caseParams)
        exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TJOB', '%1', '%2')")
                 .arg(p.first, p.second));
    exec(QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS) values "
                        "('J1', 'HCB1', 'C77', 'CHAN', 'O')"));
    exec(QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS) values "
                        "('J2', 'HCB2', 'C78', 'WONG', 'O')"));
    // J1 has three lines and J2 has one. J1's second line has PREDIV 'Y', and its third has no
    // name and no statement amount, to test empty and null cells.
    const char *const caseLines[] = {
        "'J1', 1, 'CR1', 'First Bank', 1234567.891, 12.5, 'N', 'Y', 1000, 40, 0, 0, 250.256, 10",
        "'J1', 2, 'CR2', 'Second Bank', 5, 0.004, 'Y', 'N', 500, 60, 500, 100, -1234.5, 0",
        "'J1', 3, 'CR3', NULL, NULL, 87.5, 'N', 'N', 250.5, 20, 0, 0, 0, 0",
        "'J2', 1, 'CR9', 'Ninth Bank', 99, 100, 'N', 'N', 99, 100, 0, 0, 0, 0",
    };
    for (const char *line : caseLines)
        exec(QStringLiteral("insert into TJCL values (%1)").arg(QLatin1String(line)));
}

void tst_case_lines_view::init()
{
    install_trustee_list_views();
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYY"));
    // Twelve captions, one for each of the twelve keys granted on the line above.
    rvglobal1().setPgmFunList(QStringLiteral("Help,New,Edit,Del,Status,View,Copy,Print,Nine,,,Close case"));
    // Drops answers and boxes left over from the previous test.
    m_boxes->clear();
}

void tst_case_lines_view::cleanup()
{
    delete m_list;
    m_list = nullptr;
}

void tst_case_lines_view::openList()
{
    // ProgramID must be set before LoadNewListParameters, which reads the RV_PARAMETER rows stored
    // under that key. The buttons are updated from those parameters afterwards.
    m_list = make_form<Tfrm_zlst_n>();
    m_list->ProgramID = QStringLiteral("TJOB");
    m_list->LoadNewListParameters();
    m_list->UpdateNewListButtons();
}

void tst_case_lines_view::caseList_linesShownFormattedWithTotals()
{
    openList();
    // the function key of a case list keeps its own caption and hint
    QCOMPARE(m_list->btn_F12->text(), QStringLiteral("F12"));
    QCOMPARE(m_list->btn_F12->toolTip(), QString());
    QCOMPARE(m_list->btn_F9->text(), QStringLiteral("Nine"));
    QCOMPARE(m_list->Grid_master->GridColumnFieldname, QStringLiteral("caseno"));
    auto *view = dynamic_cast<TCaseLinesView *>(m_list->LinesView());
    QVERIFY(view);
    TdbOClientDataset *display = view->DisplayLines();
    QVERIFY(display);
    QCOMPARE(m_list->Grid_detail->dataSet(), display);
    QVERIFY(m_list->Grid_footer->isVisibleTo(m_list));

    // With the view the quick search runs on caseno, not the MASTERFILTER column, and matches
    // "C77" regardless of case.
    m_list->Edit_search->setText(QStringLiteral("c77"));
    m_list->btn_quicksearchClick();
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    QCOMPARE(master->RecordCount(), 1);
    QCOMPARE(master->FieldByName(QStringLiteral("KEYNO"))->asString(), QStringLiteral("J1"));

    TKWDBGrid *grid = m_list->Grid_detail;
    QCOMPARE(display->RecordCount(), 3);
    // A field without a column yields a readable text, so the comparison fails clearly instead of
    // reading column -1.
    const auto cell = [&](int row, const char *field) {
        const int column = grid->columnOfField(QLatin1String(field));
        return column < 0 ? QStringLiteral("<no column>") : grid->displayText(row, column);
    };
    // Sorted by SEQNO so that rows 0 to 2 are the lines numbered 1 to 3.
    display->SortBy(QStringLiteral("seqno"));
    struct Expected
    {
        int row;
        const char *field;
        const char *text;
    };
    // Amounts get two decimals and thousands separators and are padded to at least eight
    // characters, e.g. 12.5 gives "   12.50". A null amount shows as 0.00 and a null name as
    // empty.
    const Expected cells[] = {
        {0, "creditorname", "First Bank"}, {0, "soaamount", "1,234,567.89"},
        {0, "soapercentdisp", "   12.50"}, {0, "totalpaiddisp", "  250.26"},
        {1, "soaamount", "    5.00"},      {1, "soapercentdisp", "    0.00"},
        {1, "totalpaiddisp", "-1,234.50"}, {1, "prediv", "Y"},
        {2, "soaamount", "    0.00"},      {2, "creditorname", ""},
    };
    for (const Expected &e : cells)
        QCOMPARE(cell(e.row, e.field), QString::fromUtf8(e.text));

    // totals of the columns as shown; lines paid before the dividend stay out of the proof of debt
    const QPair<const char *, const char *> footers[] = {
        {"soaamount", "1,234,572.89"}, {"soapercentdisp", "100.00"},  {"podamount", "1,250.50"},
        {"podpercentdisp", "60.00"},   {"preamount", "500.00"},       {"prepercentdisp", "100.00"},
        {"totalpaiddisp", "-984.24"},  {"totalreservedisp", "10.00"}, {"creditorname", ""},
    };
    for (const auto &f : footers)
        QCOMPARE(m_list->DetailFooterText(QLatin1String(f.first)), QLatin1String(f.second));

    // the display follows the current case
    m_boxes->queue_answers({mrYes});
    m_list->RequestTabControlChange(1);
    // Moving the master to J2 refills the display with J2's single line, and its footer total
    // becomes 99.00.
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("J2")));
    QCOMPARE(display->RecordCount(), 1);
    QCOMPARE(cell(0, "creditorid"), QStringLiteral("CR9"));
    QCOMPARE(m_list->DetailFooterText(QStringLiteral("podamount")), QStringLiteral("99.00"));
}

void tst_case_lines_view::withoutTheView_theListShowsTheRawLines()
{
    // Removes the view registered for the list's child form before opening, so the list falls back
    // to its plain detail dataset.
    Tfrm_zlst_n::setLinesView(QStringLiteral("JOBCASE_N"), nullptr);
    openList();
    QVERIFY(!m_list->LinesView());
    QCOMPARE(m_list->Grid_detail->dataSet(), m_fx->m1->cds_DetailList);
    QVERIFY(!m_list->Grid_footer->isVisibleTo(m_list));
    // Without the view the search column, the F12 caption and the footer come from the list
    // parameters alone.
    QCOMPARE(m_list->Grid_master->GridColumnFieldname, QStringLiteral("clientname"));
    QCOMPARE(m_list->btn_F12->text(), QStringLiteral("Twelve"));
    m_boxes->queue_answers({mrYes});
    m_list->RequestTabControlChange(1);
    QVERIFY(m_fx->m1->cds_MasterList->Locate(QStringLiteral("KEYNO"), QStringLiteral("J1")));
    QCOMPARE(m_fx->m1->cds_DetailList->RecordCount(), 3);
    QCOMPARE(m_list->DetailFooterText(QStringLiteral("podamount")), QString());
}

QTEST_MAIN(tst_case_lines_view)
#include "tst_case_lines_view.moc"
