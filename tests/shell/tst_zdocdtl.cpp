// Document numbering as the administrator sets it: the document-type screen's example number for every
// sequence method, the numbers the documents then draw, the prefix sort, the sequence summary and the
// counter screen.

#include "edit_host_fixture.h"

#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/zdtl.h"
#include "modules/money/payables_receivables_rules.h"
#include "modules/production/issue_rules.h"
#include "modules/production/issueplan_rules.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/prodin_rules.h"
#include "modules/purchasing/purchase_documents_rules.h"
#include "modules/sales/sales_documents_rules.h"
#include "trustee/othertran_rules.h"
#include "shell/zdocdtl.h"
#include "shell/zdocdtl2.h"
#include "shell/document_numbering_rules.h"
#include "shell/zmainmenu.h"
#include "shell/zpass.h"
#include "shell/zseqdtl.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The entries below a menu of the menu bar, as "title > caption".
QStringList entries_below(QMenuBar *bar, const QString &title)
{
    // Every top-level action whose text equals the title exactly, including any & marker, and
    // which has a menu, adds its non-separator captions.
    QStringList entries;
    for (QAction *a : bar->actions()) {
        if (a->text() != title || !a->menu())
            continue;
        for (QAction *item : a->menu()->actions())
            if (!item->isSeparator())
                entries << item->text();
    }
    return entries;
}

} // namespace

// Tests for the document-type, sequence-summary and counter screens, and for the numbering helpers
// behind them.
class tst_zdocdtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void systemMenu_reachesTheAdministrationPrograms();
    void example_everyMethodWithAndWithoutPrefixes_data();
    void example_everyMethodWithAndWithoutPrefixes();
    void example_unknownMethodGivesThePrefixesAlone();
    void sort_ordersPairsAndMovesEmptyOnesToTheEnd();

    void savedMethod_isWhatTheNextDocumentDraws_data();
    void savedMethod_isWhatTheNextDocumentDraws();
    void sortLabel_sortsThePairsOnTheScreenAndTheSaveStoresThem();
    void fixedTypes_cannotChangeTheirPrefixes_data();
    void fixedTypes_cannotChangeTheirPrefixes();
    void fixedPrefixes_areThePrefixesTheDocumentScreensDrawWith();

    void summary_comparesMonthlySumsOfTheTypeWithStoredNumbers();
    void counter_cannotBeLoweredBelowANumberUsed();

private:
    std::unique_ptr<Tfrm_zdtl> openHost(const QString &program, Tdostatus command, const QString &filter);
    // A single session serves every test, so rows inserted by one test stay for those that follow.
    ScreenSession m_s;
};

void tst_zdocdtl::initTestCase()
{
    QVERIFY(m_s.start());
    register_login_forms();
}

void tst_zdocdtl::init()
{
    // Before each test the company prefix is reloaded from setup row 1 and must be WL, which the
    // examples below rely on.
    rvglobal1().setCompPfx(m_s.scalar(QStringLiteral("select prefix from setup where seqno=1")));
    QCOMPARE(rvglobal1().CompPfx(), QStringLiteral("WL"));
    m_s.boxes->clear();
}

void tst_zdocdtl::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

std::unique_ptr<Tfrm_zdtl> tst_zdocdtl::openHost(const QString &program, Tdostatus command,
                                                 const QString &filter)
{
    return open_edit_host(program, command, filter);
}

void tst_zdocdtl::systemMenu_reachesTheAdministrationPrograms()
{
    // The language C and the SUPERVISOR user fix which captions the menu is built with.
    dm_master1->LanguageID = QStringLiteral("C");
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    std::unique_ptr<Tfrm_zmainmenu> menu(make_form<Tfrm_zmainmenu>());
    menu->build_main_menu();
    const QStringList entries = entries_below(menu->MainMenu_apps, QStringLiteral("系统(&S)"));
    // Each caption is a menu text, then " - ", then the program id; a failure message lists every
    // entry, separated by |.
    for (const char *entry : {"系统参数设置 - SETPARM", "文档编号设置 - ZDOCDTL", "文档序号 - ZSEQDTL",
                              "会计期间 - ZPERDDTL", "会计科目 - ACCMAS", "修改密码 - ZPASS"})
        QVERIFY2(entries.contains(QString::fromUtf8(entry)), qPrintable(entries.join(QLatin1Char('|'))));
}

