/*
 * Turns template XML into a ReportTemplate by walking the document once with a QXmlStreamReader
 * held by a private Reader. run() checks the <report> root and hands each child element to a
 * handler: page settings, variables, dialog pages with their controls, report pages with their
 * bands, and bands with their objects. Every handler reads attributes while the reader still sits
 * on its start element and then consumes the element up to its end tag, so the shared reader stays
 * in step. Bad values and unknown names only add warnings to the template; broken XML or a wrong
 * root throws TemplateLoadError. parseText splits object text into literal and "[...]" expression
 * parts.
 */
#include "reports/engine/TemplateLoader.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>

namespace qv::report {

namespace {

// Fills the ReportTemplate it is given, so the template must outlive the reader; its own copy of
// the XML is read once by run().
class Reader {
public:
    Reader(const QByteArray& xml, ReportTemplate& t) : xml_(xml), t_(t) {}

    // Skips the prolog, comments and whitespace up to the first start element, which must be
    // <report>; anything after </report> is never read.
    void run() {
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                break;
        }
        // Checked before the root test, so a document that is empty or unreadable reports the XML
        // error rather than a missing <report>.
        fail();
        if (!xml_.isStartElement() || xml_.name() != u"report")
            throw TemplateLoadError(QStringLiteral("O modelo deve começar com <report>"), xml_.lineNumber(),
                                    xml_.columnNumber());
        t_.name = attr(QStringLiteral("name"));
        t_.inherits = attr(QStringLiteral("inherits"));
        checkAttributes({"name", "version", "units", "inherits"});
        if (const QString units = attr(QStringLiteral("units")); !units.isEmpty() && units != u"mm")
            warn(QStringLiteral("unidade '%1' não suportada; as medidas são lidas em milímetros").arg(units));
        // Shared by every later <page>: a <settings> element changes the defaults only for pages
        // that come after it in the document.
        ReportPage defaults;
        children([&](QStringView name) {
            if (name == u"settings") {
                // An empty ReportPage is the base, so attributes missing from <settings> keep
                // ReportPage's own default paper, orientation and margins.
                pageSettings(defaults, {});
                skipContent();
            } else if (name == u"variables") {
                children([&](QStringView n) {
                    if (n != u"variable")
                        return false;
                    variable();
                    return true;
                });
            } else if (name == u"dialogPage") {
                dialogPage();
            } else if (name == u"page") {
                reportPage(defaults);
            } else if (name == u"script") {
                warn(QStringLiteral("scripts de modelo não são executados; <script> ignorado"));
                skipContent();
            } else {
                return false;
            }
            return true;
        });
        // Catches an error hit while reading the last child or the closing </report>.
        fail();
    }

private:
    // --- plumbing ---
    void fail() {
        if (xml_.hasError())
            throw TemplateLoadError(QStringLiteral("XML inválido: %1").arg(xml_.errorString()),
                                    xml_.lineNumber(), xml_.columnNumber());
    }
    QString where() const {
        return QStringLiteral("linha %1, coluna %2").arg(xml_.lineNumber()).arg(xml_.columnNumber());
    }
    // Prefixes each warning with the reader's position, for example "linha 12, coluna 5: ...", so
    // it points at the element that was just read.
    void warn(const QString& text) { t_.warnings << QStringLiteral("%1: %2").arg(where(), text); }

