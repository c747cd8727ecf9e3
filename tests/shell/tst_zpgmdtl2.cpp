// The list-parameter editor of the catalogue list: its keys and how they are stored, the defaults of a
// program without rows, the table lists from the server, the field picker (whole names only), the "D"
// button, the save as one request (a failure part-way stores nothing), and the program-parameter text.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/routines/sql_builders.h"

#include "framework/zlst3.h"
#include "shell/zpgmdtl2.h"
#include "shell/table_fields_rules.h"
#include "shell/zpgmdtl2_rules.h"
#include "shell/zpgmdtl3.h"
#include "shell/zpgmparm.h"
#include "shell/zusrdtl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class tst_zpgmdtl2 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keys_areTheTwentySevenInTheirOrder();
    void defaultChildForm_data();
    void defaultChildForm();
    void saveStatements_storeEachKeyAsItsRuleSays();
    void fieldsNamedIn_matchesWholeNamesOnly();
    void auditCaptions_addedOnce();
    void programWithoutRows_opensWithDefaults();
    void programWithRows_showsThem_andASaveReplacesThemInOneRequest();
    void aSaveThatFailsPartWay_storesNothing();
    void picker_ticksWholeNames_andFillsTheOrderField();
    void programParameterText_isReadOnlyOutsideDeveloperMode();

private:
    // Builds the editor for a program id, loads it with SetupForm and shows it.
    std::unique_ptr<Tfrm_zpgmdtl2> openEditor(const QString &program);
    // Reads a program's stored parameter rows as a map from key to value.
    QMap<QString, QString> storedRows(const QString &program);
    ScreenSession m_session;
};

void tst_zpgmdtl2::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin_forms();
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
}

void tst_zpgmdtl2::cleanupTestCase()
{
    m_session.stop<Tfrm_zpgmdtl2>();
}

std::unique_ptr<Tfrm_zpgmdtl2> tst_zpgmdtl2::openEditor(const QString &program)
{
    std::unique_ptr<Tfrm_zpgmdtl2> editor(make_form<Tfrm_zpgmdtl2>());
    editor->KeyValue = program;
    editor->SetupForm();
    editor->show();
    return editor;
}

QMap<QString, QString> tst_zpgmdtl2::storedRows(const QString &program)
{
    QMap<QString, QString> rows;
    // Uses the data module's shared query dataset and closes it afterwards.
    TdbOClientDataset *q = dm_master1->cds_query;
    m_session.select(
        QStringLiteral("select KEY2ID, PVALUE from RV_PARAMETER where KEY1ID=") + quoted_str(program), q);
    for (q->First(); !q->Eof(); q->Next())
        rows.insert(q->Field(0)->asString().trimmed(), q->Field(1)->asString());
    q->Close();
    return rows;
}

void tst_zpgmdtl2::keys_areTheTwentySevenInTheirOrder()
{
    const QList<EditorParameterKey> &keys = editor_parameter_keys();
    // editor_parameter_keys gives 27 keys from FORMCAPTION to DETAILINVISIBLE, and each key has a
    // control on the form.
    QCOMPARE(keys.size(), 27);
    QCOMPARE(QLatin1String(keys.first().key), QLatin1String("FORMCAPTION"));
    QCOMPARE(QLatin1String(keys.last().key), QLatin1String("DETAILINVISIBLE"));
    std::unique_ptr<Tfrm_zpgmdtl2> editor(make_form<Tfrm_zpgmdtl2>());
    for (const EditorParameterKey &k : keys)
        QVERIFY2(editor->controlOf(QLatin1String(k.key)), k.key);
    // ascii_upper changes only a to z; é, ß and Chinese characters pass through unchanged.
    QCOMPARE(ascii_upper(QStringLiteral("abc xyz é ß 中")), QStringLiteral("ABC XYZ é ß 中"));
}

void tst_zpgmdtl2::defaultChildForm_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("child");
    QTest::newRow("MAS") << "ZPGMMAS"
                         << "ZPGMDTL";
    QTest::newRow("HDR") << "POHDR"
                         << "PODTL";
    QTest::newRow("HDR and MAS") << "XHDRMAS"
                                 << "XHDRDTL";
    // The rows show the rule. MAS is looked for before HDR, and the text from it onward becomes
    // DTL: XMASHDR gives XDTL, XHDRMAS gives XHDRDTL, and POHDR gives PODTL. A program with
    // neither gives plain DTL.
    QTest::newRow("MAS before HDR") << "XMASHDR"
                                    << "XDTL";
    QTest::newRow("neither") << "QXABORT"
                             << "DTL";
}