void tst_zdocdtl::example_everyMethodWithAndWithoutPrefixes_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("body");
    // 7 March 2026: yy 26, yyyy 2026, mm 03, dd 07
    const QList<std::pair<const char *, const char *>> methods = {
        {"yymm9999", "26030001"},
        {"yymm999", "2603001"},
        {"yy9999", "260001"},
        {"yy/9999", "26/0001"},
        {"yy-9999", "26-0001"},
        {"yyyy9999", "20260001"},
        {"yy99999", "2600001"},
        {"99999", "00001"},
        {"yymm99", "260301"},
        {"9999/yy", "0001/26"},
        {"yy/99999", "26/00001"},
        {"999999", "000001"},
        {"yymmdd9999", "2603070001"},
        {"yymmdd99999", "26030700001"},
        {"yymmdd999999", "260307000001"},
        {"yymmdd9999999", "2603070000001"},
        {"yymm99999", "260300001"},
        {"yymm999999", "2603000001"},
        {"yymm99999999", "260300000001"},
    };
    // This guards the list against drifting from the 19 non-empty methods that sequence_methods
    // offers.
    QCOMPARE(methods.size(), 19);
    for (const auto &[method, body] : methods)
        QTest::newRow(method) << QString::fromLatin1(method) << QString::fromLatin1(body);
}

void tst_zdocdtl::example_everyMethodWithAndWithoutPrefixes()
{
    QFETCH(QString, method);
    QFETCH(QString, body);
    const QDate date(2026, 3, 7);
    QCOMPARE(doc_number_example(method, QStringLiteral("PO"), false, QStringLiteral("WL"), false, date),
             body);
    QCOMPARE(doc_number_example(method, QStringLiteral("PO"), true, QStringLiteral("WL"), false, date),
             QStringLiteral("PO") + body);
    QCOMPARE(doc_number_example(method, QStringLiteral("PO"), false, QStringLiteral("WL"), true, date),
             QStringLiteral("WL") + body);
    // The document prefix follows the company prefix when both are used: WL, then PO, then the
    // body.
    QCOMPARE(doc_number_example(method, QStringLiteral("PO"), true, QStringLiteral("WL"), true, date),
             QStringLiteral("WLPO") + body);
    // the screen offers each method once, the three empty entries last
    const QStringList offered = sequence_methods();
    QCOMPARE(offered.count(method), 1);
    QCOMPARE(offered.size(), 22);
    QCOMPARE(offered.mid(19), QStringList({QString(), QString(), QString()}));
}

void tst_zdocdtl::example_unknownMethodGivesThePrefixesAlone()
{
    const QDate date(2026, 12, 31);
    QCOMPARE(doc_number_example(QString(), QStringLiteral("PO"), true, QStringLiteral("WL"), true, date),
             QStringLiteral("WLPO"));
    // A method that is not offered gives no body; with both prefixes off, the result is empty.
    QCOMPARE(doc_number_example(QStringLiteral("yyyymmdd"), QStringLiteral("PO"), false, QStringLiteral("WL"),
                                false, date),
             QString());
    // the day 29 of a "yymmdd" method holds nines: they stay date digits
    QCOMPARE(doc_number_example(QStringLiteral("yymmdd9999"), QString(), false, QString(), false,
                                QDate(2099, 9, 29)),
             QStringLiteral("9909290001"));
}

void tst_zdocdtl::sort_ordersPairsAndMovesEmptyOnesToTheEnd()
{
    // Thirty slots are used, and the result keeps that size, padded with empty pairs.
    QList<PrefixPair> pairs(30);
    pairs[0] = {QStringLiteral("SI"), QStringLiteral("receipt")};
    pairs[2] = {QStringLiteral("PO"), QStringLiteral("order")};
    pairs[3] = {QStringLiteral("ap"), QStringLiteral("payable")};
    pairs[5] = {QStringLiteral("PO"), QStringLiteral("order")}; // the same pair twice is kept once
    pairs[6] = {QString(), QStringLiteral("no prefix")};
    const QList<PrefixPair> sorted = sort_document_prefixes(pairs);
    QCOMPARE(sorted.size(), 30);
    QCOMPARE(sorted.at(0).prefix, QStringLiteral("")); // "##no prefix" sorts first
    // "ap" sorts ahead of "PO" even though 'a' has a higher character code than 'P', so the order
    // is not plain code order.
    QCOMPARE(sorted.at(1).prefix, QStringLiteral("ap"));
    QCOMPARE(sorted.at(2).prefix, QStringLiteral("PO"));
    QCOMPARE(sorted.at(3).prefix, QStringLiteral("SI"));
    QCOMPARE(sorted.at(3).description, QStringLiteral("receipt"));
    for (int i = 4; i < 30; ++i)
        QVERIFY2(sorted.at(i) == PrefixPair(), qPrintable(QString::number(i)));
}

