/*
 * Builds and reads a program's list parameters in rv_parameter without any window.
 * editor_parameter_keys fixes which keys exist, how each is stored and the order of the inserts.
 * parameter_save_statements walks that table to turn control texts into one delete followed by
 * inserts, so the caller runs the whole list as one request. default_parameter_values gives the
 * starting texts of a program with no rows. stored_parameter_values and catalogue_name read rows
 * back through the master connection's MetaSql query.
 */
#include "shell/zpgmdtl2_rules.h"

#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "shell/table_fields_rules.h"

namespace {

// Longest value a save lets through. It is checked after upper-casing, so the test applies to the
// text that is actually inserted.
constexpr int kValueWidth = 200; // RV_PARAMETER.PVALUE
const QString kAuditCaptions = QStringLiteral("First Update,First Staff,Last Update,Last Staff");

} // namespace

const QList<EditorParameterKey> &editor_parameter_keys()
{
    using S = ParameterStore;
    // Built once on the first call and returned by reference. The order here is the order of the
    // inserts, and entries marked true are upper-cased before they are stored.
    static const QList<EditorParameterKey> keys = {
        {"FORMCAPTION", S::Required, true},         {"CHILDFORM", S::WhenNotEmpty, true},
        {"REPORTFORM", S::WhenNotEmpty, true},      {"SEARCHFORM", S::WhenNotEmpty, true},
        {"F9FORM", S::WhenNotEmpty, true},          {"F9CAPTION", S::WhenNotEmpty, false},
        {"F10FORM", S::WhenNotEmpty, true},         {"F10CAPTION", S::WhenNotEmpty, false},
        {"F11FORM", S::WhenNotEmpty, true},         {"F11CAPTION", S::WhenNotEmpty, false},
        {"F12FORM", S::WhenNotEmpty, true},         {"F12CAPTION", S::WhenNotEmpty, false},
        {"MASTERTABLE", S::Required, true},         {"MASTERSELECTCOL", S::WhenNotEmpty, true},
        {"MASTERVIEWCOL", S::WhenNotEmpty, true},   {"MASTERGRIDCOL", S::WhenNotEmpty, false},
        {"MASTERORDERBY", S::WhenNotEmpty, true},   {"MASTERSORT", S::Always, false},
        {"MASTERFILTER", S::WhenNotEmpty, true},    {"DETAILTABLE", S::WhenNotEmpty, true},
        {"DETAILSELECTCOL", S::WhenNotEmpty, true}, {"DETAILVIEWCOL", S::WhenNotEmpty, true},
        {"DETAILGRIDCOL", S::WhenNotEmpty, false},  {"DETAILORDERBY", S::WhenNotEmpty, true},
        {"DETAILSORT", S::Always, false},           {"LINKFIELD", S::WhenNotEmpty, true},
        {"DETAILINVISIBLE", S::Always, false},
    };
    return keys;
}

QString default_child_form(const QString &programId)
{
    const QString id = programId.trimmed();
    QString stem;
    // MAS is looked for before HDR, so an id holding both is cut at MAS. An id that starts with
    // MAS leaves an empty stem and gives plain "DTL", as does an id with neither.
    if (const int at = int(id.indexOf(QLatin1String("MAS"))); at >= 0)
        stem = id.left(at);
    else if (const int hdr = int(id.indexOf(QLatin1String("HDR"))); hdr >= 0)
        stem = id.left(hdr);
    return stem + QStringLiteral("DTL");
}

QMap<QString, QString> default_parameter_values(const QString &programId, const QString &description)
{
    // Only six keys get a start value, and every other control starts empty. The report form is
    // the trimmed id plus "1", so "ZPGMMAS" gives "ZPGMMAS1".
    return {{QStringLiteral("FORMCAPTION"), description},
            {QStringLiteral("CHILDFORM"), default_child_form(programId)},
            {QStringLiteral("REPORTFORM"), programId.trimmed() + QStringLiteral("1")},
            {QStringLiteral("MASTERSORT"), QStringLiteral("Y")},
            {QStringLiteral("DETAILSORT"), QStringLiteral("N")},
            {QStringLiteral("DETAILINVISIBLE"), QStringLiteral("N")}};
}

QStringList parameter_save_statements(const QString &programId, const QMap<QString, QString> &values)
{
    const QString id = ascii_upper(programId.trimmed());
    // Blankness is judged on the trimmed text, but the untrimmed text is what gets stored.
    if (values.value(QStringLiteral("FORMCAPTION")).trimmed().isEmpty())
        raise_error(QStringLiteral("Form Caption cannot be Blank!"));
    if (values.value(QStringLiteral("MASTERTABLE")).trimmed().isEmpty())
        raise_error(QStringLiteral("Master Table Name cannot be Blank!"));
    // The delete comes first so that keys left empty this time lose their old rows instead of
    // keeping stale values.
    QStringList statements{QStringLiteral("delete from rv_parameter where key1ID=") + quoted_str(id)};
    for (const EditorParameterKey &k : editor_parameter_keys()) {
        const QString key = QLatin1String(k.key);
        QString value = values.value(key);
        // A tick stores "Y" only for exactly "Y". Any other text, including "y" or an empty one,
        // becomes "N". An empty WhenNotEmpty value is skipped, so that key has no row after the
        // delete.
        if (k.store == ParameterStore::Always)
            value = value == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
        else if (k.store == ParameterStore::WhenNotEmpty && value.isEmpty())
            continue;
        if (k.upperCase)
            value = ascii_upper(value);
        // Raising here abandons the partly built list, so no statement of the save is returned.
        if (value.size() > kValueWidth)
            raise_error(key + QStringLiteral(" is longer than 200 characters!"));
        statements << QStringLiteral("insert into rv_parameter (Key1ID,Key2ID,PValue) values (")
                          + quoted_str(id) + QLatin1Char(',') + quoted_str(key) + QLatin1Char(',')
                          + quoted_str(value) + QLatin1Char(')');
    }
    return statements;
}

QString with_audit_captions(const QString &gridCaptions)
{
    // Presence is tested by "First Update" alone, so a list holding just that caption comes back
    // unchanged.
    if (gridCaptions.contains(QLatin1String("First Update")))
        return gridCaptions;
    // "" gives the four captions alone and "Code," gives "Code,First Update,...", while
    // "Code,Name" gets a comma first.
    if (gridCaptions.isEmpty() || gridCaptions.endsWith(QLatin1Char(',')))
        return gridCaptions + kAuditCaptions;
    return gridCaptions + QLatin1Char(',') + kAuditCaptions;
}

std::optional<CatalogueName> catalogue_name(const QString &programId)
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select ProgramID, Description from rv_pgm where ProgramID=")
                         + quoted_str(programId));
    // No row means the id is not in rv_pgm. A found id and description come back trimmed.
    if (!ds.hasRows())
        return std::nullopt;
    return CatalogueName{ds.firstText(QStringLiteral("ProgramID")).trimmed(),
                         ds.firstText(QStringLiteral("Description")).trimmed()};
}

QMap<QString, QString> stored_parameter_values(const QString &programId)
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select key2ID, pvalue from rv_parameter where key1ID=")
                         + quoted_str(programId));
    QMap<QString, QString> values;
    // Active() guards a query that left no open result. Keys are trimmed and upper-cased to match
    // the key table, while values keep their spaces. A key repeated in the rows keeps the last
    // value read.
    for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
        values.insert(ds.FieldByName(QStringLiteral("key2ID"))->asString().trimmed().toUpper(),
                      ds.FieldByName(QStringLiteral("pvalue"))->asString());
    return values;
}
