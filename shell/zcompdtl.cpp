/*
 * Edits the company's single record through cds_company. A local helper adds each bound line edit
 * with a caption in English or Chinese, then names it. All inputs except the name are collected in
 * m_editable. Prepare_screen enables that list only while the dataset is in edit or insert state,
 * and it keeps the name read-only and disabled in every state.
 */
#include "shell/zcompdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>

Tfrm_zcompdtl::Tfrm_zcompdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Company Maintenance "));
    setMasterDataSet(zdm_master->cds_company);
    // Creates the bound edit through addEdit, with the caption chosen by caption_by_language,
    // gives it its object name and returns it, so each field takes one line below.
    auto edit = [this](const char *field, const char *name, const char *english, const char *chinese,
                       int options) {
        QLineEdit *e =
            addEdit(QLatin1String(field),
                    caption_by_language(QString::fromUtf8(english), QString::fromUtf8(chinese)), options);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    EditName = edit("NAME", "EditName", "Name", "公司名称", ReadOnlyControl);
    Edit_NAMELINE2 = edit("NAMELINE2", "Edit_NAMELINE2", "Name Line2", "系统名称", NoOption);
    EditOwnby = edit("OWNBY", "EditOwnby", "Owned By", "开发者", NoOption);
    EditAddress1 = edit("ADDRESS1", "EditAddress1", "Address", "地址", NoOption);
    // The second address line has empty captions in both languages.
    EditAddress2 = edit("ADDRESS2", "EditAddress2", "", "", NoOption);
    EditPhone = edit("PHONE", "EditPhone", "Phone No.", "电话", NoOption);
    EditFax = edit("FAX", "EditFax", "Fax No.", "传真", NoOption);
    EditEmail = edit("EMAIL", "EditEmail", "Email Address", "电子邮箱", NoOption);
    MemoRemarks = addMemo(QStringLiteral("REMARKS"),
                          caption_by_language(QStringLiteral("Remark"), QStringLiteral("备注")));
    MemoRemarks->setObjectName(QStringLiteral("MemoRemarks"));
    // EditName is left out of this list, so the enabling in Prepare_screen never reaches it.
    m_editable = {Edit_NAMELINE2, EditOwnby, EditAddress1, EditAddress2,
                  EditPhone,      EditFax,   EditEmail,    MemoRemarks};
    for (QWidget *w : std::as_const(m_editable))
        w->setProperty("Tag", 6);
    // Both insert and edit start at the owner field, because the name before it can't be typed
    // into.
    InsertFocusControl = EditOwnby;
    EditFocusControl = EditOwnby;
}

void Tfrm_zcompdtl::Prepare_screen()
{
    TdbOClientDataset *ds = MasterDataSet();
    // Only edit and insert count as editing; browse and every other state disable the inputs.
    const bool editing = ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert;
    for (QWidget *w : std::as_const(m_editable))
        set_control_enabled(w, editing);
    // the name is the record's key: shown, never typed into
    EditName->setReadOnly(true);
    set_control_enabled(EditName, false);
}

#include "moc_zcompdtl.cpp"
