#include "framework/report_template.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/ini_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

struct KindName
{
    TReportItemKind kind;
    const char *name;
};

constexpr KindName ITEM_KINDS[] = {
    {TReportItemKind::Label, "label"},         {TReportItemKind::Field, "field"},
    {TReportItemKind::Memo, "memo"},           {TReportItemKind::PageSet, "pageset"},
    {TReportItemKind::PrintTime, "printtime"}, {TReportItemKind::Sum, "sum"},
    {TReportItemKind::Count, "count"},         {TReportItemKind::Line, "line"},
};

const char *const BAND_NAMES[] = {"PageHeader", "Title", "ColumnHeader", "Detail", "Summary", "PageFooter"};

TReportBand *band_of(TBandReport &report, const QString &name)
{
    TReportBand *bands[] = {&report.PageHeader, &report.Title,   &report.ColumnHeader,
                            &report.Detail,     &report.Summary, &report.PageFooter};
    for (int i = 0; i < 6; ++i)
        if (name.compare(QLatin1String(BAND_NAMES[i]), Qt::CaseInsensitive) == 0)
            return bands[i];
    return nullptr;
}

bool kind_has_column(TReportItemKind kind)
{
    return kind == TReportItemKind::Field || kind == TReportItemKind::Memo || kind == TReportItemKind::Sum;
}

