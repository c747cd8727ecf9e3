#pragma once

// A lookup's drop-down as the clerk sees it: its titles column by column, and the row that holds a value.

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTableView>

inline QStringList lookup_titles(const TDocLookup *lookup)
{
    QStringList titles;
    const QAbstractItemModel *model = lookup->ListView()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    return titles;
}

// The first row of the drop-down whose field holds value; -1 when none does.
inline int lookup_row(const TDocLookup *lookup, const QString &field, const QString &value)
{
    const TdbOClientDataset *list = lookup->List();
    const int column = list->FieldByName(field)->Index();
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->FieldValue(row, column).toString().trimmed() == value)
            return row;
    return -1;
}
