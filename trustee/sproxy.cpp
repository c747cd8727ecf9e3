/*
 * Loads the case members for a list of HCB or case numbers into an in-memory table, lets the user
 * filter by committee member and tick rows, and rewrites a workbook of the ticked rows after
 * changes. m_table holds every loaded row, and m_view is a copy narrowed to one member; a tick is
 * written to both, matched through oseq. m_changed marks that the workbook is behind the grid, and
 * m_filling stops the member combo's handler while the combo is being rebuilt. A Word document
 * stored in cds_sproxyfile can be saved by the supervisor, whose storage controls only that user
 * sees, and opened by anyone as a temporary copy. That document row is opened in FormCreate and
 * closed, with the copy deleted, in FormClose or in the destructor.
 */
#include "trustee/sproxy.h"

#include "framework/exports.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/xlsx_writer.h"
#include "trustee/sproxy_rules.h"
#include "trustee/english_boxes.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The FILENO of the single stored document row that this tool reads and writes.
const QString kDocFileNo = QStringLiteral("SPROXY_DOCFILE");
// The tick column; a row counts as ticked only when it holds "Y".
const QString kSelFlag = QStringLiteral("OSelFlag");

bool is_supervisor()
{
    // The user code is trimmed and uppercased, so " supervisor " also matches.
    return rvglobal1().UserCode().trimmed().toUpper() == QLatin1String("SUPERVISOR");
}

void set_int_parts(TdbOClientDataset *t, const char *noField, const char *yearField, const TCaseNumber &n)
{
    // An unreadable number, or one whose year is not positive, leaves both fields of the freshly
    // appended row unset.
    if (!n.Valid || n.Year <= 0)
        return;
    t->FieldByName(QLatin1String(noField))->setValue(n.Number);
    t->FieldByName(QLatin1String(yearField))->setValue(n.Year);
}

} // namespace

// Creates the target folder, refuses a file that is in use, then writes a single sheet named
// "Sheet1". Each failure raises AppError.
void export_grid_to_workbook(const QString &path, const QStringList &headings,
                             const QList<QVariantList> &rows)
{
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath()))
        raise_error(QStringLiteral("Cannot create the folder ")
                    + QDir::toNativeSeparators(file.absolutePath()));
    if (file_is_locked(path))
        raise_error(QStringLiteral("Error: The file (") + path + QStringLiteral(") is using! "));
    write_xlsx_sheet(path, QStringLiteral("Sheet1"), headings, rows);
}

