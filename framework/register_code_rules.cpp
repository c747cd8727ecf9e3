/*
 * Checks a register screen's code before a new record is saved: forbidden characters, a required
 * prefix, and whether the code is already stored. check_new_register_code runs these checks in
 * that order and raises the definition's message for the first one that fails. When character
 * checks apply, the code is trimmed and written back to the dataset before anything else. The
 * existence lookup uses the framework data module's shared query dataset.
 */
#include "framework/register_code_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"

#include <QScopeGuard>

QString register_code_char_message()
{
    return QStringLiteral("编号不能为空,且编号中不能有 \",\" \"_\" \"%\" \"?\" \" \" 等字符,"
                          "建议编号只用数字和字母 ! ");
}

bool register_code_refused(const QString &code)
{
    return code_has_bad_chars(code) || code.contains(QLatin1Char('\'')) || code.contains(QLatin1Char('"'));
}

bool register_code_exists(const TRegisterCode &code, const QString &value)
{
    TdbOClientDataset *q = zdm_master->cds_query1;
    // The guard closes the shared dataset on every exit, including when the query raises.
    auto close = qScopeGuard([q] { q->Close(); });
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), q,
                     code.ExistsSelect + quoted_str(value));
    return !q->IsEmpty();
}

void check_new_register_code(TdbOClientDataset &ds, const TRegisterCode &code)
{
    QString value = field_text(ds, code.Field.toLatin1().constData());
    if (code.CheckCharacters) {
        value = value.trimmed();
        set_field(ds, code.Field.toLatin1().constData(), value);
        if (register_code_refused(value))
            raise_error(register_code_char_message());
    }
    if (!code.Prefix.isEmpty() && !value.startsWith(code.Prefix))
        raise_error(code.PrefixMessage);
    if (register_code_exists(code, value))
        raise_error(code.ExistsMessage);
}

QString control_field_name(const QString &objectName)
{
    const int underscore = objectName.indexOf(QLatin1Char('_'));
    // The split is at the first underscore only, so "Edit_A_B" binds to "A_B".
    return underscore < 0 ? QString() : objectName.mid(underscore + 1);
}