void tst_zdocdtl::savedMethod_isWhatTheNextDocumentDraws_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("usePrefix");
    QTest::addColumn<QString>("useCoPrefix");
    QTest::addColumn<bool>("tooLong");
    // Only the first 19 entries are taken, leaving out the three empty ones.
    const QStringList methods = sequence_methods().mid(0, 19);
    // The four prefix-flag combinations are cycled through by row index.
    const char *flags[][2] = {{"Y", "N"}, {"N", "N"}, {"Y", "Y"}, {"N", "Y"}};
    for (int i = 0; i < methods.size(); ++i) {
        const char *use = flags[i % 4][0];
        const char *co = flags[i % 4][1];
        // company prefix, prefix and method take at most the 15 characters of a number
        const int length = methods.at(i).size() + (use[0] == 'Y' ? 2 : 0) + (co[0] == 'Y' ? 2 : 0);
        QTest::addRow("%s use %s co %s", qPrintable(methods.at(i)), use, co)
            << methods.at(i) << QString::fromLatin1(use) << QString::fromLatin1(co) << (length > 15);
    }
    // This row makes sure the over-length case is covered whatever flags the cycle gave that
    // method.
    QTest::addRow("too long") << QStringLiteral("yymmdd9999999") << QStringLiteral("Y") << QStringLiteral("Y")
                              << true;
}

void tst_zdocdtl::savedMethod_isWhatTheNextDocumentDraws()
{
    QFETCH(QString, method);
    QFETCH(QString, usePrefix);
    QFETCH(QString, useCoPrefix);
    QFETCH(bool, tooLong);
    // The stored method is kept so a refusal can be shown to leave it unchanged.
    const QString before = m_s.scalar(QStringLiteral("select seqmethod from rv_doc where docid='PO'"));
    // The flags are set in the table directly, because they are not on the form; the save must
    // carry them through.
    m_s.exec(QStringLiteral("update rv_doc set useprefix='%1', usecoprefix='%2' where docid='PO'")
                 .arg(usePrefix, useCoPrefix));
    // the counters start afresh (a counter that handed out numbers is never deleted)
    m_s.exec(QStringLiteral("update rv_seq set num = 0"));

    auto host = openHost(QStringLiteral("ZDOCDTL"), doEdit, QStringLiteral("DOCID='PO'"));
    auto *form = qobject_cast<Tfrm_zdocdtl *>(host->ChildForm());
    QVERIFY(form);
    QCOMPARE(host->windowTitle(), QStringLiteral("Document  Control"));
    form->ComboSeqMethod->setFocus();
    form->ComboSeqMethod->setCurrentIndex(form->ComboSeqMethod->findText(method));
    form->EditDocIncrement->setFocus(); // the method is taken when its control is left
    host->btn_ok->click();
    if (tooLong) {
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Error: Doc No. Length too long, Max=15!"));
        QCOMPARE(m_s.scalar(QStringLiteral("select seqmethod from rv_doc where docid='PO'")), before);
        // A refused save leaves the form open, so it is closed here.
        form->FormClose();
        return;
    }
    QCOMPARE(m_s.scalar(QStringLiteral("select seqmethod from rv_doc where docid='PO'")), method);
    // the hidden flags went through the edit unchanged
    QCOMPARE(m_s.scalar(QStringLiteral("select useprefix || usecoprefix from rv_doc where docid='PO'")),
             usePrefix + useCoPrefix);
    const QString example = m_s.scalar(QStringLiteral("select example from rv_doc where docid='PO'"));
    QCOMPARE(example, doc_number_example(method, QStringLiteral("PO"), usePrefix == QLatin1String("Y"),
                                         QStringLiteral("WL"), useCoPrefix == QLatin1String("Y"),
                                         QDate::currentDate()));
    // the next purchase order is numbered as the example shows (its counter starts afresh)
    QCOMPARE(new_document_no(QStringLiteral("PO"), QStringLiteral("PO"), QDate::currentDate()), example);
}

