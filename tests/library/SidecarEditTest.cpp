// Tagging other tools' sidecars: each is either edited with every other byte kept, or
// refused and left byte for byte. Checked with independent readers: Qt's XML reader on the
// raw bytes, Exiv2's XMP parser and, where installed, exiftool.
#include "library/XmpStore.h"
#include "TestFolder.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <map>

namespace {
// Keys are lower case although the files say "Green" and "Red". The map matters when a sidecar has
// a label but no colour class.
const XmpStore::LabelMap labelMap{{"green", 5}, {"red", 2}};
const QString rdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const QString xapNamespace = "http://ns.adobe.com/xap/1.0/";
const QString pmNamespace = "http://ns.camerabits.com/photomechanic/1.0/";
// The line break and four spaces are part of the expected bytes: this is the exact text the edit
// inserts when the namespace is not declared yet.
const QString pmDeclaration = "\n    xmlns:photomechanic=\"" + pmNamespace + "\"";

// A small sidecar around one description's attributes and content.
QString sidecar(const QString& declarations, const QString& attributes, const QString& content = {}) {
    // Null content gives a self-closing description, while an empty but non-null string gives
    // separate start and end tags. Both forms are needed, since the edit inserts attributes before
    // "/>" in one and before ">" in the other.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"" + rdfNamespace + "\">\n" +
           "  <rdf:Description rdf:about=\"\"" + declarations + attributes +
           (content.isNull() ? QString("/>") : ">" + content + "</rdf:Description>") + "\n </rdf:RDF>\n</x:xmpmeta>\n";
}
QString withXmp(const QString& attributes, const QString& content = {}) {
    return sidecar("\n    xmlns:xmp=\"" + xapNamespace + "\"\n    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"", attributes, content);
}
// The "ö" and the "&amp;" show whether an edit re-encodes or unescapes text it should only carry
// along.
const QString keywordsElement = "\n   <dc:subject><rdf:Bag><rdf:li>Malmö</rdf:li><rdf:li>a &amp; b</rdf:li></rdf:Bag></dc:subject>\n  ";

QByteArray bytes(const QString& text) { return text.toUtf8(); }
// Takes the text by value because QString::replace changes it in place. It replaces every match,
// so from has to be specific enough to hit just the intended spot.
QByteArray replaced(QString text, const QString& from, const QString& to) { return text.replace(from, to).toUtf8(); }
// The U+FEFF in front becomes the bytes FF FE, the byte-order mark by which a reader recognises
// the encoding.
QByteArray utf16(const QString& text) { return QStringEncoder(QStringConverter::Utf16LE).encode(QChar(0xFEFF) + text); }

// What the file says, property by property, as Exiv2 reads it: keys by namespace URI,
// whatever prefix the file uses. None when Exiv2 refuses the packet.
std::optional<std::map<std::string, std::string>> exiv2Properties(const QByteArray& packet) {
    Exiv2::XmpParser::terminate();  // forget prefixes registered by earlier files
    Exiv2::XmpProperties::unregisterNs();
    Exiv2::XmpData data;
    try {
        if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0) return std::nullopt;
        std::map<std::string, std::string> out;
        // With the URI in the key, xap:Label and xmp:Label give the same entry, so packets with
        // different prefixes can be compared.
        for (const auto& d : data) out[Exiv2::XmpProperties::ns(d.groupName()) + " " + d.tagName()] = d.toString();
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool wellFormed(const QByteArray& bytes) {
    QXmlStreamReader r(bytes);  // finds the encoding itself, from the bytes and the declaration
    while (!r.atEnd()) r.readNext();
    // atEnd is also true after an error, so the loop ends on broken input and this check tells the
    // two endings apart.
    return !r.hasError();
}

// Hidden brings in dot files, such as a leftover temporary one, and System brings in pipes and
// dangling links, which a plain listing leaves out.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// One sidecar and what tagging must do to it. A refused case needs no expected bytes, as it is
// compared with before.
struct Case {
    QString what;
    QByteArray before;
    // Exact bytes after tagging 5 with the label; empty: checked by the readers alone.
    QByteArray after;
    bool refused = false;
    QString label = "Green";
};

// Builds sidecars that each stress one point of the edit, with the exact bytes expected
// afterwards. Expected texts are derived from the input by replacing only the parts that may
// change, so any other difference in the output fails the comparison.
std::vector<Case> handMade() {
    // The prefix is xap but the URI is the one xmp uses, so a search for "xmp:Label" would miss
    // this label and add a second.
    const QString xap = sidecar("\n    xmlns:xap=\"" + xapNamespace + "\"\n    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"",
                                "\n    xap:Label=\"Red\"", keywordsElement);
    const QString other = sidecar(" xmlns:pm = '" + pmNamespace + "' xmlns:xmp = '" + xapNamespace + "'", " pm:ColorClass = '2' xmp:Label = 'Red'");
    const QString spaced = QString(other).replace("xmlns:x=\"adobe:ns:meta/\"", "xmlns:x = \"adobe:ns:meta/\"");
    // The comment comes first and names both properties, so a plain text search would edit the
    // comment instead of the description.
    const QString commented = "<!-- <rdf:Description xmp:Label=\"Red\" photomechanic:ColorClass=\"1\"> -->\n" +
                              withXmp("\n    xmp:Label=\"Red\"", keywordsElement);
    const QString title = "\n   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"><![CDATA[xmp:Label=\"Red\" "
                          "<xmp:Label>Red</xmp:Label>]]></rdf:li></rdf:Alt></dc:title>\n  ";
    // This label belongs to an entry of the history. The description itself has none, so a new
    // label must be added and "Old" must stay.
    const QString nested = withXmp(" xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"",
                                   "\n   <xmpMM:History><rdf:Seq><rdf:li><rdf:Description xmp:Label=\"Old\"/>"
                                   "</rdf:li></rdf:Seq></xmpMM:History>\n  ");
    // toLatin1 below turns "ö" into one byte, which is not valid UTF-8. The edit has to follow the
    // declared encoding to keep it.
    const QString latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                           sidecar(" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" xmlns:xmp=\"" + xapNamespace + "\"",
                                   " photoshop:City=\"Malmö\" xmp:Label=\"Red\"");
    const QString crlf = QString(withXmp("\n    xmp:Label=\"Red\"", keywordsElement)).replace("\n", "\r\n");
    const QString bomCrlf = QChar(0xFEFF) + QString(withXmp(" xmp:Label='Red' xmlns:photomechanic='" + pmNamespace + "' photomechanic:ColorClass='2'")).replace("\n", "\r\n");
    // Two descriptions bind different prefixes to the same namespace and disagree on the value, 1
    // against 3. Neither can be picked as the right one, so the file is refused.
    const QString twice = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"" + rdfNamespace + "\">"
                          "<rdf:Description rdf:about=\"\" xmlns:pm=\"" + pmNamespace + "\" pm:ColorClass=\"1\"/>"
                          "<rdf:Description rdf:about=\"\" xmlns:photomechanic=\"" + pmNamespace + "\" photomechanic:ColorClass=\"3\"/>"
                          "</rdf:RDF></x:xmpmeta>";
    // The colour class together with its declaration, as inserted into a description that has
    // neither.
    const QString pmAttrs = pmDeclaration + "\n    photomechanic:ColorClass=\"5\"";
    // A value that exists is changed where it stands, with its own prefix and quotes. A missing
    // colour class goes right after an existing label attribute, and if both are missing the
    // colour class comes first and the label second. A label element keeps its place but loses its
    // xml:lang, since "en" described the old text. Refused cases are those where the encoding, the
    // structure or the meaning of a prefix leaves no certain way to edit.
    return {
        {"xap prefix: the label is edited where it is, no second one",
         bytes(xap), replaced(xap, "xap:Label=\"Red\">", "xap:Label=\"Green\"" + pmAttrs + ">")},
        {"another prefix for the colour class", bytes(other), replaced(QString(other).replace("'2'", "'5'"), "'Red'", "'Green'")},
        {"spaces around the equals signs", bytes(spaced), replaced(QString(spaced).replace("'2'", "'5'"), "'Red'", "'Green'")},
        {"label element with an attribute", bytes(withXmp("", "\n   <xmp:Label xml:lang=\"en\">Blue</xmp:Label>\n  ")),
         replaced(withXmp(pmAttrs, "\n   <xmp:Label xml:lang=\"en\">Blue</xmp:Label>\n  "), "<xmp:Label xml:lang=\"en\">Blue", "<xmp:Label>Green")},
        {"empty label element", bytes(withXmp("", "\n   <xmp:Label/>\n  ")),
         bytes(withXmp(pmAttrs, "\n   <xmp:Label>Green</xmp:Label>\n  "))},
        {"properties named in a comment", bytes(commented),
         replaced(commented, "xmp:Label=\"Red\">\n", "xmp:Label=\"Green\"" + pmAttrs + ">\n")},
        {"properties named in CDATA", bytes(withXmp("", title)), bytes(withXmp(pmAttrs + "\n    xmp:Label=\"Green\"", title))},
        {"a label inside a struct is not the photo's", bytes(nested), {}},
        {"self-closing description", bytes(withXmp(" xmp:Rating=\"3\"")), bytes(withXmp(" xmp:Rating=\"3\"" + pmAttrs + "\n    xmp:Label=\"Green\""))},
        {"declared ISO-8859-1 stays ISO-8859-1", latin1.toLatin1(),
         QString(latin1).replace("\"Red\"", "\"Green\"" + pmAttrs).toLatin1()},
        {"UTF-16 with a byte-order mark", utf16(withXmp(" xmp:Label=\"Red\"")), utf16(withXmp(" xmp:Label=\"Green\"" + pmAttrs))},
        {"CRLF: new lines end CRLF too", bytes(crlf),
         replaced(crlf, "xmp:Label=\"Red\">", "xmp:Label=\"Green\"" + QString(pmAttrs).replace("\n", "\r\n") + ">")},
        {"byte-order mark and single quotes", bytes(bomCrlf), replaced(QString(bomCrlf).replace("'Red'", "'Green'"), "'2'", "'5'")},
        {"apostrophe inside single quotes", bytes(withXmp(" xmp:Label='Red'")), bytes(withXmp(" xmp:Label='Kate&apos;s'" + pmAttrs)), false, "Kate's"},
        // Refused, and left byte for byte.
        {"an encoding that can't be kept", ("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + withXmp("")).toLatin1(), {}, true},
        {"a declared encoding that can't hold the label", latin1.toLatin1(), {}, true, "Зелёный"},
        {"declared US-ASCII and a label beyond it", bytes("<?xml version='1.0' encoding='US-ASCII'?>" + withXmp("")), {}, true, "Grün"},
        {"no declaration and not UTF-8", QString(latin1).mid(latin1.indexOf("<x:")).toLatin1(), {}, true},
        {"declared UTF-8 but not UTF-8", bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + withXmp(" xmp:Label=\"R?\"")).replace("R?", "R\xe9"), {}, true},
        {"not well-formed", bytes(QString(withXmp(" xmp:Label=\"Red\"", keywordsElement)).remove("</dc:subject>")), {}, true},
        {"a prefix nobody declared", "<rdf:Description xmp:Label=\"Red\"/>", {}, true},
        {"the colour class twice", bytes(twice), {}, true},
        {"a document type declaration", bytes("<!DOCTYPE x:xmpmeta [<!ENTITY e \"Red\">]>" + withXmp(" xmp:Label=\"&e;\"")), {}, true},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR rdf:Description", 28), {}, true},
        {"no rdf:Description", bytes("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"" + rdfNamespace + "\"/></x:xmpmeta>"), {}, true},
        {"the usual prefix bound to another namespace", bytes(sidecar(" xmlns:xmp=\"http://example.com/other/\"", " xmp:Label=\"Red\"")), {}, true},
    };
}

// These files have no expected bytes, so they are checked by the independent readers alone.
std::vector<Case> otherTools() {
    std::vector<Case> out;
    QDirIterator it(sample("sidecar"), {"*.xmp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.push_back({QFileInfo(path).fileName(), readAll(path), {}});
    }
    // A directory iterator promises no order; sorting keeps the case numbers the same from run to
    // run.
    std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) { return a.what < b.what; });
    return out;
}

// Drops what may differ between the two copies: facts about the file itself, such as its name and
// times, and the two properties the edit sets. keys() returns a separate list, so removing inside
// the loop is fine.
QJsonObject withoutOurs(QJsonObject o) {
    for (const QString& key : o.keys())
        if (key.startsWith("System:") || key.startsWith("ExifTool:") || key.startsWith("File:") || key == "SourceFile" ||
            key == "XMP-photomech:ColorClass" || key == "XMP-xmp:Label")
            o.remove(key);
    return o;
}
}  // namespace

TEST(SidecarEdit, EverySidecarIsEditedInPlaceOrLeftByteForByte) {
    std::vector<Case> cases = otherTools();
    // Stops the test if the sample folder is missing or nearly empty, which would otherwise pass
    // without checking a single real file.
    ASSERT_GE(cases.size(), 7u);
    for (Case& c : handMade()) cases.push_back(std::move(c));
    TestFolder dir;
    QStringList editedPairs;  // before and after copies, for one exiftool run at the end
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        // Each case has its own folder, because the sidecar is found by the base name it shares
        // with the photo, P in every case.
        const QString folder = dir.mkdir(QString::number(++n));
        const QString photo = dir.write(QString::number(n) + "/P.NEF");
        const QString path = dir.write(QString::number(n) + "/P.xmp", c.before);
        QString error;
        const bool written = XmpStore::write(5, c.label, photo, &error);
        const QByteArray after = readAll(path);
        // Checked before the refusal branch, so a refused edit may not leave a temporary file
        // behind either.
        EXPECT_EQ(filesIn(folder), QStringList({"P.NEF", "P.xmp"}));  // nothing left beside it
        if (c.refused) {
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.startsWith("The sidecar P.xmp ")) << error.toStdString();
            EXPECT_EQ(after, c.before);
            continue;
        }
        ASSERT_TRUE(written) << error.toStdString();
        // Latin-1 maps each byte to one character, so this compares byte by byte in any encoding
        // and still prints readable text on failure.
        if (!c.after.isEmpty()) EXPECT_EQ(QString::fromLatin1(after), QString::fromLatin1(c.after));
        EXPECT_TRUE(wellFormed(after));
        // For "Kate's" the label is not in labelMap, so the 5 can only come from the colour class.
        EXPECT_EQ(XmpStore::readTag(photo, labelMap), 5);
        // Exiv2 reads every property as before, and ours with their new values.
        const auto was = exiv2Properties(c.before), now = exiv2Properties(after);
        // If Exiv2 refuses the original it must refuse the result too; the edit may not change
        // whether it can be read.
        ASSERT_EQ(was.has_value(), now.has_value());
        if (now) {
            auto expected = *was;
            // Matching by the start of the key also removes entries such as the xml:lang of a
            // label, which the edit drops along with the old text.
            std::erase_if(expected, [](const auto& kv) {  // ours, with any qualifiers they had
                return kv.first.starts_with(pmNamespace.toStdString() + " ColorClass") || kv.first.starts_with(xapNamespace.toStdString() + " Label");
            });
            expected[pmNamespace.toStdString() + " ColorClass"] = "5";
            expected[xapNamespace.toStdString() + " Label"] = c.label.toStdString();
            EXPECT_EQ(*now, expected);
        }
        // The copy goes beside the case folders and not into one, under a name that keeps it apart
        // from the other cases.
        const QString copy = dir.write(QString::number(n) + "-before.xmp", c.before);
        editedPairs << copy << path;
    }

    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    // exiftool is optional: without it the test ends here, with the Qt and Exiv2 checks already
    // done.
    if (exiftool.isEmpty()) return;
    QProcess p;
    // -j gives JSON, -G1 puts the group in front of each name, as in "XMP-xmp:Label", and -n gives
    // plain numbers instead of descriptions. One run for all files saves starting the program for
    // every case.
    p.start(exiftool, QStringList{"-j", "-G1", "-n"} + editedPairs);
    ASSERT_TRUE(p.waitForFinished(60000));
    std::map<QString, QJsonObject> tags;
    // Results are looked up by path, so they don't depend on the order in which exiftool reports
    // them.
    for (const auto& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        tags[v.toObject().value("SourceFile").toString()] = v.toObject();
    auto readsXmp = [](const QJsonObject& o) {
        const QStringList keys = o.keys();
        return std::any_of(keys.begin(), keys.end(), [](const QString& k) { return k.startsWith("XMP-"); });
    };
    // Even entries are the copies from before, and the odd one after each is the edited file.
    for (qsizetype i = 0; i < editedPairs.size(); i += 2) {
        SCOPED_TRACE(editedPairs[i].toStdString());
        const QJsonObject after = tags[editedPairs[i + 1]];
        // Skipped only when neither file shows any XMP. If just one of them does, the checks below
        // still run.
        if (!readsXmp(tags[editedPairs[i]]) && !readsXmp(after)) continue;  // exiftool reads no UTF-16 sidecar
        // The -1 makes a missing value differ from a stored 0 in the failure message.
        EXPECT_EQ(after.value("XMP-photomech:ColorClass").toInt(-1), 5);
        EXPECT_EQ(withoutOurs(after), withoutOurs(tags[editedPairs[i]]));
    }
}

TEST(SidecarEdit, LinksReadOnlyFilesAndOtherNamesAreNeverWrittenThrough) {
    TestFolder dir;
    const QByteArray original = bytes(withXmp(" xmp:Label=\"Red\""));
    // The target lies outside the case folders, so a write through a link would show up in a file
    // the photo has nothing to do with.
    const QString elsewhere = dir.write("elsewhere/target.xmp", original);
    // make puts something at the sidecar's path that must not be written. reads is 2 where it is a
    // regular file: the original has no colour class, so its label "Red" is looked up in labelMap.
    // Links and the pipe read as 0, untagged.
    struct FileCase {
        const char* what;
        std::function<void(const QString& sidecar)> make;
        int reads;  // the tag read from it afterwards: a link is never read through either
    } cases[] = {
        {"a link to a sidecar elsewhere", [&](const QString& s) { QFile::link(elsewhere, s); }, 0},
        {"a dangling link", [&](const QString& s) { QFile::link(dir.file("elsewhere/missing.xmp"), s); }, 0},
        {"another name of the same file", [&](const QString& s) { ::link(elsewhere.toUtf8().constData(), s.toUtf8().constData()); }, 2},
        {"read-only", [&](const QString& s) {
             // TestFolder::write is given a path inside the folder, so the case's folder name is
             // taken from the full path: ".../case4/P.xmp" becomes "case4/P.xmp". Replacing a file
             // by renaming needs write permission only on its folder, so the refusal has to come
             // from the file's own mode.
             dir.write(QFileInfo(s).dir().dirName() + "/P.xmp", original);
             ::chmod(s.toUtf8().constData(), 0444);
         }, 2},
        {"a pipe", [&](const QString& s) { ::mkfifo(s.toUtf8().constData(), 0644); }, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.mkdir(QString("case%1").arg(++n));
        const QString photo = dir.write(QString("case%1/P.CR3").arg(n));
        const QString sidecar = folder + "/P.xmp";
        c.make(sidecar);
        // lstat describes the link itself, where stat would follow it and fail on the dangling
        // one.
        struct stat before {};
        ::lstat(sidecar.toUtf8().constData(), &before);
        QString error;
        EXPECT_FALSE(XmpStore::write(2, QString("Red"), photo, &error));
        EXPECT_TRUE(error.startsWith("The sidecar P.xmp was left as it is: ")) << error.toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(sidecar.toUtf8().constData(), &after), 0);
        // The same inode shows that the entry was not swapped for a new file. The mode includes
        // the file type, so a link must still be a link and the pipe a pipe.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Covers the symbolic link and the second name alike, since writing into either would
        // change these bytes.
        EXPECT_EQ(readAll(elsewhere), original);
        // Opening a dangling link for writing can create its target, so the target must still be
        // absent.
        EXPECT_FALSE(QFileInfo::exists(dir.file("elsewhere/missing.xmp")));
        EXPECT_EQ(filesIn(folder).size(), 2);
        // Opening a pipe to read normally waits for a writer, so the reader has to notice the file
        // type or this line would hang.
        EXPECT_EQ(XmpStore::readTag(photo, labelMap), c.reads);
    }
}

// Replacing a file's content by way of a new file would give it a default mode and the current
// user as owner. The test sets both to other values first, so such a loss would show.
TEST(SidecarEdit, PermissionsAndOwnerAreKept) {
    TestFolder dir;
    const QString photo = dir.write("P.CR3");
    const QString path = dir.write("P.xmp", bytes(withXmp(" xmp:Label=\"Red\"")));
    ::chmod(path.toUtf8().constData(), 0640);
    // Only root can give a file to another user, so the owner is checked only then; the mode is
    // checked for everyone.
    const bool root = ::geteuid() == 0;
    if (root) ASSERT_EQ(::chown(path.toUtf8().constData(), 65534, 65534), 0);
    QString error;
    ASSERT_TRUE(XmpStore::write(5, QString("Green"), photo, &error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(path.toUtf8().constData(), &st), 0);
    // The mask drops the file type and leaves the permission bits, including set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(XmpStore::readTag(photo, labelMap), 5);
}
