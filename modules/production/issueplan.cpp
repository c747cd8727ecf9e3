#include "modules/production/issueplan.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/doclookup.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/production/issueplan_rules.h"
#include "modules/production/production_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

Tfrm_productionlines::Tfrm_productionlines(const TDocumentDefinition &definition, const TLineFields &fields,
                                           QWidget *parent)
    : Tfrm_zdocument(definition, parent)
    , m_fields(fields)
{
    Edit_LineSeq = line_edit(P_Detail, "Edit_LineSeq");
    Edit_LineSeq->setEnabled(false);
    lbl_Item = LookupLabel(QStringLiteral("ITEMNO"));
    Lookup_ITEMNO = LookupBox(QStringLiteral("ITEMNO"));
    Edit_ITEMCNAME = line_edit(P_Detail, "Edit_ITEMCNAME");
    set_show_only(Edit_ITEMCNAME);
    Edit_GUIGE = line_edit(P_Detail, "Edit_GUIGE");
    set_show_only(Edit_GUIGE);
    Edit_LineQty = amount_edit(P_Detail, "Edit_LineQty");
    Edit_LineQty->setDisplayFormat(fields.QtyFormat);
    Edit_WHUNITNO = line_edit(P_Detail, "Edit_WHUNITNO");
    set_show_only(Edit_WHUNITNO);
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", fields.RemarkLength);
}

Tfrm_productionlines::~Tfrm_productionlines() = default;

void Tfrm_productionlines::LayoutLines(const QList<QList<QWidget *>> &rowsAfterQty)
{
    auto *lines = new QGridLayout(P_Detail);
    int row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    lines->addWidget(Edit_LineSeq, row++, 1);
    lines->addWidget(lbl_Item, row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_ITEMCNAME, row, 2);
    lines->addWidget(Edit_GUIGE, row++, 3);
    lines->addWidget(new QLabel(m_fields.QtyCaption, P_Detail), row, 0);
    lines->addWidget(Edit_LineQty, row, 1);
    // the unit's caption stands by the unit, not across the width of the name above
    auto *unit = new QHBoxLayout;
    unit->addWidget(new QLabel(QStringLiteral("单位"), P_Detail));
    unit->addWidget(Edit_WHUNITNO, 1);
    lines->addLayout(unit, row++, 2, 1, 2);
    for (const QList<QWidget *> &extra : rowsAfterQty) {
        int column = 0;
        for (QWidget *w : extra)
            lines->addWidget(w, row, column++);
        ++row;
    }
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 3);
    lines->setRowStretch(row, 1);
    stretch_editor_columns(lines);
    // the last of the screen's editors are made: the ones that only show copied values look it
    grey_read_only_editors(this, kGrey);
}

TDocumentLookup Tfrm_productionlines::LineItemLookup()
{
    TDocumentLookup l = production_item_lookup(QStringLiteral("ITEMNO"), true, QString(),
                                               QStringLiteral("物品信息"), QStringLiteral("物品编号"),
                                               QStringLiteral("物品名称"), production_item_list_sql());
    l.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
               {QStringLiteral("GUIGE"), 3, false},
               {QStringLiteral("WHUNITNO"), 2, false}};
    return l;
}

void Tfrm_productionlines::BindControls()
{
    bind_field(Edit_LineSeq, ds_qxl, m_fields.SeqField);
    bind_field(Edit_ITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_GUIGE, ds_qxl, QStringLiteral("GUIGE"));
    bind_field(Edit_LineQty, ds_qxl, m_fields.QtyField);
    bind_field(Edit_WHUNITNO, ds_qxl, QStringLiteral("WHUNITNO"));
    bind_field(Edit_LREMARK, ds_qxl, QStringLiteral("REMARK"));
}

void Tfrm_productionlines::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_LineQty, Edit_LREMARK})
        w->setEnabled(on);
    Edit_LREMARK->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_productionlines::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

// --- the production plan ---

namespace {

Tfrm_productionlines::TLineFields plan_lines()
{
    Tfrm_productionlines::TLineFields f;
    f.SeqField = QStringLiteral("ISEQ");
    f.QtyField = QStringLiteral("QTY");
    f.QtyCaption = QStringLiteral("计划数量");
    f.QtyFormat = QStringLiteral("#,##0.####");
    f.RemarkLength = 120;
    return f;
}

const TDocumentDefinition &plan_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = issueplan_document();
        d.NumberCaption = QStringLiteral("计划编号");
        d.Lookups = {Tfrm_productionlines::LineItemLookup()};
        return d;
    }();
    return d;
}

} // namespace

Tfrm_issueplan::Tfrm_issueplan(QWidget *parent)
    : Tfrm_productionlines(plan_document(), plan_lines(), parent)
{
    setWindowTitle(QStringLiteral("生产计划"));

    auto *header = new QGridLayout;
    lbl_BOOKDATE = new QLabel(QStringLiteral("计划日期"), P_Master);
    Edit_BOOKDATE = date_edit(P_Master, "Edit_BOOKDATE");
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    header->addWidget(lbl_BOOKDATE, 0, 0);
    header->addWidget(Edit_BOOKDATE, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 1, 0);
    header->addWidget(Edit_REMARK, 1, 1, 1, 3);
    stretch_editor_columns(header);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    Edit_ISEQ = Edit_LineSeq;
    Edit_QTY = Edit_LineQty;
    Edit_FINISHQTY = amount_edit(P_Detail, "Edit_FINISHQTY");
    Edit_FINISHQTY->setDisplayFormat(QStringLiteral("#,##0.####"));
    set_show_only(Edit_FINISHQTY);
    LayoutLines({{new QLabel(QStringLiteral("完成数量"), P_Detail), Edit_FINISHQTY}});
}

Tfrm_issueplan::~Tfrm_issueplan() = default;

void Tfrm_issueplan::BindControls()
{
    bind_field(Edit_VTXNO, ds_qxh, QStringLiteral("VTXNO"));
    bind_field(Edit_PREFIXID, ds_qxh, QStringLiteral("PREFIXID"));
    bind_field(Edit_BOOKDATE, ds_qxh, QStringLiteral("BOOKDATE"));
    bind_field(Edit_REMARK, ds_qxh, QStringLiteral("REMARK"));
    Tfrm_productionlines::BindControls();
    bind_field(Edit_FINISHQTY, ds_qxl, QStringLiteral("FINISHQTY"));
}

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
    Edit_LREMARK->setFocus();
}

QWidget *Tfrm_issueplan::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

#include "moc_issueplan.cpp"
