#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Program parameters kept as XML in the company setup: one element per program id whose attributes are
// the list parameters of that program.
//
// For each i, when the first element named element_name has the attribute names[i] and *targets[i] is
// still empty, *targets[i] receives the attribute's value; a target that already holds a value keeps it.
// Raises "Error, No. of parameters mismatch between "Attributes" and "Key"" when the lists differ in
// length, and the parser's message when the XML is not well formed before that element.
void read_xml_attributes(const QString &xml, const QString &element_name, const QStringList &names,
                         const QList<QString *> &targets);