// Builds the widgets and wires each handler through the guarding helpers. The two datasets are
// children of the form, and the grid is given an event filter so that leaving it can export.
Tfrm_sProxy::Tfrm_sProxy(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("Special Proxy"));
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable1"));
    m_view = new TdbOClientDataset(this);
    m_view->setObjectName(QStringLiteral("kbmGridView"));

    auto *body = new QWidget(this);
    auto *outer = new QHBoxLayout(body);
    auto *left = new QVBoxLayout;
    outer->addLayout(left);

    RadioHcbNo = new QRadioButton(QStringLiteral("HCB No."), body);
    RadioHcbNo->setObjectName(QStringLiteral("RadioHcbNo"));
    RadioCaseNo = new QRadioButton(QStringLiteral("Case No."), body);
    RadioCaseNo->setObjectName(QStringLiteral("RadioCaseNo"));
    RadioGroup1 = new QButtonGroup(this);
    // The ids 0 and 1 tell the two modes apart, but the code reads RadioHcbNo->isChecked()
    // directly.
    RadioGroup1->addButton(RadioHcbNo, 0);
    RadioGroup1->addButton(RadioCaseNo, 1);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioHcbNo);
    radios->addWidget(RadioCaseNo);
    left->addLayout(radios);
    left->addWidget(new QLabel(QStringLiteral("One HCB No. per line  "), body));
    Memo1 = new QPlainTextEdit(body);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumWidth(180);
    left->addWidget(Memo1, 1);
    btnRunSQL = new QPushButton(QStringLiteral("Gen Data "), body);
    btnRunSQL->setObjectName(QStringLiteral("btnRunSQL"));
    left->addWidget(btnRunSQL);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    auto *bar = new QHBoxLayout;
    right->addLayout(bar);
    bar->addWidget(new QLabel(QStringLiteral("CC Member  "), body));
    ComboBoxCreditor = new QComboBox(body);
    ComboBoxCreditor->setObjectName(QStringLiteral("ComboBoxCreditor"));
    ComboBoxCreditor->setMinimumWidth(220);
    bar->addWidget(ComboBoxCreditor);
    btnSelAll = new QPushButton(QStringLiteral("S all"), body);
    btnSelAll->setObjectName(QStringLiteral("btnSelAll"));
    btnUnSelAll = new QPushButton(QStringLiteral("U all"), body);
    btnUnSelAll->setObjectName(QStringLiteral("btnUnSelAll"));
    btnOpenExcel = new QPushButton(QStringLiteral("Open Excel"), body);
    btnOpenExcel->setObjectName(QStringLiteral("btnOpenExcel"));
    btnExportWord_new = new QPushButton(QStringLiteral("Export to Word"), body);
    btnExportWord_new->setObjectName(QStringLiteral("btnExportWord_new"));
    btnExportWord_new->setToolTip(QStringLiteral("打开保存在数据库中的word 文件"));
    for (QPushButton *b : {btnSelAll, btnUnSelAll, btnOpenExcel, btnExportWord_new})
        bar->addWidget(b);
    bar->addStretch(1);

    auto *store = new QGridLayout;
    right->addLayout(store);
    LabelExcelPath = new QLabel(QStringLiteral("Export Excel Path  "), body);
    EditExcelPath = new QLineEdit(body);
    EditExcelPath->setObjectName(QStringLiteral("EditExcelPath"));
    LabelFileNo = new QLabel(QStringLiteral("File No.    "), body);
    EditFileNo = new QLineEdit(body);
    EditFileNo->setObjectName(QStringLiteral("EditFileNo"));
    EditFileNo->setReadOnly(true);
    LabelFilePath = new QLabel(QStringLiteral("File Path And Name    "), body);
    EditFilePath = new QLineEdit(body);
    EditFilePath->setObjectName(QStringLiteral("EditFilePath"));
    btn_dir = new QToolButton(body);
    btn_dir->setObjectName(QStringLiteral("btn_dir"));
    btn_dir->setText(QStringLiteral("..."));
    btn_SaveDocFile = new QPushButton(QStringLiteral("Save Doc File To Data Base "), body);
    btn_SaveDocFile->setObjectName(QStringLiteral("btn_SaveDocFile"));
    store->addWidget(LabelExcelPath, 0, 0);
    store->addWidget(EditExcelPath, 0, 1, 1, 3);
    store->addWidget(LabelFileNo, 1, 0);
    store->addWidget(EditFileNo, 1, 1);
    store->addWidget(LabelFilePath, 2, 0);
    store->addWidget(EditFilePath, 2, 1);
    store->addWidget(btn_dir, 2, 2);
    store->addWidget(btn_SaveDocFile, 2, 3);
    EditTempDoc = new QLineEdit(body);
    EditTempDoc->setObjectName(QStringLiteral("EditTempDoc"));
    EditTempDoc->hide();

    DBGrid1 = new TKWDBGrid(body);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->installEventFilter(this);
    right->addWidget(DBGrid1, 1);
    setClientBody(body);
    resize(1000, 640);

    // Kept in a member so the picker can be replaced; btn_dirClick checks that it is set before
    // calling it.
    ChooseDocFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), file_dialog_folder(),
                                            QStringLiteral("Doc File (*.Doc)"));
    };

    connect(btnRunSQL, &QPushButton::clicked, this, guarded(this, [this] { btnRunSQLClick(); }));
    connect(ComboBoxCreditor, &QComboBox::currentIndexChanged, this,
            guarded(this, [this] { ComboBoxCreditorChange(); }));
    connect(btnSelAll, &QPushButton::clicked, this, guarded(this, [this] { btnSelAllClick(); }));
    connect(btnUnSelAll, &QPushButton::clicked, this, guarded(this, [this] { btnUnSelAllClick(); }));
    connect(btnOpenExcel, &QPushButton::clicked, this, guarded(this, [this] { btnOpenExcelClick(); }));
    connect(btnExportWord_new, &QPushButton::clicked, this,
            guarded(this, [this] { btnExportWord_newClick(); }));
    connect(btn_dir, &QToolButton::clicked, this, guarded(this, [this] { btn_dirClick(); }));
    connect(btn_SaveDocFile, &QPushButton::clicked, this, guarded(this, [this] { btn_SaveDocFileClick(); }));
    // The grid gives row and column from the model index, and DBGrid1CellClick checks both of
    // them.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        run_guarded([&] { DBGrid1CellClick(index.row(), index.column()); });
    });
}