void tst_zpgmdtl2::defaultChildForm()
{
    QFETCH(QString, program);
    QFETCH(QString, child);
    QCOMPARE(default_child_form(program), child);
}

void tst_zpgmdtl2::saveStatements_storeEachKeyAsItsRuleSays()
{
    // The mixed case shows which keys are upper-cased on save. FORMCAPTION, the table names and
    // F9FORM are upper-cased, while F9CAPTION and MASTERGRIDCOL keep their case.
    QMap<QString, QString> values = {{"FORMCAPTION", "my list"},   {"MASTERTABLE", "rv_pgm"},
                                     {"F9CAPTION", "Rate o'day"},  {"F9FORM", "zcurrate"},
                                     {"MASTERGRIDCOL", "Id,Name"}, {"MASTERSORT", "Y"},
                                     {"DETAILTABLE", ""},          {"DETAILSORT", "N"}};
    const QStringList statements = parameter_save_statements(QStringLiteral("zx1"), values);
    // The first statement deletes every row of the program, so the inserts that follow replace the
    // whole set; the id zx1 becomes ZX1.
    QCOMPARE(statements.first(), QStringLiteral("delete from rv_parameter where key1ID='ZX1'"));
    const QString all = statements.join(QLatin1Char('\n'));
    // The quote in F9CAPTION is doubled inside the stored literal. DETAILINVISIBLE is not in the
    // map but is still written as N.
    for (const char *expected :
         {"'ZX1','FORMCAPTION','MY LIST'", "'ZX1','MASTERTABLE','RV_PGM'", "'ZX1','F9CAPTION','Rate o''day'",
          "'ZX1','F9FORM','ZCURRATE'", "'ZX1','MASTERGRIDCOL','Id,Name'", "'ZX1','MASTERSORT','Y'",
          "'ZX1','DETAILSORT','N'", "'ZX1','DETAILINVISIBLE','N'"})
        QVERIFY2(all.contains(QLatin1String(expected)), expected);
    // The empty DETAILTABLE gets no row, and CHILDFORM, which is absent, is not written either.
    QVERIFY(!all.contains(QLatin1String("DETAILTABLE")));
    QVERIFY(!all.contains(QLatin1String("CHILDFORM")));
    // One delete and eight inserts: the seven non-empty values plus DETAILINVISIBLE.
    QCOMPARE(statements.size(), 1 + 8);

    const struct
    {
        const char *key, *value, *message;
    } refusals[] = {{"FORMCAPTION", " ", "Form Caption cannot be Blank!"},
                    {"MASTERTABLE", "", "Master Table Name cannot be Blank!"}};
    // A caption that is only a blank counts as blank, as does an empty master table; each is
    // refused with its own message.
    for (const auto &r : refusals) {
        QMap<QString, QString> bad = values;
        bad.insert(QLatin1String(r.key), QLatin1String(r.value));
        QCOMPARE(raised_message([&] { parameter_save_statements(QStringLiteral("ZX1"), bad); }),
                 QLatin1String(r.message));
    }
    // A MASTERSELECTCOL of 201 characters is refused; only the fact that a message is raised is
    // checked.
    values.insert(QStringLiteral("MASTERSELECTCOL"), QString(201, QLatin1Char('A')));
    QVERIFY(!raised_message([&] { parameter_save_statements(QStringLiteral("ZX1"), values); }).isEmpty());
}

void tst_zpgmdtl2::fieldsNamedIn_matchesWholeNamesOnly()
{
    const QStringList fields = {"ITEMNO", "NO", "NAME", "MENUID"};
    // Names are matched whole, so "ITEMNO,NAME" does not also give NO, even though ITEMNO contains
    // it.
    QCOMPARE(fields_named_in(QStringLiteral("ITEMNO,NAME"), fields), (QStringList{"ITEMNO", "NAME"}));
    QCOMPARE(fields_named_in(QStringLiteral("NO"), fields), QStringList{"NO"});
    // Parts after a colon and the surrounding blanks are dropped, and case is ignored. The result
    // follows the order of the field list, NAME before MENUID, not the order of the text.
    QCOMPARE(fields_named_in(QStringLiteral("MENUID:60, name :100"), fields),
             (QStringList{"NAME", "MENUID"}));
    QCOMPARE(fields_named_in(QString(), fields), QStringList());
    QVERIFY(is_plain_table_name(QStringLiteral("RV_PGM")));
    // An empty name, a name starting with a digit, a trailing clause, a semicolon or a quote each
    // make the name not plain.
    for (const char *bad : {"", "1ABC", "RV_PGM where 1=1", "RV_PGM;", "x'y"})
        QVERIFY2(!is_plain_table_name(QLatin1String(bad)), bad);
}

