/*
 * Fills caller-owned strings from the attributes of the first element with a given name, reading
 * the XML as a stream and stopping at that element.
 */
#include "dataaccess/routines/xml_parameters.h"

#include "dataaccess/routines/app_error.h"

#include <QXmlStreamReader>

void read_xml_attributes(const QString &xml, const QString &element_name, const QStringList &names,
                         const QList<QString *> &targets)
{
    if (names.size() != targets.size())
        raise_error(QStringLiteral("Error, No. of parameters mismatch between \"Attributes\" and \"Key\""));
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != element_name)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString *target = targets.at(i);
            // A null target is skipped and a filled one keeps its value, so a later call on other
            // XML only fills what is still empty.
            if (target && target->isEmpty() && attributes.hasAttribute(names.at(i)))
                *target = attributes.value(names.at(i)).toString();
        }
        // Later elements of the same name are never read, and a parse error after this one is
        // never reported.
        return;
    }
    if (reader.hasError())
        raise_error(
            QStringLiteral("XML error at line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
}
