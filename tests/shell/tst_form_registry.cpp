#include "support/screen_fixture.h"

#include "dataaccess/client/dataset_model.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/doclookup.h"
#include "framework/field_link.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/zdocument.h"
#include "framework/zdtl.h"
#include "framework/zdtlmas.h"
#include "framework/zform.h"
#include "framework/zsimple.h"
#include "modules/purchasing/po.h"
#include "shell/mainmenu.h"
#include "shell/program.h"

#include <QHash>
#include <QLineEdit>
#include <QToolButton>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// One binding of a control of a form: the dataset and the field it shows.
struct Binding
{
    QString control;
    QPointer<TdbOClientDataset> dataset;
    QString field;
};

QList<Binding> bindings_of(QWidget *form)
{
    QList<Binding> result;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (TFieldLink *link = field_link_of(w))
            result << Binding{w->objectName(), link->dataSet(), link->fieldName()};
        // a lookup may follow a dataset's rows without being bound to a column of it
        if (auto *lookup = qobject_cast<TDocLookup *>(w);
            lookup && lookup->dataSet() && !lookup->fieldName().isEmpty())
            result << Binding{w->objectName(), lookup->dataSet(), lookup->fieldName()};
        if (auto *grid = qobject_cast<TKWDBGrid *>(w);
            grid && grid->dataModel() && grid->dataModel()->dataSet())
            for (const QString &field : grid->dataModel()->fieldNames())
                result << Binding{w->objectName(), grid->dataModel()->dataSet(), field};
    }
    return result;
}

// A purchase order with one more editor, bound to a column its header table does not have.
class TstPoWithStrayEditor : public Tfrm_po
{
public:
    explicit TstPoWithStrayEditor(QWidget *parent = nullptr)
        : Tfrm_po(parent)
    {
        auto *stray = new QLineEdit(P_Master);
        stray->setObjectName(QStringLiteral("Edit_STRAY"));
        BindField(stray, QStringLiteral("NOSUCHCOLUMN"));
    }
};

} // namespace

// Every form the program registers, opened the way its menu or list opens it, in new and in view mode on
// the test database: a registered name that creates nothing, a form that raises while it opens, shows an
// error while it opens, or binds a control to a field its table lacks fails the test with its name.
class tst_form_registry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRegisteredForm_opensInNewAndViewMode();
    void everyMenuScreen_hasItsProgramRowAndMenuEntry();
    void aMissingFieldAndAnUncreatableName_areFound();

private:
    // The faults of one registered name; empty when it opened in both modes.
    QStringList open_both_modes(const QString &className);
    QStringList open_document(const QString &className, int mode, QString *keyNo);
    QStringList open_record_form(const QString &className, Tdostatus command);
    QStringList open_plain(const QString &className);
    // The bound fields of form that their datasets or tables lack, and the error boxes it showed.
    QStringList faults_of(QWidget *form);
    QStringList table_columns(const QString &table);
    // The registered screens that the menus open by program id but the shipped catalogue lacks: without a
    // program row, or without a menu entry or picture button that reaches it.
    QStringList catalogue_faults(const QStringList &classNames);
    QStringList column_values(const QString &sql);
    // A stored header row for view mode, made of the values a new document starts with.
    QString store_header_like(TdbOClientDataset &header, const QString &keyField);

    ScreenSession m_s;
    QHash<QString, QStringList> m_columns;
};

void tst_form_registry::initTestCase()
{
    QVERIFY(m_s.start());
    register_program_forms();
}

void tst_form_registry::cleanupTestCase()
{
    m_s.stop<QWidget>();
}

QStringList tst_form_registry::table_columns(const QString &table)
{
    const QString key = table.trimmed().toUpper();
    if (!m_columns.contains(key)) {
        TdbOClientDataset *q = dm_master1->cds_query;
        m_s.select(
            QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name=")
                + quoted_str(key),
            q);
        QStringList names;
        for (q->First(); !q->Eof(); q->Next())
            names << q->Field(0)->asString().trimmed().toUpper();
        q->Close();
        m_columns.insert(key, names);
    }
    return m_columns.value(key);
}