void tst_zpgmdtl2::auditCaptions_addedOnce()
{
    // The four audit captions are appended only once. A list that already has them comes back
    // unchanged, and a trailing comma is not doubled.
    const QString once = with_audit_captions(QStringLiteral("Id,Name"));
    QCOMPARE(once, QStringLiteral("Id,Name,First Update,First Staff,Last Update,Last Staff"));
    QCOMPARE(with_audit_captions(once), once);
    QCOMPARE(with_audit_captions(QStringLiteral("Id,")),
             QStringLiteral("Id,First Update,First Staff,Last Update,Last Staff"));

    auto editor = openEditor(QStringLiteral("ZPGMMAS"));
    editor->edit(QStringLiteral("MASTERGRIDCOL"))->setText(QStringLiteral("Id"));
    click(editor->btn_auditcaptions);
    // The second click changes nothing, so the text is the same as after one click.
    click(editor->btn_auditcaptions);
    QCOMPARE(editor->edit(QStringLiteral("MASTERGRIDCOL"))->text(),
             QStringLiteral("Id,First Update,First Staff,Last Update,Last Staff"));
}

void tst_zpgmdtl2::programWithoutRows_opensWithDefaults()
{
    // ZPGMMAS's rows are removed so the editor must fall back to defaults; the description comes
    // from the program record.
    m_session.exec(QStringLiteral("delete from RV_PARAMETER where KEY1ID='ZPGMMAS'"));
    auto editor = openEditor(QStringLiteral("ZPGMMAS"));
    QCOMPARE(editor->EditProgramID->text(), QStringLiteral("ZPGMMAS"));
    QCOMPARE(editor->EditDescription->text(), QStringLiteral("Program Function Maintenance"));
    QCOMPARE(editor->edit(QStringLiteral("FORMCAPTION"))->text(),
             QStringLiteral("Program Function Maintenance"));
    // With no rows, CHILDFORM follows default_child_form and REPORTFORM is the id with 1 appended.
    // Master sort is ticked, and detail sort and detail invisible are not.
    QCOMPARE(editor->edit(QStringLiteral("CHILDFORM"))->text(), QStringLiteral("ZPGMDTL"));
    QCOMPARE(editor->edit(QStringLiteral("REPORTFORM"))->text(), QStringLiteral("ZPGMMAS1"));
    QVERIFY(editor->tick(QStringLiteral("MASTERSORT"))->isChecked());
    QVERIFY(!editor->tick(QStringLiteral("DETAILSORT"))->isChecked());
    QVERIFY(!editor->tick(QStringLiteral("DETAILINVISIBLE"))->isChecked());
    // Index -1 means no master table is chosen by default.
    QCOMPARE(editor->tableCombo(QStringLiteral("MASTERTABLE"))->currentIndex(), -1);
    // both table lists hold the database's tables, sorted
    QComboBox *tables = editor->tableCombo(QStringLiteral("DETAILTABLE"));
    QVERIFY(tables->findText(QStringLiteral("RV_PGM")) >= 0
            && tables->findText(QStringLiteral("RV_PARAMETER")) >= 0);
    // RV_PARAMETER appears before RV_PGM, which shows the list is sorted by name.
    QVERIFY(tables->findText(QStringLiteral("RV_PARAMETER")) < tables->findText(QStringLiteral("RV_PGM")));
    QCOMPARE(editor->tableCombo(QStringLiteral("MASTERTABLE"))->count(), tables->count());

    // a save without a master table is refused and leaves the program without rows
    m_session.boxes->clear();
    click(editor->btn_ok);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("Master Table Name cannot be Blank!"));
    QVERIFY(storedRows(QStringLiteral("ZPGMMAS")).isEmpty());
    // The refused save keeps the editor open.
    QVERIFY(editor->isVisible());
}