Tfrm_sProxy::~Tfrm_sProxy()
{
    // a tool deleted without being closed still leaves no copy of the document behind
    if (!m_closed) {
        // m_closed is set by FormClose, so this cleanup runs only when the close path did not
        // already run it.
        closeStoredDocument();
        removeTempDocument();
    }
}

QStringList Tfrm_sProxy::columnTitles()
{
    QStringList titles;
    // Same order as the values tickedRows collects, so each heading sits over its own column.
    for (const TSproxyGridColumn &c : sproxy_grid_columns())
        titles << QLatin1String(c.Title);
    return titles;
}

void Tfrm_sProxy::FormCreate()
{
    // createTables must run before anything fills the grid or the combo, since it recreates both
    // datasets.
    Tfrm_zsimple::FormCreate();
    SetEnableOKBtn(false);
    RadioHcbNo->setChecked(true);
    Memo1->clear();
    EditExcelPath->setText(QDir::toNativeSeparators(sproxy_default_workbook()));
    createTables();

    TdbOClientDataset *doc = dm_master1->cds_sproxyfile;
    // m_documentOpened records that the shared row is open, so that closeStoredDocument closes it
    // only then.
    open_sproxy_document(*doc, kDocFileNo);
    m_documentOpened = true;
    // With no stored row yet, the fixed document number is shown and the path is left blank.
    EditFileNo->setText(doc->IsEmpty() ? kDocFileNo : doc->FieldByName(QStringLiteral("FILENO"))->asString());
    EditFilePath->setText(doc->IsEmpty() ? QString()
                                         : doc->FieldByName(QStringLiteral("FILEPATHNAME"))->asString());
    // The temporary copy's path is derived from the stored file's path and name.
    EditTempDoc->setText(QDir::toNativeSeparators(sproxy_temp_document(EditFilePath->text())));

    const bool supervisor = is_supervisor();
    for (QWidget *w : std::initializer_list<QWidget *>{LabelExcelPath, EditExcelPath, LabelFileNo, EditFileNo,
                                                       LabelFilePath, EditFilePath, btn_dir, btn_SaveDocFile})
        w->setVisible(supervisor);
    // Both stay disabled until a load produces rows and exports them.
    btnOpenExcel->setEnabled(false);
    btnExportWord_new->setEnabled(false);
}

void Tfrm_sProxy::createTables()
{
    // Raised so that clearing and refilling the combo cannot trigger ComboBoxCreditorChange.
    m_filling = true;
    // Both datasets get identical fields, which showMember's CopyFrom relies on.
    for (TdbOClientDataset *t : {m_table, m_view}) {
        t->Close();
        t->ClearFieldDefs();
        for (const TSproxyColumn &c : sproxy_row_columns())
            t->AddFieldDef(QLatin1String(c.Name), c.Type, c.Size);
        t->CreateDataSet();
    }
    DBGrid1->setDataSet(m_view);
    QList<TKWGridColumn> columns;
    for (const TSproxyGridColumn &c : sproxy_grid_columns()) {
        TKWGridColumn col;
        col.FieldName = QLatin1String(c.Field);
        col.Title = QLatin1String(c.Title);
        col.ReadOnly = true;
        columns << col;
    }
    DBGrid1->setColumns(columns);
    ComboBoxCreditor->clear();
    // "ALL" is always index 0, which ComboBoxCreditorChange reads as "no filter".
    ComboBoxCreditor->addItem(QStringLiteral("ALL"));
    m_filling = false;
}