    // Calls `handle` for every child element; an element it declines (false) is skipped with
    // a warning. Returns at the end element of the current element.
    void children(const std::function<bool(QStringView)>& handle) {
        while (!xml_.atEnd()) {
            xml_.readNext();
            fail();
            if (xml_.isEndElement())
                return;
            if (xml_.isStartElement()) {
                const QString name = xml_.name().toString();
                if (!handle(name)) {
                    warn(QStringLiteral("elemento desconhecido <%1> ignorado").arg(name));
                    xml_.skipCurrentElement();
                }
            }
        }
        fail();
    }
    void skipContent() {
        xml_.skipCurrentElement();
        fail();
    }
    // attr, has and checkAttributes see only the current token's attributes, so they are valid
    // only while the reader is on a start element, before its text or children are read.
    QString attr(const QString& name) const { return xml_.attributes().value(name).toString(); }
    bool has(const QString& name) const { return xml_.attributes().hasAttribute(name); }
    // Linear search of the known names for each attribute; names are compared case-sensitively, so
    // "Name" is reported as unknown.
    void checkAttributes(std::initializer_list<const char*> known) {
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            bool ok = false;
            for (const char* k : known)
                if (a.name() == QLatin1String(k))
                    ok = true;
            if (!ok)
                warn(QStringLiteral("atributo desconhecido '%1' de <%2> ignorado")
                         .arg(a.name().toString(), xml_.name().toString()));
        }
    }
    // A missing attribute yields the fallback silently; a value that does not parse, e.g. "12mm",
    // warns and also yields the fallback. The value is trimmed, so " 12.5 " gives 12.5.
    double number(const QString& name, double fallback) {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double v = attr(name).trimmed().toDouble(&ok);
        if (!ok) {
            warn(QStringLiteral("valor inválido '%1' em %2").arg(attr(name), name));
            return fallback;
        }
        return v;
    }
    // Case-insensitive after trimming; "s" and "n" are accepted next to the English words, and
    // anything else warns and keeps the fallback.
    bool flag(const QString& name, bool fallback) {
        if (!has(name))
            return fallback;
        const QString v = attr(name).trimmed().toLower();
        if (v == u"true" || v == u"1" || v == u"s" || v == u"yes")
            return true;
        if (v == u"false" || v == u"0" || v == u"n" || v == u"no")
            return false;
        warn(QStringLiteral("valor inválido '%1' em %2").arg(attr(name), name));
        return fallback;
    }
    // An empty value, "none" or "transparent" gives an invalid QColor, meaning no color, rather
    // than the fallback; only unparseable text warns and falls back.
    QColor color(const QString& name, const QColor& fallback) {
        if (!has(name))
            return fallback;
        const QString v = attr(name).trimmed();
        if (v.isEmpty() || v == u"none" || v == u"transparent")
            return {};
        const QColor c = QColor::fromString(v);
        if (!c.isValid()) {
            warn(QStringLiteral("cor inválida '%1' em %2").arg(v, name));
            return fallback;
        }
        return c;
    }
    // A parse failure is turned into nullptr with the message stored in *error and added to the
    // warnings, so callers must handle a null expression.
    std::shared_ptr<Expression> expression(const QString& text, QString* error) {
        try {
            return Expression::parse(text);
        } catch (const ExpressionError& e) {
            *error = e.describe();
            warn(QStringLiteral("expressão inválida '%1': %2").arg(text, e.describe()));
            return nullptr;
        }
    }

    // --- report parts ---
    void pageSettings(ReportPage& p, const ReportPage& defaults) {
        p.paper = defaults.paper;
        p.landscape = defaults.landscape;
        p.margins = defaults.margins;
        if (has(QStringLiteral("paper"))) {
            const QString paper = attr(QStringLiteral("paper")).trimmed();
            static const QHash<QString, QSizeF> sizes = {{QStringLiteral("a4"), {210, 297}},
                                                         {QStringLiteral("a5"), {148, 210}},
                                                         {QStringLiteral("a3"), {297, 420}},
                                                         {QStringLiteral("letter"), {215.9, 279.4}},
                                                         {QStringLiteral("legal"), {215.9, 355.6}}};
            // Named sizes are matched case-insensitively; otherwise "WIDTHxHEIGHT" in millimetres
            // is accepted, e.g. "100x50" gives 100 by 50 mm. Zero, negative or non-numeric parts
            // fall through to the warning and keep the inherited paper.
            if (sizes.contains(paper.toLower())) {
                p.paper = sizes.value(paper.toLower());
            } else if (const QStringList wh = paper.split(u'x');
                       wh.size() == 2 && wh[0].toDouble() > 0 && wh[1].toDouble() > 0) {
                p.paper = QSizeF(wh[0].toDouble(), wh[1].toDouble());
            } else {
                warn(QStringLiteral("papel desconhecido '%1'; A4 usado").arg(paper));
            }
        }
        if (has(QStringLiteral("orientation"))) {
            const QString o = attr(QStringLiteral("orientation")).toLower();
            if (o == u"landscape")
                p.landscape = true;
            else if (o == u"portrait")
                p.landscape = false;
            else
                warn(QStringLiteral("orientação desconhecida '%1'").arg(o));
        }
        // -1 marks "no margins attribute", since number() returns the fallback when absent or
        // invalid. The single value comes first and the per-side ones override it: margins="10"
        // marginLeft="20" gives left 20 and 10 on the other sides.
        const double all = number(QStringLiteral("margins"), -1);
        if (all >= 0)
            p.margins = QMarginsF(all, all, all, all);
        p.margins.setLeft(number(QStringLiteral("marginLeft"), p.margins.left()));
        p.margins.setTop(number(QStringLiteral("marginTop"), p.margins.top()));
        p.margins.setRight(number(QStringLiteral("marginRight"), p.margins.right()));
        p.margins.setBottom(number(QStringLiteral("marginBottom"), p.margins.bottom()));
        // Runs last, so a warning about an unknown attribute is added after those for bad values.
        checkAttributes({"name", "paper", "orientation", "margins", "marginLeft", "marginTop", "marginRight",
                         "marginBottom"});
    }

