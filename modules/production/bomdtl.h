#pragma once

#include "framework/zdocument.h"

class QCheckBox;
class QLineEdit;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The bill of materials of one product: header in bomh, lines in boml, program "BOMDTL", no document
// number. Each line names a component and its required quantity for one unit of the product; the kit
// procedures on the server expand the bill, no other screen reads it.
class Tfrm_bomdtl : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_bomdtl(QWidget *parent = nullptr);
    ~Tfrm_bomdtl() override;

    void lbl_ProductNoClick();
    void lbl_ItemClick();
    void Lookup_ProductNoPropertiesEditValueChanged();
    void Lookup_ITEMNOPropertiesEditValueChanged();

    // Header panel.
    QLabel *lbl_ProductNo = nullptr;
    TDocLookup *Lookup_ProductNo = nullptr;
    QLineEdit *Edit_PRODUCTCNAME = nullptr;
    QLineEdit *Edit_HGUIGE = nullptr;
    QLineEdit *Edit_HWHUNITNO = nullptr;
    QLineEdit *Edit_VERNO = nullptr;
    QLabel *lbl_EFFECTIVEDATE = nullptr;
    TKWDBDateEdit *Edit_EFFECTIVEDATE = nullptr;
    QCheckBox *cb_VPAUSE = nullptr;
    QLineEdit *Edit_REMARKH = nullptr;

    // Line editors.
    QLineEdit *Edit_SEQNO = nullptr;
    QLabel *lbl_Item = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_GUIGE = nullptr;
    TKWDBCurrencyEdit *Edit_REQUIREQTY = nullptr;
    QLineEdit *Edit_WHUNITNO = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;

protected:
    void FormCreate() override;
    const TDocumentDefinition &Definition() const override;
    void BindControls() override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;
    QString SavedMessage(const QString &number) const override;

private:
    void LoadProducts();
    void LoadItems();
};
