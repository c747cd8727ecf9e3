// Letter templates: the text to store for what the plain editor shows (a table), and the template screen
// in the edit host against the server: a stored template goes back byte for byte when only its
// description changes, keeps its line ends when its text is changed, and a new one is stored as typed.

#include "shell/edit_host_fixture.h"

#include "dataaccess/routines/sql_builders.h"
#include "framework/form_registry.h"
#include "framework/zdtl.h"
#include "trustee/register_letter_forms.h"
#include "trustee/zrtfdtl.h"
#include "trustee/zrtfdtl_rules.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

namespace {

// A template as a word processor saves it, with what a plain editor likes to lose: line ends of carriage
// return and line feed, a tab, a non-breaking space, a line separator inside a line, quotes,
// backslashes, Chinese text and blanks at the end.
const QString kTemplate = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\r\n"
                                         "\\f0\\fs22 Dear <<NAME>>,\\tab O'Brien\u00a0&\u00a0Co\\par\r\n"
                                         "\\par \u503a\u6743\u4eba\u2028\"quoted\"\\par\r\n"
                                         "}\r\n  ");

// Text typed into the template editor as an input method commits it: any script, no key codes.
void type_in(QPlainTextEdit *memo, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(memo, &commit);
}

} // namespace

class tst_letter_templates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void textToStore_data();
    void textToStore();
    void storedTemplate_goesBackByteForByte();
    void newTemplate_isStoredAsTyped();
    void view_changesNothing();

private:
    void runTemplateForm(Tdostatus command, const QString &id,
                         const std::function<void(Tfrm_zrtfdtl *)> &step);
    // The stored content as the screens read it, nothing trimmed; and its length in bytes in the database.
    QString content(const QString &id) const;
    int octets(const QString &id) const;
    ScreenSession m_s;
};

void tst_letter_templates::initTestCase()
{
    QVERIFY(m_s.start());
    register_letter_forms();
    // stored past the screens, with its value bound, as another program would have saved it
    QSqlQuery q(m_s.fx->db.connection());
    QVERIFY(q.prepare(
        QStringLiteral("insert into RV_RTF (RTFID, DESCRIPTION, RTFCONTENT) values ('WORD', 'old', ?)")));
    q.addBindValue(kTemplate);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QCOMPARE(content(QStringLiteral("WORD")), kTemplate);
    QCOMPARE(octets(QStringLiteral("WORD")), int(kTemplate.toUtf8().size()));
}

void tst_letter_templates::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

void tst_letter_templates::init()
{
    rvglobal1().setUserCode(QStringLiteral("LCLERK"));
    m_s.boxes->clear();
}

QString tst_letter_templates::content(const QString &id) const
{
    TdbOClientDataset *q = dm_master1->cds_query;
    m_s.select(QStringLiteral("select RTFCONTENT from RV_RTF where RTFID=") + quoted_str(id), q);
    const QString value = q->IsEmpty() ? QStringLiteral("<no row>") : q->Field(0)->asString();
    q->Close();
    return value;
}

int tst_letter_templates::octets(const QString &id) const
{
    return m_s
        .scalar(QStringLiteral("select octet_length(RTFCONTENT) from RV_RTF where RTFID=") + quoted_str(id))
        .toInt();
}

void tst_letter_templates::runTemplateForm(Tdostatus command, const QString &id,
                                           const std::function<void(Tfrm_zrtfdtl *)> &step)
{
    const QString filter =
        command == doInsert ? QStringLiteral("1=2") : QStringLiteral("RTFID=") + quoted_str(id);
    auto host = open_edit_host(QStringLiteral("ZRTFDTL"), command, filter, QStringLiteral("RTFID"));
    auto *form = qobject_cast<Tfrm_zrtfdtl *>(host->ChildForm());
    QVERIFY(form);
    when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *shown) {
        step(form);
        press(shown, Qt::Key_Return, Qt::ControlModifier);
    });
    host->RunEditCommand();
}

void tst_letter_templates::textToStore_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("stored");
    // what the editor shows of the loaded text: its lines with line feeds between them
    QTest::newRow("unchanged, CR LF") << "a\r\nb\r\n"
                                      << "a\nb\n"
                                      << "a\r\nb\r\n";
    QTest::newRow("unchanged, mixed line ends") << "a\r\nb\nc\rd"
                                                << "a\nb\nc\nd"
                                                << "a\r\nb\nc\rd";
    QTest::newRow("changed, CR LF") << "a\r\nb"
                                    << "a\nbX\nc"
                                    << "a\r\nbX\r\nc";
    QTest::newRow("changed, LF") << "a\nb"
                                 << "a\nb\nc"
                                 << "a\nb\nc";
    QTest::newRow("changed, lone CR") << "a\rb"
                                      << "a\nbX"
                                      << "a\rbX";
    QTest::newRow("changed, no line end yet") << "ab"
                                              << "ab\nc"
                                              << "ab\nc";
    QTest::newRow("new template") << ""
                                  << "x\ny"
                                  << "x\ny";
    QTest::newRow("emptied") << "a\r\nb"
                             << ""
                             << "";
    QTest::newRow("non-breaking space kept")
        << QStringLiteral("a\u00a0b\r\n") << QStringLiteral("a\u00a0bc\n") << QStringLiteral("a\u00a0bc\r\n");
}

