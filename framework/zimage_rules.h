#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The pictures of records (RV_IMAGE) as the database keeps them, free of windows: read one, and the
// statements that store or remove one with the record's own save.

// A picture with the description (where it came from) and the size it is shown in.
struct TStoredPicture
{
    QString description;
    int width = 0;
    int height = 0;
    QByteArray content; // JPEG
};

// The picture imageId, read on the framework data module's cds_query1; none when it is not stored.
std::optional<TStoredPicture> load_stored_picture(const QString &imageId);

// The statement that removes the picture imageId.
QString delete_picture_statement(const QString &imageId);

// The statements that store picture under imageId, stamped with the session's user, as the picture
// dataset sends a new row. A description longer than its column holds is cut to fit.
QStringList store_picture_statements(const QString &imageId, const TStoredPicture &picture);
