/*
 * Drives the list-parameter dialog Tfrm_zlstparm directly through its click handlers. init deletes
 * the INI file and builds a fresh dialog set up for program PRG with six tabs, packet size 15,
 * descending sort on, report RPT and print option S, so every test starts from that state. Tab
 * names come from a static input callback set with setTabInput, which cleanup clears after each
 * test. Results are read from the PRG section of the INI file and from the dialog's message panel.
 */
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/list_parameters.h"
#include "framework/zlstparm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Six names: the first four cannot be deleted, leaving two that can.
const QStringList kTabs = {"T0", "T1", "T2", "T3", "T4", "T5"};
const QString kProgram = QStringLiteral("PRG");

} // namespace

class tst_zlstparm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opens_withTheListsValues();
    void newTab_data();
    void newTab();
    void deleteTab_refusesTheFirstFourAndSelectsTheNext();
    void tabString_savedOnlyWhenChangedAndCleared();
    void misc_unchangedWritesNothing();
    void misc_writesWhatChangedAndClears();
    void misc_withoutReportHasNoPrintChoice();

private:
    QStringList items() const;
    QString ini(const QString &key) const { return ini_read(default_ini_path(), kProgram, key); }

    QTemporaryDir m_temp;
    std::unique_ptr<Tfrm_zlstparm> m_dialog;
};

void tst_zlstparm::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Files written under the report temp path go into a QTemporaryDir, which is removed when the
    // test object is destroyed.
    rvglobal1().setRptTempPath(m_temp.path());
}

void tst_zlstparm::init()
{
    QFile::remove(default_ini_path());
    m_dialog.reset(new Tfrm_zlstparm);
    // Setup fills the dialog's widgets, so the form is created before it.
    m_dialog->ensureFormCreated();
    m_dialog->Setup(kProgram, QStringLiteral("TGM"), kTabs, 15, true, QStringLiteral("RPT"),
                    QStringLiteral("S"));
}

void tst_zlstparm::cleanup()
{
    m_dialog.reset();
    // The callback is static and would outlive the test, and newTab's lambda refers to that test's
    // local data.
    Tfrm_zlstparm::setTabInput(nullptr);
}

QStringList tst_zlstparm::items() const
{
    QStringList result;
    for (int i = 0; i < m_dialog->lst_tabs->count(); ++i)
        result << m_dialog->lst_tabs->item(i)->text();
    return result;
}

void tst_zlstparm::opens_withTheListsValues()
{
    QVERIFY(m_dialog->windowTitle().startsWith(QStringLiteral("Setup Program Parameter")));
    QCOMPARE(m_dialog->cbo_location->count(), 1);
    QCOMPARE(m_dialog->cbo_location->currentText(), QStringLiteral("Local PC"));
    QCOMPARE(m_dialog->PageControl->currentWidget(), m_dialog->TabSheetTab);
    QVERIFY(!m_dialog->PageControl->isTabVisible(m_dialog->PageControl->indexOf(m_dialog->TabSheetGrid)));
    QCOMPARE(items(), kTabs);
    QCOMPARE(m_dialog->edt_packets->value(), 15);
    // Descending is checked because Setup was given true, and print option S selects the screen
    // choice.
    QVERIFY(m_dialog->chk_sortdesc->isChecked());
    QVERIFY(m_dialog->rb_screen->isChecked());

    // a print option the dialog does not know leaves every choice off
    m_dialog->Setup(kProgram, QStringLiteral("TGM"), kTabs, 15, false, QStringLiteral("RPT"),
                    QStringLiteral("X"));
    for (QRadioButton *r :
         {m_dialog->rb_notprint, m_dialog->rb_screen, m_dialog->rb_printer, m_dialog->rb_job})
        QVERIFY(!r->isChecked());
}

void tst_zlstparm::newTab_data()
{
    // Expected lists: with row 0 to 3 selected the new name is appended; from row 4 on it is
    // inserted before the selected row. The answer is cut to two characters, so XYZ at row 5
    // becomes XY before T5; an empty answer or a cancel leaves the six names.
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one of the first four selected: appended")
        << 1 << true << "X" << QStringList{"T0", "T1", "T2", "T3", "T4", "T5", "X"};
    QTest::newRow("fourth item selected: appended")
        << 3 << true << "X" << QStringList{"T0", "T1", "T2", "T3", "T4", "T5", "X"};
    QTest::newRow("fifth item selected: inserted before it")
        << 4 << true << "X" << QStringList{"T0", "T1", "T2", "T3", "X", "T4", "T5"};
    QTest::newRow("at most two characters")
        << 5 << true << "XYZ" << QStringList{"T0", "T1", "T2", "T3", "T4", "XY", "T5"};
    QTest::newRow("empty answer adds nothing") << 5 << true << "" << kTabs;
    QTest::newRow("cancel adds nothing") << 5 << false << "Z" << kTabs;
}

void tst_zlstparm::newTab()
{
    QFETCH(int, selected);
    QFETCH(bool, answered);
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    // The lambda stands in for the prompt: it fills the name and returns whether the prompt was
    // accepted.
    Tfrm_zlstparm::setTabInput([&](QString &text) {
        text = answer;
        return answered;
    });
    m_dialog->lst_tabs->setCurrentRow(selected);
    m_dialog->btn_newtabClick();
    QCOMPARE(items(), expected);
}

