/*
 * Runs the screen that sets up one program's list parameters. These are form names, master and
 * detail tables, field lists, order and link fields, and flags, all kept as key/value strings.
 * Every control is registered in m_controls under its parameter key. showValues and currentValues
 * walk the key list from editor_parameter_keys and, for each key, use the control of whichever
 * type is registered under it. SetupForm loads the table names, then either the program's stored
 * values or defaults. Process_detail turns the current values into statements and stores them in
 * one request. Field-list buttons open a picker on the chosen table and copy the first picked
 * field into the order box, and for the detail group into the link field too.
 */
#include "shell/zpgmdtl2.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/record_edit_rules.h"
#include "shell/upper_case_edit.h"
#include "shell/table_fields_rules.h"
#include "shell/zpgmdtl2_rules.h"
#include "shell/zpgmdtl3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Boxes whose text takes capitals as it is typed.
bool upper_while_typing(const QString &key)
{
    // The keys that match are SEARCHFORM, any key starting with "F" and ending in "FORM" (such as
    // F10FORM), both ORDERBY keys, and LINKFIELD. FORMCAPTION does not end in "FORM", so it keeps
    // its typed case.
    return key == QLatin1String("SEARCHFORM")
           || (key.startsWith(QLatin1Char('F')) && key.endsWith(QLatin1String("FORM")))
           || key.endsWith(QLatin1String("ORDERBY")) || key == QLatin1String("LINKFIELD");
}

QToolButton *small_button(QWidget *parent, const QString &text, const QString &hint, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setObjectName(name);
    return b;
}

} // namespace

