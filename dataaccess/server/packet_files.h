#pragma once

// Packet files: large answers kept on the server's disk and fetched piece by piece. A file holds a magic
// number and then the rows in wire form, appended while the query runs; where each row ends is kept in
// the file's PacketFill, so a piece can be read while later rows are still being written.

#include "dataaccess/server/server_context.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

class DboAnswerWriter;

// Bytes before the first row of a packet file.
inline constexpr qint64 PACKET_FILE_HEADER = 4;

// Makes a new packet file, readable by its owner only, and writes its header; never opens a file that
// exists already.
bool create_packet_file(QFile *file, const QString &path, QString *error);
// Appends the records that begin at starts[from..] of the writer's data (the last one ends where the
// data ends) to the file, then records their ends in fill and wakes its readers.
// The bytes are charged to store first: past its limit nothing is written and the fill fails.
bool append_packet_rows(QFile *file, PacketStore &store, PacketFill &fill, const DboAnswerWriter &rows,
                        const QList<qsizetype> &starts, qsizetype from, QString *error);
// The bytes [begin, end) of the rows of a packet file.
bool read_packet_rows(const QString &path, qint64 begin, qint64 end, QByteArray *rows, QString *error);
// The record that ends a packet answer.
void add_packet_marker(DboAnswerWriter &w, const QString &name, int total, int sent, qint64 bytes);
// Removes a packet file of the request's user (context.User); false for a name that is not one of this
// run's files or is another user's, which stays.
bool remove_packet(ServerContext &context, const QString &name);

// The full path of a packet file named by a client, or empty when the name is not one of ours:
// only a plain "_dbO<letters and digits>.dbt" name inside the run's packet folder is accepted.
QString packet_file_path(const ServerContext &context, const QString &fileName);

// This run's packet folder, made fresh under base as "dbOTempData-<uid>-<pid>-<random>" with mode 0700,
// so no other user can read the answers in it nor have made it beforehand (an existing folder or link of
// that name makes the creation fail, never gets used). Folders of this user's earlier runs whose program
// has ended are removed first. Empty, with *error, when no folder could be made.
QString make_packet_folder(const QString &base, QString *error);
