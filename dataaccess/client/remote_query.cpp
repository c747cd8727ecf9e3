#include "dataaccess/client/remote_query.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace {

QPointer<TdbOClientConnection> g_timestampConnection;
FocusFieldHandler g_focusField = nullptr;
MessageLanguageSource g_messageLanguage = nullptr;
thread_local QString t_screenLanguage; // a MessageLanguage in force; empty for the session's

bool zero_when_empty(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

} // namespace

void run_remote_query(TdbOClientConnection *connection, const QString &functionCode,
                      TdbOClientDataset *dataset, const QString &sql)
{
    if (!connection || !dataset)
        raise_error(QStringLiteral("run_remote_query: no connection or dataset"));
    if (connection->Port == NOT_CONNECTED_PORT)
        return;
    if (sql.isEmpty()
        && functionCode.trimmed().compare(QLatin1String("GETDBTABLES"), Qt::CaseInsensitive) != 0)
        return;
    dataset->Close();
    dataset->setConnection(connection);
    dataset->setPort(connection->Port);
    dataset->setServer(connection->Server);
    dataset->setFunctionCode(functionCode);
    dataset->setSQL(sql);
    dataset->Open();
}

bool lookup_value(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                  const QString &fieldName, QVariant &value)
{
    if (!connection || !dataset)
        raise_error(QStringLiteral("lookup_value: no connection or dataset"));
    const QString oldPort = dataset->Port();
    const QString oldServer = dataset->Server();
    TdbOClientConnection *oldConnection = dataset->Connection();
    // The lookup reports its own failure; the dataset's done-handler would show a second box.
    const TdbOClientDataset::TDataDoneEvent oldDone = dataset->OnDataDone;

    const auto restore = [&] {
        dataset->OnDataDone = oldDone;
        if (dataset->Active())
            dataset->Close();
        dataset->setConnection(oldConnection);
        dataset->setPort(oldPort);
        dataset->setServer(oldServer);
    };

    bool found = false;
    try {
        dataset->setConnection(connection);
        dataset->setPort(connection->Port);
        dataset->setServer(connection->Server);
        dataset->setFunctionCode(QStringLiteral("METASQL"));
        dataset->Close();
        dataset->setSQL(sql);
        dataset->OnDataDone = nullptr;
        try {
            dataset->Open();
        } catch (const AppError &) {
            const int code = dataset->LastErrorCode();
            const QString message = dataset->LastErrorMessage();
            restore();
            raise_error(code == 10061 ? connection_refused_message() : message);
        }
        if (dataset->Active() && !dataset->IsEmpty()) {
            dataset->First();
            TDataField *f = dataset->FieldByName(fieldName);
            QVariant v = f->value();
            if (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()))
                v = zero_when_empty(f->DataType()) ? QVariant(0) : QVariant(QString());
            value = v;
            found = true;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return found;
}

void check_value_exists(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                        int mode, TDataField *field, const QVariant &compareValue, const QString &fieldName)
{
    QVariant value;
    const bool found =
        lookup_value(connection, dataset, sql, fieldName, value) && field_values_equal(value, compareValue);
    if (mode == 1 && !found) {
        if (field)
            raise_field_error(field, QStringLiteral("Input Field: '") + field->FieldName()
                                         + QStringLiteral("' value not found, try again!"));
        raise_error(QStringLiteral("Input value not found, try again!"));
    }
    if (mode == 0 && found) {
        if (field)
            raise_field_error(field, QStringLiteral("Input Field: '") + field->FieldName()
                                         + QStringLiteral("' value already exists, try again!"));
        raise_error(QStringLiteral("Input value already exists, try again!"));
    }
}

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
    // 501 (no transaction) is a failed save like any other: the user must learn of it. The screen that
    // started the operation shows the box (show_error_box).
    throw RequestError(request_error_message(errCode, errMsg));
}

void set_message_language_source(MessageLanguageSource source)
{
    g_messageLanguage = source;
}

QString message_language_code()
{
    if (!t_screenLanguage.isEmpty())
        return t_screenLanguage;
    return g_messageLanguage ? g_messageLanguage() : QStringLiteral("C");
}

MessageLanguage::MessageLanguage(const QString &languageCode)
    : m_previous(t_screenLanguage)
{
    t_screenLanguage = languageCode.isEmpty() ? QStringLiteral("C") : languageCode;
}

MessageLanguage::~MessageLanguage()
{
    t_screenLanguage = m_previous;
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

QDateTime server_timestamp(TdbOClientConnection *connection, TdbOClientDataset *dataset)
{
    // Closed first: a request that is not sent must not leave an earlier time to be read.
    dataset->Close();
    run_remote_query(connection, QStringLiteral("MetaSql"), dataset,
                     QStringLiteral("select OTIMESTAMP from GET_SERVERTIMESTAMP"));
    if (!dataset->Active() || dataset->IsEmpty())
        raise_error(QStringLiteral("The server time is not available"));
    dataset->First();
    return dataset->FieldByName(QStringLiteral("otimestamp"))->value().toDateTime();
}

QDateTime server_timestamp()
{
    if (!g_timestampConnection)
        raise_error(QStringLiteral("The server time is not available"));
    RoutineDataset ds;
    return server_timestamp(g_timestampConnection, &ds);
}

void set_server_timestamp_connection(TdbOClientConnection *connection)
{
    g_timestampConnection = connection;
}

void set_focus_field_handler(FocusFieldHandler handler)
{
    g_focusField = handler;
}

void raise_field_error(TDataField *field, const QString &message)
{
    if (field && g_focusField)
        g_focusField(field);
    raise_error(message);
}
