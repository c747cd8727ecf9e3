#include "dataaccess/client/request_errors.h"

#include "dataaccess/client/message_language.h"
#include "dataaccess/wire/dbo_protocol.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

QString connection_refused_message()
{
    return QStringLiteral("错误:链接数据库失败,可能是服务器程序没有打开!");
}

QString error_sql_file_path()
{
    // Before login the report temp folder is not known yet; the system's temp folder is writable.
    const QString folder = rvglobal1().RptTempPath().trimmed();
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("ErrorSQL.txt"));
}

void report_request_error(quint16 errCode, const QString &errMsg)
{
    // The hourglass guards of the interrupted routine give the cursor back as the error unwinds them.
    if (errCode == 10061)
        raise_error(connection_refused_message());
    if (errCode == 0)
        return;
    QFile f(error_sql_file_path());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        f.write(errMsg.toUtf8());
        f.write("\n");
        f.close();
    } else {
        qWarning("Cannot write %s", qPrintable(f.fileName()));
    }
    if (errCode == DBO_STATUS_ROW_CHANGED)
        raise_error(row_changed_message());
    if (const std::optional<QString> number = taken_document_number(errMsg))
        raise_error(number_taken_message(*number));
    // The database's own refusal is a request error like the others (the screens that show the server's
    // answer before their own catch it as such), told in its sentence alone.
    if (const std::optional<QString> sentence = database_refusal(errMsg))
        throw RequestError(*sentence);
    // 501 (no transaction) is a failed save like any other: the user must learn of it. The screen that
    // started the operation shows the box (show_error_box).
    throw RequestError(request_error_message(errCode, errMsg));
}

QString row_changed_message()
{
    return row_changed_message(message_language_code());
}

QString row_changed_message(const QString &languageCode)
{
    if (languageCode == QLatin1String("E"))
        return QStringLiteral(
            "Error: Another workstation changed or deleted this record after you opened it; "
            "nothing of this save was stored! Please close it and open it again, then make "
            "your changes on what the other workstation stored.");
    return QStringLiteral("错误:您打开此记录后,另一个工作站已经修改或删除了它,本次保存没有存入任何内容 !"
                          "请关闭后重新打开,在对方修改后的内容上再修改。");
}

QString row_changed_message_english()
{
    return row_changed_message(QStringLiteral("E"));
}

std::optional<QString> taken_document_number(const QString &serverMessage)
{
    // Every header table keeps its numbers unique with an index UX_<table>_<number column>; the engine
    // names the index and, on the next line, the value it refused.
    static const QRegularExpression index(
        QStringLiteral("duplicate value .*unique index \"UX_[A-Z0-9_]+_(VTXNO|TRANNO)\""));
    static const QRegularExpression value(
        QStringLiteral("Problematic key value is \\(\"(?:VTXNO|TRANNO)\" = '(.*)'\\)"));
    if (!index.match(serverMessage).hasMatch())
        return std::nullopt;
    return value.match(serverMessage).captured(1);
}

std::optional<QString> database_refusal(const QString &serverMessage)
{
    // The engine reports an exception as its lines "exception <number>", its name, its text, then where it
    // was raised ("At procedure ...", "At trigger ...", "At block ..."), the lines joined by the server
    // with " - " or line breaks.
    static const QRegularExpression refusal(
        QStringLiteral(
            "exception \\d+\\s*(?: - |/|\\n)\\s*[A-Za-z][A-Za-z0-9_$]*\\s*(?: - |/|\\n)\\s*(.*?)\\s*"
            "(?:(?: - |/|\\n)\\s*At (?:procedure|trigger|block|function|package) .*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString sentence = refusal.match(serverMessage).captured(1).trimmed();
    if (sentence.isEmpty())
        return std::nullopt;
    return sentence;
}

QString number_taken_message(const QString &number)
{
    return number_taken_message(number, message_language_code());
}

QString number_taken_message(const QString &number, const QString &languageCode)
{
    if (languageCode == QLatin1String("E"))
        return QStringLiteral("Error: The document number [") + number
               + QStringLiteral("] was taken by another document meanwhile; nothing of this save was stored. "
                                "Please save again.");
    return QStringLiteral("错误:单据编号 [") + number
           + QStringLiteral("] 已被另一张单据使用,本次保存没有存入任何内容,请重新保存 !");
}

QString request_error_message(quint16 errCode, const QString &errMsg)
{
    return QStringLiteral("Error: ") + QString::number(errCode) + QStringLiteral(", Msg: ") + errMsg;
}