void tst_zpgmdtl2::programWithRows_showsThem_andASaveReplacesThemInOneRequest()
{
    auto editor = openEditor(QStringLiteral("ZCURMAS"));
    // ZCURMAS's stored rows fill the controls, and SEARCHFORM, which has no row, shows empty.
    QCOMPARE(editor->edit(QStringLiteral("F9FORM"))->text(), QStringLiteral("ZCURRATE"));
    QCOMPARE(editor->tableCombo(QStringLiteral("MASTERTABLE"))->currentText(), QStringLiteral("RV_CUR"));
    QCOMPARE(editor->tableCombo(QStringLiteral("DETAILTABLE"))->currentText(), QStringLiteral("RV_RATE"));
    QVERIFY(editor->tick(QStringLiteral("MASTERSORT"))->isChecked());
    QCOMPARE(editor->edit(QStringLiteral("SEARCHFORM"))->text(), QString());

    editor->edit(QStringLiteral("FORMCAPTION"))->setText(QStringLiteral("currencies"));
    // Clearing F9FORM and F9CAPTION must remove their rows, since the save deletes every row and
    // writes only non-empty values.
    editor->edit(QStringLiteral("F9FORM"))->clear();
    editor->edit(QStringLiteral("F9CAPTION"))->clear();
    editor->tick(QStringLiteral("DETAILINVISIBLE"))->setChecked(true);
    click(editor->btn_ok);
    // ProcessedFlag is Y after a save that went through and N after a failed one.
    QCOMPARE(editor->ProcessedFlag, QStringLiteral("Y"));
    const QMap<QString, QString> rows = storedRows(QStringLiteral("ZCURMAS"));
    QCOMPARE(rows.value(QStringLiteral("FORMCAPTION")), QStringLiteral("CURRENCIES"));
    QVERIFY(!rows.contains(QStringLiteral("F9FORM")) && !rows.contains(QStringLiteral("F9CAPTION")));
    QCOMPARE(rows.value(QStringLiteral("DETAILINVISIBLE")), QStringLiteral("Y"));
    // LINKFIELD was not touched and keeps CURRENCYID.
    QCOMPARE(rows.value(QStringLiteral("LINKFIELD")), QStringLiteral("CURRENCYID"));
}

void tst_zpgmdtl2::aSaveThatFailsPartWay_storesNothing()
{
    // the database refuses one value that only comes late in the save
    QCOMPARE(m_session.owner(QStringLiteral(
                 "alter table RV_PARAMETER add constraint TST_NO_BAD check (PVALUE <> 'BAD FILTER')")),
             QString());
    // These rows are the baseline that the failed save must leave in place.
    const QMap<QString, QString> before = storedRows(QStringLiteral("ZUSRMAS"));
    QVERIFY(!before.isEmpty());
    auto editor = openEditor(QStringLiteral("ZUSRMAS"));
    editor->edit(QStringLiteral("FORMCAPTION"))->setText(QStringLiteral("changed"));
    // The save upper-cases this value to BAD FILTER, which the constraint added above refuses.
    editor->edit(QStringLiteral("MASTERFILTER"))->setText(QStringLiteral("bad filter"));
    m_session.boxes->clear();
    click(editor->btn_ok);
    QVERIFY(!m_session.boxes->last_text().isEmpty());
    QCOMPARE(editor->ProcessedFlag, QStringLiteral("N"));
    // The delete at the head of the save is undone along with the rest, so the save ran as a
    // single request.
    QCOMPARE(storedRows(QStringLiteral("ZUSRMAS")), before);
    // Dropping the constraint lets later tests store any value again.
    QCOMPARE(m_session.owner(QStringLiteral("alter table RV_PARAMETER drop constraint TST_NO_BAD")),
             QString());
}

