/*
 * One register screen serves both vendors and customers. The party definition passed in chooses
 * the dataset, the window and field captions, the code field and how new codes are made. A new
 * record gets a generated code and status 'O', and the record check is the shared party check.
 */
#include "modules/master/party_register.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"

#include <QLineEdit>

namespace {

TdbOClientDataset *dataset_of(const TPartyDefinition &party)
{
    // Only the prefix "V" selects the vendor dataset; every other prefix falls to the customer
    // dataset.
    return party.Code.Prefix == QLatin1String("V") ? dm_master1->cds_vendor : dm_master1->cds_customer;
}

} // namespace

Tfrm_partyregister::Tfrm_partyregister(const TPartyDefinition &party, QWidget *parent)
    : Tfrm_zregister(party.Code, parent)
    , m_party(party)
{
    setWindowTitle(party.Caption);
    setMasterDataSet(dataset_of(party));
    // The code edit's object name is built from the code field, e.g. "Edit_VENDORID" for vendors.
    QLineEdit *code = addTextEdit(QStringLiteral("Edit_") + party.Code.Field, party.CodeCaption, true);
    Edit_CName = addTextEdit(QStringLiteral("Edit_CName"), party.NameCaption);
    addTextEdit(QStringLiteral("Edit_EName"), QStringLiteral("英文名称"));
    addTextEdit(QStringLiteral("Edit_CONTACTS"), QStringLiteral("联系人"));
    addTextEdit(QStringLiteral("Edit_ADDRESS1"), party.Address1Caption);
    addTextEdit(QStringLiteral("Edit_ADDRESS2"), party.Address2Caption);
    addTextEdit(QStringLiteral("Edit_PHONENO"), QStringLiteral("电话"));
    addTextEdit(QStringLiteral("Edit_FAXNO"), QStringLiteral("传真"));
    addTextEdit(QStringLiteral("Edit_EMAIL"), QStringLiteral("电子邮箱"));
    addTextEdit(QStringLiteral("Edit_REMARK"), QStringLiteral("备注"));
    addStatusCheck();
    setCodeAndNameEdits(code, Edit_CName);
}

QString Tfrm_partyregister::NewCode()
{
    return new_party_code(m_party);
}

void Tfrm_partyregister::InsertDefaults()
{
    // The field name is turned into Latin-1 bytes because setMasterField takes a char pointer; the
    // value is, for example, "V" followed by the next "no8" key.
    setMasterField(m_party.Code.Field.toLatin1().constData(), NewCode());
    setMasterField("STATUS", QStringLiteral("O"));
}

void Tfrm_partyregister::CheckRecord()
{
    party_check(*MasterDataSet(), m_party);
}

#include "moc_party_register.cpp"
