/*
 * Provides a password-guarded form that opens a report template in a plain-text editor with a live
 * preview. Tfrm_fastrptdgn checks the typed password against the operation password read at
 * FormCreate, asks for a template file and runs a TReportTemplateEditor on it, modally unless an
 * editor runner is installed. Every edit restarts a short single-shot timer, and refreshPreview
 * then relocks and parses the text, fills a sample table from the columns the report names and
 * renders the first page. Saving writes only text that parses and reloads the editor with the
 * engine's own text for it.
 */
#include "framework/fastrptdgn.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/operation_password.h"
#include "framework/report_output.h"
#include "framework/report_template.h"
#include "framework/upper_case_input.h"
#include "framework/widget_helpers.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Process-wide replacements for the open and save dialogs and for the modal exec; while they are
// empty, the real dialogs and exec are used.
TReportTemplateEditor::FileAsker g_openAsker, g_saveAsker;
Tfrm_fastrptdgn::EditorRunner g_editorRunner;
// Ini file handed to operation_password when the form is created, so it must be set before
// FormCreate runs.
QString g_iniFile;

const QString FILE_FILTER = QStringLiteral("FR3 Files (*.fr3);;All Files (*)");

// The object name gives each button a handle that does not depend on its caption.
QPushButton *named_button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The text with the lock of its report element made this workstation's. The designer, behind the
// operation password, is where templates are locked: a template locked with another password (or whose
// lock was damaged) is edited as if locked here, and saving locks it so.
QString relocked(const QString &text)
{
    // The lock this workstation writes is read from the text of an empty report made with its
    // template password, so it matches whatever report_template_text emits.
    static const QRegularExpression ownLock(QStringLiteral("\\block=\"([^\"]*)\""));
    const QString lock =
        ownLock.match(report_template_text(TBandReport(), report_template_password())).captured(1);
    static const QRegularExpression root(QStringLiteral("<report\\b[^>]*>"));
    const QRegularExpressionMatch element = root.match(text);
    // A text with no report element, or a password that yields no lock, is returned unchanged.
    if (!element.hasMatch() || lock.isEmpty())
        return text;
    // Accepts either quote style and spaces around the equals sign; only the first report tag is
    // touched.
    static const QRegularExpression lockAttr(QStringLiteral("\\block\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    QString head = element.captured(0);
    const QString wanted = QStringLiteral("lock=\"") + lock + QLatin1Char('"');
    // An existing lock attribute is overwritten; otherwise the lock goes straight after "<report",
    // so that <report title="T"> becomes <report lock="X" title="T">.
    if (lockAttr.match(head).hasMatch())
        head.replace(lockAttr, wanted);
    else
        head.insert(int(QStringLiteral("<report").size()), QLatin1Char(' ') + wanted);
    QString result = text;
    // Only the matched tag is replaced, by its position, so the rest of the text stays exactly as
    // typed.
    result.replace(element.capturedStart(0), element.capturedLength(0), head);
    return result;
}

} // namespace

// Builds a five-row sample table whose columns are the field, memo and sum item names of every
// band and group, upper-cased and without duplicates in first-seen order, plus each group's field.
void fill_sample_rows(const TBandReport &report, TdbOClientDataset *table)
{
    QStringList columns;
    QSet<QString> numeric;
    auto take = [&](const TReportBand &band) {
        for (const TReportItem &it : band.Items) {
            // Only items that read a column count; labels and other kinds are skipped.
            if (it.Kind != TReportItemKind::Field && it.Kind != TReportItemKind::Memo
                && it.Kind != TReportItemKind::Sum)
                continue;
            const QString name = it.Text.trimmed().toUpper();
            if (name.isEmpty())
                continue;
            if (!columns.contains(name))
                columns << name;
            // a summed or number-formatted column holds figures
            if (it.Kind == TReportItemKind::Sum || it.Format.contains(QLatin1Char('0')))
                numeric << name;
        }
    };
    // The bands are visited in a fixed order, and that order sets the column order of the sample
    // table.
    for (const TReportBand *band : {&report.PageHeader, &report.Title, &report.ColumnHeader, &report.Detail,
                                    &report.Summary, &report.PageFooter})
        take(*band);
    QStringList groupFields;
    for (const TReportGroup &g : report.Groups) {
        take(g.Header);
        take(g.Footer);
        const QString name = g.FieldName.trimmed().toUpper();
        // Group fields get values that repeat in runs, so the preview shows the group breaks.
        groupFields << name;
        if (!columns.contains(name))
            columns << name;
    }
    // The table is rebuilt from scratch on every refresh, because its fields change with the
    // template.
    table->Close();
    table->ClearFieldDefs();
    for (const QString &c : std::as_const(columns))
        table->AddFieldDef(c, numeric.contains(c) ? TFieldType::ftFloat : TFieldType::ftString, 60);
    table->CreateDataSet();
    for (int row = 1; row <= 5; ++row) {
        table->Append();
        for (const QString &c : std::as_const(columns)) {
            TDataField *field = table->FieldByName(c);
            // Worked values for row 2: a numeric column holds 200.5, a group column holds its
            // lower-cased name plus " A" (rows 1 to 3 get A, rows 4 and 5 get B), and any other
            // column holds its lower-cased name plus " 2".
            if (numeric.contains(c))
                field->setAsFloat(row * 100 + 0.5);
            else if (groupFields.contains(c))
                field->setAsString(c.toLower() + (row <= 3 ? QStringLiteral(" A") : QStringLiteral(" B")));
            else
                field->setAsString(c.toLower() + QLatin1Char(' ') + QString::number(row));
        }
        table->Post();
    }
    // Left on the first row so that the report starts from the top.
    table->First();
}

// Passing empty functions brings back the real dialogs.
void TReportTemplateEditor::setFileAskers(FileAsker open, FileAsker save)
{
    g_openAsker = std::move(open);
    g_saveAsker = std::move(save);
}

// Used by both the editor and the entry form, so one hook replaces every open dialog.
QString TReportTemplateEditor::askOpenFile(QWidget *parent, const QString &proposed)
{
    return g_openAsker ? g_openAsker(proposed)
                       : QFileDialog::getOpenFileName(parent, QString(), proposed, FILE_FILTER);
}

TReportTemplateEditor::TReportTemplateEditor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TReportTemplateEditor"));
    setWindowTitle(QStringLiteral("Report Designer"));
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    // A fixed font and no wrapping keep the template's lines aligned while it is edited.
    Memo_Template = new QPlainTextEdit(split);
    Memo_Template->setObjectName(QStringLiteral("Memo_Template"));
    Memo_Template->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo_Template->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    lbl_Error = new QLabel(right);
    lbl_Error->setObjectName(QStringLiteral("lbl_Error"));
    lbl_Error->setStyleSheet(QStringLiteral("color: red;"));
    lbl_Error->setWordWrap(true);
    rightLayout->addWidget(lbl_Error);
    auto *scroll = new QScrollArea(right);
    Image_Preview = new QLabel;
    Image_Preview->setObjectName(QStringLiteral("Image_Preview"));
    scroll->setWidget(Image_Preview);
    scroll->setWidgetResizable(true);
    rightLayout->addWidget(scroll, 1);
    layout->addWidget(split, 1);
    auto *buttons = new QHBoxLayout;
    btn_Open = named_button(this, "btn_Open", "Open");
    btn_Save = named_button(this, "btn_Save", "Save");
    btn_SaveAs = named_button(this, "btn_SaveAs", "Save As");
    btn_Close = named_button(this, "btn_Close", "Close");
    buttons->addWidget(btn_Open);
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_SaveAs);
    buttons->addStretch();
    buttons->addWidget(btn_Close);
    layout->addLayout(buttons);
    resize(1100, 750);

    m_sample = new TdbOClientDataset(this);
    // Each keystroke restarts the single-shot timer, so the preview is rebuilt only once the text
    // has stayed unchanged for the interval, not on every key.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(400);
    connect(m_refresh, &QTimer::timeout, this, [this] { refreshPreview(); });
    connect(Memo_Template, &QPlainTextEdit::textChanged, m_refresh, qOverload<>(&QTimer::start));
    connect(btn_Open, &QPushButton::clicked, this, guarded(this, [this] { openClick(); }));
    connect(btn_Save, &QPushButton::clicked, this, guarded(this, [this] { save(); }));
    connect(btn_SaveAs, &QPushButton::clicked, this, guarded(this, [this] { saveAsClick(); }));
    // Close accepts the dialog without saving, so unsaved edits are dropped.
    connect(btn_Close, &QPushButton::clicked, this, &QDialog::accept);
}

