/*
 * Builds the vendor and customer definitions from one template, so the two differ only in subject
 * word, table, code field, prefix and generator. Each definition is built on its first call and
 * kept as a function static, so the references handed out stay valid. A new code is the prefix
 * plus a generator key, and the party check requires the code and the Chinese name.
 */
#include "modules/master/party_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"

namespace {

TPartyDefinition make_party(const QString &subject, const QString &table, const QString &field,
                            const QString &prefix, const QString &generator)
{
    TPartyDefinition p;
    p.Code.Field = field;
    // The lookup uses the lower-case field, e.g. table "vendor" and field "VENDORID" give " select
    // vendorid from vendor where vendorid=".
    p.Code.ExistsSelect = QStringLiteral(" select ") + field.toLower() + QStringLiteral(" from ") + table
                          + QStringLiteral(" where ") + field.toLower() + QStringLiteral("=");
    p.Code.ExistsMessage = subject + QStringLiteral("编号已经存在,不能重复!");
    p.Code.DeleteMessage = subject + QStringLiteral("编号不能删除,可以按红色的X作废该物品!");
    p.Code.Prefix = prefix;
    p.Code.PrefixMessage = subject + QStringLiteral("编号必须以 ") + prefix + QStringLiteral(" 开头!");
    // Only CNAME is listed; the code field is checked through the code rules themselves.
    p.Code.RequiredFields = {QStringLiteral("CNAME")};
    p.Generator = generator;
    p.EmptyMessage = subject + QStringLiteral("编号不能为空!");
    p.CodeCaption = subject + QStringLiteral("编号");
    p.NameCaption = subject + QStringLiteral("名称");
    p.Address1Caption = subject + QStringLiteral("地址1");
    p.Address2Caption = subject + QStringLiteral("地址2");
    p.Caption = subject + QStringLiteral("信息");
    return p;
}

} // namespace

const TPartyDefinition &vendor_party()
{
    // A function static is initialised once, on the first call, and C++ guarantees that
    // initialisation runs only once even under concurrent calls.
    static const TPartyDefinition p =
        make_party(QStringLiteral("供应商"), QStringLiteral("vendor"), QStringLiteral("VENDORID"),
                   QStringLiteral("V"), QStringLiteral("no8"));
    return p;
}

const TPartyDefinition &customer_party()
{
    static const TPartyDefinition p =
        make_party(QStringLiteral("客户"), QStringLiteral("customer"), QStringLiteral("CUSTID"),
                   QStringLiteral("C"), QStringLiteral("no1"));
    return p;
}

QString new_party_code(const TPartyDefinition &party)
{
    // For a customer this is "C" followed by the next "no1" key.
    return party.Code.Prefix + next_key_no(party.Generator);
}

void party_check(const TdbOClientDataset &ds, const TPartyDefinition &party)
{
    // The code field is read from the definition, so the same check covers VENDORID and CUSTID; an
    // empty code raises the subject's own message before the name is looked at.
    if (field_text_empty(ds, party.Code.Field.toLatin1().constData(), true))
        raise_error(party.EmptyMessage);
    if (field_text_empty(ds, "CNAME", true))
        raise_error(QStringLiteral("中文名称不能为空!"));
}
