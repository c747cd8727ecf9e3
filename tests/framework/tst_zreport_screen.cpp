// The report-screen base: its statement pieces, the page-count pattern of the engine, and a small screen
// on it against a real server: defaults and parameters, print buttons held back until a query ran, the
// count in the status bar, and a failed request leaving the screen usable with the rows it had.

#include "support/screen_fixture.h"

#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/ui_language.h"
#include "framework/zreport_screen.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

// GridFields pairs each field with a column width as name:width, in the same order as GridTitles.
// DateRefused is the one message expected when the dates are refused.
TReportScreenDef probe_definition()
{
    TReportScreenDef def;
    def.ReportName = QStringLiteral("测试报表");
    def.DateRefused = QStringLiteral("测试日期设置不对!");
    def.QuerySort = QStringList{QStringLiteral("itemno")};
    def.GridTitles = QStringLiteral("编号,名称");
    def.GridFields = QStringLiteral("itemno:80,cname:100");
    return def;
}

// The smallest screen on the base: an item-code criterion, a print button and the export.
class Tfrm_probe : public Tfrm_zreport_screen
{
public:
    // addCriterion order (code with default "A", then from and to dates) is the order ApplyParams
    // takes its values in. The criteriaRow and criteriaStrip order is what the focus-chain test
    // walks.
    Tfrm_probe()
        : Tfrm_zreport_screen(probe_definition())
    {
        Edit_Code = edit("Edit_Code");
        btn_Print = printButton("打印", [this] { ++printed; });
        exportButton();
        criteriaRow({"物品编号", Edit_Code, "日期", FromBookDate, "到", ToBookDate});
        criteriaStrip({btn_Query, btn_Print, btn_DataToExcel});
        addCriterion(Edit_Code, QStringLiteral("A"));
        addCriterion(FromBookDate);
        addCriterion(ToBookDate);
    }
    QLineEdit *Edit_Code = nullptr;
    QPushButton *btn_Print = nullptr;
    // When set, it replaces the item-code statement, so a test can force a given row count or a
    // server error.
    QString sql;
    // Counts presses of the print button.
    int printed = 0;

protected:
    // A prefix match on the trimmed code, for example " A " becomes like 'A%'. An empty code
    // becomes '%' and matches every item.
    QString querySql() const override
    {
        return sql.isEmpty() ? QStringLiteral("select itemno, cname from qxitem where itemno like ")
                                   + quoted_str(Edit_Code->text().trimmed() + QLatin1Char('%'))
                             : sql;
    }
};

} // namespace

class tst_zreport_screen : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statementPieces_data();
    void statementPieces();
    void datesOk();
    void pageSet_patternOrEnglish();
    void screen_defaultsParametersAndTabOrder();
    void screen_queryEnablesPrintingAndCounts();
    void screen_failedRequestKeepsRowsAndPanel();
    void screen_badDatesSendNothing();
    void screen_exportDialogSpeaksTheSessionsLanguage_data();
    void screen_exportDialogSpeaksTheSessionsLanguage();

private:
    Tfrm_probe *openProbe();
    ScreenSession m_s;
};

void tst_zreport_screen::init()
{
    // A session is started for every test, and cleanup has nothing to undo.
    QVERIFY(m_s.start());
}

void tst_zreport_screen::cleanup() {}

// Date ranges are written as MM/DD/YYYY. ToDateMidnight ends at 01/31 00:00 inclusive, while
// WholeToDate uses < the next day (02/01) so all of the 31st is included. Like values are trimmed
// and wrapped in %, blank ones are dropped, and quotes are doubled ('%O''Neil%').
void tst_zreport_screen::statementPieces_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    const QDate from(2024, 1, 1), to(2024, 1, 31);
    QTest::newRow("to date at midnight")
        << report_date_range_sql(QStringLiteral("h.bookdate"), from, to, TReportRangeEnd::ToDateMidnight)
        << QStringLiteral(" h.bookdate>='01/01/2024 00:00:00' and h.bookdate<='01/31/2024 00:00:00'");
    QTest::newRow("whole last day")
        << report_date_range_sql(QStringLiteral("h.bookdate"), from, to, TReportRangeEnd::WholeToDate)
        << QStringLiteral(" h.bookdate>='01/01/2024 00:00:00' and h.bookdate<'02/01/2024 00:00:00'");
    QTest::newRow("likes: trimmed, quoted, empty ones left out")
        << report_like_conditions({{QStringLiteral(" and a like "), QStringLiteral(" x ")},
                                   {QStringLiteral(" and b like "), QStringLiteral("   ")},
                                   {QStringLiteral(" and c like "), QStringLiteral("O'Neil")}})
        << QStringLiteral(" and a like '%x%' and c like '%O''Neil%'");
    QTest::newRow("no likes") << report_like_conditions({{QStringLiteral(" and a like "), QString()}})
                              << QString();
    QTest::newRow("title") << report_range_title(from, to, QStringLiteral("报表"))
                           << QStringLiteral(" 从2024/01/01 到 2024/01/31 报表 ");
}

