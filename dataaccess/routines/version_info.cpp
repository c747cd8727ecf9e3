/*
 * Turns version texts into comparable integers, formats the running program's version and file
 * time, and reads the developer switch from the ini file unless a test override is set.
 */
#include "dataaccess/routines/version_info.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/ini_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace {

int to_int(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok);
    if (!ok)
        raise_error(QStringLiteral("'%1' is not a valid integer value").arg(part));
    return value;
}

QString program_version()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("0.0.0.0") : v;
}

} // namespace

int version_number(const QString &text)
{
    if (text.isEmpty())
        return 0;
    static const int factors[] = {10000, 1000, 100};
    const QStringList parts = text.split(QLatin1Char('.'));
    int result = 0;
    // Every part but the last is parsed, yet only the first three are weighted: 1.2.3.4.5 gives
    // 10000+2000+300 plus the last part 5, 12305; a lone 1 skips the loop and gives 1.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const int value = to_int(parts.at(i));
        if (i < 3)
            result += value * factors[i];
    }
    return result + to_int(parts.last());
}

void exe_version_info(QString &version, QString &text)
{
    version = program_version();
    const QString exe = QCoreApplication::applicationFilePath();
    // Without a program path the date is null and prints as empty text, leaving "Version: <v> on
    // ".
    const QDateTime modified = exe.isEmpty() ? QDateTime() : QFileInfo(exe).lastModified();
    text = QStringLiteral("Version: ") + version + QStringLiteral(" on ")
           + modified.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

QString exe_version_caption()
{
    return QStringLiteral("Ver: ") + program_version();
}

namespace {
int g_developerOverride = -1;
}

bool developer_mode()
{
    // Without an override the ini file is read again on every call.
    if (g_developerOverride >= 0)
        return g_developerOverride == 1;
    const QString value = ini_read(application_folder() + QStringLiteral("qxclientinfo.ini"),
                                   QStringLiteral("SYS"), QStringLiteral("DEVELOPERMODE"));
    return value.trimmed().toUpper() == QLatin1String("Y");
}

void set_developer_mode_override(int mode)
{
    // Any positive mode counts as on: 5 gives 1.
    g_developerOverride = mode < 0 ? -1 : (mode ? 1 : 0);
}