void tst_zdocdtl::sortLabel_sortsThePairsOnTheScreenAndTheSaveStoresThem()
{
    // Slot 3 is left null, so the sort has to close that gap.
    m_s.exec(QStringLiteral("update rv_doc set prefixid='SI', description='receipt', prefixid2='PO', "
                            "description2='order', prefixid3=null, description3=null, prefixid4='AP', "
                            "description4='payable' where docid='OTHERTRAN'"));
    // the voucher screen numbers with the first prefix of its type's row: its prefixes may be arranged
    auto host = openHost(QStringLiteral("ZDOCDTL"), doEdit, QStringLiteral("DOCID='OTHERTRAN'"));
    auto *form = qobject_cast<Tfrm_zdocdtl *>(host->ChildForm());
    QVERIFY(form);
    QVERIFY(form->GroupPrefix->isEnabled());
    QCOMPARE(form->LabelSortPrefix->toolTip(), QStringLiteral("Click to sort Document Prefix (Ascending)"));
    // Clicking the label sorts the pairs on the screen before anything is saved.
    click(form->LabelSortPrefix);
    QCOMPARE(form->EditPrefix.at(0)->text(), QStringLiteral("AP"));
    QCOMPARE(form->EditPrefix.at(1)->text(), QStringLiteral("PO"));
    QCOMPARE(form->EditPrefix.at(2)->text(), QStringLiteral("SI"));
    QCOMPARE(form->EditDescription.at(2)->text(), QStringLiteral("receipt"));
    // After the sort, the null slot ends up after the three prefixes.
    QVERIFY(form->EditPrefix.at(3)->text().isEmpty());
    host->btn_ok->click();
    // coalesce is needed because prefixid4 is now null, and concatenating a null in SQL gives null
    // for the whole string.
    QCOMPARE(m_s.scalar(QStringLiteral("select prefixid || prefixid2 || prefixid3 || coalesce(prefixid4, '') "
                                       "from rv_doc where docid='OTHERTRAN'")),
             QStringLiteral("APPOSI"));
    QCOMPARE(document_prefixes(QStringLiteral("OTHERTRAN")),
             QStringList({QStringLiteral("AP"), QStringLiteral("PO"), QStringLiteral("SI")}));
}

void tst_zdocdtl::fixedTypes_cannotChangeTheirPrefixes_data()
{
    QTest::addColumn<QString>("docId");
    QTest::addColumn<bool>("editable");
    // the payables and receivables screens, the other document screens and the system log number with
    // a prefix of their own
    for (const char *fixed : {"AP", "AR", "PO", "STOCKIN", "SALE", "ISSUE", "ZSYSLOG"})
        QTest::newRow(fixed) << QString::fromLatin1(fixed) << false;
    // the vouchers take the first prefix of their type's row; a type added by hand has no screen
    QTest::newRow("OTHERTRAN") << QStringLiteral("OTHERTRAN") << true;
    QTest::newRow("added by hand") << QStringLiteral("TSTFREE") << true;
}

void tst_zdocdtl::fixedTypes_cannotChangeTheirPrefixes()
{
    QFETCH(QString, docId);
    QFETCH(bool, editable);
    // A type missing from rv_doc, such as TSTFREE, is inserted first so there is a row to open.
    if (m_s.scalar(QStringLiteral("select count(*) from rv_doc where docid='%1'").arg(docId))
        == QLatin1String("0"))
        m_s.exec(
            QStringLiteral("insert into rv_doc (docid, typeid, prefixid, seqmethod, useprefix, usecoprefix) "
                           "values ('%1', 'A', 'TF', 'yymm9999', 'Y', 'N')")
                .arg(docId));
    auto host = openHost(QStringLiteral("ZDOCDTL"), doEdit, QStringLiteral("DOCID='%1'").arg(docId));
    auto *form = qobject_cast<Tfrm_zdocdtl *>(host->ChildForm());
    QVERIFY(form);
    QCOMPARE(form->GroupPrefix->isEnabled(), editable);
    // Whether or not the prefixes are fixed, the sequence method stays editable.
    QVERIFY(form->ComboSeqMethod->isEnabled());
    form->FormClose();
    auto view = openHost(QStringLiteral("ZDOCDTL"), doView, QStringLiteral("DOCID='%1'").arg(docId));
    // In view mode the prefix group is disabled for every type.
    QVERIFY(!qobject_cast<Tfrm_zdocdtl *>(view->ChildForm())->GroupPrefix->isEnabled());
}

