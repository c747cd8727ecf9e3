#include "framework/report_print_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"

#include <QStringList>

#include <initializer_list>

namespace {

// The texts of fields in the first row of sql, read on the business data module's cds_query2, in the
// order asked (empty for a missing field or no row).
QStringList first_row_texts(const QString &sql, std::initializer_list<const char *> fields)
{
    TdbOClientDataset *q = dm_master1->cds_query2;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q, sql);
    QStringList texts;
    for (const char *field : fields) {
        const TDataField *f = q->FindField(QLatin1String(field));
        texts << (f && !q->IsEmpty() ? f->asString() : QString());
    }
    q->Close();
    return texts;
}

} // namespace

void run_after_print_statement(const QString &sql)
{
    if (sql.trimmed().isEmpty())
        return;
    run_remote_query(dm_master1->client_connection, QStringLiteral("ExecSql"), dm_master1->cds_query2, sql);
}

TLetterSender letter_sender(const QString &userCode)
{
    const QStringList t =
        first_row_texts(QStringLiteral(" select u.NAME,a.tel,a.fax from floorinfo a inner join "
                                       "rv_usr u on a.floor=u.floor where u.userid=")
                            + quoted_str(userCode),
                        {"NAME", "tel", "fax"});
    return {t[0], t[1], t[2]};
}

TCompanyContact company_contact()
{
    const QStringList t =
        first_row_texts(QStringLiteral("select name,address1,address2,phone,fax,email from rv_rco"),
                        {"name", "address1", "address2", "phone", "fax", "email"});
    return {t[0], t[1], t[2], t[3], t[4], t[5]};
}