QString lock_of(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString number_text(double value)
{
    return QString::number(value, 'g', 10);
}

[[noreturn]] void refuse(const QXmlStreamReader &xml, const QString &what)
{
    raise_error(QStringLiteral("报表模板错误 (第 %1 行): %2").arg(xml.lineNumber()).arg(what));
}

double number_attr(QXmlStreamReader &xml, const char *name, double fallback = 0)
{
    const QStringView text = xml.attributes().value(QLatin1String(name));
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        refuse(xml, QStringLiteral("%1=\"%2\" 不是数字").arg(QLatin1String(name), text.toString()));
    return value;
}

bool flag_attr(QXmlStreamReader &xml, const char *name, bool fallback)
{
    const QString text = xml.attributes().value(QLatin1String(name)).toString().trimmed().toLower();
    if (text.isEmpty())
        return fallback;
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

Qt::Alignment align_of(const QString &text)
{
    const QString a = text.trimmed().toLower();
    const Qt::Alignment h = a == QLatin1String("center")  ? Qt::AlignHCenter
                            : a == QLatin1String("right") ? Qt::AlignRight
                                                          : Qt::AlignLeft;
    return h | Qt::AlignVCenter;
}

QString align_name(Qt::Alignment align)
{
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// The items of a band until its end tag.
void read_items(QXmlStreamReader &xml, TReportBand &band)
{
    band.HeightMm = number_attr(xml, "height");
    band.Visible = flag_attr(xml, "visible", true);
    while (xml.readNextStartElement()) {
        const QString tag = xml.name().toString().toLower();
        const KindName *kind = nullptr;
        for (const KindName &k : ITEM_KINDS)
            if (tag == QLatin1String(k.name))
                kind = &k;
        if (!kind)
            refuse(xml, QStringLiteral("不认识的项目 <%1>").arg(tag));
        TReportItem item;
        item.Kind = kind->kind;
        item.Name = xml.attributes().value(QLatin1String("name")).toString();
        item.RectMm = QRectF(number_attr(xml, "x"), number_attr(xml, "y"), number_attr(xml, "w"),
                             number_attr(xml, "h"));
        item.FontName = xml.attributes().value(QLatin1String("font")).toString();
        item.FontSize = number_attr(xml, "size", 9);
        item.Bold = flag_attr(xml, "bold", false);
        item.Visible = flag_attr(xml, "visible", true);
        item.Align = align_of(xml.attributes().value(QLatin1String("align")).toString());
        item.Format = xml.attributes().value(QLatin1String("format")).toString();
        const QString column = xml.attributes().value(QLatin1String("column")).toString();
        const QString text = xml.readElementText();
        if (xml.hasError())
            refuse(xml, xml.errorString());
        item.Text = kind_has_column(item.Kind) ? column : text;
        if (kind_has_column(item.Kind) && column.trimmed().isEmpty())
            refuse(xml, QStringLiteral("<%1> 没有 column").arg(tag));
        band.Items << item;
    }
}

void write_band(QXmlStreamWriter &w, const TReportBand &band)
{
    w.writeAttribute(QStringLiteral("height"), number_text(band.HeightMm));
    if (!band.Visible)
        w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
    for (const TReportItem &it : band.Items) {
        QString tag;
        for (const KindName &k : ITEM_KINDS)
            if (k.kind == it.Kind)
                tag = QLatin1String(k.name);
        w.writeStartElement(tag);
        if (!it.Name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), it.Name);
        if (kind_has_column(it.Kind))
            w.writeAttribute(QStringLiteral("column"), it.Text);
        w.writeAttribute(QStringLiteral("x"), number_text(it.RectMm.x()));
        w.writeAttribute(QStringLiteral("y"), number_text(it.RectMm.y()));
        w.writeAttribute(QStringLiteral("w"), number_text(it.RectMm.width()));
        w.writeAttribute(QStringLiteral("h"), number_text(it.RectMm.height()));
        if (!it.FontName.isEmpty())
            w.writeAttribute(QStringLiteral("font"), it.FontName);
        if (it.FontSize != 9)
            w.writeAttribute(QStringLiteral("size"), number_text(it.FontSize));
        if (it.Bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (!it.Visible)
            w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
        if (align_name(it.Align) != QLatin1String("left"))
            w.writeAttribute(QStringLiteral("align"), align_name(it.Align));
        if (!it.Format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), it.Format);
        if (!kind_has_column(it.Kind) && !it.Text.isEmpty())
            w.writeCharacters(it.Text);
        w.writeEndElement();
    }
}

} // namespace

QString report_template_password()
{
    // A setting of the workstation (key RPTPASSWORD of section SYS), so that a company can change the
    // value its templates are locked with; the default is the value the templates have always used.
    const QString value = ini_read(application_folder() + QStringLiteral("qxclientinfo.ini"),
                                   QStringLiteral("SYS"), QStringLiteral("RPTPASSWORD"))
                              .trimmed();
    return value.isEmpty() ? QStringLiteral("KVRTQN305812") : value;
}

QString report_template_path(const QString &programId)
{
    return application_folder() + QStringLiteral("rptfiles/") + programId.trimmed().toUpper()
           + QStringLiteral(".fr3");
}

void parse_report_template(const QString &text, const QString &password, TBandReport &report)
{
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report"))
        raise_error(QStringLiteral("报表模板错误: 不是报表模板文件"));
    if (xml.attributes().value(QLatin1String("lock")).toString() != lock_of(password))
        raise_error(QStringLiteral("报表模板错误: 模板密码不对"));
    if (number_attr(xml, "version", 1) > 1)
        raise_error(QStringLiteral("报表模板错误: 模板版本太新"));
    TBandReport result;
    result.Page.TopMm = result.Page.BottomMm = result.Page.LeftMm = result.Page.RightMm = 10;
    while (xml.readNextStartElement()) {
        const QString tag = xml.name().toString().toLower();
        if (tag == QLatin1String("page")) {
            result.Page.PaperName = xml.attributes().value(QLatin1String("paper")).toString();
            if (result.Page.PaperName.isEmpty())
                result.Page.PaperName = QStringLiteral("A4");
            result.Page.PaperMm = QSizeF(number_attr(xml, "width", 210), number_attr(xml, "height", 297));
            result.Page.TopMm = number_attr(xml, "top", 10);
            result.Page.BottomMm = number_attr(xml, "bottom", 10);
            result.Page.LeftMm = number_attr(xml, "left", 10);
            result.Page.RightMm = number_attr(xml, "right", 10);
            if (result.Page.PaperMm.width() <= 0 || result.Page.PaperMm.height() <= 0)
                refuse(xml, QStringLiteral("纸张大小不对"));
            xml.skipCurrentElement();
        } else if (tag == QLatin1String("band")) {
            const QString kind = xml.attributes().value(QLatin1String("kind")).toString();
            TReportBand *band = band_of(result, kind);
            if (!band)
                refuse(xml, QStringLiteral("不认识的区 \"%1\"").arg(kind));
            read_items(xml, *band);
        } else if (tag == QLatin1String("group")) {
            TReportGroup group;
            group.FieldName = xml.attributes().value(QLatin1String("field")).toString();
            group.NewPage = flag_attr(xml, "newpage", false);
            if (group.FieldName.trimmed().isEmpty())
                refuse(xml, QStringLiteral("<group> 没有 field"));
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("header"))
                    read_items(xml, group.Header);
                else if (xml.name() == QLatin1String("footer"))
                    read_items(xml, group.Footer);
                else
                    refuse(xml, QStringLiteral("<group> 里不认识的 <%1>").arg(xml.name().toString()));
            }
            result.Groups << group;
        } else {
            refuse(xml, QStringLiteral("不认识的 <%1>").arg(tag));
        }
    }
    if (xml.hasError())
        refuse(xml, xml.errorString());
    // the layout only: what the caller set for the run (data, dates) stays
    report.Page = result.Page;
    report.PageHeader = result.PageHeader;
    report.Title = result.Title;
    report.ColumnHeader = result.ColumnHeader;
    report.Detail = result.Detail;
    report.Summary = result.Summary;
    report.PageFooter = result.PageFooter;
    report.Groups = result.Groups;
}

