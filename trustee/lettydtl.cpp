/*
 * Letter-type maintenance on the master-detail base, bound to dm_master1->cds_lettertype with
 * three fields: type key, description and template ID. The key and the template each sit beside a
 * search button that opens a lookup picker writing into that edit. Prepare_screen leaves those two
 * edits and their buttons usable only while a new type is being inserted.
 */
#include "trustee/lettydtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/error_guard.h"
#include "framework/lookup_picker.h"
#include "framework/widget_helpers.h"
#include "trustee/english_boxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

Tfrm_lettydtl::Tfrm_lettydtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("Letter Type Maintenance"));
    setMasterDataSet(dm_master1->cds_lettertype);
    // "&1" and "&2" give the search buttons the Alt+1 and Alt+2 mnemonics.
    EditLETTERTYPEID = addSearchEdit(QStringLiteral("LETTERTYPEID"), QStringLiteral("Letter Type"),
                                     QStringLiteral("&1"), &btn_LETTERTYPEID);
    EditDESCRIPTION = addEdit(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    EditRTFID = addSearchEdit(QStringLiteral("RTFID"), QStringLiteral("Template ID"), QStringLiteral("&2"),
                              &btn_RTFID);
    // The clicks go through guarded, so an error raised inside a picker is handled by that wrapper
    // rather than escaping the slot.
    connect(btn_LETTERTYPEID, &QToolButton::clicked, this,
            guarded(this, [this] { EditLETTERTYPEIDBtnClick(); }));
    connect(btn_RTFID, &QToolButton::clicked, this, guarded(this, [this] { EditRTFIDBtnClick(); }));
    // The key gets focus on insert, and the description on edit, because the key is locked once a
    // type exists.
    InsertFocusControl = EditLETTERTYPEID;
    EditFocusControl = EditDESCRIPTION;
}

QLineEdit *Tfrm_lettydtl::addSearchEdit(const QString &fieldName, const QString &caption,
                                        const QString &buttonText, QToolButton **button)
{
    // The edit and its button stay direct children of the panel, so the base enables the edit by its field.
    auto *edit = new QLineEdit(Panel_master);
    edit->setObjectName(QStringLiteral("Edit") + fieldName);
    // Bound with UpperCase, so the key and template ID are held in upper case.
    bindControl(edit, fieldName, nullptr, UpperCase);
    auto *search = new QToolButton(Panel_master);
    search->setObjectName(QStringLiteral("btn_") + fieldName);
    search->setText(buttonText);
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(search);
    masterLayout()->addRow(caption, row);
    *button = search;
    return edit;
}

void Tfrm_lettydtl::Prepare_screen()
{
    // A type's key and its template are chosen when it is added; later only its description changes.
    const bool inserting = MasterDataSet()->State() == TDataSetState::dsInsert;
    for (QWidget *control : {static_cast<QWidget *>(EditLETTERTYPEID), static_cast<QWidget *>(EditRTFID)})
        set_control_enabled(control, inserting);
    // The buttons are enabled here by hand because they are not bound to a field.
    btn_LETTERTYPEID->setEnabled(inserting);
    btn_RTFID->setEnabled(inserting);
}

void Tfrm_lettydtl::EditLETTERTYPEIDBtnClick()
{
    // Picks a LetterTypeID from LETTYMAS into the key edit.
    lookup_picker(QStringLiteral("Letter Type Search"), QStringLiteral("LETTYMAS"),
                  QStringLiteral("LetterTypeID"), QString(), EditLETTERTYPEID);
}

void Tfrm_lettydtl::EditRTFIDBtnClick()
{
    // Picks an RTFID from ZRTFMAS into the template edit.
    lookup_picker(QStringLiteral("RTF Template Search"), QStringLiteral("ZRTFMAS"), QStringLiteral("RTFID"),
                  QString(), EditRTFID);
}

#include "moc_lettydtl.cpp"
