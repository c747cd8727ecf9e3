#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include "dataaccess/app_paths.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("沃岚企业管理系统单机版"));
    if (!QFile::exists(database_file_path())) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QStringLiteral("错误:系统出现严重的错误,无法启动,请与供应商联系 !"));
        return 1;
    }
    QMessageBox::information(nullptr, QApplication::applicationName(), database_file_path());
    return 0;
}