TReportTemplateEditor::~TReportTemplateEditor() = default;

void TReportTemplateEditor::openFile(const QString &fileName)
{
    // Opened as text whatever the engine says of it, so that a template it refuses can be repaired here:
    // its reason stands above the preview until the text is one it reads.
    QFile file(fileName);
    // A missing or unreadable file raises an error before any state changes, so the previous file
    // name and text stay as they were.
    if (!file.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("错误:找不到报表文件 (") + fileName + QStringLiteral(")! "));
    m_fileName = fileName;
    // Read as UTF-8; setPlainText also fires textChanged and starts the timer, which the direct
    // refreshPreview call below stops again.
    Memo_Template->setPlainText(QString::fromUtf8(file.readAll()));
    setWindowTitle(QStringLiteral("Report Designer - ") + fileName);
    refreshPreview();
}

// canonical receives the relocked text before parsing, so it is set even when the parse raises an
// AppError.
void TReportTemplateEditor::parsedText(TBandReport &report, QString &canonical) const
{
    canonical = relocked(Memo_Template->toPlainText());
    parse_report_template(canonical, report_template_password(), report);
}

bool TReportTemplateEditor::refreshPreview()
{
    // Stopped so that a pending timeout does not redo work that a direct call is doing now.
    m_refresh->stop();
    auto report = std::make_unique<TBandReport>();
    try {
        QString text;
        parsedText(*report, text);
    } catch (const AppError &e) {
        lbl_Error->setText(e.message());
        m_previewPages = 0;
        Image_Preview->clear();
        return false;
    }
    // The new report lives in its own unique_ptr and is moved into m_report only after it has been
    // rendered.
    fill_sample_rows(*report, m_sample);
    report->DataSet = m_sample;
    report->Prepare();
    m_previewPages = report->pageCount();
    Image_Preview->setPixmap(QPixmap::fromImage(render_report_page(*report, 0, 72)));
    // A text read only once relocked: the engine's reason stays in view, with what saving does about it.
    QString lockNote;
    // Parses the text as typed, without relocking: if only this parse fails, the lock is what the
    // engine refused, and the note says that saving relocks it.
    try {
        TBandReport asStored;
        parse_report_template(Memo_Template->toPlainText(), report_template_password(), asStored);
    } catch (const AppError &e) {
        lockNote = e.message() + QStringLiteral(" (保存时以本机的模板密码重新锁定)");
    }
    // Empty when the text reads as it stands, which clears any earlier error.
    lbl_Error->setText(lockNote);
    m_report = std::move(report);
    return true;
}

