#include "dataaccess/routines/app_paths.h"

#include <QCoreApplication>
#include <QDir>

QString application_folder()
{
    // Tests may run without a QCoreApplication; fall back to the working folder then.
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(dir) + QLatin1Char('/');
}

QString database_file_path()
{
    return application_folder() + QStringLiteral("data/msvcr70.dll");
}