    void variable() {
        checkAttributes({"name", "value"});
        ReportVariableDef v;
        v.name = attr(QStringLiteral("name"));
        v.source = attr(QStringLiteral("value"));
        QString error;
        // A blank value leaves v.value null with no warning; a non-blank value that fails to parse
        // also leaves it null, with a warning, while v.source keeps the text.
        if (!v.source.trimmed().isEmpty())
            v.value = expression(v.source, &error);
        if (v.name.isEmpty())
            warn(QStringLiteral("variável sem nome ignorada"));
        else
            t_.variables.push_back(std::move(v));
        skipContent();
    }

    void dialogPage() {
        checkAttributes({"name", "caption", "width", "height"});
        DialogPage d;
        d.name = attr(QStringLiteral("name"));
        d.caption = attr(QStringLiteral("caption"));
        // The default size of DialogPage is the fallback; a fractional value is truncated by the
        // int conversion, e.g. 300.7 becomes 300.
        d.width = int(number(QStringLiteral("width"), d.width));
        d.height = int(number(QStringLiteral("height"), d.height));
        static const QHash<QString, ControlKind> kinds = {{QStringLiteral("label"), ControlKind::Label},
                                                          {QStringLiteral("button"), ControlKind::Button},
                                                          {QStringLiteral("listBox"), ControlKind::ListBox},
                                                          {QStringLiteral("comboBox"), ControlKind::ComboBox},
                                                          {QStringLiteral("checkBox"), ControlKind::CheckBox},
                                                          {QStringLiteral("edit"), ControlKind::Edit}};
        children([&](QStringView name) {
            // Control element names are matched case-sensitively, so <listBox> is known but
            // <listbox> is skipped as unknown.
            const auto it = kinds.constFind(name.toString());
            if (it == kinds.cend())
                return false;
            checkAttributes({"name", "text", "items", "checked", "x", "y", "width", "height", "modalResult"});
            DialogControl c;
            c.kind = *it;
            c.name = attr(QStringLiteral("name"));
            c.text = attr(QStringLiteral("text"));
            // Items come from both the "a;b;c" attribute, with empty entries dropped, and any
            // <item> children, which are appended after them.
            if (has(QStringLiteral("items")))
                c.items = attr(QStringLiteral("items")).split(u';', Qt::SkipEmptyParts);
            c.checked = flag(QStringLiteral("checked"), false);
            c.x = int(number(QStringLiteral("x"), c.x));
            c.y = int(number(QStringLiteral("y"), c.y));
            c.width = int(number(QStringLiteral("width"), c.width));
            c.height = int(number(QStringLiteral("height"), c.height));
            c.modalResult = attr(QStringLiteral("modalResult")).toLower();
            children([&](QStringView n) {
                if (n != u"item")
                    return false;
                // readElementText leaves the reader on </item>, which satisfies the children()
                // contract for this handler.
                c.items << xml_.readElementText();
                fail();
                return true;
            });
            d.controls.push_back(std::move(c));
            return true;
        });
        t_.dialogPages.push_back(std::move(d));
    }