void tst_zreport_screen::statementPieces()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(sql, expected);
}

// Today is passed in so the cases do not depend on the clock. Spans up to 8000 days pass and 8001
// fail, as does an end before the start or a null start.
void tst_zreport_screen::datesOk()
{
    const QDate today(2024, 6, 1);
    const struct
    {
        QDate from, to;
        bool ok;
    } cases[] = {{today, today, true},
                 {today.addDays(-8000), today, true},
                 {today.addDays(-8001), today, false},
                 {today, today.addDays(-1), false},
                 {QDate(), today, false}};
    for (const auto &c : cases)
        QVERIFY2(report_dates_ok(c.from, c.to, today) == c.ok, qPrintable(c.from.toString(Qt::ISODate)));
}

// A PageSet item with a pattern fills %1 with the page and %2 with the page count. An empty
// pattern falls back to "Page 1 of 1". Prepare must run before pageCount is read.
void tst_zreport_screen::pageSet_patternOrEnglish()
{
    TBandReport r;
    r.PageFooter.HeightMm = 7;
    r.PageFooter.add(TReportItemKind::PageSet, QStringLiteral("cn"), QRectF(0, 0, 50, 5),
                     QStringLiteral("第%1页共 %2页"));
    r.PageFooter.add(TReportItemKind::PageSet, QStringLiteral("en"), QRectF(60, 0, 50, 5), QString());
    r.Prepare();
    QCOMPARE(r.pageCount(), 1);
    QCOMPARE(r.itemText(*r.PageFooter.item(QStringLiteral("cn")), -1, -1, 0), QStringLiteral("第1页共 1页"));
    QCOMPARE(r.itemText(*r.PageFooter.item(QStringLiteral("en")), -1, -1, 0), QStringLiteral("Page 1 of 1"));
}

Tfrm_probe *tst_zreport_screen::openProbe()
{
    auto *f = make_form<Tfrm_probe>();
    // Defaults are loaded before showing: "A" for the code, the month's first day and today for
    // the dates.
    f->LoadDefaultParams();
    f->show();
    return f;
}

void tst_zreport_screen::screen_defaultsParametersAndTabOrder()
{
    Tfrm_probe *f = openProbe();
    QCOMPARE(f->Edit_Code->text(), QStringLiteral("A"));
    QCOMPARE(f->FromBookDate->date(), month_start(QDate::currentDate()));
    QCOMPARE(f->ToBookDate->date(), QDate::currentDate());
    QCOMPARE(f->PanelRptName->text(), QStringLiteral("测试报表"));
    QCOMPARE(f->windowTitle(), QStringLiteral("测试报表"));

    // Values are applied in addCriterion order: code, from, to.
    f->ApplyParams({QStringLiteral("B"), QDate(2024, 2, 3), QDate(2024, 2, 4)});
    QCOMPARE(f->Edit_Code->text(), QStringLiteral("B"));
    QCOMPARE(f->FromBookDate->date(), QDate(2024, 2, 3));
    QCOMPARE(f->ToBookDate->date(), QDate(2024, 2, 4));

    // the focus chain walks the panel row by row, the strip last (labels and inner parts passed over)
    const QList<QWidget *> chain{f->Edit_Code, f->FromBookDate, f->ToBookDate,
                                 f->btn_Query, f->btn_Print,    f->btn_DataToExcel};
    // From each widget, the walk skips widgets that take no focus and the inner parts of that
    // widget, such as a date edit's line edit. Reaching a child of the expected widget also
    // counts.
    for (int k = 1; k < chain.size(); ++k) {
        QWidget *next = chain.at(k - 1)->nextInFocusChain();
        while (next != chain.at(k - 1)
               && (next->focusPolicy() == Qt::NoFocus || chain.at(k - 1)->isAncestorOf(next)))
            next = next->nextInFocusChain();
        QVERIFY2(next == chain.at(k) || chain.at(k)->isAncestorOf(next),
                 qPrintable(chain.at(k)->objectName()));
    }
}

