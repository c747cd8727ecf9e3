#include "trustee/zrtfdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/widget_helpers.h"
#include "trustee/zrtfdtl_rules.h"
#include "trustee/english_boxes.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

Tfrm_zrtfdtl::Tfrm_zrtfdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("Letter Template Maintenance"));
    setMasterDataSet(dm_master1->cds_rtf);
    EditRTFID = addEdit(QStringLiteral("RTFID"), QStringLiteral("Template ID"), UpperCase);
    EditDESCRIPTION = addEdit(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    // Not bound to its field: the field link hands over the editor's plain text, which turns a
    // non-breaking space into a space and every line end into a line feed. The content is read in
    // Prepare_screen and written back in DtlBeforePost instead.
    MemoRTFCONTENT = new QPlainTextEdit(Panel_master);
    MemoRTFCONTENT->setObjectName(QStringLiteral("MemoRTFCONTENT"));
    MemoRTFCONTENT->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoRTFCONTENT->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoRTFCONTENT->setMinimumSize(560, 320);
    masterLayout()->addRow(QStringLiteral("Content"), MemoRTFCONTENT);
    InsertFocusControl = EditRTFID;
    EditFocusControl = EditDESCRIPTION;
}

QString Tfrm_zrtfdtl::editorText() const
{
    // The raw text keeps every character; only the paragraph separators between lines are replaced.
    QString text = MemoRTFCONTENT->document()->toRawText();
    return text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void Tfrm_zrtfdtl::Prepare_screen()
{
    TdbOClientDataset *ds = MasterDataSet();
    const bool inserting = ds->State() == TDataSetState::dsInsert;
    set_control_enabled(EditRTFID, inserting);
    m_loaded = masterText(QStringLiteral("RTFCONTENT"));
    MemoRTFCONTENT->setPlainText(m_loaded);
    m_shown = editorText();
    const bool writable =
        !ds->ReadOnly() && (ds->State() == TDataSetState::dsInsert || ds->State() == TDataSetState::dsEdit);
    MemoRTFCONTENT->setReadOnly(!writable);
}

void Tfrm_zrtfdtl::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    const QString edited = editorText();
    // Unchanged, the field keeps what was read, null included.
    if (edited == m_shown)
        return;
    MasterDataSet()
        ->FieldByName(QStringLiteral("RTFCONTENT"))
        ->setAsString(template_text_to_store(m_loaded, m_shown, edited));
}

#include "moc_zrtfdtl.cpp"