    void reportPage(const ReportPage& defaults) {
        ReportPage p;
        pageSettings(p, defaults);
        p.name = attr(QStringLiteral("name"));
        // Unnamed pages are numbered by position among pages already loaded, so the first unnamed
        // page gives "Page1".
        if (p.name.isEmpty())
            p.name = QStringLiteral("Page%1").arg(t_.pages.size() + 1);
        children([&](QStringView name) {
            if (name != u"band")
                return false;
            band(p);
            return true;
        });
        t_.pages.push_back(std::move(p));
    }

    void band(ReportPage& page) {
        static const QHash<QString, BandType> types = {
            {QStringLiteral("reportTitle"), BandType::ReportTitle},
            {QStringLiteral("pageHeader"), BandType::PageHeader},
            {QStringLiteral("columnHeader"), BandType::ColumnHeader},
            {QStringLiteral("dataHeader"), BandType::DataHeader},
            {QStringLiteral("masterData"), BandType::MasterData},
            {QStringLiteral("detailData"), BandType::DetailData},
            {QStringLiteral("groupHeader"), BandType::GroupHeader},
            {QStringLiteral("groupFooter"), BandType::GroupFooter},
            {QStringLiteral("dataFooter"), BandType::DataFooter},
            {QStringLiteral("columnFooter"), BandType::ColumnFooter},
            {QStringLiteral("pageFooter"), BandType::PageFooter},
            {QStringLiteral("reportSummary"), BandType::ReportSummary}};
        // Checked before the type lookup, so a band of unknown type still gets its attribute
        // warnings before being skipped.
        checkAttributes({"type", "name", "height", "dataset", "master", "masterLink", "condition", "printIf",
                         "keepTogether", "startNewPage", "repeatOnNewPage", "printOnFirstPage", "rowCount",
                         "dataBand"});
        const QString type = attr(QStringLiteral("type"));
        const auto it = types.constFind(type);
        if (it == types.cend()) {
            warn(QStringLiteral("banda de tipo desconhecido '%1' ignorada").arg(type));
            skipContent();
            return;
        }
        Band b;
        b.type = *it;
        // The band's source line is kept on the Band, presumably for messages reported after
        // loading.
        b.line = int(xml_.lineNumber());
        b.name = attr(QStringLiteral("name"));
        if (b.name.isEmpty())
            b.name = QStringLiteral("%1%2").arg(type).arg(page.bands.size() + 1);
        b.height = number(QStringLiteral("height"), 0);
        b.dataSet = attr(QStringLiteral("dataset"));
        b.masterBand = attr(QStringLiteral("master"));
        b.dataBand = attr(QStringLiteral("dataBand"));
        if (has(QStringLiteral("masterLink"))) {
            // "ID_PEDIDO = ID" gives detail field "ID_PEDIDO" and master field "ID"; no '=' or
            // more than one '=' warns and leaves both links empty.
            const QStringList link = attr(QStringLiteral("masterLink")).split(u'=');
            if (link.size() == 2) {
                b.masterLinkDetail = link[0].trimmed();
                b.masterLinkMaster = link[1].trimmed();
            } else {
                warn(QStringLiteral("masterLink deve ser CAMPO_DETALHE=CAMPO_MESTRE"));
            }
        }
        QString error;
        if (has(QStringLiteral("condition"))) {
            // Square brackets around the whole expression are optional, so "[Total > 0]" and
            // "Total > 0" give the same source.
            b.conditionSource = stripBrackets(attr(QStringLiteral("condition")));
            b.condition = expression(b.conditionSource, &error);
        }
        if (has(QStringLiteral("printIf")))
            b.printIf = expression(stripBrackets(attr(QStringLiteral("printIf"))), &error);
        // A group header whose condition is absent or failed to parse still loads; it only gets
        // this warning.
        if (b.type == BandType::GroupHeader && !b.condition)
            warn(QStringLiteral("cabeçalho de grupo %1 sem condição válida").arg(b.name));
        b.keepTogether = flag(QStringLiteral("keepTogether"), false);
        b.startNewPage = flag(QStringLiteral("startNewPage"), false);
        b.repeatOnNewPage = flag(QStringLiteral("repeatOnNewPage"), false);
        b.printOnFirstPage = flag(QStringLiteral("printOnFirstPage"), true);
        const double rows = number(QStringLiteral("rowCount"), 0);
        // Negative counts become 0 silently; values above 100000 are capped with a warning, e.g.
        // 250000 gives 100000.
        b.rowCount = int(std::clamp(rows, 0.0, 100000.0));
        if (rows > 100000)
            warn(QStringLiteral("rowCount %1 limitado a 100000").arg(rows));
        // Object elements that object() declines are skipped by children() with an "unknown
        // element" warning.
        children([&](QStringView name) { return object(b, name); });
        page.bands.push_back(std::move(b));
    }

