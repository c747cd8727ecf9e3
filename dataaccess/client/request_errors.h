#pragma once

#include <QString>

#include <optional>

// The one handler of request errors of the data modules' datasets. 0 returns; 10061 raises
// "错误:链接数据库失败,可能是服务器程序没有打开!"; any other code writes the message to ErrorSQL.txt in
// the report temp folder (the system's temp folder before login) and raises a RequestError with
// "Error: <code>, Msg: <message>", which the screen shows in a plain box; for 409 (the record was changed
// by another workstation) it raises row_changed_message() instead, and for a refusal of the database its
// sentence (database_refusal). No box is shown here: a rule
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
// The sentence of a refusal the database raised itself (an exception of its triggers and procedures, such
// as a guard's "没有权限: ..."): the exception's own text, without the engine's exception number and name
// and the trace of the procedures and triggers it passed; nothing for any other message.
// report_request_error raises that sentence alone.
std::optional<QString> database_refusal(const QString &serverMessage);
// What the clerk is told when a save was refused because another workstation changed or deleted the
// record since it was read (status 409): report_request_error raises it as a plain AppError, in the
// language of the messages in force (below).
QString row_changed_message();
// The same in a language: "E" English, any other code Chinese.
QString row_changed_message(const QString &languageCode);
QString row_changed_message_english(); // row_changed_message("E")

// The message of a refused connection.
QString connection_refused_message();
// Where report_request_error writes the last failed message.
QString error_sql_file_path();
