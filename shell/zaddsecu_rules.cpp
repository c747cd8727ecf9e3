#include "shell/zaddsecu_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"

namespace {

constexpr int kPositions = 12;

bool english(const QString &language)
{
    return language.trimmed().toUpper() == QLatin1String("E");
}

} // namespace

bool function_offered(const QString &caption)
{
    return !caption.trimmed().isEmpty();
}

QString rights_to_store(const QList<bool> &ticked, const QStringList &captions)
{
    QString rights;
    for (int n = 0; n < kPositions; ++n)
        rights += ticked.value(n, false) && function_offered(captions.value(n)) ? QLatin1Char('Y') : QLatin1Char('N');
    return rights;
}

void check_grant_target(const QString &userId, const QString &programId, const QString &language)
{
    if (userId.trimmed().isEmpty())
        raise_error(english(language) ? QStringLiteral("Please choose a user!") : QStringLiteral("请选择授权用户!"));
    if (programId.trimmed().isEmpty())
        raise_error(english(language) ? QStringLiteral("Please choose a program!")
                                      : QStringLiteral("请选择授权模块!"));
}

QString grant_statement(bool rowExists, const QString &userId, const QString &programId, const QString &rights,
                        const QDateTime &now, const QString &staff)
{
    QStringList flags;
    for (int n = 0; n < kPositions; ++n)
        flags << quoted_str(rights.mid(n, 1) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"));
    const QString stamp = quoted_date_time(now);
    if (!rowExists)
        return QStringLiteral("insert into rv_secu (UserID,ProgramID,Function1,Function2,Function3,Function4,"
                              "Function5,Function6,Function7,Function8,Function9,Function10,Function11,"
                              "Function12,FirstUpdate,FirstStaff,LastUpdate,LastStaff) values(") +
               quoted_str(userId) + QLatin1Char(',') + quoted_str(programId) + QLatin1Char(',') +
               flags.join(QLatin1Char(',')) + QLatin1Char(',') + stamp + QLatin1Char(',') + quoted_str(staff) +
               QLatin1Char(',') + stamp + QLatin1Char(',') + quoted_str(staff) + QLatin1Char(')');
    QString sql = QStringLiteral("Update rv_secu set ");
    for (int n = 0; n < kPositions; ++n)
        sql += QStringLiteral("Function%1=").arg(n + 1) + flags.at(n) + QLatin1Char(',');
    return sql + QStringLiteral("LastUpdate=") + stamp + QStringLiteral(",LastStaff=") + quoted_str(staff) +
           QStringLiteral(" where UserID=") + quoted_str(userId) + QStringLiteral(" and ProgramID=") +
           quoted_str(programId);
}

QString program_selected_text(const QString &programId, const QString &language)
{
    return english(language) ? QStringLiteral("Program ") + programId + QStringLiteral(" is selected.")
                             : QStringLiteral("模块[ ") + programId + QStringLiteral(" ] 被选中授权中.");
}

QString rights_saved_text(const QString &programId, const QString &language)
{
    return english(language) ? QStringLiteral("Program ") + programId + QStringLiteral(" security is saved.")
                             : QStringLiteral("模块[ ") + programId +
                                   QStringLiteral(" ] 的授权已经保存,请继续授权其他模块...");
}
