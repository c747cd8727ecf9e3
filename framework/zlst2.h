#pragma once

#include "framework/zsimple.h"

class TdbOClientDataset;

// The base of the advanced-selection dialogs: OK confirms and turns the inputs into an order and a
// condition text, which the caller reads after the dialog returns with OK.
class Tfrm_zlst2 : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zlst2(QWidget *parent = nullptr);

    QString ResultOrderBy;
    QString ResultFilter;

    // The dataset the dialog works on: the framework data module's rates until a descendant binds its own.
    TdbOClientDataset *ds_search = nullptr;

    void btn_okClick() override;

protected:
    // Builds the order and the condition from the inputs; empty in the base.
    virtual void Build_Filter(QString &OrderBy, QString &Filter)
    {
        Q_UNUSED(OrderBy);
        Q_UNUSED(Filter);
    }
};