QString TReportTemplateEditor::previewError() const
{
    return lbl_Error->text();
}

// A template that has no file yet goes through the save dialog instead.
void TReportTemplateEditor::save()
{
    if (m_fileName.isEmpty()) {
        saveAsClick();
        return;
    }
    saveAs(m_fileName);
}

void TReportTemplateEditor::saveAs(const QString &fileName)
{
    // only what the engine can read is kept: a broken template would stop its report
    TBandReport report;
    // A parse error raises here, before the file is written, so a broken template never reaches
    // the disk.
    QString text;
    parsedText(report, text);
    write_report_template(fileName, report, report_template_password());
    m_fileName = fileName;
    // The editor then shows the engine's own text for the report, which is what the file now
    // holds; this also restarts the preview timer.
    Memo_Template->setPlainText(report_template_text(report, report_template_password()));
    setWindowTitle(QStringLiteral("Report Designer - ") + fileName);
}

void TReportTemplateEditor::openClick()
{
    // Proposes the current file; a cancelled or blank answer does nothing.
    const QString name = askOpenFile(this, m_fileName).trimmed();
    if (!name.isEmpty())
        openFile(name);
}

void TReportTemplateEditor::saveAsClick()
{
    // A new template is proposed in the rptfiles folder under application_folder().
    const QString proposed =
        m_fileName.isEmpty() ? application_folder() + QStringLiteral("rptfiles/") : m_fileName;
    const QString name = (g_saveAsker ? g_saveAsker(proposed)
                                      : QFileDialog::getSaveFileName(this, QString(), proposed, FILE_FILTER))
                             .trimmed();
    if (!name.isEmpty())
        saveAs(name);
}

