#pragma once

#include "framework/zdocument.h"

class QLineEdit;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The production plan: header in issueplanh, lines in issueplanl, program "ISSUEPLAN", prefix "IO". Each
// line names a product and its planned quantity; the database raises the line's completed quantity
// (FINISHQTY) from production receipts, and this screen only guards with it.
class Tfrm_issueplan : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_issueplan(QWidget *parent = nullptr);
    ~Tfrm_issueplan() override;

    void lbl_ItemClick();
    void Lookup_ITEMNOPropertiesEditValueChanged();

    // Header panel.
    QLabel *lbl_BOOKDATE = nullptr;
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    QLineEdit *Edit_REMARK = nullptr;

    // Line editors.
    QLineEdit *Edit_ISEQ = nullptr;
    QLabel *lbl_Item = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_GUIGE = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    QLineEdit *Edit_WHUNITNO = nullptr;
    TKWDBCurrencyEdit *Edit_FINISHQTY = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;

protected:
    void FormCreate() override;
    const TDocumentDefinition &Definition() const override;
    void BindControls() override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    QWidget *HeaderRemarkEdit() const override;

private:
    void LoadItems();
};
