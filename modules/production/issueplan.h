#pragma once

#include "framework/zdocument.h"

#include <QList>

class QLineEdit;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The item lines of the production plan and the bill of materials: a product or component from the item
// list with its name, size text (GUIGE) and stock unit copied, a quantity in that unit and a remark.
class Tfrm_productionlines : public Tfrm_zdocument
{
    Q_OBJECT
public:
    // What differs between the documents of this kind.
    struct TLineFields
    {
        QString SeqField;   // "ISEQ", "SEQNO"
        QString QtyField;   // "QTY", "REQUIREQTY"
        QString QtyCaption; // "计划数量", "需求数量"
        QString QtyFormat;
    };

    using Tfrm_zdocument::Tfrm_zdocument;

    // Line editors.
    QLineEdit *Edit_LineSeq = nullptr;
    QLabel *lbl_Item = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_GUIGE = nullptr;
    TKWDBCurrencyEdit *Edit_LineQty = nullptr;
    QLineEdit *Edit_WHUNITNO = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;

protected:
    // Declares the line editors of fields and lays them out; rowsAfterQty go under the quantity. Each
    // screen calls it once from its constructor.
    void LayoutLines(const TLineFields &fields, const QList<TRow> &rowsAfterQty = {});

    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
};

// The production plan: header in issueplanh, lines in issueplanl, program "ISSUEPLAN", prefix "IO". Each
// line names a product and its planned quantity; the database raises the line's completed quantity
// (FINISHQTY) from production receipts, and this screen only guards with it.
class Tfrm_issueplan : public Tfrm_productionlines
{
    Q_OBJECT
public:
    explicit Tfrm_issueplan(QWidget *parent = nullptr);
    ~Tfrm_issueplan() override;

    // Header panel.
    QLabel *lbl_BOOKDATE = nullptr;
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    QLineEdit *Edit_REMARK = nullptr;

    // Line editors beyond the common ones.
    QLineEdit *Edit_ISEQ = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_FINISHQTY = nullptr;

protected:
    void SetViewMode() override;
    void LineEditStarted() override;
    QWidget *HeaderRemarkEdit() const override;
};
