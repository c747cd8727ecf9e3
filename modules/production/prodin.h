#pragma once

#include "modules/production/doc_product.h"

// Production from stock: header in prodH (the product made, its quantity and price), lines in prodl (the
// materials taken straight from the stock of their warehouses). Program "PRODIN", prefix "PR". The
// database books the product in and the materials out first in, first out; this screen only guards the
// quantities against the stock of each material's warehouse.
class Tfrm_prodin : public Tfrm_docproduct
{
    Q_OBJECT
public:
    explicit Tfrm_prodin(QWidget *parent = nullptr);
    ~Tfrm_prodin() override;

    void Prepare_screen() override;

    QLineEdit *Edit_WHVNO = nullptr;

protected:
    void SetViewMode() override;
    void UpdateActions() override;
    void CheckNewLine() override;
    void CheckDeleteLine() override;
    // "查看仓库总数": the stock of the line's item in its warehouse.
    const char *QueryKeyField() const override;
    QString QueryCaption() const override;
    double QueryFigure(const QString &itemNo) const override;
};