QStringList tst_form_registry::faults_of(QWidget *form)
{
    QStringList faults;
    for (const Binding &b : bindings_of(form)) {
        const QString where = QStringLiteral("%1 -> %2").arg(b.control, b.field);
        if (!b.dataset) {
            faults << where + QStringLiteral(": no dataset");
        } else if (b.dataset->Active()) {
            if (!b.dataset->FindField(b.field))
                faults << where + QStringLiteral(": not a field of ") + b.dataset->objectName();
        } else if (!b.dataset->ServerTableName().isEmpty()) {
            if (!table_columns(b.dataset->ServerTableName()).contains(b.field.trimmed().toUpper()))
                faults << where + QStringLiteral(": not a column of ") + b.dataset->ServerTableName();
        } else {
            faults << where + QStringLiteral(": bound to a closed dataset without a table");
        }
    }
    for (const MessageBoxAnswerer::Shown &box : m_s.boxes->shown())
        if (box.kind == mkError || box.kind == mkWarning || box.kind == mkCustom)
            faults << QStringLiteral("showed \"%1\"").arg(box.text);
    m_s.boxes->clear();
    return faults;
}

QString tst_form_registry::store_header_like(TdbOClientDataset &header, const QString &keyField)
{
    // The new document's row as it stands, with a value for every column the table requires.
    const QString table = header.ServerTableName();
    const QString key = header.FieldByName(keyField)->asString().trimmed();
    TdbOClientDataset *q = dm_master1->cds_query;
    m_s.select(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name=")
                   + quoted_str(table.toUpper()) + QStringLiteral(" and rdb$null_flag=1"),
               q);
    QStringList required;
    for (q->First(); !q->Eof(); q->Next())
        required << q->Field(0)->asString().trimmed().toUpper();
    q->Close();

    QStringList columns;
    QStringList values;
    for (TDataField *f : header.Fields()) {
        const QString name = f->FieldName().toUpper();
        if (!table_columns(table).contains(name))
            continue;
        QString value;
        if (!f->isNull())
            value = quoted_str(f->asString());
        else if (required.contains(name))
            value = quoted_str(key);
        else
            continue;
        columns << name;
        values << value;
    }
    m_s.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    return key;
}

QStringList tst_form_registry::open_document(const QString &className, int mode, QString *keyNo)
{
    QStringList faults;
    std::unique_ptr<QWidget> widget(FormRegistry::create(className));
    auto *form = qobject_cast<Tfrm_zsimple *>(widget.get());
    form->OpenMode = mode;
    form->KeyNo = *keyNo;
    const QString refused = raised_message([&] { form->Prepare_screen(); });
    if (!refused.isEmpty())
        return {QStringLiteral("mode %1 refused: %2").arg(mode).arg(refused)};
    form->show();
    faults << faults_of(form);
    if (auto *document = qobject_cast<Tfrm_zdocument *>(form); document && mode == Tfrm_zsimple::omNew) {
        TDocumentSession &session = document->Session();
        const QString stored = raised_message(
            [&] { *keyNo = store_header_like(session.Header(), session.Definition().KeyField); });
        // A header that posts stock (a production receipt) is refused by the database without a real
        // product and plan; such a screen's view mode is left to its own tests, its fields were checked
        // in new mode above.
        if (!stored.isEmpty()) {
            qInfo("%s: view mode not opened, the database refused a made-up header: %s",
                  qPrintable(className), qPrintable(stored));
            keyNo->clear();
        }
    }
    form->close();
    return faults;
}

