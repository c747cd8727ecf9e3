/*
 * Builds the production plan window, along with the item-line editors it shares with the bill of
 * materials. Tfrm_productionlines::LayoutLines puts these on the line panel in order: the
 * sequence, the item lookup with its shown name and size, the quantity with its unit, any extra
 * rows, and the remark. A subclass then points its own field members at those common editors.
 * Tfrm_issueplan adds a date and remark header and a read-only completed quantity under the
 * planned one. When a line edit starts and FINISHQTY shows something completed, it locks the
 * line's item.
 */
#include "modules/production/issueplan.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/production/issueplan_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

void Tfrm_productionlines::LayoutLines(const TLineFields &fields, const QList<TRow> &rowsAfterQty)
{
    QWidget *l = P_Detail;
    // the unit's caption stands by the unit, not across the width of the name above
    auto *unit = new QFrame(l);
    auto *unitRow = new QHBoxLayout(unit);
    // Zero margins keep the unit's label and field level with the neighbouring cells, since the
    // frame adds no padding of its own.
    unitRow->setContentsMargins(0, 0, 0, 0);
    unitRow->addWidget(new QLabel(QStringLiteral("单位"), unit));
    unitRow->addWidget(Edit_WHUNITNO = ShownField(unit, "Edit_WHUNITNO", "WHUNITNO"), 1);
    QList<TRow> rows = {{"序号", Edit_LineSeq = TextField(l, "Edit_LineSeq", fields.SeqField)},
                        {lbl_Item = LookupLabel("ITEMNO"), Lookup_ITEMNO = LookupBox("ITEMNO"),
                         Edit_ITEMCNAME = ShownField(l, "Edit_ITEMCNAME", "ITEMCNAME"),
                         Edit_GUIGE = ShownField(l, "Edit_GUIGE", "GUIGE")},
                        {fields.QtyCaption,
                         Edit_LineQty = NumberField(l, "Edit_LineQty", fields.QtyField, fields.QtyFormat),
                         {unit, 2}}};
    // The extra rows go between the quantity and the remark, and the remark spans three columns.
    rows << rowsAfterQty << TRow{"备注", {Edit_LREMARK = TextField(l, "Edit_LREMARK", "REMARK"), 3}};
    LayRows(l, rows);
    // The sequence is only shown, never typed.
    Edit_LineSeq->setEnabled(false);
}

void Tfrm_productionlines::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_LineQty, Edit_LREMARK})
        w->setEnabled(on);
    // The remark's colour follows its enabled state, so a locked remark looks grey.
    Edit_LREMARK->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_productionlines::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

// --- the production plan ---

Tfrm_issueplan::Tfrm_issueplan(QWidget *parent)
    : Tfrm_productionlines(issueplan_screen_document(), parent)
{
    setWindowTitle(QStringLiteral("生产计划"));

    QWidget *h = P_Master;
    LayRows(h, {{lbl_BOOKDATE = new QLabel(QStringLiteral("计划日期"), h),
                 Edit_BOOKDATE = DateField(h, "Edit_BOOKDATE", "BOOKDATE")},
                {"备注", {Edit_REMARK = TextField(h, "Edit_REMARK", "REMARK"), 3}}});
    LayoutLines({.SeqField = "ISEQ", .QtyField = "QTY", .QtyCaption = "计划数量", .QtyFormat = "#,##0.####"},
                {{"完成数量", Edit_FINISHQTY = NumberField(P_Detail, "Edit_FINISHQTY", "FINISHQTY",
                                                           QStringLiteral("#,##0.####"), true)}});
    // These aliases can only be taken after LayoutLines returns, because the common editors are
    // null until then; both names then point to the same widgets.
    Edit_ISEQ = Edit_LineSeq;
    Edit_QTY = Edit_LineQty;
}

Tfrm_issueplan::~Tfrm_issueplan() = default;

void Tfrm_issueplan::SetViewMode()
{
    Edit_BOOKDATE->setEnabled(false);
    Edit_REMARK->setStyleSheet(kGrey);
}

void Tfrm_issueplan::LineEditStarted()
{
    // A line something was completed of keeps its product.
    if (issueplan_line_completed(field_number(ds_qxl, "FINISHQTY")))
        Lookup_ITEMNO->setEnabled(false);
    // Focus starts on the remark whether or not the item lookup was just locked, so a completed
    // line still opens on an editable field.
    Edit_LREMARK->setFocus();
}

QWidget *Tfrm_issueplan::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

#include "moc_issueplan.cpp"
