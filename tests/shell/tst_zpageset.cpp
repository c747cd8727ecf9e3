// Paper setup: the keys read with their defaults, the inputs unlocked only by the operation password,
// the save writing every key and applying a custom paper (code 28) to the running session's reports.

#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"
#include "framework/kwedits.h"
#include "framework/report_engine.h"
#include "framework/report_paper.h"
#include "shell/zpageset.h"
#include "support/raised_message.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_zpageset : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void read_keysAndDefaults();
    void edit_onlyWithThePassword_data();
    void edit_onlyWithThePassword();
    void save_writesKeysAndAppliesCustomPaper();
    void save_refusesABadPaperCode();

private:
    // m_dir is new in every init, so this path starts with no file in each test.
    QString ini() const { return m_dir->filePath(QStringLiteral("qxclientinfo.ini")); }
    std::unique_ptr<Tfrm_zpageset> open();

    // Replaced in each init; the old temporary directory is removed, with its settings file, when
    // it is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records the message boxes the form raises so tests can compare the last text.
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    // Set only when no data module exists yet; an existing one is reused and left alone.
    std::unique_ptr<Tdm_master1> m_m1;
};

void tst_zpageset::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<MessageBoxAnswerer>();
    // The form's settings path is static, so it is pointed at this test's file here and reset to
    // empty in cleanup.
    Tfrm_zpageset::setIniFile(ini());
    if (!dm_master1)
        m_m1 = std::make_unique<Tdm_master1>();
    // The paper flags of the shared data module are reset because the save test changes them.
    dm_master1->UseCustomPaper = false;
    dm_master1->PaperName = QStringLiteral("A4");
}

void tst_zpageset::cleanup()
{
    Tfrm_zpageset::setIniFile(QString());
    m_boxes.reset();
    m_m1.reset();
}

std::unique_ptr<Tfrm_zpageset> tst_zpageset::open()
{
    return std::unique_ptr<Tfrm_zpageset>(make_form<Tfrm_zpageset>());
}

void tst_zpageset::read_keysAndDefaults()
{
    // no file: the built-in password only; the inputs locked
    auto f = open();
    QCOMPARE(f->password(), QStringLiteral("MOSSFERLUNK"));
    QVERIFY(!f->Edit_PaperName->isEnabled() && !f->Edit_MarginTop->isEnabled());
    QCOMPARE(f->windowTitle().contains(QStringLiteral("FastReport Designer")), true);

    // A width of 241.256 is read back as 241.26 because the width box keeps two decimals. The RPW
    // value abc becomes the password ABC.
    ini_write(ini(), QStringLiteral("SYS"), QStringLiteral("PWIDTH"), QStringLiteral("241.256"));
    ini_write(ini(), QStringLiteral("SYS"), QStringLiteral("RPW"), QStringLiteral("abc"));
    f = open();
    QCOMPARE(f->password(), QStringLiteral("ABC"));
    // Every key not written above shows its default: code 9, paper CUSTOM, height 297, and margins
    // 6, 6, 8 and 6.
    QCOMPARE(f->Edit_UsePW->text(), QStringLiteral("9"));
    QCOMPARE(f->Edit_PaperName->text(), QStringLiteral("CUSTOM"));
    QCOMPARE(f->Edit_PaperWidth->value(), 241.26);
    QCOMPARE(f->Edit_PaperHeight->value(), 297.0);
    QCOMPARE(f->Edit_MarginTop->value(), 6.0);
    QCOMPARE(f->Edit_MarginBottom->value(), 6.0);
    QCOMPARE(f->Edit_MarginLeft->value(), 8.0);
    QCOMPARE(f->Edit_MarginRight->value(), 6.0);
    // Margins show as text with two decimals, so 6 reads 6.00.
    QCOMPARE(f->Edit_MarginTop->text(), QStringLiteral("6.00"));
}