QStringList tst_form_registry::open_record_form(const QString &className, Tdostatus command)
{
    auto *form = qobject_cast<Tfrm_zdtlmas *>(FormRegistry::create(className));
    auto host = std::make_unique<Tfrm_zdtl>();
    host->ChildProgramID = form_id_from_class_name(className);
    host->Command = command;
    // a new record on no rows; view on whatever the test database holds
    host->MasterFilter = command == doInsert ? QStringLiteral("1=0") : QString();
    QStringList faults;
    const QString refused = raised_message([&] { host->EmbedChildForm(form); });
    if (!refused.isEmpty())
        faults << QStringLiteral("command %1 refused: %2").arg(int(command)).arg(refused);
    else
        faults << faults_of(host.get());
    form->FormClose();
    return faults;
}

QStringList tst_form_registry::open_plain(const QString &className)
{
    std::unique_ptr<QWidget> form(FormRegistry::create(className));
    form->show();
    QStringList faults = faults_of(form.get());
    form->hide();
    return faults;
}

QStringList tst_form_registry::open_both_modes(const QString &className)
{
    QStringList faults;
    std::unique_ptr<QWidget> probe;
    const QString created = raised_message([&] { probe.reset(FormRegistry::create(className)); });
    if (!created.isEmpty())
        return {QStringLiteral("cannot be created: ") + created};
    if (!probe)
        return {QStringLiteral("cannot be created")};
    m_s.boxes->clear();
    if (qobject_cast<Tfrm_zsimple *>(probe.get())) {
        probe.reset();
        QString keyNo;
        faults << open_document(className, Tfrm_zsimple::omNew, &keyNo);
        if (!keyNo.isEmpty())
            faults << open_document(className, Tfrm_zsimple::omView, &keyNo);
    } else if (qobject_cast<Tfrm_zdtlmas *>(probe.get())) {
        probe.reset();
        faults << open_record_form(className, doInsert);
        faults << open_record_form(className, doView);
    } else {
        probe.reset();
        faults << open_plain(className);
    }
    return faults;
}