void tst_zdocdtl::fixedPrefixes_areThePrefixesTheDocumentScreensDrawWith()
{
    // Every document definition of the modules: the prefix its screen draws a number with is the one
    // the document-type screen keeps.
    const QList<TDocumentDefinition> definitions = {po_document(),
                                                    stockin_document(),
                                                    so_document(),
                                                    sale_document(nullptr),
                                                    issueplan_document(),
                                                    issue_document(),
                                                    issueprod_document(),
                                                    prodin_document(),
                                                    money_document(payable_kind(), nullptr),
                                                    money_document(receivable_kind(), nullptr),
                                                    othertran_document()};
    // Each module's prefix must equal the one the document-type screen keeps fixed for that
    // program.
    for (const TDocumentDefinition &d : definitions)
        QVERIFY2(fixed_document_prefix(d.ProgramId) == d.Prefix,
                 qPrintable(d.ProgramId + QStringLiteral(": ") + d.Prefix));
    // and the numbering accepts each of them for its shipped type
    for (const TDocumentDefinition &d : definitions)
        if (!d.Prefix.isEmpty())
            QVERIFY2(document_prefixes(d.ProgramId).contains(d.Prefix), qPrintable(d.ProgramId));
    QVERIFY(document_prefixes(QStringLiteral("ZSYSLOG"))
                .contains(fixed_document_prefix(QStringLiteral("ZSYSLOG"))));
}

void tst_zdocdtl::summary_comparesMonthlySumsOfTheTypeWithStoredNumbers()
{
    // A type numbered per day, with the company prefix in front, counting its log entries.
    m_s.exec(QStringLiteral("insert into rv_doc (docid, typeid, prefixid, prefixid2, seqmethod, useprefix, "
                            "usecoprefix, tablename, numname, datename) values ('TSTLOG', 'T', 'TA', 'TB', "
                            "'yymmdd9999', 'Y', 'Y', 'RV_SYSLOG', 'KEYNO', 'ISSUEDATE')"));
    // Each counter row gets a key from genkeyno and holds one month and day of the year 2025.
    auto counter = [&](const char *type, const char *prefix, int month, int day, int num) {
        m_s.exec(
            QStringLiteral("insert into rv_seq (keyno, typeid, prefixid, yearno, monthno, dayno, num) "
                           "values ((select tkeyno from genkeyno('genno')), '%1', '%2', 2025, %3, %4, %5)")
                .arg(QLatin1String(type), QLatin1String(prefix))
                .arg(month)
                .arg(day)
                .arg(num));
    };
    counter("T", "TA", 3, 1, 5);
    counter("T", "TA", 3, 2, 7); // March: 12 numbers over two days
    counter("T", "TA", 4, 9, 2);
    // This row is counted under type A, so the summary of type T leaves its 90 out.
    counter("A", "TA", 3, 1, 90); // another type with the same prefix is not this one's
    auto entry = [&](const QString &number, const char *date) {
        m_s.exec(QStringLiteral("insert into rv_syslog (keyno, issuedate) values ('%1', '%2')")
                     .arg(number, QLatin1String(date)));
    };
    // This makes 11 March numbers: 1 to 5 on day 01 and 6 to 11 on day 02, such as WLTA2503010001
    // and WLTA2503020011.
    for (int i = 1; i <= 11; ++i)
        entry(QStringLiteral("WLTA25030%1%2").arg(i <= 5 ? 1 : 2).arg(i, 4, 10, QLatin1Char('0')),
              "2025-03-05");
    entry(QStringLiteral("WLTA2504090001"), "2025-04-09");
    entry(QStringLiteral("WLTA2504090002"), "2025-04-09");
    entry(QStringLiteral("WLTB2504090001"), "2025-04-09"); // another prefix
    entry(QStringLiteral("WLTAX"), "2025-04-09");          // no digit after the prefix

    Tfrm_zdocdtl2 dialog;
    dialog.KeyValue = QStringLiteral("TSTLOG");
    dialog.SetupForm();
    QCOMPARE(dialog.ShowFlag, QStringLiteral("Y"));
    QVERIFY(!dialog.btn_ok->isVisible());
    QCOMPARE(dialog.EditSeqMethod->text(), QStringLiteral("yymmdd9999"));
    QCOMPARE(dialog.ComboPrefix->count(), 30);
    // The summary fills only once a prefix is chosen, so the year is set before the choice.
    QCOMPARE(dialog.ListSummary->topLevelItemCount(), 0); // nothing before a prefix is chosen
    dialog.SpinYear->setValue(2025);
    // Index 0 holds TA, the type's first prefix.
    dialog.ComboPrefix->setCurrentIndex(0);
    QCOMPARE(dialog.ListSummary->topLevelItemCount(), 2);
    auto line = [&](int row) {
        QStringList texts;
        for (int c = 0; c < 5; ++c)
            texts << dialog.ListSummary->topLevelItem(row)->text(c);
        return texts.join(QLatin1Char(';'));
    };
    // The columns are prefix, month, the counters' sum, the numbers found, and a status. In March
    // the counters give 5+7=12 against 11 numbers found, hence the warning.
    QCOMPARE(line(0), QStringLiteral("TA;3;12;11;Warning"));
    QCOMPARE(line(1), QStringLiteral("TA;4;2;2;OK"));
    // 14 is the sum of the counters (12+2); 13 is the numbers found (11+2). The TB number and
    // WLTAX are not counted.
    QCOMPARE(dialog.LabelTotalUsed->text(), QStringLiteral("14"));
    QCOMPARE(dialog.LabelTotalTransaction->text(), QStringLiteral("13"));

    Tfrm_zdocdtl2 none;
    none.SetupForm();
    // Without a KeyValue the dialog does not show.
    QCOMPARE(none.ShowFlag, QStringLiteral("N"));
}

