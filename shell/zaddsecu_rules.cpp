/*
 * Window-free rules of the rights screen: catalogue and user lookups through the master client
 * connection, the merge of ticked boxes with stored rights into twelve Y/N letters, and the
 * reading, decoding and storing of one RV_SECU row. read_grant_row fills the dataset that
 * stored_rights decodes and store_grant writes back, so a caller reads before it stores. Messages
 * are English only for the code "E", after trimming and in any case.
 */
#include "shell/zaddsecu_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/sql_builders.h"

namespace {

// Must match the count in zaddsecu.cpp and the FUNCTION1..FUNCTION12 fields.
constexpr int kPositions = 12;

bool english(const QString &language)
{
    // Example: " e " trims and uppercases to "E", which gives English; "C" or an empty code gives
    // Chinese.
    return language.trimmed().toUpper() == QLatin1String("E");
}

} // namespace

bool function_offered(const QString &caption)
{
    // A caption of spaces only counts as not offered.
    return !caption.trimmed().isEmpty();
}

// Example: the first caption is "Add" and unticked, so it gives "N". The second caption is empty,
// its box is ticked, and loaded is "NY..."; the loaded "Y" wins over the box. When loaded is "",
// mid returns "" and every position without a caption gives "N". The result always has twelve
// letters.
QString rights_to_store(const QList<bool> &ticked, const QStringList &captions, const QString &loaded)
{
    QString rights;
    for (int n = 0; n < kPositions; ++n) {
        const bool granted = function_offered(captions.value(n)) ? ticked.value(n, false)
                                                                 : loaded.mid(n, 1) == QLatin1String("Y");
        rights += granted ? QLatin1Char('Y') : QLatin1Char('N');
    }
    return rights;
}

void check_grant_target(const QString &userId, const QString &programId, const QString &language)
{
    // The user is checked before the program, so when both are missing only the user message is
    // raised.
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
    // A dataset that is not active counts as having no row and gets an appended one.
    const bool exists = row.Active() && !row.IsEmpty();
    if (exists) {
        row.First();
        row.Edit();
    } else {
        row.Append();
        row.FieldByName(QStringLiteral("USERID"))->setAsString(userId);
        row.FieldByName(QStringLiteral("PROGRAMID"))->setAsString(programId);
        // The FIRST stamps are set only when a row is appended; an edit leaves them as read.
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
        // Cancelling drops the pending edit or append, so row holds what was read again before the
        // error goes on to the caller.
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

QStringList grantable_users()
{
    RoutineDataset ds;
    // Only users with status 'O' are listed. A query that returns nothing, or a dataset that stays
    // inactive, gives an empty list.
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select UserID from rv_usr where status='O' and UserID<>'SUPERVISOR' "
                                    "order by UseriD"));
    QStringList users;
    for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
        users << field_trimmed(ds, "UserID");
    return users;
}

QList<CatalogueProgram> catalogue_programs()
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral(" select p.programid,p.description,p.description_c from rv_pgm p "
                                    "Order by programid"));
    QList<CatalogueProgram> programs;
    for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
        programs.append(CatalogueProgram{field_trimmed(ds, "programid"), field_text(ds, "description_c"),
                                         field_text(ds, "description")});
    return programs;
}

QStringList program_right_captions(const QString &programId)
{
    RoutineDataset ds;
    // The id goes into the statement through quoted_str.
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
        QStringLiteral(" Select ProgramID,Function1,Function2,Function3,Function4,Function5,Function6,"
                       "Function7, Function8,Function9,Function10,Function11,Function12 from RV_PGM "
                       "where ProgramID=")
            + quoted_str(programId));
    QStringList captions;
    // The result always has twelve entries, empty when the program has no catalogue row.
    for (int n = 1; n <= kPositions; ++n)
        captions << (ds.hasRows()
                         ? field_trimmed(ds, QStringLiteral("Function%1").arg(n).toLatin1().constData())
                         : QString());
    return captions;
}

void read_grant_row(TdbOClientDataset &row, const QString &userId, const QString &programId)
{
    // The dataset is closed before its filter changes and reopened, so each call reads afresh.
    row.Close();
    row.setFilter(QStringLiteral("UserID=") + quoted_str(userId) + QStringLiteral(" and ProgramID=")
                  + quoted_str(programId));
    row.Open();
}

// The result is exactly twelve letters, or empty for a missing or inactive row. Any stored value
// other than a trimmed "Y" (blank, "y", anything else) becomes "N".
QString stored_rights(TdbOClientDataset &row)
{
    if (!row.Active() || row.IsEmpty())
        return QString();
    QString rights;
    for (int n = 1; n <= kPositions; ++n)
        rights += field_trimmed(row, QStringLiteral("Function%1").arg(n).toLatin1().constData())
                          == QLatin1String("Y")
                      ? QLatin1Char('Y')
                      : QLatin1Char('N');
    return rights;
}