void Tfrm_fastrptdgn::setIniFile(const QString &fileName)
{
    g_iniFile = fileName;
}

void Tfrm_fastrptdgn::setEditorRunner(EditorRunner runner)
{
    g_editorRunner = std::move(runner);
}

Tfrm_fastrptdgn::Tfrm_fastrptdgn(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("FastReport Designer"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    P_Caption = new QLabel(QStringLiteral(" FastReport Designer"), body);
    P_Caption->setObjectName(QStringLiteral("P_Caption"));
    QFont bold = P_Caption->font();
    bold.setBold(true);
    P_Caption->setFont(bold);
    layout->addWidget(P_Caption);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Password"), body));
    Edit_PW = upper_case_input(new QLineEdit(body));
    Edit_PW->setObjectName(QStringLiteral("Edit_PW"));
    Edit_PW->setEchoMode(QLineEdit::Password);
    row->addWidget(Edit_PW);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    btm_Designer = named_button(body, "btm_Designer", "Designer Report");
    btm_Designer->setDefault(true);
    btn_Close = named_button(body, "btn_Close", "Close");
    buttons->addWidget(btm_Designer);
    buttons->addWidget(btn_Close);
    layout->addLayout(buttons);
    setClientBody(body);
    connect(btm_Designer, &QPushButton::clicked, this, guarded(this, [this] { btm_DesignerClick(); }));
    connect(btn_Close, &QPushButton::clicked, this, guarded(this, [this] { btn_CloseClick(); }));
}

void Tfrm_fastrptdgn::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    close_or_confirm_key(this, key, shift, btm_Designer);
}

void Tfrm_fastrptdgn::FormCreate()
{
    Tfrm_zform::FormCreate();
    enableKeyPreview();
    // The expected password is read once, when the form is created, using the ini file set through
    // setIniFile.
    m_password = operation_password(defaultPassword(), g_iniFile);
}

void Tfrm_fastrptdgn::btm_DesignerClick()
{
    // A wrong password shows an error and asks for nothing further.
    if (!operation_password_matches(Edit_PW->text(), m_password)) {
        show_message_kind(QStringLiteral("Password error,can not operate this ! "), mkError);
        return;
    }
    const QString name =
        TReportTemplateEditor::askOpenFile(this, application_folder() + QStringLiteral("rptfiles/"))
            .trimmed();
    if (name.isEmpty())
        return;
    // The editor lives on the stack for this one run; if openFile raises, the guarded slot reports
    // the error and no editor is shown.
    TReportTemplateEditor editor(this);
    editor.openFile(name);
    // An installed runner takes the place of the modal exec, so the editor can be driven without a
    // blocking event loop.
    if (g_editorRunner)
        g_editorRunner(editor);
    else
        editor.exec();
}

void Tfrm_fastrptdgn::btn_CloseClick()
{
    close();
}

#include "moc_fastrptdgn.cpp"
