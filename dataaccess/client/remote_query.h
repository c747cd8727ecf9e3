#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class TDataField;
class TdbOClientConnection;
class TdbOClientDataset;

// The port text of a connection that login has not pointed at a server yet: nothing is sent through it.
inline const QString NOT_CONNECTED_PORT = QStringLiteral("2106");

// The one routine through which screens run SQL on the server. Sends nothing when the connection still
// carries the port "2106", or when sql is empty and the code is not "GETDBTABLES"; the dataset is then
// left as it was. Otherwise the dataset is closed, pointed at the connection, given the function code and
// the SQL, and the request is sent synchronously; the rows are in the dataset on return. A failure has
// gone to the dataset's OnDataDone (report_request_error for data-module datasets) and raises.
void run_remote_query(TdbOClientConnection *connection, const QString &functionCode,
                      TdbOClientDataset *dataset, const QString &sql);

// Reads field fieldName of the first row of sql. True when a row was read; a null or empty value then
// becomes 0 for the integer, word, float and auto-increment types and the empty text for the others.
// No row: false, value unchanged. The dataset's connection, server and port are put back and the
// dataset is closed afterwards. A failed request raises its error (AppError): a lookup that could not
// be made must not pass for "not found".
bool lookup_value(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                  const QString &fieldName, QVariant &value);

// Mode 0: the value must not exist; mode 1: it must exist. Found means a row was read and its value
// equals compareValue. Raises "Input Field: '<name>' value not found, try again!" / "... value already
// exists, try again!" naming field (focused first), or "Input value not found, try again!" / "Input value
// already exists, try again!" without one.
void check_value_exists(TdbOClientConnection *connection, TdbOClientDataset *dataset, const QString &sql,
                        int mode, TDataField *field, const QVariant &compareValue, const QString &fieldName);

// The one handler of request errors of the data modules' datasets. 0 returns; 10061 raises
// "错误:链接数据库失败,可能是服务器程序没有打开!"; any other code writes the message to ErrorSQL.txt in
// the report temp folder (the system's temp folder before login) and raises a RequestError with
// "Error: <code>, Msg: <message>", which the screen shows in a plain box; for 409 (the record was changed
// by another workstation) it raises row_changed_message() instead. No box is shown here: a rule
// that fails in the middle of a request does not talk to the user, the screen does.
void report_request_error(quint16 errCode, const QString &errMsg);
// "Error: <code>, Msg: <message>".
QString request_error_message(quint16 errCode, const QString &errMsg);
// The document number of a save the database refused because another document carries that number
// already (a header's unique number index; the number empty when the engine did not name it); nothing
// for any other message. report_request_error raises number_taken_message for it instead of the
// engine's text: the save keeps no number that is taken, so saving again draws a new one.
std::optional<QString> taken_document_number(const QString &serverMessage);
QString number_taken_message(const QString &number); // in the language of the messages in force
// The same in a language: "E" English, any other code Chinese.
QString number_taken_message(const QString &number, const QString &languageCode);
// What the clerk is told when a save was refused because another workstation changed or deleted the
// record since it was read (status 409): report_request_error raises it as a plain AppError, in the
// language of the messages in force (below).
QString row_changed_message();
// The same in a language: "E" English, any other code Chinese.
QString row_changed_message(const QString &languageCode);
QString row_changed_message_english(); // row_changed_message("E")

// The language the client layer's messages are raised in: the session's, as the business data module
// keeps it (it hands over its source at its creation; "C" without one), unless a screen that speaks
// one language whatever the session's (the trustee screens speak English) holds a MessageLanguage for
// the while it saves. Scopes nest; each thread has its own.
using MessageLanguageSource = QString (*)();
void set_message_language_source(MessageLanguageSource source);
QString message_language_code();
class MessageLanguage
{
public:
    explicit MessageLanguage(const QString &languageCode);
    ~MessageLanguage();
    MessageLanguage(const MessageLanguage &) = delete;
    MessageLanguage &operator=(const MessageLanguage &) = delete;

private:
    QString m_previous;
};

// The message of a refused connection.
QString connection_refused_message();
// Where report_request_error writes the last failed message.
QString error_sql_file_path();

// The database server's clock, read with "select OTIMESTAMP from GET_SERVERTIMESTAMP" on the given
// dataset and connection.
QDateTime server_timestamp(TdbOClientConnection *connection, TdbOClientDataset *dataset);
// The same through the framework data module's connection, which that module hands over at its creation
// with set_server_timestamp_connection, on a work dataset of the call's own; raises when no connection
// has been handed over.
QDateTime server_timestamp();
void set_server_timestamp_connection(TdbOClientConnection *connection);

// Moves the focus to the control bound to a field; the framework installs it (nothing happens without).
using FocusFieldHandler = void (*)(TDataField *field);
void set_focus_field_handler(FocusFieldHandler handler);
// The refusal of a rule that names the field to correct: the control bound to field takes the focus (when
// a handler is installed), then message is raised.
[[noreturn]] void raise_field_error(TDataField *field, const QString &message);