Tfrm_zpgmdtl2::Tfrm_zpgmdtl2(QWidget *parent)
    : Tfrm_zlst3(parent)
{
    setWindowTitle(QStringLiteral("Program Parameters setup"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);

    auto *head = new QFormLayout;
    EditProgramID = new QLineEdit(body);
    EditProgramID->setObjectName(QStringLiteral("EditProgramID"));
    EditProgramID->setReadOnly(true);
    EditDescription = new QLineEdit(body);
    EditDescription->setObjectName(QStringLiteral("EditDescription"));
    EditDescription->setReadOnly(true);
    head->addRow(QStringLiteral("Program ID"), EditProgramID);
    head->addRow(QStringLiteral("Description"), EditDescription);
    layout->addLayout(head);

    // Every line edit is registered under its key. edit() finds it later, and showValues and
    // currentValues reach it through the same key.
    auto lineEdit = [this](QWidget *parent, const QString &key) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("Edit_") + key);
        if (upper_while_typing(key))
            force_upper_case(e);
        m_controls.insert(key, e);
        return e;
    };
    // Adds a field-list box with a pick button and a clear button. The pick handler gets the box
    // itself, so one handler serves all four select and column boxes.
    auto fieldListRow = [&](QWidget *parent, QFormLayout *form, const char *caption, const QString &key) {
        QLineEdit *e = lineEdit(parent, key);
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        QToolButton *pick = small_button(parent, QStringLiteral("..."), QStringLiteral("Get Field List"),
                                         QStringLiteral("btn_pick_") + key);
        QToolButton *clear =
            small_button(parent, QStringLiteral("clr"), QString(), QStringLiteral("btn_clr_") + key);
        row->addWidget(pick);
        row->addWidget(clear);
        form->addRow(QLatin1String(caption), row);
        connect(pick, &QToolButton::clicked, this, guarded(this, [this, e] { GetFieldListClick(e); }));
        connect(clear, &QToolButton::clicked, e, &QLineEdit::clear);
    };

    auto *forms = new QFormLayout;
    forms->addRow(QStringLiteral("Form Caption"), lineEdit(body, QStringLiteral("FORMCAPTION")));
    forms->addRow(QStringLiteral("Child Form Name"), lineEdit(body, QStringLiteral("CHILDFORM")));
    forms->addRow(QStringLiteral("Report Form Name"), lineEdit(body, QStringLiteral("REPORTFORM")));
    forms->addRow(QStringLiteral("Search Form Name"), lineEdit(body, QStringLiteral("SEARCHFORM")));
    // F9 to F12 each get a form-name box and a caption box on one row, under keys F<n>FORM and
    // F<n>CAPTION.
    for (int f = 9; f <= 12; ++f) {
        auto *row = new QHBoxLayout;
        row->addWidget(lineEdit(body, QStringLiteral("F%1FORM").arg(f)));
        row->addWidget(lineEdit(body, QStringLiteral("F%1CAPTION").arg(f)));
        forms->addRow(QStringLiteral("F%1 Form").arg(f), row);
    }
    layout->addLayout(forms);

    for (const QString &group : {QStringLiteral("MASTER"), QStringLiteral("DETAIL")}) {
        const bool master = group == QLatin1String("MASTER");
        auto *box = new QGroupBox(
            master ? QStringLiteral(" Master Dataset ") : QStringLiteral(" Detail Dataset "), body);
        auto *form = new QFormLayout(box);
        auto *table = new QComboBox(box);
        table->setObjectName(QStringLiteral("Combo_") + group + QStringLiteral("TABLE"));
        // The master table must be one the database lists, while the detail table can also be
        // typed in.
        table->setEditable(!master);
        m_controls.insert(group + QStringLiteral("TABLE"), table);
        form->addRow(QStringLiteral("Table Name"), table);
        fieldListRow(box, form, "Select Fields List", group + QStringLiteral("SELECTCOL"));
        fieldListRow(box, form, "Column Fields List", group + QStringLiteral("VIEWCOL"));
        QLineEdit *grid = lineEdit(box, group + QStringLiteral("GRIDCOL"));
        // Only the master group gets the audit-captions button. The connect at the end of the
        // constructor relies on the button having been created here.
        if (master) {
            auto *row = new QHBoxLayout;
            row->addWidget(grid);
            btn_auditcaptions =
                small_button(box, QStringLiteral("D"),
                             QStringLiteral("Add 'First Update,First Staff,Last Update,Last Staff'"),
                             QStringLiteral("btn_auditcaptions"));
            row->addWidget(btn_auditcaptions);
            form->addRow(QStringLiteral("Grid Display Fields"), row);
        } else {
            form->addRow(QStringLiteral("Grid Display Fields"), grid);
        }
        form->addRow(QStringLiteral("Order by Field Name"), lineEdit(box, group + QStringLiteral("ORDERBY")));
        auto *sort = new QCheckBox(QStringLiteral("Sort Ascending"), box);
        sort->setObjectName(QStringLiteral("Check_") + group + QStringLiteral("SORT"));
        m_controls.insert(group + QStringLiteral("SORT"), sort);
        form->addRow(QString(), sort);
        if (master) {
            form->addRow(QStringLiteral("Default Filter"), lineEdit(box, QStringLiteral("MASTERFILTER")));
        } else {
            form->addRow(QStringLiteral("Link Field Name"), lineEdit(box, QStringLiteral("LINKFIELD")));
            auto *invisible = new QCheckBox(QStringLiteral("Invisible"), box);
            invisible->setObjectName(QStringLiteral("Check_DETAILINVISIBLE"));
            m_controls.insert(QStringLiteral("DETAILINVISIBLE"), invisible);
            form->addRow(QString(), invisible);
        }
        layout->addWidget(box);
    }
    scroll->setWidget(body);
    setClientBody(scroll);
    resize(640, 720);

    // a column list left blank follows its select list; a double click takes the column list back
    for (const QString &group : {QStringLiteral("MASTER"), QStringLiteral("DETAIL")}) {
        QLineEdit *select = edit(group + QStringLiteral("SELECTCOL"));
        QLineEdit *columns = edit(group + QStringLiteral("VIEWCOL"));
        // The column list takes the select list's text only while the column box is blank; once it
        // holds text it no longer follows.
        connect(select, &QLineEdit::textChanged, columns, [columns](const QString &text) {
            if (columns->text().trimmed().isEmpty())
                columns->setText(text);
        });
        // The form watches each select box so that eventFilter can handle its double click.
        select->installEventFilter(this);
    }
    connect(btn_auditcaptions, &QToolButton::clicked, this,
            guarded(this, [this] { btn_auditcaptionsClick(); }));
}

QLineEdit *Tfrm_zpgmdtl2::edit(const QString &key) const
{
    // The qobject_cast gives null when the key is missing or holds a control of another type.
    // showValues and currentValues use that null to decide which kind of control a key belongs to.
    return qobject_cast<QLineEdit *>(m_controls.value(key));
}

QComboBox *Tfrm_zpgmdtl2::tableCombo(const QString &key) const
{
    return qobject_cast<QComboBox *>(m_controls.value(key));
}

QCheckBox *Tfrm_zpgmdtl2::tick(const QString &key) const
{
    return qobject_cast<QCheckBox *>(m_controls.value(key));
}

bool Tfrm_zpgmdtl2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (const QString &group : {QStringLiteral("MASTER"), QStringLiteral("DETAIL")})
            if (watched == edit(group + QStringLiteral("SELECTCOL")))
                edit(group + QStringLiteral("SELECTCOL"))
                    ->setText(edit(group + QStringLiteral("VIEWCOL"))->text());
    }
    // The event is passed on rather than consumed, so the double click still reaches the box.
    return Tfrm_zlst3::eventFilter(watched, event);
}

void Tfrm_zpgmdtl2::fillTableLists()
{
    BusyCursor busy;
    // The table list is fetched once per setup, and both combos get the same names with nothing
    // selected.
    m_tables = database_table_names();
    for (const char *key : {"MASTERTABLE", "DETAILTABLE"}) {
        QComboBox *combo = tableCombo(QLatin1String(key));
        combo->clear();
        combo->addItems(m_tables);
        combo->setCurrentIndex(-1);
    }
}