void Tfrm_sProxy::btnRunSQLClick()
{
    TdbOClientDataset *q = dm_master1->cds_query;
    // Loaded before anything is cleared, so a failing query leaves the previous grid as it was.
    load_sproxy_members(*q, RadioHcbNo->isChecked(), Memo1->toPlainText());

    m_filling = true;
    // Resets m_filling if anything below raises; it is dismissed once the flag has been reset
    // explicitly.
    auto filled = qScopeGuard([this] { m_filling = false; });
    m_table->EmptyDataSet();
    m_view->EmptyDataSet();
    ComboBoxCreditor->clear();
    ComboBoxCreditor->addItem(QStringLiteral("ALL"));
    m_malformed.clear();
    int seq = 0;
    for (q->First(); q->Active() && !q->Eof(); q->Next()) {
        m_table->Append();
        // Numbered from 1 in query order; oseq stays unique after sorting and is how setTick finds
        // the same row in m_table.
        m_table->FieldByName(QStringLiteral("oseq"))->setValue(++seq);
        for (const TSproxyColumn &c : sproxy_row_columns()) {
            // Columns without a source, or whose source field is absent or null, stay unset;
            // string values are trimmed.
            if (!c.Source)
                continue;
            const TDataField *from = q->FindField(QLatin1String(c.Source));
            if (!from || from->isNull())
                continue;
            TDataField *to = m_table->FieldByName(QLatin1String(c.Name));
            to->setValue(c.Type == TFieldType::ftString ? QVariant(from->asString().trimmed())
                                                        : from->value());
        }
        // a number that cannot be read leaves its parts empty instead of stopping the load
        const QString caseNo = q->FieldByName(QStringLiteral("ocaseno"))->asString().trimmed();
        const QString courtNo = q->FieldByName(QStringLiteral("ocourtno"))->asString().trimmed();
        const TCaseNumber caseParts = parse_case_number(caseNo);
        const TCaseNumber courtParts = parse_court_number(courtNo);
        set_int_parts(m_table, "ocase_no", "ocase_year", caseParts);
        set_int_parts(m_table, "ocourt_no", "ocourt_year", courtParts);
        // Each unreadable text is listed once, even when it comes from both a case and a court
        // number or from several rows.
        for (const auto &[text, parts] : {std::pair{caseNo, caseParts}, std::pair{courtNo, courtParts}})
            if ((!parts.Valid || parts.Year <= 0) && !m_malformed.contains(text))
                m_malformed << text;
        // Every loaded row starts ticked.
        m_table->FieldByName(kSelFlag)->setValue(QStringLiteral("Y"));
        m_table->Post();
        const QString member = m_table->FieldByName(QStringLiteral("occm1engname"))->asString();
        // The combo gets each distinct member name once, in the order the rows were read.
        if (ComboBoxCreditor->findText(member) < 0)
            ComboBoxCreditor->addItem(member);
    }
    q->Close();

    fill_committee_resolutions(*m_table, {QStringLiteral("ocaseno")}, QStringLiteral("occm1engname"),
                               QStringLiteral("opoint3"), QStringLiteral("opoint4"));
    // Sorted by member and then by case number, so the view and the workbook list each member's
    // cases together.
    m_table->SortBy(QStringList{QStringLiteral("occm1engname"), QStringLiteral("ocase_no")});
    // Still inside m_filling, so this does not start a second export; showMember with an empty
    // name shows all rows.
    ComboBoxCreditor->setCurrentIndex(0);
    showMember(QString());
    filled.dismiss();
    m_filling = false;

    if (!m_malformed.isEmpty())
        show_message_kind(QStringLiteral("Case No. is Error: ") + m_malformed.join(QStringLiteral(", "))
                              + QStringLiteral("\nTheir rows are listed without the number and year."),
                          mkWarning);
    // An empty result leaves the export buttons in whatever state they had before.
    if (m_view->IsEmpty()) {
        show_message_kind(QStringLiteral("Error: Grid is empty!"), mkError);
        return;
    }
    m_changed = true;
    m_lastExportError.clear();
    exportWorkbook();
    btnOpenExcel->setEnabled(true);
    btnExportWord_new->setEnabled(true);
}

