// The template designer: the operation password gate (the ini's RPW or the built-in default, typed in
// any case), the file choice, and the editor: a live preview on sample rows, a refused text shown and
// never saved, and a template saved by the designer read back by the report engine.

#include "framework/fastrptdgn.h"

#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"
#include "framework/report_template.h"
#include "support/raised_message.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_fastrptdgn : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void password_data();
    void password();
    void editor_previewSaveAndEngineRead();
    void editor_refusedTextIsShownAndNotSaved();
    void editor_templateTheEngineRefuses_opensAsTextToBeRepaired_data();
    void editor_templateTheEngineRefuses_opensAsTextToBeRepaired();

private:
    QString writeTemplate(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    // Paths proposed to the designer's file choice, one for each time it was asked.
    QStringList m_asked;
    // What both file askers answer; an empty value stands for a cancelled choice.
    QString m_choice;
    // Counts editor runs; the test runner replaces showing the editor.
    int m_edited = 0;
};

void tst_fastrptdgn::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<MessageBoxAnswerer>();
    m_asked.clear();
    m_choice.clear();
    m_edited = 0;
    // Both file askers are replaced, so no dialog appears. The first, which the designer's file
    // choice uses, records the proposal; both return m_choice.
    TReportTemplateEditor::setFileAskers(
        [this](const QString &proposed) {
            m_asked << proposed;
            return m_choice;
        },
        [this](const QString &) { return m_choice; });
    // Showing the editor is replaced by a runner that only counts the run and checks that a
    // template text was loaded.
    Tfrm_fastrptdgn::setEditorRunner([this](TReportTemplateEditor &editor) {
        ++m_edited;
        QVERIFY(!editor.Memo_Template->toPlainText().isEmpty());
    });
    // The ini is kept in the per-test folder, so each row starts without one unless it writes it.
    Tfrm_fastrptdgn::setIniFile(m_dir->filePath(QStringLiteral("qxclientinfo.ini")));
}

void tst_fastrptdgn::cleanup()
{
    // These hooks are static, so they are reset before the next test.
    TReportTemplateEditor::setFileAskers(nullptr, nullptr);
    Tfrm_fastrptdgn::setEditorRunner(nullptr);
    Tfrm_fastrptdgn::setIniFile(QString());
    m_boxes.reset();
}

QString tst_fastrptdgn::writeTemplate(const QString &name)
{
    // A small band report: a page-header label named title and two detail fields, one with a
    // number format. It is written locked with this workstation's template password.
    TBandReport r;
    r.PageHeader.HeightMm = 10;
    r.PageHeader.add(TReportItemKind::Label, QStringLiteral("title"), QRectF(0, 0, 190, 9),
                     QStringLiteral("原标题"));
    r.Detail.HeightMm = 5;
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(0, 0, 40, 5), QStringLiteral("ovendorid"));
    r.Detail.add(TReportItemKind::Field, QString(), QRectF(50, 0, 40, 5), QStringLiteral("oin_amt")).Format =
        QStringLiteral("#,##0.00");
    const QString file = m_dir->filePath(name);
    write_report_template(file, r, report_template_password());
    return file;
}

void tst_fastrptdgn::password_data()
{
    QTest::addColumn<QString>("rpw"); // the ini key; "-" no ini file at all
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no ini, default") << "-"
                                     << "MOSSFERLUNK" << true;
    QTest::newRow("empty key, default") << ""
                                        << "MOSSFERLUNK" << true;
    // Surrounding spaces and letter case do not matter.
    QTest::newRow("default typed in lower case") << ""
                                                 << " mossferlunk " << true;
    QTest::newRow("wrong") << ""
                           << "MOSSFERLUNX" << false;
    QTest::newRow("ini's own") << "secret9"
                               << "SECRET9" << true;
    // Once RPW holds a password, only that password is accepted.
    QTest::newRow("default no longer once set") << "secret9"
                                                << "MOSSFERLUNK" << false;
}

