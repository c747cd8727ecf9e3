#include "shell/accdtl_rules.h"

#include "dataaccess/routines/sql_builders.h"

QStringList analysis_code_statements(const QString &accountNo, const QStringList &codes,
                                     const QString &userCode)
{
    const QString account = quoted_str(accountNo);
    QString remove = QStringLiteral("delete from aarefm where accountno=") + account;
    QStringList kept;
    for (const QString &code : codes)
        kept << quoted_str(code);
    if (!kept.isEmpty())
        remove += QStringLiteral(" and ano not in (") + kept.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList statements{remove};
    const QString user = quoted_str(userCode);
    for (const QString &code : codes) {
        const QString ano = quoted_str(code);
        statements << QStringLiteral("insert into aarefm (accountno,ano,firststaff,laststaff) select ")
                          + account + QLatin1Char(',') + ano + QLatin1Char(',') + user + QLatin1Char(',')
                          + user
                          + QStringLiteral(
                              " from rdb$database where not exists (select 1 from aarefm where accountno=")
                          + account + QStringLiteral(" and ano=") + ano + QLatin1Char(')');
    }
    return statements;
}

QString analysis_code_of_line(const QString &line)
{
    return line.section(QLatin1Char(';'), 0, 0);
}