    // Removes only one outer pair, and only when the trimmed text both starts with '[' and ends
    // with ']': "[a]+[b]" becomes "a]+[b".
    static QString stripBrackets(QString s) {
        s = s.trimmed();
        if (s.startsWith(u'[') && s.endsWith(u']'))
            s = s.mid(1, s.size() - 2);
        return s;
    }

    void style(ReportObject& o) {
        ObjectStyle& s = o.style;
        if (has(QStringLiteral("font")))
            s.fontFamily = attr(QStringLiteral("font"));
        // A missing, invalid, zero or negative size all end at 10 points when the current size is
        // not positive.
        s.fontSize = number(QStringLiteral("size"), s.fontSize);
        if (s.fontSize <= 0)
            s.fontSize = 10;
        s.bold = flag(QStringLiteral("bold"), false);
        s.italic = flag(QStringLiteral("italic"), false);
        s.underline = flag(QStringLiteral("underline"), false);
        s.color = color(QStringLiteral("color"), s.color);
        // An explicit "none" or "transparent" text color gives an invalid color, which becomes
        // black here; fill keeps no color in that case.
        if (!s.color.isValid())
            s.color = Qt::black;
        s.fill = color(QStringLiteral("fill"), QColor());
        // Horizontal and vertical choices default to left and top and are combined into one
        // alignment mask; an unknown word warns and keeps the default.
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
        if (has(QStringLiteral("align"))) {
            const QString a = attr(QStringLiteral("align")).toLower();
            if (a == u"center")
                h = Qt::AlignHCenter;
            else if (a == u"right")
                h = Qt::AlignRight;
            else if (a == u"justify")
                h = Qt::AlignJustify;
            else if (a != u"left")
                warn(QStringLiteral("alinhamento desconhecido '%1'").arg(a));
        }
        if (has(QStringLiteral("valign"))) {
            const QString a = attr(QStringLiteral("valign")).toLower();
            if (a == u"center")
                v = Qt::AlignVCenter;
            else if (a == u"bottom")
                v = Qt::AlignBottom;
            else if (a != u"top")
                warn(QStringLiteral("alinhamento vertical desconhecido '%1'").arg(a));
        }
        s.align = h | v;
        s.wordWrap = flag(QStringLiteral("wordWrap"), true);
        if (has(QStringLiteral("frame"))) {
            // Any frame attribute replaces the default sides: "left,top" gives Left|Top, "none" or
            // an empty list gives no sides, and unknown words warn.
            s.frame = 0;
            for (const QString& side :
                 attr(QStringLiteral("frame")).toLower().split(u',', Qt::SkipEmptyParts)) {
                const QString t = side.trimmed();
                if (t == u"all")
                    s.frame |= int(FrameSide::All);
                else if (t == u"left")
                    s.frame |= int(FrameSide::Left);
                else if (t == u"top")
                    s.frame |= int(FrameSide::Top);
                else if (t == u"right")
                    s.frame |= int(FrameSide::Right);
                else if (t == u"bottom")
                    s.frame |= int(FrameSide::Bottom);
                else if (t != u"none")
                    warn(QStringLiteral("lado de moldura desconhecido '%1'").arg(t));
            }
        }
        // frameWidth wins over lineWidth, which wins over the current value; both are always
        // evaluated, so an invalid lineWidth warns even when frameWidth is present.
        s.frameWidth =
            number(QStringLiteral("frameWidth"), number(QStringLiteral("lineWidth"), s.frameWidth));
        s.frameColor = color(QStringLiteral("frameColor"), color(QStringLiteral("lineColor"), s.frameColor));
    }