// Print and export stay disabled until a query has run. With the code cleared, the row count
// equals the whole qxitem table. The status bar groups the count with English separators, for
// example 1234 shows as "记录数=1,234".
void tst_zreport_screen::screen_queryEnablesPrintingAndCounts()
{
    const int items = m_s.scalar(QStringLiteral("select count(*) from qxitem")).toInt();
    QVERIFY(items > 0);
    Tfrm_probe *f = openProbe();
    QVERIFY(!f->btn_Print->isEnabled() && !f->btn_DataToExcel->isEnabled());
    f->Edit_Code->clear();
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), items);
    QCOMPARE(f->StatusBar_rpt->currentMessage(),
             QStringLiteral("记录数=") + QLocale(QLocale::English).toString(items));
    QVERIFY(f->btn_Print->isEnabled() && f->btn_DataToExcel->isEnabled() && f->P_input->isEnabled());
    QCOMPARE(f->Grid_Master->columnTitle(0), QStringLiteral("编号"));
    click(f->btn_Print);
    QCOMPARE(f->printed, 1);

    f->Edit_Code->setText(QStringLiteral("no such item"));
    click(f->btn_Query);
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=0"));
    QVERIFY(f->btn_Print->isEnabled()); // an empty answer still prints
}

// After two rows are loaded, a failing statement must show its error while keeping the panel
// enabled, the grid bound to the same table, the old count and export enabled.
void tst_zreport_screen::screen_failedRequestKeepsRowsAndPanel()
{
    Tfrm_probe *f = openProbe();
    f->Edit_Code->clear();
    f->sql = QStringLiteral("select first 2 itemno, cname from qxitem order by itemno");
    click(f->btn_Query);
    QCOMPARE(f->table()->RecordCount(), 2);

    f->sql = QStringLiteral("select no_such_column from qxitem");
    m_s.boxes->clear();
    click(f->btn_Query);
    QVERIFY(!m_s.boxes->last_text().isEmpty()); // the request error was shown
    QVERIFY(f->P_input->isEnabled());
    QCOMPARE(f->Grid_Master->dataSet(), f->table());
    QCOMPARE(f->StatusBar_rpt->currentMessage(), QStringLiteral("记录数=2"));
    QVERIFY(f->btn_DataToExcel->isEnabled());
}

// The refused dates must stop the query before it is sent: only the DateRefused box appears, with
// no request error, and the print buttons stay disabled.
void tst_zreport_screen::screen_badDatesSendNothing()
{
    Tfrm_probe *f = openProbe();
    f->sql = QStringLiteral("select no_such_column from qxitem"); // would raise a request error if sent
    f->FromBookDate->setDate(QDate::currentDate());
    f->ToBookDate->setDate(QDate::currentDate().addDays(-1));
    m_s.boxes->clear();
    click(f->btn_Query);
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("测试日期设置不对!"));
    QVERIFY(!f->btn_Print->isEnabled() && !f->btn_DataToExcel->isEnabled());
}

void tst_zreport_screen::screen_exportDialogSpeaksTheSessionsLanguage_data()
{
    QTest::addColumn<QString>("language");
    // Besides the title, the texts come from Qt's own file dialog, so the Chinese row needs Qt's
    // shipped translation.
    QTest::addColumn<QStringList>("seen"); // title, the folder's label, the name's label, the buttons
    // Titled as every export's dialog is; Qt's own texts from its shipped Chinese translation.
    QTest::newRow("Chinese session") << "C"
                                     << QStringList{"导出", "查找范围：", "文件名称(&N)：", "保存(&S)",
                                                    "取消"};
    QTest::newRow("English session") << "E"
                                     << QStringList{"Export", "Look in:", "File &name:", "&Save", "Cancel"};
}

// The scope guard switches Qt's texts back to English even when a check returns early, so later
// tests see English dialogs.
void tst_zreport_screen::screen_exportDialogSpeaksTheSessionsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, seen);
    const MessageLanguage session(language);
    QVERIFY2(use_qt_texts_in_language(language), "qt6-translations-l10n is not installed");
    const auto english = qScopeGuard([] { use_qt_texts_in_language(QStringLiteral("E")); });
    Tfrm_probe *f = openProbe();
    f->Edit_Code->clear();
    f->sql = QStringLiteral("select first 1 itemno, cname from qxitem order by itemno");
    click(f->btn_Query);
    QVERIFY(f->btn_DataToExcel->isEnabled());

    // The real dialog: what it shows is noted, then the clerk cancels it.
    QStringList shown;
    // click blocks while the export dialog runs modally, so a 10 ms timer polls for it, reads the
    // texts by Qt's internal object names, and closes it with Escape. The QCOMPAREs are made only
    // after click returns.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        watch.stop();
        shown << dialog->windowTitle() << dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"))->text()
              << dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text();
        const auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        shown << buttons->button(QDialogButtonBox::Save)->text()
              << buttons->button(QDialogButtonBox::Cancel)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    watch.start(10);
    click(f->btn_DataToExcel);
    QCOMPARE(shown, seen);
    // Escape must have closed the dialog, leaving no modal window behind.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(tst_zreport_screen)
#include "tst_zreport_screen.moc"
