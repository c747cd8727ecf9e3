#include "shell/zaddsecu_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/dataset_field.h"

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
        rights += ticked.value(n, false) && function_offered(captions.value(n)) ? QLatin1Char('Y')
                                                                                : QLatin1Char('N');
    return rights;
}

void check_grant_target(const QString &userId, const QString &programId, const QString &language)
{
    if (userId.trimmed().isEmpty())
        raise_error(english(language) ? QStringLiteral("Please choose a user!")
                                      : QStringLiteral("请选择授权用户!"));
    if (programId.trimmed().isEmpty())
        raise_error(english(language) ? QStringLiteral("Please choose a program!")
                                      : QStringLiteral("请选择授权模块!"));
}

void store_grant(TdbOClientDataset &row, const QString &userId, const QString &programId,
                 const QString &rights, const QDateTime &now, const QString &staff)
{
    const bool exists = row.Active() && !row.IsEmpty();
    if (exists) {
        row.First();
        row.Edit();
    } else {
        row.Append();
        row.FieldByName(QStringLiteral("USERID"))->setAsString(userId);
        row.FieldByName(QStringLiteral("PROGRAMID"))->setAsString(programId);
        row.FieldByName(QStringLiteral("FIRSTUPDATE"))->setValue(now);
        row.FieldByName(QStringLiteral("FIRSTSTAFF"))->setAsString(staff);
    }
    for (int n = 0; n < kPositions; ++n)
        row.FieldByName(QStringLiteral("FUNCTION%1").arg(n + 1))
            ->setAsString(rights.mid(n, 1) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"));
    row.FieldByName(QStringLiteral("LASTUPDATE"))->setValue(now);
    row.FieldByName(QStringLiteral("LASTSTAFF"))->setAsString(staff);
    try {
        row.Post(); // the one save path: keyed by the row and the stamp as read
    } catch (...) {
        row.Cancel();
        throw;
    }
}

QString program_selected_text(const QString &programId, const QString &language)
{
    return english(language) ? QStringLiteral("Program ") + programId + QStringLiteral(" is selected.")
                             : QStringLiteral("模块[ ") + programId + QStringLiteral(" ] 被选中授权中.");
}

QString rights_saved_text(const QString &programId, const QString &language)
{
    return english(language) ? QStringLiteral("Program ") + programId + QStringLiteral(" security is saved.")
                             : QStringLiteral("模块[ ") + programId
                                   + QStringLiteral(" ] 的授权已经保存,请继续授权其他模块...");
}