void Tfrm_sProxy::showMember(const QString &member)
{
    // Starts from a full copy and removes the non-matching rows, so an empty name keeps every row.
    m_view->CopyFrom(*m_table);
    if (!member.isEmpty())
        for (int row = m_view->RecordCount(); row >= 1; --row) {
            m_view->setRecNo(row);
            if (m_view->FieldByName(QStringLiteral("occm1engname"))->asString() != member)
                m_view->Delete();
        }
    m_view->First();
}

void Tfrm_sProxy::ComboBoxCreditorChange()
{
    if (m_filling)
        return;
    // Index 0 ("ALL") or -1 (empty combo) shows all rows.
    const QString member =
        ComboBoxCreditor->currentIndex() <= 0 ? QString() : ComboBoxCreditor->currentText();
    showMember(member);
    m_changed = true;
    exportWorkbook();
}

void Tfrm_sProxy::setTick(int row, const QString &flag)
{
    // row is the 0-based grid row, while RecNo counts from 1.
    m_view->setRecNo(row + 1);
    // oseq is read before the edit so that the same row can be found in m_table, whose order
    // differs from the view's once it is filtered.
    const QVariant seq = m_view->FieldByName(QStringLiteral("oseq"))->value();
    m_view->Edit();
    m_view->FieldByName(kSelFlag)->setValue(flag);
    m_view->Post();
    // the whole list keeps the tick for when the member filter changes
    if (m_table->Locate(QStringLiteral("oseq"), seq)) {
        m_table->Edit();
        m_table->FieldByName(kSelFlag)->setValue(flag);
        m_table->Post();
    }
    m_changed = true;
}

void Tfrm_sProxy::setTicks(const QString &flag)
{
    // Only the rows in view change; rows hidden by the member filter keep their ticks in m_table.
    for (int row = 0; row < m_view->RecordCount(); ++row)
        setTick(row, flag);
    m_view->First();
}

void Tfrm_sProxy::btnSelAllClick()
{
    setTicks(QStringLiteral("Y"));
    exportWorkbook();
}

void Tfrm_sProxy::btnUnSelAllClick()
{
    setTicks(QStringLiteral("N"));
    exportWorkbook();
}

void Tfrm_sProxy::DBGrid1CellClick(int row, int column)
{
    // Only a click on the tick column toggles, matched without regard to case, and a row outside
    // the view is ignored. The workbook is not rewritten here; m_changed makes the focus-out do
    // it.
    const TDataField *field = DBGrid1->fieldAt(column);
    if (!field || field->FieldName().compare(kSelFlag, Qt::CaseInsensitive) != 0 || row < 0
        || row >= m_view->RecordCount())
        return;
    m_view->setRecNo(row + 1);
    setTick(row, m_view->FieldByName(kSelFlag)->asString() == QLatin1String("Y") ? QStringLiteral("N")
                                                                                 : QStringLiteral("Y"));
}

void Tfrm_sProxy::DBGrid1Exit()
{
    // leaving the grid writes the workbook only when a tick or the member changed since it was written
    if (m_changed)
        exportWorkbook();
}

bool Tfrm_sProxy::eventFilter(QObject *watched, QEvent *event)
{
    // The event is always passed on to the base class after the export attempt.
    if (watched == DBGrid1 && event->type() == QEvent::FocusOut)
        run_guarded([this] { DBGrid1Exit(); });
    return Tfrm_zsimple::eventFilter(watched, event);
}

QList<QVariantList> Tfrm_sProxy::tickedRows() const
{
    QList<QVariantList> rows;
    // Reads m_view, not m_table, so the workbook holds only the ticked rows of the member shown.
    const int selColumn = m_view->FieldByName(kSelFlag)->Index();
    QList<int> columns;
    for (const TSproxyGridColumn &c : sproxy_grid_columns())
        columns << m_view->FieldByName(QLatin1String(c.Field))->Index();
    for (int row = 0; row < m_view->RecordCount(); ++row) {
        if (m_view->FieldValue(row, selColumn).toString() != QLatin1String("Y"))
            continue;
        QVariantList values;
        for (int column : columns)
            values << m_view->FieldValue(row, column);
        rows << values;
    }
    return rows;
}