void tst_fastrptdgn::password()
{
    QFETCH(QString, rpw);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // The ini is written only when the row has one.
    if (rpw != QLatin1String("-"))
        ini_write(m_dir->filePath(QStringLiteral("qxclientinfo.ini")), QStringLiteral("SYS"),
                  QStringLiteral("RPW"), rpw);
    std::unique_ptr<Tfrm_fastrptdgn> f(make_form<Tfrm_fastrptdgn>());
    QVERIFY(f->btm_Designer->isDefault());
    QCOMPARE(f->Edit_PW->echoMode(), QLineEdit::Password);
    f->Edit_PW->setText(typed);
    // the choice cancelled: nothing opens
    f->btm_DesignerClick();
    // The file is asked for only after the password passes. A refused password shows this error
    // box and asks for nothing.
    QCOMPARE(m_asked.size(), accepted ? 1 : 0);
    QCOMPARE(m_boxes->last_text(),
             accepted ? QString() : QStringLiteral("Password error,can not operate this ! "));
    QCOMPARE(m_edited, 0);
    if (!accepted)
        return;
    // With a template chosen, the editor runs once.
    m_choice = writeTemplate(QStringLiteral("A.fr3"));
    f->btm_DesignerClick();
    QCOMPARE(m_edited, 1);
    // the menu reaches it by its program id
    register_framework_forms();
    std::unique_ptr<QWidget> viaMenu(FormRegistry::create(QStringLiteral("Tfrm_FASTRPTDGN")));
    QVERIFY(qobject_cast<Tfrm_fastrptdgn *>(viaMenu.get()));
}

void tst_fastrptdgn::editor_previewSaveAndEngineRead()
{
    const QString file = writeTemplate(QStringLiteral("B.fr3"));
    TReportTemplateEditor editor;
    // Opening renders the template on sample rows: one page, a non-null preview and no error.
    editor.openFile(file);
    QCOMPARE(editor.fileName(), file);
    QCOMPARE(editor.previewPages(), 1);
    QVERIFY(!editor.Image_Preview->pixmap().isNull());
    QVERIFY(editor.previewError().isEmpty());

    // The text is edited directly. refreshPreview parses it again and reports whether it is
    // accepted, and save writes it to the file.
    editor.Memo_Template->setPlainText(
        editor.Memo_Template->toPlainText().replace(QStringLiteral("原标题"), QStringLiteral("新标题")));
    QVERIFY(editor.refreshPreview());
    editor.save();
    TBandReport back;
    // Read through the engine with the same password, the new title and both detail fields come
    // back.
    read_report_template(file, report_template_password(), back);
    QCOMPARE(back.PageHeader.item(QStringLiteral("title"))->Text, QStringLiteral("新标题"));
    QCOMPARE(back.Detail.Items.size(), 2);

    // save as: a second file, the editor now on it
    m_choice = m_dir->filePath(QStringLiteral("C.fr3"));
    // Save As takes its path from the file asker and moves the editor onto the new file.
    editor.btn_SaveAs->click();
    QCOMPARE(editor.fileName(), m_choice);
    read_report_template(m_choice, report_template_password(), back);
    QCOMPARE(back.PageHeader.item(QStringLiteral("title"))->Text, QStringLiteral("新标题"));
}

void tst_fastrptdgn::editor_refusedTextIsShownAndNotSaved()
{
    const QString file = writeTemplate(QStringLiteral("D.fr3"));
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    TReportTemplateEditor editor;
    editor.openFile(file);
    editor.Memo_Template->setPlainText(
        editor.Memo_Template->toPlainText().replace(QStringLiteral("<field "), QStringLiteral("<picture ")));
    QVERIFY(!editor.refreshPreview());
    QVERIFY2(editor.previewError().contains(QStringLiteral("<picture>")), qPrintable(editor.previewError()));
    // raised_message returns the text of the error its callable raises. Here saving refuses, and
    // the file's bytes stay as they were.
    QVERIFY(!raised_message([&] { editor.save(); }).isEmpty());
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    // a missing file is not opened
    QVERIFY(!raised_message([&] { editor.openFile(m_dir->filePath(QStringLiteral("gone.fr3"))); }).isEmpty());
    // The failed open leaves the editor on its current file.
    QCOMPARE(editor.fileName(), file);
}

