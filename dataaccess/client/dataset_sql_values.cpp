#include "dataaccess/client/dataset_sql_values.h"

#include "dataaccess/routines/sql_builders.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

// Firebird limits a single literal to 32K bytes; longer memo and blob values are sent as a chain of
// pieces concatenated into a blob, which has no such limit.
constexpr int kTextPiece = 4000;    // characters (at most 4 bytes each in UTF-8)
constexpr int kBinaryPiece = 16000; // bytes

QString text_literal(const QString &text)
{
    if (text.size() <= kTextPiece)
        return quoted_str(text);
    QStringList pieces;
    int at = 0;
    while (at < text.size()) {
        int len = std::min(kTextPiece, int(text.size()) - at);
        // never split a surrogate pair between two pieces
        if (at + len < text.size() && text.at(at + len - 1).isHighSurrogate())
            --len;
        pieces << quoted_str(text.mid(at, len));
        at += len;
    }
    pieces.first() = QStringLiteral("cast(%1 as blob sub_type text)").arg(pieces.first());
    return pieces.join(QStringLiteral(" || "));
}

QString binary_literal(const QByteArray &bytes)
{
    const auto piece = [](const QByteArray &b) {
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(b.toHex()));
    };
    if (bytes.size() <= kBinaryPiece)
        return piece(bytes);
    QStringList pieces;
    for (qsizetype at = 0; at < bytes.size(); at += kBinaryPiece)
        pieces << piece(bytes.mid(at, kBinaryPiece));
    pieces.first() = QStringLiteral("cast(%1 as blob sub_type binary)").arg(pieces.first());
    return pieces.join(QStringLiteral(" || "));
}

} // namespace

QString sql_param_text(TFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (type) {
    case TFieldType::ftDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case TFieldType::ftTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case TFieldType::ftDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        break;
    }
    if (is_integer_type(type) || (is_float_type(type) && value.typeId() == QMetaType::LongLong))
        return QString::number(value.toLongLong());
    if (is_float_type(type))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Never null: an empty text is stored as empty, as its literal '' is.
    const QString text = value.toString();
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QString sql_literal(TFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (is_binary_type(type))
        return binary_literal(value.toByteArray());
    switch (type) {
    case TFieldType::ftDate:
        return quoted_date(value.toDate());
    case TFieldType::ftTime:
        return quoted_str(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    case TFieldType::ftDateTime: {
        const QDateTime t = value.toDateTime();
        // fractions of a second matter when a time is part of a key
        if (t.time().msec() != 0)
            return quoted_str(t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss.zzz")));
        return quoted_date_time(t);
    }
    default:
        break;
    }
    // Numbers and flags are written the same in a literal and in a mark's text.
    if (type == TFieldType::ftBoolean || is_integer_type(type) || is_float_type(type))
        return sql_param_text(type, value);
    return text_literal(value.toString());
}

QString sql_value(TFieldType type, const QVariant &value, QStringList *params)
{
    if (!params || is_binary_type(type) || value.toString().size() > kTextPiece)
        return sql_literal(type, value);
    params->append(sql_param_text(type, value));
    return QStringLiteral("?");
}

QString still_holds_condition(const QString &column, TFieldType type, const QVariant &read,
                              QStringList *params)
{
    if (!read.isValid() || read.isNull())
        return column + QStringLiteral(" is null");
    if (type == TFieldType::ftDateTime) {
        const QDateTime t = read.toDateTime();
        // one after the other: the marks' values go to params in the order of the marks
        const QString from = sql_value(type, t, params);
        const QString to = sql_value(type, t.addMSecs(1), params);
        return column + QStringLiteral(">=") + from + QStringLiteral(" and ") + column + QLatin1Char('<')
               + to;
    }
    return column + QLatin1Char('=') + sql_value(type, read, params);
}