void tst_letter_templates::textToStore()
{
    QFETCH(QString, loaded);
    QFETCH(QString, edited);
    QFETCH(QString, stored);
    QString shown = loaded;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(template_text_to_store(loaded, shown, edited), stored);
}

void tst_letter_templates::storedTemplate_goesBackByteForByte()
{
    QString shown;
    bool idEnabled = true;
    bool descriptionFocused = false;
    runTemplateForm(doEdit, QStringLiteral("WORD"), [&](Tfrm_zrtfdtl *form) {
        shown = form->editorText();
        idEnabled = form->EditRTFID->isEnabled();
        descriptionFocused = QApplication::focusWidget() == form->EditDESCRIPTION;
        type_into(form->EditDESCRIPTION, QStringLiteral("Reminder"));
    });
    QString lines = kTemplate;
    QCOMPARE(shown, lines.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QVERIFY(!idEnabled);
    QVERIFY(descriptionFocused);
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    QCOMPARE(
        m_s.scalar(QStringLiteral("select DESCRIPTION || '|' || LASTSTAFF from RV_RTF where RTFID='WORD'")),
        QStringLiteral("Reminder|LCLERK"));
    QCOMPARE(content(QStringLiteral("WORD")), kTemplate);
    QCOMPARE(octets(QStringLiteral("WORD")), int(kTemplate.toUtf8().size()));

    // a character typed at the end and a new line: every line keeps its carriage return
    runTemplateForm(doEdit, QStringLiteral("WORD"), [&](Tfrm_zrtfdtl *form) {
        form->MemoRTFCONTENT->setFocus();
        form->MemoRTFCONTENT->moveCursor(QTextCursor::End);
        type_in(form->MemoRTFCONTENT, QStringLiteral("X"));
        QTest::keyClick(form->MemoRTFCONTENT, Qt::Key_Return);
        type_in(form->MemoRTFCONTENT, QStringLiteral("}"));
    });
    const QString changed = kTemplate + QStringLiteral("X\r\n}");
    QCOMPARE(content(QStringLiteral("WORD")), changed);
    QCOMPARE(octets(QStringLiteral("WORD")), int(changed.toUtf8().size()));
}

void tst_letter_templates::newTemplate_isStoredAsTyped()
{
    runTemplateForm(doInsert, QString(), [&](Tfrm_zrtfdtl *form) {
        QVERIFY(form->EditRTFID->isEnabled());
        QVERIFY(!form->MemoRTFCONTENT->isReadOnly());
        type_into(form->EditRTFID, QStringLiteral("fresh"));
        type_into(form->EditDESCRIPTION, QStringLiteral("Fresh template"));
        form->MemoRTFCONTENT->setFocus();
        type_in(form->MemoRTFCONTENT, QStringLiteral("{\\rtf1 \u4e2d"));
        QTest::keyClick(form->MemoRTFCONTENT, Qt::Key_Return);
        type_in(form->MemoRTFCONTENT, QStringLiteral("}"));
    });
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    QCOMPARE(
        m_s.scalar(QStringLiteral("select DESCRIPTION || '|' || FIRSTSTAFF from RV_RTF where RTFID='FRESH'")),
        QStringLiteral("Fresh template|LCLERK"));
    QCOMPARE(content(QStringLiteral("FRESH")), QStringLiteral("{\\rtf1 \u4e2d\n}"));
}

void tst_letter_templates::view_changesNothing()
{
    m_s.exec(
        QStringLiteral("insert into RV_RTF (RTFID, DESCRIPTION, RTFCONTENT) values ('SEEN', 'seen', 'a')"));
    bool readOnly = false;
    runTemplateForm(doView, QStringLiteral("SEEN"), [&](Tfrm_zrtfdtl *form) {
        readOnly = form->MemoRTFCONTENT->isReadOnly() && !form->EditRTFID->isEnabled();
        form->MemoRTFCONTENT->setFocus();
        type_in(form->MemoRTFCONTENT, QStringLiteral("typed"));
    });
    QVERIFY(readOnly);
    QCOMPARE(content(QStringLiteral("SEEN")), QStringLiteral("a"));
}

QTEST_MAIN(tst_letter_templates)
#include "tst_letter_templates.moc"