void Tfrm_sProxy::showExportError(const QString &message)
{
    // the same failure again (the workbook still open) is not shown again
    if (message == m_lastExportError)
        return;
    // Cleared again after a successful export, so the same failure is shown again if it comes back
    // later.
    m_lastExportError = message;
    show_message_kind(message, mkError);
}

bool Tfrm_sProxy::exportWorkbook()
{
    // This message is shown every time; it is not merged with the export failures below.
    if (m_view->IsEmpty()) {
        show_message_kind(QStringLiteral("Error: Grid is empty!"), mkError);
        return false;
    }
    const QString path = QDir::fromNativeSeparators(EditExcelPath->text().trimmed());
    try {
        if (path.isEmpty())
            raise_error(QStringLiteral("Export data fail !"));
        // Checked here so that the message shows the path exactly as typed.
        if (file_is_locked(path))
            raise_error(QStringLiteral("Error: The file (") + EditExcelPath->text().trimmed()
                        + QStringLiteral(") is using! "));
        export_grid_to_workbook(path, columnTitles(), tickedRows());
    } catch (const AppError &e) {
        // Only the file-in-use message is shown as it is; every other AppError becomes "Export
        // data fail !". Errors of other types are not caught here.
        showExportError(e.message().startsWith(QLatin1String("Error: The file ("))
                            ? e.message()
                            : QStringLiteral("Export data fail !"));
        return false;
    }
    // m_changed is cleared only on success, so a failed export is retried on the next focus-out or
    // Open Excel.
    m_changed = false;
    m_lastExportError.clear();
    return true;
}

void Tfrm_sProxy::btnOpenExcelClick()
{
    if (m_view->IsEmpty())
        raise_error(QStringLiteral("Error: Grid is empty!"));
    // Rewrites first when the grid changed, and does not open a workbook that failed to write.
    if (m_changed && !exportWorkbook())
        return;
    // the trustee screens speak English
    open_written_file(QDir::fromNativeSeparators(EditExcelPath->text().trimmed()), QStringLiteral("E"));
}

void Tfrm_sProxy::btnExportWord_newClick()
{
    bool ticked = false;
    const int selColumn = m_view->FieldByName(kSelFlag)->Index();
    // Looks only at the rows in view; a tick on a row hidden by the member filter does not count.
    for (int row = 0; row < m_view->RecordCount() && !ticked; ++row)
        ticked = m_view->FieldValue(row, selColumn).toString() == QLatin1String("Y");
    if (!ticked)
        raise_error(QStringLiteral("Error: Grid not had select one record !"));
    TdbOClientDataset *doc = dm_master1->cds_sproxyfile;
    if (!doc->Active() || doc->IsEmpty() || doc->FieldByName(QStringLiteral("FILECONTENT"))->isNull())
        raise_error(QStringLiteral("Error: No document is saved in the data base (") + kDocFileNo
                    + QStringLiteral(")!"));
    const QString path = QDir::fromNativeSeparators(EditTempDoc->text());
    // The lock check comes before the old copy is removed, so a copy that is open is never
    // deleted.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        raise_error(QStringLiteral("Cannot create the folder ") + QFileInfo(path).absolutePath());
    if (file_is_locked(path))
        raise_error(QStringLiteral("Error: The file (") + EditTempDoc->text()
                    + QStringLiteral(") is using! "));
    QFile::remove(path);
    QFile out(path);
    const QByteArray bytes = doc->FieldByName(QStringLiteral("FILECONTENT"))->asBytes();
    // The write must take every byte and flush, or the tool refuses and gives the file's error
    // text.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        raise_error(QStringLiteral("Cannot write ") + EditTempDoc->text() + QStringLiteral(": ")
                    + out.errorString());
    out.close();
    open_written_file(path, QStringLiteral("E"));
}