    // Returns false for element names that are not object kinds, before reading anything, so
    // children() can skip them.
    bool object(Band& band, QStringView element) {
        static const QHash<QString, ObjectKind> kinds = {
            {QStringLiteral("text"), ObjectKind::Text},
            {QStringLiteral("line"), ObjectKind::Line},
            {QStringLiteral("rect"), ObjectKind::Rect},
            {QStringLiteral("picture"), ObjectKind::Picture},
            {QStringLiteral("barcode"), ObjectKind::Barcode},
            {QStringLiteral("subreport"), ObjectKind::SubReport}};
        const auto it = kinds.constFind(element.toString());
        if (it == kinds.cend())
            return false;
        ReportObject o;
        o.kind = *it;
        o.line = int(xml_.lineNumber());
        o.name = attr(QStringLiteral("name"));
        if (o.name.isEmpty())
            o.name = QStringLiteral("%1%2").arg(element).arg(band.objects.size() + 1);
        o.x = number(QStringLiteral("x"), 0);
        o.y = number(QStringLiteral("y"), 0);
        o.width = number(QStringLiteral("width"), 0);
        o.height = number(QStringLiteral("height"), 0);
        style(o);
        o.stretchToBand = flag(QStringLiteral("stretchToBand"), false);
        // Used to label warnings from parseText, e.g. "masterData1.text2".
        const QString whereText = QStringLiteral("%1.%2").arg(band.name, o.name);
        switch (o.kind) {
        case ObjectKind::Text: {
            checkAttributes(
                {"name",   "x",           "y",         "width",       "height",       "font",
                 "size",   "bold",        "italic",    "underline",   "color",        "fill",
                 "align",  "valign",      "wordWrap",  "frame",       "frameWidth",   "frameColor",
                 "format", "autoStretch", "hideZeros", "expressions", "stretchToBand"});
            o.displayFormat = attr(QStringLiteral("format"));
            o.autoStretch = flag(QStringLiteral("autoStretch"), false);
            o.hideZeros = flag(QStringLiteral("hideZeros"), false);
            // Read before readElementText, because the attributes of the start element are no
            // longer available once the text has been read.
            const bool expressions = flag(QStringLiteral("expressions"), true);
            // SkipChildElements keeps only the direct text, so markup inside <text> is dropped;
            // with expressions off the whole text becomes one literal part.
            const QString content = xml_.readElementText(QXmlStreamReader::SkipChildElements);
            fail();
            if (expressions) {
                o.text = TemplateLoader::parseText(content, &t_.warnings, whereText);
            } else {
                o.text.parts.push_back({content, nullptr, {}, {}});
            }
            break;
        }
        case ObjectKind::Line:
        case ObjectKind::Rect:
            checkAttributes({"name", "x", "y", "width", "height", "color", "fill", "frame", "frameWidth",
                             "frameColor", "lineWidth", "lineColor", "stretchToBand"});
            // Assigned after style(), so a line's color attribute replaces any frameColor or
            // lineColor given on it.
            if (o.kind == ObjectKind::Line && has(QStringLiteral("color")))
                o.style.frameColor = o.style.color;
            skipContent();
            break;
        case ObjectKind::Picture: {
            checkAttributes({"name", "x", "y", "width", "height", "expression", "keepAspect", "frame",
                             "frameWidth", "frameColor", "fill"});
            o.keepAspect = flag(QStringLiteral("keepAspect"), true);
            if (has(QStringLiteral("expression")))
                o.text = TemplateLoader::parseText(
                    QLatin1Char('[') + stripBrackets(attr(QStringLiteral("expression"))) + QLatin1Char(']'),
                    &t_.warnings, whereText);
            children([&](QStringView n) {
                if (n != u"data")
                    return false;
                // Embedded image data is base64 text; a failed decode or image load only warns and
                // leaves the picture empty.
                const QByteArray bytes = QByteArray::fromBase64(xml_.readElementText().toLatin1());
                fail();
                if (!o.picture.loadFromData(bytes))
                    warn(QStringLiteral("imagem embutida de %1 não pôde ser lida").arg(o.name));
                return true;
            });
            break;
        }
        case ObjectKind::Barcode: {
            checkAttributes({"name", "x", "y", "width", "height", "type", "expression", "showText", "color",
                             "fill", "font", "size", "frame", "frameWidth", "frameColor"});
            const QString type = attr(QStringLiteral("type")).toLower();
            if (type == u"ean13")
                o.barcode = BarcodeKind::Ean13;
            else if (type == u"code39")
                o.barcode = BarcodeKind::Code39;
            else if (type == u"qr" || type == u"qrcode")
                o.barcode = BarcodeKind::QrCode;
            else if (!type.isEmpty() && type != u"code128")
                warn(QStringLiteral("código de barras desconhecido '%1'; Code 128 usado").arg(type));
            o.barcodeShowText = flag(QStringLiteral("showText"), true);
            const QString expressionAttr =
                has(QStringLiteral("expression"))
                    ? QLatin1Char('[') + stripBrackets(attr(QStringLiteral("expression"))) + QLatin1Char(']')
                    : QString();
            // The element text is always read so the reader reaches the end tag, but an expression
            // attribute replaces it.
            QString content = xml_.readElementText(QXmlStreamReader::SkipChildElements);
            fail();
            if (!expressionAttr.isEmpty())
                content = expressionAttr;
            o.text = TemplateLoader::parseText(content.trimmed(), &t_.warnings, whereText);
            break;
        }
        case ObjectKind::SubReport:
            checkAttributes({"name", "x", "y", "width", "height", "page"});
            o.subReportPage = attr(QStringLiteral("page"));
            if (o.subReportPage.isEmpty())
                warn(QStringLiteral("sub-relatório %1 sem página").arg(o.name));
            skipContent();
            break;
        }
        band.objects.push_back(std::move(o));
        return true;
    }