void tst_fastrptdgn::editor_templateTheEngineRefuses_opensAsTextToBeRepaired_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("readsAsOpened"); // the designer shows the report before any repair
    QTest::newRow("locked with another password") << "lock"
                                                  << "模板密码不对" << true;
    QTest::newRow("cut short") << "cut"
                               << "报表模板错误" << false;
    QTest::newRow("no template at all") << "junk"
                                        << "不是报表模板文件" << false;
}

void tst_fastrptdgn::editor_templateTheEngineRefuses_opensAsTextToBeRepaired()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, readsAsOpened);

    const QString good = writeTemplate(QStringLiteral("good.fr3"));
    QFile goodFile(good);
    QVERIFY(goodFile.open(QIODevice::ReadOnly));
    const QString goodText = QString::fromUtf8(goodFile.readAll());
    goodFile.close();
    QString damaged;
    if (kind == QLatin1String("lock")) {
        TBandReport r;
        read_report_template(good, report_template_password(), r);
        // The same report written as text, locked with another password.
        damaged = report_template_text(r, QStringLiteral("another workstation's password"));
    } else if (kind == QLatin1String("cut")) {
        // The first half of the text, for example 2,000 characters of 4,000.
        damaged = goodText.left(goodText.size() / 2);
    } else {
        damaged = QStringLiteral("not a template");
    }
    const QString file = m_dir->filePath(QStringLiteral("refused.fr3"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(damaged.toUtf8());
    }
    TBandReport check;
    // First, the engine itself must refuse the file with the expected reason.
    QVERIFY(raised_message([&] {
                read_report_template(file, report_template_password(), check);
            }).contains(reason));

    // the designer door opens it, as the text it is, with the engine's reason in view
    ini_write(m_dir->filePath(QStringLiteral("qxclientinfo.ini")), QStringLiteral("SYS"),
              QStringLiteral("RPW"), QStringLiteral("X"));
    std::unique_ptr<Tfrm_fastrptdgn> door(make_form<Tfrm_fastrptdgn>());
    door->Edit_PW->setText(QStringLiteral("X"));
    m_choice = file;
    QString shownText, shownError;
    // This runner captures what the editor shows instead of counting runs.
    Tfrm_fastrptdgn::setEditorRunner([&](TReportTemplateEditor &editor) {
        shownText = editor.Memo_Template->toPlainText();
        shownError = editor.previewError();
    });
    door->btm_DesignerClick();
    // The refused template opens without a box: the editor holds the file's text unchanged and
    // shows the engine's reason.
    QCOMPARE(m_boxes->last_text(), QString());
    QCOMPARE(shownText, damaged);
    QVERIFY2(shownError.contains(reason), qPrintable(shownError));

    TReportTemplateEditor editor;
    editor.openFile(file);
    QCOMPARE(editor.fileName(), file);
    // Only the locked template previews as opened; the other two need their text repaired first.
    QCOMPARE(editor.refreshPreview(), readsAsOpened);
    QVERIFY2(editor.previewError().contains(reason), qPrintable(editor.previewError()));
    if (!readsAsOpened) {
        // not saved while the engine refuses it; repaired, it is
        QVERIFY(!raised_message([&] { editor.save(); }).isEmpty());
        // Putting back the good template's text makes it readable again.
        editor.Memo_Template->setPlainText(goodText);
        QVERIFY(editor.refreshPreview());
    }
    QCOMPARE(editor.previewPages(), 1);
    // Saving writes the template locked with this workstation's password. The engine then reads
    // it, in the locked case too, and finds the original title.
    editor.save();
    TBandReport back;
    QCOMPARE(raised_message([&] { read_report_template(file, report_template_password(), back); }),
             QString());
    QCOMPARE(back.PageHeader.item(QStringLiteral("title"))->Text, QStringLiteral("原标题"));
    QVERIFY(editor.refreshPreview());
    QCOMPARE(editor.previewError(), QString());
}

QTEST_MAIN(tst_fastrptdgn)
#include "tst_fastrptdgn.moc"