void tst_zlstparm::deleteTab_refusesTheFirstFourAndSelectsTheNext()
{
    // Rows 0 to 3 each refuse with the message and the list stays whole.
    for (int row = 0; row < 4; ++row) {
        m_dialog->lst_tabs->setCurrentRow(row);
        m_dialog->btn_deltabClick();
        QCOMPARE(m_dialog->statusText(Tfrm_zform::PanelMsg), QStringLiteral("No delete for this item!"));
    }
    QCOMPARE(items(), kTabs);
    m_dialog->lst_tabs->setCurrentRow(4);
    // Deleting T4 at row 4 moves the selection to T5, now at row 4, so a second click deletes T5.
    m_dialog->btn_deltabClick();
    QCOMPARE(items(), (QStringList{"T0", "T1", "T2", "T3", "T5"}));
    QCOMPARE(m_dialog->lst_tabs->currentItem()->text(), QStringLiteral("T5"));
    m_dialog->btn_deltabClick();
    QCOMPARE(items(), (QStringList{"T0", "T1", "T2", "T3"}));
}

void tst_zlstparm::tabString_savedOnlyWhenChangedAndCleared()
{
    ini_write(default_ini_path(), kProgram, QStringLiteral("Tab String"), QStringLiteral("older"));
    // With the list unchanged the message still says saved, but the older value is not replaced.
    m_dialog->btn_savetabClick();
    QCOMPARE(m_dialog->statusText(Tfrm_zform::PanelMsg),
             QStringLiteral("Tab String is saved and effective on the next run."));
    QCOMPARE(ini(QStringLiteral("Tab String")), QStringLiteral("older"));

    Tfrm_zlstparm::setTabInput([](QString &text) {
        text = QStringLiteral("Z");
        return true;
    });
    // Z ends up appended; the save then writes all seven names joined by commas.
    m_dialog->btn_newtabClick();
    m_dialog->btn_savetabClick();
    QCOMPARE(ini(QStringLiteral("Tab String")), QStringLiteral("T0,T1,T2,T3,T4,T5,Z"));

    ini_write(default_ini_path(), kProgram, QStringLiteral("Packet Size"), QStringLiteral("7"));
    // Clearing removes only the Tab String key; Packet Size, written just before, is kept.
    m_dialog->btn_cleartabClick();
    QCOMPARE(m_dialog->statusText(Tfrm_zform::PanelMsg),
             QStringLiteral("Tab String is reset to default and effective on the next run."));
    const IniFile file(default_ini_path());
    QVERIFY(!file.contains(kProgram, QStringLiteral("Tab String")));
    QCOMPARE(ini(QStringLiteral("Packet Size")), QStringLiteral("7"));
}

void tst_zlstparm::misc_unchangedWritesNothing()
{
    // Nothing changed from Setup's values, so not even the INI file is created.
    m_dialog->btn_savemiscClick();
    QCOMPARE(m_dialog->statusText(Tfrm_zform::PanelMsg),
             QStringLiteral("Miscellaneeous is saved and effective on the next run."));
    QVERIFY(!QFile::exists(default_ini_path()));
}

void tst_zlstparm::misc_writesWhatChangedAndClears()
{
    m_dialog->edt_packets->setValue(0);
    m_dialog->rb_job->setChecked(true);
    m_dialog->btn_savemiscClick();
    // Packet size and print option changed and are written; the sort, still descending as Setup
    // left it, is not.
    QCOMPARE(ini(QStringLiteral("Packet Size")), QStringLiteral("0"));
    QCOMPARE(ini(QStringLiteral("Doc Print Option")), QStringLiteral("J"));
    QVERIFY(!IniFile(default_ini_path()).contains(kProgram, QStringLiteral("Table Sort Order")));

    m_dialog->chk_sortdesc->setChecked(false);
    m_dialog->btn_savemiscClick();
    // Unchecking descending is a change, written as A.
    QCOMPARE(ini(QStringLiteral("Table Sort Order")), QStringLiteral("A"));

    ini_write(default_ini_path(), kProgram, QStringLiteral("Tab String"), QStringLiteral("a,b"));
    // Clearing removes the miscellaneous keys only; the Tab String written just before remains the
    // section's one key.
    m_dialog->btn_clearmiscClick();
    QCOMPARE(m_dialog->statusText(Tfrm_zform::PanelMsg),
             QStringLiteral("Miscellaneous is setted to default and effective on the next run."));
    const IniFile file(default_ini_path());
    QCOMPARE(file.keys(kProgram), QStringList{"Tab String"});
}

void tst_zlstparm::misc_withoutReportHasNoPrintChoice()
{
    // Setup with descending off and no report name: the print group is hidden, so the printer
    // choice is not saved, while checking descending is a change saved as D.
    m_dialog->Setup(kProgram, QStringLiteral("TGM"), kTabs, 15, false, QString(), QStringLiteral("N"));
    QVERIFY(!m_dialog->grp_printdoc->isVisibleTo(m_dialog.get()));
    m_dialog->rb_printer->setChecked(true);
    m_dialog->chk_sortdesc->setChecked(true);
    m_dialog->btn_savemiscClick();
    QCOMPARE(ini(QStringLiteral("Table Sort Order")), QStringLiteral("D"));
    QVERIFY(!IniFile(default_ini_path()).contains(kProgram, QStringLiteral("Doc Print Option")));
}

QTEST_MAIN(tst_zlstparm)
#include "tst_zlstparm.moc"
