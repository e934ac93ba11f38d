/*
 * Finds the workbook entry of a package and lists its worksheets with the entries that hold them.
 * The package's relationships lead to the workbook, and the workbook's own relationships lead to
 * the sheets, shared strings and styles. Those relationships are read before the workbook's XML,
 * because a <sheet> there gives only an id to be looked up among them.
 */
#include "customlists/XlsxWorkbook.h"

#include "customlists/XlsxPackage.h"
#include "customlists/XlsxXml.h"

#include <QDir>
#include <QHash>

namespace {
const QString kPackageRels = QStringLiteral("_rels/.rels");
const QString kDefaultWorkbook = QStringLiteral("xl/workbook.xml");

struct Relationship {
    QString type; // the last word of the type address: "worksheet", "sharedStrings", "styles"…
    QString entry;
};

// A relationship's target is relative to the folder of the entry it belongs to, or absolute
// from the archive's root.
QString resolveEntry(const QString& fromEntry, QStringView target) {
    // Entry names in the archive have no leading slash: "/xl/styles.xml" becomes "xl/styles.xml".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1).toString());
    // From "xl/workbook.xml" the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml". An owner without a folder, or the empty one of the package
    // itself, resolves from the root. cleanPath takes out "." and ".." steps, which entry names do
    // not contain.
    const qsizetype slash = fromEntry.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : fromEntry.left(slash + 1);
    return QDir::cleanPath(folder + target.toString());
}

QString relsEntryOf(const QString& entry) {
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, so
    // the folder is empty and the whole name is kept.
    const qsizetype slash = entry.lastIndexOf(u'/');
    return entry.left(slash + 1) + QStringLiteral("_rels/") + entry.mid(slash + 1) + QStringLiteral(".rels");
}

bool readRelationships(XlsxPackage& package, const QString& relsEntry, const QString& ownerEntry,
                       QHash<QString, Relationship>& byId, QString& error) {
    QByteArray bytes;
    if (!package.read(relsEntry, bytes, error))
        return false;
    QXmlStreamReader xml(bytes);
    while (NextXlsxToken(xml, relsEntry, error)) {
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        // An external target is no entry of the archive. Leaving it out also makes a sheet that
        // refers to it drop out later, as its id is not found.
        if (XlsxAttribute(xml, u"TargetMode") == u"External")
            continue;
        // Only the last word is kept, since the address before it differs between the transitional
        // and the strict form of the format.
        const QStringView type = XlsxAttribute(xml, u"Type");
        byId.insert(XlsxAttribute(xml, u"Id").toString(),
                    {type.mid(type.lastIndexOf(u'/') + 1).toString(),
                     resolveEntry(ownerEntry, XlsxAttribute(xml, u"Target"))});
    }
    return error.isEmpty();
}

QString workbookEntry(XlsxPackage& package, QString& error) {
    // A package without this entry, or one that names no office document, is tried at the usual
    // place; a damaged one is an error.
    if (!package.contains(kPackageRels))
        return kDefaultWorkbook;
    QHash<QString, Relationship> rels;
    if (!readRelationships(package, kPackageRels, QString(), rels, error))
        return {};
    for (const Relationship& r : std::as_const(rels))
        if (r.type == u"officeDocument")
            return r.entry;
    return kDefaultWorkbook;
}
} // namespace

bool ReadXlsxWorkbook(XlsxPackage& package, XlsxWorkbook& book, QString& error) {
    const QString bookEntry = workbookEntry(package, error);
    // An empty name is how workbookEntry signals failure.
    if (bookEntry.isEmpty())
        return false;
    QHash<QString, Relationship> rels;
    if (!readRelationships(package, relsEntryOf(bookEntry), bookEntry, rels, error))
        return false;
    // Either entry stays empty when the workbook has no such part, and ReadXlsxSheet then skips
    // it.
    for (const Relationship& r : std::as_const(rels)) {
        if (r.type == u"sharedStrings")
            book.sharedStringsEntry = r.entry;
        else if (r.type == u"styles")
            book.stylesEntry = r.entry;
    }

    QByteArray bytes;
    if (!package.read(bookEntry, bytes, error))
        return false;
    QXmlStreamReader xml(bytes);
    while (NextXlsxToken(xml, bookEntry, error)) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            const QStringView date1904 = XlsxAttribute(xml, u"date1904");
            // An XML boolean may be written as a digit or a word.
            book.date1904 = date1904 == u"1" || date1904 == u"true";
        } else if (xml.name() == u"sheet") {
            const auto rel = rels.constFind(XlsxAttribute(xml, u"id").toString());
            // Chart sheets and dialogs have no cells to read.
            if (rel == rels.cend() || rel->type != u"worksheet")
                continue;
            // Names and entries are appended together, so equal indexes belong to the same sheet.
            // The order is that of the workbook, and hidden sheets are listed too, as their state
            // is not looked at.
            book.sheetNames.append(XlsxAttribute(xml, u"name").toString());
            book.sheetEntries.append(rel->entry);
        }
    }
    if (!error.isEmpty())
        return false;
    // Callers may count on at least one sheet after success; a workbook of chart sheets alone
    // fails here.
    if (book.sheetNames.isEmpty()) {
        error = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    return true;
}
