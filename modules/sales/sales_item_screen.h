#pragma once

#include "framework/zitemdocument.h"

// A document sold to a customer, one item per line (sales order, delivery): the item-line screen with the
// customer as its party, the salesman as the line's user, and a line's contract number and rebate. A line
// that later documents used is refused for delete before the clerk is asked.
class Tfrm_docsalesitem : public Tfrm_zitemdocument
{
    Q_OBJECT
public:
    ~Tfrm_docsalesitem() override;

    // Delete line (button and F4): the screen's own refusal first, then the question and the delete.
    void btn_detaildelClick() override;

    // The customer and the salesman, the base's party and line user.
    QLabel *lbl_Customer = nullptr;
    TDocLookup *Lookup_CUSTID = nullptr;
    QLineEdit *Edit_CUSTCNAME = nullptr;
    QLineEdit *Edit_YWUSER = nullptr;
    QLineEdit *Edit_HETONGNO = nullptr;
    TKWDBCurrencyEdit *Edit_HUIKOUAMT = nullptr;

protected:
    // captions with the salesman filled in.
    Tfrm_docsalesitem(const TDocumentDefinition &definition, TCaptions captions, QWidget *parent = nullptr);

    // Lays the line page out (LayoutLines) with the contract number where the production date would stand
    // and the hidden rebate on the price panel; itemRows as LayoutLines takes them. Each screen calls it
    // once from its constructor.
    void LayoutSalesLines(const QList<TRow> &itemRows = {});

    // Refuses deleting the current line before any question.
    virtual void CheckDeleteFirst() = 0;

    void SetLineEditorsEnabled(bool on) override;
};
