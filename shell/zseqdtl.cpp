/*
 * Builds the detail screen of one document-number counter over the master dataset cds_seq. Five
 * key fields (type, prefix, year, month, day) are shown read only, and the last sequence number is
 * the only field the user can change. Prepare_screen disables the keys and opens NUM only while
 * inserting or editing. DtlBeforePost first runs the base checks, then refuses the post when
 * counter_lowering_refusal reports a problem with the typed number.
 */
#include "shell/zseqdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"
#include "shell/document_numbering_rules.h"

#include <QLineEdit>

Tfrm_zseqdtl::Tfrm_zseqdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Document  Sequence Control"));
    setMasterDataSet(zdm_master->cds_seq);
    EditTypeID = addEdit(QStringLiteral("TYPEID"),
                         caption_by_language(QStringLiteral("Document Type"), QStringLiteral("文档类型")),
                         ReadOnlyControl);
    EditPrefixID = addEdit(QStringLiteral("PREFIXID"),
                           caption_by_language(QStringLiteral("Docment Prefix"), QStringLiteral("前缀")),
                           ReadOnlyControl);
    EditYearNo = addEdit(QStringLiteral("YEARNO"),
                         caption_by_language(QStringLiteral("Year"), QStringLiteral("年")), ReadOnlyControl);
    EditMonthNo =
        addEdit(QStringLiteral("MONTHNO"), caption_by_language(QStringLiteral("Month"), QStringLiteral("月")),
                ReadOnlyControl);
    EditDayNo = addEdit(QStringLiteral("DAYNO"),
                        caption_by_language(QStringLiteral("Day"), QStringLiteral("日")), ReadOnlyControl);
    EditNum = addEdit(QStringLiteral("NUM"),
                      caption_by_language(QStringLiteral("Last Sequence"), QStringLiteral("最新序号")));
    // Insert and edit both start the cursor on NUM, because it is the only field that can be
    // changed.
    InsertFocusControl = EditNum;
    EditFocusControl = EditNum;
}

void Tfrm_zseqdtl::Prepare_screen()
{
    for (QLineEdit *shown : {EditTypeID, EditPrefixID, EditYearNo, EditMonthNo, EditDayNo})
        set_control_enabled(shown, false);
    // NUM is enabled only in insert or edit. Any other status, such as browsing, leaves it
    // disabled like the key fields.
    set_control_enabled(EditNum, DtlStatus == doInsert || DtlStatus == doEdit);
}

void Tfrm_zseqdtl::DtlBeforePost()
{
    // The base checks run first, so their refusals come before the counter check.
    Tfrm_zdtlmas::DtlBeforePost();
    TdbOClientDataset *ds = MasterDataSet();
    // The counter is identified by type, prefix and the year, month and day parts of the record
    // being posted.
    SeqCounter counter;
    counter.typeId = masterText(QStringLiteral("TYPEID"));
    counter.prefixId = masterText(QStringLiteral("PREFIXID"));
    counter.year = ds->FieldByName(QStringLiteral("YEARNO"))->asInteger();
    counter.month = ds->FieldByName(QStringLiteral("MONTHNO"))->asInteger();
    counter.day = ds->FieldByName(QStringLiteral("DAYNO"))->asInteger();
    const int num = ds->FieldByName(QStringLiteral("NUM"))->asInteger();
    // highest_sequence_used is asked for the counter under the current company prefix. A non-empty
    // refusal means the typed number is not accepted.
    const QString refusal = counter_lowering_refusal(
        num, highest_sequence_used(ds->Connection(), counter, rvglobal1().CompPfx()));
    if (!refusal.isEmpty()) {
        // Focus moves to the number before the error is raised, so the user lands on the field to
        // correct.
        EditNum->setFocus();
        raise_error(refusal);
    }
}

#include "moc_zseqdtl.cpp"
