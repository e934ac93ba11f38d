/*
 * Turns rows of cell XML into a complete .xlsx archive held in memory. Sheet XML goes into an
 * ordered list of archive entries, where generated relationships join the sheets, shared strings
 * and styles to the workbook, and that list is then zipped into bytes. A finished archive can be
 * copied with one entry's stated size changed, or saved under a temporary folder to get a path.
 * Because zipping is a separate step, a caller can change the entry list first.
 */
#include "support/XlsxWorkbookFixture.h"

#include <QBuffer>
#include <QFile>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

// The extern declarations in the header give this constant and the next external linkage; a plain
// namespace-scope const would stay local to this file.
const QByteArray kXlsxDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray kXlsxMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

namespace {
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Cells refer to these strings by position, so a new one belongs at the end. The phonetic guide's
// text sits in its own <t> inside the same <si>: a reader joining each <t> it meets would get
// 東京トウキョウ.
const QByteArray kSharedStrings = "<si><t>货号</t></si>"
                                  "<si><r><t>黑</t></r><r><rPr><b/></rPr><t>色</t></r></si>"
                                  "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si>"
                                  "<si><t xml:space=\"preserve\"> S / M </t></si>";

// Must stay below kXlsxMainNs, as objects in one file are initialised from top to bottom. A cell's
// style number is a position in cellXfs: s="2" picks the third xf, numFmtId 164, hence "yyyy/m/d".
// A reader that also counted the xf in cellStyleXfs would be off by one and take style 0 for a
// date.
const QByteArray kStyles =
    "<styleSheet xmlns=\"" + kXlsxMainNs +
    "\"><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"h:mm\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"2\"/><xf numFmtId=\"31\"/></cellXfs></styleSheet>";
} // namespace

// Both arguments are inserted as they are, so they must already be well-formed, escaped XML.
QByteArray XlsxSheet(const QByteArray& rows, const QByteArray& afterData) {
    return kXlsxDeclaration + "<worksheet xmlns=\"" + kXlsxMainNs + "\" xmlns:r=\"" + kRelNs +
           "\"><sheetData>" + rows + "</sheetData>" + afterData + "</worksheet>";
}

// Sheet names go into an attribute unescaped, so one with & or a quote must come escaped.
XlsxEntries XlsxWorkbookEntries(const QList<std::pair<QString, QByteArray>>& sheets,
                                const QByteArray& workbookPr) {
    QByteArray sheetList, rels;
    XlsxEntries entries;
    for (int i = 0; i < sheets.size(); ++i) {
        // One number ties a sheet's three places together: the first sheet has r:id rId1 in the
        // workbook, the relationship rId1, and the entry sheet1.xml.
        const QByteArray n = QByteArray::number(i + 1);
        sheetList +=
            "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        entries.append({"xl/worksheets/sheet" + QString::number(i + 1) + ".xml", sheets[i].second});
    }
    // rS and rT cannot clash with the numbered rId names. One target is relative to xl/ and the
    // other starts at the archive root, so a reader has to resolve both forms.
    rels += "<Relationship Id=\"rS\" Type=\"" + kRelNs +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "<Relationship Id=\"rT\" Type=\"" +
            kRelNs + "/styles\" Target=\"/xl/styles.xml\"/>";
    // Each prepend lands before the last one. For one sheet the final order is _rels/.rels, the
    // workbook's relationships, the workbook, the sheet at index 3, shared strings, styles.
    entries.prepend({"xl/workbook.xml", kXlsxDeclaration + "<workbook xmlns=\"" + kXlsxMainNs +
                                            "\" xmlns:r=\"" + kRelNs + "\">" + workbookPr + "<sheets>" +
                                            sheetList + "</sheets></workbook>"});
    entries.prepend(
        {"xl/_rels/workbook.xml.rels",
         kXlsxDeclaration +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
             "</Relationships>"});
    entries.prepend(
        {"_rels/.rels", kXlsxDeclaration +
                            "<Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"" +
                            kRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    entries.append({"xl/sharedStrings.xml", kXlsxDeclaration + "<sst xmlns=\"" + kXlsxMainNs +
                                                "\" count=\"4\" uniqueCount=\"4\">" + kSharedStrings +
                                                "</sst>"});
    entries.append({"xl/styles.xml", kXlsxDeclaration + kStyles});
    return entries;
}

XlsxEntries XlsxOneSheet(const QByteArray& rows, const QByteArray& afterData) {
    return XlsxWorkbookEntries({{QStringLiteral("Sheet1"), XlsxSheet(rows, afterData)}});
}

QByteArray Zipped(const XlsxEntries& entries) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot create a zip");
    for (const auto& [name, bytes] : entries) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            qFatal("cannot add an entry");
        entry.write(bytes);
        entry.close();
    }
    // Closing writes the zip's central directory, so the buffer is a complete archive only after
    // this.
    zip.close();
    return buffer.data();
}

QByteArray WithClaimedSize(const QByteArray& archive, const QString& name, ulong claimed) {
    QBuffer in;
    in.setData(archive);
    QuaZip source(&in);
    source.open(QuaZip::mdUnzip);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    QuaZip target(&out);
    target.open(QuaZip::mdCreate);
    for (bool more = source.goToFirstFile(); more; more = source.goToNextFile()) {
        QuaZipFileInfo64 info;
        source.getCurrentFileInfo(&info);
        QuaZipFile from(&source);
        int method = 0, level = 0;
        // The last argument asks for raw data: the compressed bytes are read without inflating
        // them, and method and level are filled in for the copy.
        from.open(QIODevice::ReadOnly, &method, &level, true);
        const QByteArray raw = from.readAll();
        from.close();
        QuaZipNewInfo newInfo(info.name);
        // In a raw write QuaZip cannot work out the size or the CRC, so it records the ones handed
        // to it. A name that matches no entry leaves all sizes as they were.
        newInfo.uncompressedSize = info.name == name ? claimed : ulong(info.uncompressedSize);
        QuaZipFile to(&target);
        to.open(QIODevice::WriteOnly, newInfo, nullptr, info.crc, method, level, true);
        to.write(raw);
        to.close();
    }
    target.close();
    return out.data();
}

// A row without cells and a row with one empty cell both give "".
QStringList ShownRows(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(u'|');
    return out;
}

// The running number keeps two files of the same name apart: the first is "1供货商.xlsx", the next
// "2供货商.xlsx". The path is good for as long as this object lives, since QTemporaryDir removes its
// folder when destroyed.
QString XlsxTempFiles::write(const QByteArray& bytes, const QString& name) {
    const QString path = dir.filePath(QString::number(++count) + name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
    return path;
}
