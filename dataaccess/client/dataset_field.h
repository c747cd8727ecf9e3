#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TdbOClientDataset;

// Column types as the request server names them in the first record of a "MetaSql" answer and as the
// column layouts of the table datasets spell them ("ftString", "ftinteger", ...).
enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftTypedBinary,
};

// Case-insensitive; a name the server does not use reads as ftString, as the server itself answers
// "ftString" for every type it has no other name for.
TFieldType field_type_from_name(const QString &name);
QString field_type_name(TFieldType type);

bool is_integer_type(TFieldType type);  // smallint, integer, word, auto-increment
bool is_float_type(TFieldType type);    // float, currency, bcd
bool is_numeric_type(TFieldType type);  // both of the above
bool is_memo_type(TFieldType type);     // memo, formatted memo
bool is_binary_type(TFieldType type);   // blob, graphic, bytes, var bytes, typed binary
bool is_temporal_type(TFieldType type); // date, time, date-time

// A typed value from the answer's text (the encoding of dataaccess/dbo_protocol.h); a null text is null.
// size matters for ftBCD: 0 decimals gives a 64-bit integer, otherwise a double.
// A text that does not parse as the type gives null.
QVariant field_value_from_wire(TFieldType type, int size, const QString &text);

// Converts any value to the field's storage form; null in, null out. An empty text is null for every
// type but the text types. Raises AppError with "'<text>' is not a valid <kind> value" when it cannot.
QVariant field_value_coerce(TFieldType type, int size, const QVariant &value);

// One column of a client dataset. The dataset owns it; it stays valid for the dataset's lifetime, also
// across Close and Open (a column that a later answer no longer brings is only left out of Fields()).
// Values are read from and written to the dataset's current row.
class TDataField
{
public:
    TDataField(TdbOClientDataset *dataset, const QString &name, TFieldType type, int size);

    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    int Index() const { return m_index; } // position in Fields(), -1 while not part of the open dataset
    TdbOClientDataset *DataSet() const { return m_dataset; }

    // A read-only field refuses every write, from code as from a grid: "Field '<name>' cannot be modified".
    bool ReadOnly() const { return m_readOnly || m_databaseKept; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A counter the database keeps (received, used, finished quantities): read-only on every screen, sent
    // as 0 when its row is inserted and never written by an update. Set through the dataset.
    bool DatabaseKept() const { return m_databaseKept; }

    QVariant value() const;    // null (invalid QVariant) for SQL NULL
    QVariant oldValue() const; // the value the row had when the current edit began
    bool isNull() const;
    QString asString() const; // "" for null; dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss"
    double asFloat() const;   // 0 for null or text that is not a number
    int asInteger() const;
    qint64 asLargeInt() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const; // invalid for null
    QByteArray asBytes() const;

    // Setters need the dataset in edit or insert state and a writable field.
    void setValue(const QVariant &value);
    void setAsString(const QString &value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }
    void setAsInteger(int value) { setValue(value); }
    void setAsLargeInt(qint64 value) { setValue(value); }
    void setAsBoolean(bool value) { setValue(value); }
    void setAsDate(const QDate &value) { setValue(value); }
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    void setAsBytes(const QByteArray &value) { setValue(value); }
    void Clear() { setValue(QVariant()); }

private:
    friend class TdbOClientDataset;

    TdbOClientDataset *m_dataset;
    QString m_name;
    TFieldType m_type;
    int m_size;
    int m_index = -1;
    bool m_readOnly = false;
    bool m_databaseKept = false;
};

// Value helpers shared by the dataset, its sort and the grid model.
// Compares two stored values of one type; null sorts before everything. Texts compare case-sensitively
// unless cs says otherwise (texts that differ only in case then follow the case-sensitive order).
int compare_field_values(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// The display text of a stored value (asString's form).
QString field_value_text(const QVariant &value);
