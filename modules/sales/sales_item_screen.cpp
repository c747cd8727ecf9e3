/*
 * Adds what every customer-facing item-line screen shares on top of the generic item-line screen.
 * The constructor adjusts the captions before the base builds its widgets, then stores the base's
 * party and line-user widgets under customer and salesman names. LayoutSalesLines adds a
 * contract-number field and a hidden rebate field. SetLineEditorsEnabled and the delete button
 * keep those extras in step with the base. Each concrete screen supplies CheckDeleteFirst.
 */
#include "modules/sales/sales_item_screen.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"

#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {

// Runs before the base constructor, so the base builds the line user from the salesman's YWUSER
// field. The quantity caption is changed, and the batch and production-date fields are never
// shown.
Tfrm_zitemdocument::TCaptions with_salesman(Tfrm_zitemdocument::TCaptions c)
{
    c.LineUser = QStringLiteral("业务员");
    c.LineUserField = QStringLiteral("YWUSER");
    c.Qty = QStringLiteral("转换数量");
    c.ShowPici = false;
    c.ShowProdDate = false;
    return c;
}

} // namespace

Tfrm_docsalesitem::Tfrm_docsalesitem(const TDocumentDefinition &definition, TCaptions captions,
                                     QWidget *parent)
    : Tfrm_zitemdocument(definition, with_salesman(std::move(captions)), parent)
{
    // No new widgets are made here: these members are further names for widgets the base already
    // owns.
    lbl_Customer = PartyLabel();
    Lookup_CUSTID = PartyLookup();
    Edit_CUSTCNAME = PartyNameEdit();
    Edit_YWUSER = Edit_LineUser;
}

Tfrm_docsalesitem::~Tfrm_docsalesitem() = default;

void Tfrm_docsalesitem::LayoutSalesLines(const QList<TRow> &itemRows)
{
    // Sales lines carry no batch and no production date: the contract number takes the date's row.
    LayoutLines({}, {"合同编号", Edit_HETONGNO = TextField(P_Detail, "Edit_HETONGNO", "HETONGNO")}, itemRows);
    // The rebate belongs to the price panel but stays hidden: a line's rebate is 0 unless set otherwise.
    Edit_HUIKOUAMT = NumberField(P_AMT1, "Edit_HUIKOUAMT", "HUIKOUAMT");
    // Hidden but still a recompute editor, so a rebate set in code changes AMOUNT. Leaving it runs
    // the same exit handler as the quantity field.
    Edit_HUIKOUAMT->setVisible(false);
    AddRecomputeEditor(Edit_HUIKOUAMT);
    OnLeave(Edit_HUIKOUAMT, [this] { Edit_UNITQTYExit(); });
}

void Tfrm_docsalesitem::SetLineEditorsEnabled(bool on)
{
    Tfrm_zitemdocument::SetLineEditorsEnabled(on);
    Edit_HETONGNO->setEnabled(on);
    Edit_HUIKOUAMT->setEnabled(on);
    // Only the contract number gets the white or grey style, since the rebate is never visible.
    Edit_HETONGNO->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_docsalesitem::btn_detaildelClick()
{
    // The check runs only while editing and when a current line exists. If it throws, the base's
    // question and delete are never reached.
    if (Editing() && ds_qxl && !ds_qxl->IsEmpty())
        CheckDeleteFirst();
    Tfrm_zitemdocument::btn_detaildelClick();
}

#include "moc_sales_item_screen.cpp"