    QXmlStreamReader xml_;
    ReportTemplate& t_;
};

} // namespace

// Scans left to right, gathering literal characters until a '[' starts an expression, for example
// "Total: [Soma(x)] R$" gives the literal "Total: ", the expression "Soma(x)" and the literal "
// R$". Adjacent literal text is merged into one part and empty literals are never added.
TextTemplate TemplateLoader::parseText(const QString& text, QStringList* warnings, const QString& where) {
    TextTemplate out;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the matching ']' outside quotes.
        qsizetype j = i + 1;
        // Nested brackets are counted and quoted text is skipped, so in "[a['x]']]" the inner
        // brackets and the quoted "]" do not end the expression. A quote ends only at the same
        // quote character; there is no escaping.
        int depth = 1;
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == u'\'' || d == u'"')
                quote = d;
            else if (d == u'[')
                ++depth;
            else if (d == u']' && --depth == 0)
                break;
        }
        // With no matching ']', the rest of the text from '[' on is kept as a literal and scanning
        // stops.
        if (j >= n) {
            if (warnings)
                *warnings << QStringLiteral("%1: '[' sem ']' correspondente; texto mantido").arg(where);
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty()) {
            out.parts.push_back({literal, nullptr, {}, {}});
            literal.clear();
        }
        TextTemplate::Part part;
        part.source = text.mid(i + 1, j - i - 1);
        try {
            part.expression = Expression::parse(part.source);
        } catch (const ExpressionError& e) {
            part.error = e.describe();
            if (warnings)
                *warnings << QStringLiteral("%1: expressão inválida '%2': %3")
                                 .arg(where, part.source, e.describe());
        }
        out.parts.push_back(std::move(part));
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.parts.push_back({literal, nullptr, {}, {}});
    return out;
}

// Any TemplateLoadError from the reader propagates, so no partly filled template is returned.
std::shared_ptr<ReportTemplate> TemplateLoader::load(const QByteArray& xml) {
    auto t = std::make_shared<ReportTemplate>();
    Reader r(xml, *t);
    r.run();
    return t;
}

std::shared_ptr<ReportTemplate> TemplateLoader::loadFile(const QString& fileName) {
    QFile f(fileName);
    // A file that cannot be opened throws QvError, not TemplateLoadError, since there is no
    // position to report.
    if (!f.open(QIODevice::ReadOnly))
        throw QvError(
            QStringLiteral("Não foi possível abrir o modelo %1: %2").arg(fileName, f.errorString()));
    return load(f.readAll());
}

} // namespace qv::report