void Tfrm_sProxy::btn_dirClick()
{
    const QString chosen = ChooseDocFile ? ChooseDocFile() : QString();
    if (!chosen.isEmpty())
        EditFilePath->setText(QDir::toNativeSeparators(chosen));
}

void Tfrm_sProxy::btn_SaveDocFileClick()
{
    // Checked again here, although the controls are hidden from everyone else.
    if (!is_supervisor())
        raise_error(QStringLiteral("Only SUPERVISOR can save the document to the data base!"));
    const QString shown = EditFilePath->text().trimmed();
    if (shown.isEmpty())
        raise_error(QStringLiteral("Error: File path and name is empty!"));
    const QString path = QDir::fromNativeSeparators(shown);
    QFile file(path);
    if (!QFileInfo(path).isFile())
        raise_error(QStringLiteral("Error: File (") + shown + QStringLiteral(") is not exists!"));
    if (!file.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("Cannot read ") + shown + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    TdbOClientDataset *doc = dm_master1->cds_sproxyfile;
    // With no stored row yet a new one is appended under kDocFileNo; otherwise the one row read in
    // FormCreate is edited.
    const bool appending = doc->IsEmpty();
    if (appending) {
        doc->Append();
        doc->FieldByName(QStringLiteral("FILENO"))->setValue(kDocFileNo);
    } else {
        doc->Edit();
    }
    doc->FieldByName(QStringLiteral("FILEPATHNAME"))->setValue(shown);
    doc->FieldByName(QStringLiteral("FILECONTENT"))->setAsBytes(bytes);
    // The store waits for the server in an event loop where every other screen goes on in the session's
    // language: the English of this tool is put into its refusal afterwards, not held across the wait.
    try {
        doc->Post();
        doc->ApplyUpdates();
    } catch (...) {
        // Undoes the pending edit and the cached change, so the dataset matches the server again
        // before anything is reported.
        if (doc->State() != TDataSetState::dsBrowse)
            doc->Cancel();
        doc->CancelUpdates();
        // another supervisor stored the first document since this tool read none: theirs stays; or
        // changed the stored one since this tool read it
        bool changedElsewhere = appending && storedDocumentExists();
        try {
            // The rethrow only tells an AppError's message apart. An exception of any other type
            // leaves here unchanged, even when changedElsewhere is already true.
            throw;
        } catch (const AppError &e) {
            changedElsewhere = changedElsewhere || e.message() == row_changed_message();
            if (!changedElsewhere)
                throw;
        }
        raise_error(row_changed_message_english());
    }
    EditFileNo->setText(kDocFileNo);
    // The temporary copy's path follows the newly saved path and name.
    EditTempDoc->setText(QDir::toNativeSeparators(sproxy_temp_document(shown)));
    show_message_kind(QStringLiteral("The file (") + shown
                          + QStringLiteral(") save to data base successfully !"),
                      mkInformation);
}

bool Tfrm_sProxy::storedDocumentExists() const
{
    return sproxy_document_stored(kDocFileNo);
}

void Tfrm_sProxy::closeStoredDocument()
{
    // Does nothing when the row was never opened or the data module is gone, as it may be during
    // destruction.
    if (!m_documentOpened || !dm_master1)
        return;
    TdbOClientDataset *doc = dm_master1->cds_sproxyfile;
    // The shared data-module dataset is left closed, unfiltered and without cached updates.
    doc->setCachedUpdates(false);
    doc->Close();
    doc->setFilter(QString());
    m_documentOpened = false;
}

void Tfrm_sProxy::removeTempDocument()
{
    const QString path = QDir::fromNativeSeparators(EditTempDoc->text().trimmed());
    // Removes the copy only when it is an existing file; an empty path is skipped.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

void Tfrm_sProxy::FormClose(QCloseEvent *event)
{
    m_table->Close();
    m_view->Close();
    // The row and the copy are released before m_closed is set, so the destructor does not repeat
    // this.
    closeStoredDocument();
    removeTempDocument();
    m_closed = true;
    Tfrm_zsimple::FormClose(event);
}

#include "moc_sproxy.cpp"