void read_report_template(const QString &fileName, const QString &password, TBandReport &report)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("错误:找不到报表文件 (") + fileName + QStringLiteral(")! "));
    parse_report_template(QString::fromUtf8(file.readAll()), password, report);
}

QString report_template_text(const TBandReport &report, const QString &password, const QString &datasetName)
{
    // Written as the UTF-8 bytes the file holds, so that the declaration names its encoding as other
    // programs reading the file expect ("encoding" is left out when the writer only makes a text).
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("dataset"), datasetName);
    w.writeAttribute(QStringLiteral("lock"), lock_of(password));
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), report.Page.PaperName);
    w.writeAttribute(QStringLiteral("width"), number_text(report.Page.PaperMm.width()));
    w.writeAttribute(QStringLiteral("height"), number_text(report.Page.PaperMm.height()));
    w.writeAttribute(QStringLiteral("top"), number_text(report.Page.TopMm));
    w.writeAttribute(QStringLiteral("bottom"), number_text(report.Page.BottomMm));
    w.writeAttribute(QStringLiteral("left"), number_text(report.Page.LeftMm));
    w.writeAttribute(QStringLiteral("right"), number_text(report.Page.RightMm));
    w.writeEndElement();
    const TReportBand *before[] = {&report.PageHeader, &report.Title, &report.ColumnHeader};
    for (int i = 0; i < 3; ++i) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), QLatin1String(BAND_NAMES[i]));
        write_band(w, *before[i]);
        w.writeEndElement();
    }
    for (const TReportGroup &g : report.Groups) {
        w.writeStartElement(QStringLiteral("group"));
        w.writeAttribute(QStringLiteral("field"), g.FieldName);
        if (g.NewPage)
            w.writeAttribute(QStringLiteral("newpage"), QStringLiteral("1"));
        w.writeStartElement(QStringLiteral("header"));
        write_band(w, g.Header);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("footer"));
        write_band(w, g.Footer);
        w.writeEndElement();
        w.writeEndElement();
    }
    const TReportBand *after[] = {&report.Detail, &report.Summary, &report.PageFooter};
    for (int i = 0; i < 3; ++i) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), QLatin1String(BAND_NAMES[3 + i]));
        write_band(w, *after[i]);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return QString::fromUtf8(bytes);
}

void write_report_template(const QString &fileName, const TBandReport &report, const QString &password,
                           const QString &datasetName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(report_template_text(report, password, datasetName).toUtf8()) < 0 || !file.commit())
        raise_error(QStringLiteral("错误:报表文件 (") + fileName + QStringLiteral(") 不能保存! ")
                    + file.errorString());
}

void fill_report_variables(TBandReport &report, const std::function<QString(const QString &name)> &value)
{
    static const QRegularExpression variable(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    auto fill = [&](TReportBand &band) {
        for (TReportItem &it : band.Items) {
            if (it.Kind != TReportItemKind::Label || !it.Text.contains(QLatin1Char('[')))
                continue;
            QString out;
            qsizetype last = 0;
            for (auto m = variable.globalMatch(it.Text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                const QString filled = value(match.captured(1).toUpper());
                out += it.Text.mid(last, match.capturedStart() - last);
                out += filled.isNull() ? match.captured(0) : filled;
                last = match.capturedEnd();
            }
            it.Text = out + it.Text.mid(last);
        }
    };
    for (TReportBand *band : {&report.PageHeader, &report.Title, &report.ColumnHeader, &report.Detail,
                              &report.Summary, &report.PageFooter})
        fill(*band);
    for (TReportGroup &g : report.Groups) {
        fill(g.Header);
        fill(g.Footer);
    }
}
