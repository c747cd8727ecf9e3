// A trustee clerk's missing-income round through the letter launcher: the batch screen opens from its
// button, the cases due are loaded, one is left out, the others recorded as reminded and their letters
// printed as one batch; the next day's load no longer offers them, the list shows the recorded letters
// and its workbook holds the one the clerk ticks.

#include "support/screen_fixture.h"

#include "framework/form_registry.h"
#include "framework/report_output.h"
#include "trustee/letter2.h"
#include "trustee/miletter.h"
#include "trustee/register_letter_forms.h"
#include "trustee/register_mi_forms.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class tst_missing_income_letters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void launcher_due_record_print_list_workbook();

private:
    QString q(const QString &sql) const { return m_s.scalar(sql); }
    ScreenSession m_s;
    QTemporaryDir m_dir;
    int m_pages = 0;
    QStringList m_opened;
};

void tst_missing_income_letters::initTestCase()
{
    QVERIFY(m_s.start());
    register_framework_forms();
    register_letter_forms();
    register_mi_forms();
    m_s.exec(QStringLiteral(
        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('MICLERK', 'Letters', 1, 'O')"));
    m_s.exec(
        QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION4, FUNCTION6, FUNCTION8) "
                       "values ('MICLERK', 'MILETTER', 'Y', 'Y', 'Y', 'Y')"));
    rvglobal1().setUserCode(QStringLiteral("MICLERK"));
    for (const char *values : {"('SM1', 'HCB0601/2020', '601/2020', 'FIRST BANKRUPT', 'O', '2020-02-03')",
                               "('SM2', 'HCB0602/2021', '602/2021', 'SECOND BANKRUPT', 'O', '2021-05-06')",
                               "('SM3', 'HCB0603/2022', '603/2022', 'THIRD BANKRUPT', 'O', '2022-08-09')"})
        m_s.exec(QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, BOOKDATE) "
                                "values ")
                 + QString::fromLatin1(values));
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        m_pages = pages.pageCount();
        write_report_pdf(pages, m_dir.filePath(QStringLiteral("letters.pdf")), QStringLiteral("letters"));
    });
    Tfrm_miletter::setFileOpener([this](const QString &file) { m_opened << file; });
}

void tst_missing_income_letters::cleanupTestCase()
{
    set_report_preview_handler(nullptr);
    Tfrm_miletter::setFileOpener(nullptr);
    m_s.stop<QWidget>();
}

void tst_missing_income_letters::launcher_due_record_print_list_workbook()
{
    std::unique_ptr<Tfrm_letter2> launcher(make_form<Tfrm_letter2>());
    launcher->show();
    bool opened = false;
    when_shown<Tfrm_miletter>([&](Tfrm_miletter *f) {
        opened = true;
        f->EditFromCaseNo->setText(QStringLiteral("601/2020"));
        f->EditToCaseNo->setText(QStringLiteral("603/2022"));
        click(f->btn_GetData);
        QCOMPARE(f->DueTable()->RecordCount(), 3);
        // the third bankrupt brought the proofs to the counter: left out
        QVERIFY(f->DueTable()->Locate(QStringLiteral("oCaseNO"), QStringLiteral("603/2022")));
        f->DueTable()->Edit();
        f->DueTable()->FieldByName(QStringLiteral("oeditflag"))->setValue(false);
        f->DueTable()->Post();
        click(f->btn_SaveMonTable);
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("2 records save"));
        click(f->btn_LETTER_MI);
        QCOMPARE(m_pages, 2);
        // the batch keeps its two rows under its own key, out of the list of recorded letters
        QCOMPARE(q(QStringLiteral("select count(*) from letterrec where istempdataflag<>'N'")),
                 QStringLiteral("2"));

        click(f->btn_GetData);
        QCOMPARE(f->DueTable()->RecordCount(), 1);

        f->tab_CashBook->setCurrentIndex(1);
        f->EditFromCaseNo2->setText(QStringLiteral("601/2020"));
        f->EditToCaseNo2->setText(QStringLiteral("603/2022"));
        click(f->btn_Query);
        QCOMPARE(f->ListTable()->RecordCount(), 2);
        click(f->btnSelAllMonthQuery);
        click(f->btn_Excel_list);
        QCOMPARE(m_opened, QStringList{f->LastWorkbook()});
    });
    click(launcher->MILETTER);
    QVERIFY2(opened, qPrintable(m_s.boxes->last_text()));
    QCOMPARE(q(QStringLiteral("select list(courtno, ',') from (select courtno from letterrec where "
                              "istempdataflag='N' order by courtno)")),
             QStringLiteral("HCB0601/2020,HCB0602/2021"));
    QCOMPARE(launcher->statusText(Tfrm_zform::PanelMsg), QStringLiteral("Program MILETTER is completed."));
}

QTEST_MAIN(tst_missing_income_letters)
#include "tst_missing_income_letters.moc"