void tst_zdocdtl::counter_cannotBeLoweredBelowANumberUsed()
{
    m_s.exec(
        QStringLiteral("insert into rv_doc (docid, typeid, prefixid, seqmethod, useprefix, usecoprefix, "
                       "tablename, numname, datename) values ('TSTCNT', 'T', 'TC', 'yymm9999', 'Y', 'N', "
                       "'RV_SYSLOG', 'KEYNO', 'ISSUEDATE')"));
    const QString key = m_s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')"));
    // The counter for June 2025 stands at 9.
    m_s.exec(QStringLiteral("insert into rv_seq (keyno, typeid, prefixid, yearno, monthno, dayno, num) "
                            "values ('%1', 'T', 'TC', 2025, 6, 0, 9)")
                 .arg(key));
    // The June numbers in use are 3 and 7; the 9 belongs to July, so the highest June number used
    // is 7.
    for (const char *number : {"TC25060003", "TC25060007", "TC25070009"})
        m_s.exec(QStringLiteral("insert into rv_syslog (keyno, issuedate) values ('%1', '2025-06-10')")
                     .arg(QLatin1String(number)));
    const QString filter = QStringLiteral("KEYNO='%1'").arg(key);

    struct Case
    {
        const char *typed;
        bool stored;
    };
    // The cases run in order: 6 is refused while the counter is still 9, then 7 and 12 are stored
    // one after the other.
    for (const Case &c : {Case{"6", false}, Case{"7", true}, Case{"12", true}}) {
        m_s.boxes->clear();
        // A fresh host is opened for each case, because a successful save ends the edit.
        auto host = openHost(QStringLiteral("ZSEQDTL"), doEdit, filter);
        auto *form = qobject_cast<Tfrm_zseqdtl *>(host->ChildForm());
        QVERIFY(form);
        QCOMPARE(host->windowTitle(), QStringLiteral("Document  Sequence Control"));
        // In the edit the prefix cannot be changed; only the counter can.
        QVERIFY(!form->EditPrefixID->isEnabled());
        QVERIFY(form->EditNum->isEnabled());
        type_into(form->EditNum, QString::fromLatin1(c.typed));
        host->btn_ok->click();
        if (c.stored) {
            QCOMPARE(m_s.scalar(QStringLiteral("select num from rv_seq where ") + filter),
                     QString::fromLatin1(c.typed));
        } else {
            QCOMPARE(
                m_s.boxes->last_text(),
                QStringLiteral("Error: Last Sequence cannot be lower than the highest number used (7)!"));
            QCOMPARE(m_s.scalar(QStringLiteral("select num from rv_seq where ") + filter),
                     QStringLiteral("9"));
            form->FormClose();
        }
    }
    auto view = openHost(QStringLiteral("ZSEQDTL"), doView, filter);
    // In view mode the counter field is disabled.
    QVERIFY(!qobject_cast<Tfrm_zseqdtl *>(view->ChildForm())->EditNum->isEnabled());
}

QTEST_MAIN(tst_zdocdtl)
#include "tst_zdocdtl.moc"