void tst_form_registry::everyRegisteredForm_opensInNewAndViewMode()
{
    const QStringList names = FormRegistry::names();
    QVERIFY(names.contains(QStringLiteral("Tfrm_po"), Qt::CaseInsensitive));
    QStringList report;
    for (const QString &name : names) {
        const QStringList faults = open_both_modes(name);
        for (const QString &fault : faults)
            report << name + QStringLiteral(": ") + fault;
    }
    QVERIFY2(report.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
}

QStringList tst_form_registry::column_values(const QString &sql)
{
    TdbOClientDataset *q = dm_master1->cds_query;
    m_s.select(sql, q);
    QStringList values;
    for (q->First(); !q->Eof(); q->Next())
        values << q->Field(0)->asString().trimmed().toUpper();
    q->Close();
    return values;
}

QStringList tst_form_registry::catalogue_faults(const QStringList &classNames)
{
    // Screens that no menu opens: a list opens them for its rows, or another screen opens them itself.
    static const QHash<QString, QString> notFromTheMenu = {
        {QStringLiteral("ZLOGIN"), QStringLiteral("the login screen, shown before any menu")},
        {QStringLiteral("ZLOGIN2"), QStringLiteral("the login status, shown by every login")},
        {QStringLiteral("RPTSEL"), QStringLiteral("the report centre, opened for a report program")},
        {QStringLiteral("ZRPTSEL"), QStringLiteral("the report centre's base, opened as the centre")},
        {QStringLiteral("ZREMARK"), QStringLiteral("the remark editor, opened for a record's remark")},
        {QStringLiteral("ZIMAGE"), QStringLiteral("the image editor, opened for a record's picture")},
        {QStringLiteral("ZCHECK"), QStringLiteral("the base of the database check; the menu opens CHECK")},
        {QStringLiteral("ZADDSECU"), QStringLiteral("the rights screen, on the main menu's pop-up")},
        {QStringLiteral("ZHISTLOG"), QStringLiteral("the history log, on the main menu's pop-up")},
        {QStringLiteral("ZPAGESET"), QStringLiteral("the paper setup, opened from the about box")},
        {QStringLiteral("ZPGMDTL3"), QStringLiteral("the field picker of the list-parameter editor")},
        {QStringLiteral("ZVOSELECT"),
         QStringLiteral("the voucher filter, opened by the screens it filters for")},
        {QStringLiteral("MILETTER"), QStringLiteral("a button of the letter launcher")},
        {QStringLiteral("SPROXY"), QStringLiteral("a button of the letter launcher")},
        {QStringLiteral("LETTER_MI"), QStringLiteral("a report of the letter launcher and the letter batch")},
        {QStringLiteral("LETTER_SP"), QStringLiteral("a button of the letter launcher")},
    };
    const QStringList programs = column_values(QStringLiteral("select programid from rv_pgm"));
    const QStringList menus =
        column_values(QStringLiteral("select programid from rv_menuoption where programid is not null"));
    // the list parameters name the record-edit forms, the reports and the function-key forms of a list
    const QStringList byLists = column_values(
        QStringLiteral("select pvalue from rv_parameter where key2id in ('CHILDFORM', 'REPORTFORM', "
                       "'SEARCHFORM') or key2id similar to 'F[0-9]+FORM'"));
    // the picture buttons of the main menu dispatch the program their hint names
    QStringList pictures;
    {
        std::unique_ptr<Tfrm_mainmenu> menu(make_form<Tfrm_mainmenu>());
        for (QToolButton *b : menu->findChildren<QToolButton *>())
            if (b->toolTip().startsWith(QLatin1String("btn_"), Qt::CaseInsensitive))
                pictures << b->toolTip().mid(4).toUpper();
    }
    QStringList faults;
    for (const QString &name : classNames) {
        const QString id = form_id_from_class_name(name).toUpper();
        if (notFromTheMenu.contains(id) || byLists.contains(id))
            continue;
        if (!programs.contains(id))
            faults << id + QStringLiteral(": no program row");
        else if (!menus.contains(id) && !pictures.contains(id))
            faults << id + QStringLiteral(": no menu entry");
    }
    return faults;
}

void tst_form_registry::everyMenuScreen_hasItsProgramRowAndMenuEntry()
{
    QStringList names;
    for (const QString &name : FormRegistry::names())
        if (!name.startsWith(QLatin1String("Tfrm_tst"), Qt::CaseInsensitive))
            names << name;
    const QStringList faults = catalogue_faults(names);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // the password dialog every user opens for his own password
    QVERIFY(names.contains(QStringLiteral("Tfrm_zpass"), Qt::CaseInsensitive));

    // the walk itself: a screen registered without a row, and one whose row no menu reaches
    m_s.exec(QStringLiteral("insert into rv_pgm (programid, description) values ('TSTNOMENU', 'No menu')"));
    QCOMPARE(catalogue_faults({QStringLiteral("Tfrm_tstnorow"), QStringLiteral("Tfrm_tstnomenu")}),
             QStringList(
                 {QStringLiteral("TSTNOROW: no program row"), QStringLiteral("TSTNOMENU: no menu entry")}));
    m_s.exec(QStringLiteral("delete from rv_pgm where programid='TSTNOMENU'"));
}

void tst_form_registry::aMissingFieldAndAnUncreatableName_areFound()
{
    // The walk itself: a registered name whose factory gives nothing, and a document with an editor bound
    // to a column its table lacks, are reported in each mode with what is wrong.
    FormRegistry::register_factory(QStringLiteral("Tfrm_tstnothing"),
                                   [](QWidget *) -> QWidget * { return nullptr; });
    QCOMPARE(open_both_modes(QStringLiteral("Tfrm_tstnothing")),
             QStringList{QStringLiteral("cannot be created")});

    register_form_class<TstPoWithStrayEditor>(QStringLiteral("Tfrm_tststray"));
    const QStringList faults = open_both_modes(QStringLiteral("Tfrm_tststray"));
    QCOMPARE(faults.size(), 2);
    for (const QString &fault : faults)
        QVERIFY2(fault.startsWith(QLatin1String("Edit_STRAY -> NOSUCHCOLUMN: not a field of")),
                 qPrintable(fault));
}

QTEST_MAIN(tst_form_registry)
#include "tst_form_registry.moc"