void tst_zpageset::edit_onlyWithThePassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("right") << "MOSSFERLUNK" << true;
    // The typed password is trimmed of blanks and matched whatever its case; "MOSS" and an empty
    // box do not match.
    QTest::newRow("lower case, blanks") << "  mossferlunk " << true;
    QTest::newRow("wrong") << "MOSS" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_zpageset::edit_onlyWithThePassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, unlocked);
    auto f = open();
    f->Edit_PW->setText(typed);
    f->btm_Edit->click();
    // A wrong password raises the error box, and a right one raises none, so the last text stays
    // empty.
    QCOMPARE(m_boxes->last_text(),
             unlocked ? QString() : QStringLiteral("Password error,can not operate this ! "));
    // the password that unlocked the settings is not kept in its box
    QCOMPARE(f->Edit_PW->text().isEmpty(), unlocked || typed.isEmpty());
    // All eight inputs must follow the same lock.
    for (QWidget *w : std::initializer_list<QWidget *>{
             f->Edit_UsePW, f->Edit_PaperName, f->Edit_PaperWidth, f->Edit_PaperHeight, f->Edit_MarginTop,
             f->Edit_MarginBottom, f->Edit_MarginLeft, f->Edit_MarginRight})
        QCOMPARE(w->isEnabled(), unlocked);
}

void tst_zpageset::save_writesKeysAndAppliesCustomPaper()
{
    // A key the form does not own must survive the save.
    ini_write(ini(), QStringLiteral("SYS"), QStringLiteral("OTHER"), QStringLiteral("kept"));
    auto f = open();
    f->Edit_PW->setText(QStringLiteral("MOSSFERLUNK"));
    f->btm_Edit->click();
    // Code 9 is not 28, so the keys are written but the session's custom paper stays off.
    f->Edit_UsePW->setText(QStringLiteral("9"));
    f->Edit_PaperName->setText(QStringLiteral("CUSTOM"));
    f->Edit_PaperWidth->setValue(241);
    f->Edit_PaperHeight->setValue(140);
    f->Edit_MarginTop->setValue(3);
    f->btn_Save->click();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("Save Successfully !"));
    // The code in Edit_UsePW goes to PSU. Width and top are written as typed, 241 and 3, with no
    // decimals.
    QCOMPARE(ini_read(ini(), QStringLiteral("SYS"), QStringLiteral("PSU")), QStringLiteral("9"));
    QCOMPARE(ini_read(ini(), QStringLiteral("SYS"), QStringLiteral("PWIDTH")), QStringLiteral("241"));
    QCOMPARE(ini_read(ini(), QStringLiteral("SYS"), QStringLiteral("PTOP")), QStringLiteral("3"));
    QCOMPARE(ini_read(ini(), QStringLiteral("SYS"), QStringLiteral("OTHER")), QStringLiteral("kept"));
    // not custom paper: the running session is left as it was
    QVERIFY(!dm_master1->UseCustomPaper);
    TReportPageSetup page;
    // With custom paper off, apply_workstation_paper returns false.
    QVERIFY(!apply_workstation_paper(page));

    // The blanks around 28 are trimmed, and code 28 turns on the session's custom paper straight
    // away.
    f->Edit_UsePW->setText(QStringLiteral(" 28 "));
    f->btn_Save->click();
    QCOMPARE(ini_read(ini(), QStringLiteral("SYS"), QStringLiteral("PSU")), QStringLiteral("28"));
    QVERIFY(dm_master1->UseCustomPaper);
    // the next report printed takes the paper at once
    QVERIFY(apply_workstation_paper(page));
    // The page takes 241 by 140 mm, the top of 3 as typed, and the left of 8, the default that was
    // never changed.
    QCOMPARE(page.PaperMm, QSizeF(241, 140));
    QCOMPARE(page.TopMm, 3.0);
    QCOMPARE(page.LeftMm, 8.0);
}

void tst_zpageset::save_refusesABadPaperCode()
{
    auto f = open();
    f->Edit_UsePW->setText(QStringLiteral("2x"));
    // "2x" is not a number, so the save is refused before PSU is written. Calling the slot
    // directly lets raised_message catch the message.
    QCOMPARE(raised_message([&] { f->btn_SaveClick(); }), QStringLiteral("Use Password have some error !"));
    QVERIFY(ini_read(ini(), QStringLiteral("SYS"), QStringLiteral("PSU")).isEmpty());
}

QTEST_MAIN(tst_zpageset)
#include "tst_zpageset.moc"
