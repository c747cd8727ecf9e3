#pragma once

#include "framework/zregister.h"
#include "modules/master/party_rules.h"

// The screen of vendors and of customers: the same controls under the party's own captions.
class Tfrm_partyregister : public Tfrm_zregister
{
    Q_OBJECT
public:
    Tfrm_partyregister(const TPartyDefinition &party, QWidget *parent = nullptr);

    QLineEdit *Edit_CName = nullptr;

protected:
    void InsertDefaults() override;
    void CheckRecord() override;
    QString NewCode() override;

private:
    const TPartyDefinition &m_party;
};
