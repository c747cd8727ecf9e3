#pragma once

#include "framework/zselitem.h"

class TdbOClientDataset;

// The purchase-order picker of the goods receipt: the vendor's open order lines (ordered minus received
// above the tolerance) of valid orders and items, each ticked line taken over as a receipt line once
// per receipt. Created by the receipt's import button and freed after it closes; no menu opens it.
class Tfrm_SelPO : public Tfrm_zSelItem
{
    Q_OBJECT
public:
    // lines: the receipt's lines dataset, in which the ticked rows become lines.
    explicit Tfrm_SelPO(TdbOClientDataset *lines, QWidget *parent = nullptr);
    ~Tfrm_SelPO() override;

    void LoadSelItem() override;
    void ProcessSelItem() override;

private:
    TdbOClientDataset *m_lines;
};
