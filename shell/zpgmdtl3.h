#pragma once

#include "framework/zsimple.h"

#include <QStringList>

class QLineEdit;
class QTreeWidget;

// "Select Table Fields List": the columns of one table of the database, name, type and size, with a tick
// each; Save returns the ticked names in list order.
class Tfrm_zpgmdtl3 : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zpgmdtl3(QWidget *parent = nullptr);

    QLineEdit *EditTableName = nullptr;
    QTreeWidget *FieldList = nullptr;

    // Loads the columns of the table (not again for the table shown). Raises for a name that is not a
    // plain table name.
    void LoadTableFields(const QString &tableName);
    // Ticks the fields the text names as whole names (a select or column list).
    void TickFields(const QString &fieldList);
    QStringList TickedFields() const;
    QStringList FieldNames() const;

    // Save: no question, the ticks are the answer.
    void btn_okClick() override;
};