void Tfrm_zpgmdtl2::showValues(const QMap<QString, QString> &values)
{
    for (const EditorParameterKey &k : editor_parameter_keys()) {
        const QString key = QLatin1String(k.key);
        const QString value = values.value(key);
        if (QCheckBox *box = tick(key)) {
            box->setChecked(value == QLatin1String("Y"));
        } else if (QComboBox *combo = tableCombo(key)) {
            // a table the database does not have is not selected
            combo->setCurrentIndex(combo->findText(value.trimmed().toUpper(), Qt::MatchFixedString));
            if (combo->isEditable() && combo->currentIndex() < 0)
                combo->setEditText(QString());
        } else if (QLineEdit *e = edit(key)) {
            e->setText(value);
        }
    }
}

QMap<QString, QString> Tfrm_zpgmdtl2::currentValues() const
{
    QMap<QString, QString> values;
    for (const EditorParameterKey &k : editor_parameter_keys()) {
        const QString key = QLatin1String(k.key);
        // Ticks are saved as "Y" or "N", table names trimmed, and line-edit text exactly as typed.
        // Keys with no control are left out of the map.
        if (QCheckBox *box = tick(key))
            values.insert(key, box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
        else if (QComboBox *combo = tableCombo(key))
            values.insert(key, combo->currentText().trimmed());
        else if (QLineEdit *e = edit(key))
            values.insert(key, e->text());
    }
    return values;
}

void Tfrm_zpgmdtl2::SetupForm()
{
    const QString id = KeyValue.trimmed();
    const std::optional<CatalogueName> name = catalogue_name(id);
    // When the id is not in the catalogue, the trimmed key is shown as typed and the description
    // stays blank.
    EditProgramID->setText(name ? name->programId : id);
    EditDescription->setText(name ? name->description : QString());

    // The table lists must be filled before the values are shown, or the table names would find
    // nothing to select.
    fillTableLists();

    const QMap<QString, QString> values = stored_parameter_values(id);
    // An empty stored map means the program has no parameters yet. The defaults are then built
    // from the id and description just shown.
    showValues(!values.isEmpty() ? values
                                 : default_parameter_values(EditProgramID->text(), EditDescription->text()));
}

void Tfrm_zpgmdtl2::Process_detail()
{
    const QStringList statements = parameter_save_statements(EditProgramID->text(), currentValues());
    // the program's old rows go and the new ones come in one request: all or nothing
    store_in_one_request(*zdm_master->cds_parameter, statements);
    Tfrm_zlst3::Process_detail();
}

QString Tfrm_zpgmdtl2::tableOfBox(QLineEdit *box) const
{
    // Only the two master boxes map to the master table; any other box is taken as belonging to
    // the detail group.
    const bool master =
        box == edit(QStringLiteral("MASTERSELECTCOL")) || box == edit(QStringLiteral("MASTERVIEWCOL"));
    return tableCombo(master ? QStringLiteral("MASTERTABLE") : QStringLiteral("DETAILTABLE"))
        ->currentText()
        .trimmed();
}

void Tfrm_zpgmdtl2::GetFieldListClick(QLineEdit *box)
{
    const QString table = tableOfBox(box);
    if (table.isEmpty())
        raise_error(QStringLiteral("Table Name cannot be Blank!"));
    // The picker belongs to the unique_ptr and is deleted when the method returns, whether or not
    // it was accepted.
    std::unique_ptr<Tfrm_zpgmdtl3> picker(make_form<Tfrm_zpgmdtl3>(this));
    picker->LoadTableFields(table);
    picker->TickFields(box->text());
    // Cancelling leaves the box as it was.
    if (picker->exec() != QDialog::Accepted)
        return;
    const QStringList picked = picker->TickedFields();
    // Accepting with nothing ticked empties the box, and the return below then leaves the order
    // and link fields alone.
    box->setText(picked.join(QLatin1Char(',')));
    if (picked.isEmpty())
        return;
    // Only the select boxes feed the order box. For example, picking CODE,NAME in the detail
    // select list sets DETAILORDERBY and LINKFIELD to CODE, while a column box changes nothing
    // else.
    if (box == edit(QStringLiteral("MASTERSELECTCOL"))) {
        edit(QStringLiteral("MASTERORDERBY"))->setText(picked.first());
    } else if (box == edit(QStringLiteral("DETAILSELECTCOL"))) {
        edit(QStringLiteral("DETAILORDERBY"))->setText(picked.first());
        edit(QStringLiteral("LINKFIELD"))->setText(picked.first());
    }
}

void Tfrm_zpgmdtl2::btn_auditcaptionsClick()
{
    QLineEdit *grid = edit(QStringLiteral("MASTERGRIDCOL"));
    // with_audit_captions receives the current grid list and replaces it with what it returns.
    grid->setText(with_audit_captions(grid->text()));
}

#include "moc_zpgmdtl2.cpp"
