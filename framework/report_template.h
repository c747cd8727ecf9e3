#pragma once

#include "framework/report_engine.h"

#include <QString>

#include <functional>

// Report templates: the layout of a band report kept in a file, rptfiles/<program id>.fr3 beside the
// program, so that a report can be changed without building the program again. The file is our own
// XML, meant to be read and compared by a person:
//
//   <report version="1" dataset="frxDBDataset_master" lock="<sha-256 of the template password>">
//     <page paper="A4" width="210" height="297" top="10" bottom="10" left="10" right="10"/>
//     <band kind="PageHeader" height="20">
//       <label name="title" x="0" y="0" w="190" h="9" size="16" bold="1"
//       align="center">入仓按月分类报表</label> <label x="0" y="10" w="190" h="5">期间: [VBEDATE]</label>
//     </band>
//     <group field="odates" newpage="0">
//       <header height="7">...</header>
//       <footer height="7"><sum column="oin_amt" x="120" y="1" w="30" h="5" format="#,##0.00"/></footer>
//     </group>
//     <band kind="Detail" height="6"><field column="ovendorid" x="0" y="0.5" w="30" h="5"/></band>
//   </report>
//
// Bands: PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter, and groups with a header and a
// footer. Items: label (its text; "[NAME]" is a report variable filled in when the report runs),
// field, memo, sum (a column's total over the band's rows), count, pageset ("%1" the page, "%2" the page
// count), printtime, line. Positions and sizes in millimetres; font, size (points), bold, align
// (left, center, right), format (a number or date display format) and visible="0" are optional.
// The lock is the check value of the templates' password: a template without the right one is refused.

// The password every template of the system carries: setting RPTPASSWORD of section SYS, with the
// value the templates have always used as its default.
QString report_template_password();
// rptfiles/<programId>.fr3 beside the program.
QString report_template_path(const QString &programId);

// The report the template file describes. Raises (AppError) when the file cannot be read, is not a
// template, or its lock does not fit password.
void read_report_template(const QString &fileName, const QString &password, TBandReport &report);
// The same from the template's text.
void parse_report_template(const QString &xml, const QString &password, TBandReport &report);
// The template text of a report (its layout; the dataset name is kept as given), locked with password.
QString report_template_text(const TBandReport &report, const QString &password,
                             const QString &datasetName = QStringLiteral("frxDBDataset_master"));
// Writes the template file; raises when it cannot be written.
void write_report_template(const QString &fileName, const TBandReport &report, const QString &password,
                           const QString &datasetName = QStringLiteral("frxDBDataset_master"));

// Every "[NAME]" in the report's labels replaced by value(NAME) (the name upper-cased); a name for which
// value gives a null string stays as it is.
void fill_report_variables(TBandReport &report, const std::function<QString(const QString &name)> &value);