void tst_zpgmdtl2::picker_ticksWholeNames_andFillsTheOrderField()
{
    auto editor = openEditor(QStringLiteral("ZUSRMAS"));
    // no detail table: no picker
    editor->tableCombo(QStringLiteral("DETAILTABLE"))->setEditText(QString());
    m_session.boxes->clear();
    click(editor->findChild<QToolButton *>(QStringLiteral("btn_pick_DETAILSELECTCOL")));
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("Table Name cannot be Blank!"));

    editor->tableCombo(QStringLiteral("DETAILTABLE"))->setEditText(QStringLiteral("rv_pgm"));
    editor->edit(QStringLiteral("DETAILSELECTCOL"))->setText(QStringLiteral("ID,DESCRIPTION"));
    QStringList tickedAtStart, names;
    // The picker is handled in this callback because it is shown during the button's click.
    when_shown<Tfrm_zpgmdtl3>([&](Tfrm_zpgmdtl3 *picker) {
        // The table name typed in lower case arrives upper-cased.
        QCOMPARE(picker->EditTableName->text(), QStringLiteral("RV_PGM"));
        QCOMPARE(picker->FieldList->headerItem()->text(2), QStringLiteral("Size"));
        names = picker->FieldNames();
        // The fields ticked before any change show which names in the selection text matched.
        tickedAtStart = picker->TickedFields();
        // untick the description, tick the id and a caption
        for (int k = 0; k < picker->FieldList->topLevelItemCount(); ++k) {
            QTreeWidgetItem *item = picker->FieldList->topLevelItem(k);
            const QString name = item->text(0);
            // This leaves only PROGRAMID and FUNCTION1 ticked, and OK writes them back as the
            // selection.
            item->setCheckState(0, name == QLatin1String("PROGRAMID") || name == QLatin1String("FUNCTION1")
                                       ? Qt::Checked
                                       : Qt::Unchecked);
        }
        click(picker->btn_ok);
    });
    click(editor->findChild<QToolButton *>(QStringLiteral("btn_pick_DETAILSELECTCOL")));
    QVERIFY(names.contains(QStringLiteral("DESCRIPTION_C")));
    // "DESCRIPTION" names that column only, not DESCRIPTION_C; "ID" names none
    QCOMPARE(tickedAtStart, QStringList{QStringLiteral("DESCRIPTION")});
    QCOMPARE(editor->edit(QStringLiteral("DETAILSELECTCOL"))->text(), QStringLiteral("PROGRAMID,FUNCTION1"));
    // Both the order field and the link field end up as PROGRAMID.
    QCOMPARE(editor->edit(QStringLiteral("DETAILORDERBY"))->text(), QStringLiteral("PROGRAMID"));
    QCOMPARE(editor->edit(QStringLiteral("LINKFIELD"))->text(), QStringLiteral("PROGRAMID"));

    // a table with ITEMNO: the text "NO" ticks nothing
    Tfrm_zpgmdtl3 picker;
    picker.LoadTableFields(QStringLiteral("QXITEM"));
    QVERIFY(picker.FieldNames().contains(QStringLiteral("ITEMNO")));
    // NO is only part of ITEMNO and ticks nothing, while the whole name ticks that field.
    picker.TickFields(QStringLiteral("NO"));
    QCOMPARE(picker.TickedFields(), QStringList());
    picker.TickFields(QStringLiteral("ITEMNO"));
    QCOMPARE(picker.TickedFields(), QStringList{QStringLiteral("ITEMNO")});
    // A table name with a where clause is refused with a message.
    QVERIFY(!raised_message([&] { picker.LoadTableFields(QStringLiteral("RV_PGM where 1=1")); }).isEmpty());
}

void tst_zpgmdtl2::programParameterText_isReadOnlyOutsideDeveloperMode()
{
    // Row 1 of SETUP gets three lines joined by ascii_char(10) newlines, so the memo must count
    // three blocks.
    m_session.exec(
        QStringLiteral("update SETUP set PGMPARAMETER='<PgmParameter>' || ascii_char(10) || "
                       "'  <ZX FORMCAPTION=\"X\"/>' || ascii_char(10) || '</PgmParameter>' where SEQNO=1"));
    std::unique_ptr<Tfrm_zpgmparm> form(make_form<Tfrm_zpgmparm>());
    form->show();
    QVERIFY(form->MemoParameter->toPlainText().contains(QStringLiteral("<ZX FORMCAPTION=\"X\"/>")));
    QCOMPARE(form->MemoParameter->blockCount(), 3);
    // The memo has a line-number gutter and a highlighter attached.
    QVERIFY(form->MemoParameter->lineNumberAreaWidth() > 0);
    QVERIFY(form->Highlighter);
    // Outside developer mode the text is read-only and the OK button is hidden.
    QVERIFY(form->MemoParameter->isReadOnly());
    QVERIFY(!form->btn_ok->isVisible());
    QVERIFY(!Tfrm_zpgmparm::editingAllowed());
    // Ctrl+Enter does not save either
    form->MemoParameter->setPlainText(QStringLiteral("changed"));
    // The slot is called directly, past the hidden button, and the stored text still starts with
    // its old first line.
    form->btn_okClick();
    QVERIFY(m_session.scalar(QStringLiteral("select PGMPARAMETER from SETUP where SEQNO=1"))
                .startsWith(QLatin1String("<PgmParameter>")));
}

QTEST_MAIN(tst_zpgmdtl2)
#include "tst_zpgmdtl2.moc"
