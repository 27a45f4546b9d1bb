/*
 * Pins how a photo's colour tag is stored in the XMP sidecar beside it and read back. The table
 * tests work on text alone; most others write real files in a test folder and read them back,
 * several comparing bytes so that a change outside the colour class and the label shows up. A read
 * goes from photo path to sidecar to parsed tag, where a numeric colour class outranks a label
 * looked up in a map. Writes may be queued, and drain() must come before a queued result is read.
 */
#include "library/XMPStore.h"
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
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Keys are lower case: a label is trimmed and matched without regard to case, so "  RED " finds 2.
const XMPStore::LabelMap kLabels{{"blue", 1}, {"red", 2}, {"green", 5}};
const QString kClass = "photomechanic:ColorClass";
const QString kLabel = "xmp:Label";

// inner continues the start tag that is still open, so it brings attributes and the closing >. No
// namespace is declared, so properties are found here by their spelling alone.
QString desc(const QString& inner) {
    return "<x:xmpmeta><rdf:RDF><rdf:Description rdf:about=\"\"" + inner +
           "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// The file is closed when f goes out of scope, so the bytes can be read back once this returns. A
// failed open ends this helper but not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every sidecar another tool wrote, from the shared samples.
QStringList toolSidecars() {
    QStringList out;
    QDirIterator it(sample("sidecar"), {"*.xmp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

// The text without the two properties of ours and the declarations we may have added.
QString withoutOurs(QString text) {
    // Applied to both sides of a comparison, so a class or label the sample already had does not
    // count as a difference. The declarations are cut in the layout set() inserts, a new line and
    // four spaces; those laid out otherwise stay and are compared.
    text = XMPStore::remove(kClass, XMPStore::remove(kLabel, text));
    text.remove("\n    xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"");
    text.remove("\n    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"");
    return text;
}

}  // namespace

TEST(XMPStore, ParseTable) {
    // No value means the text says nothing about a tag; 0 means it does, but names no colour. A
    // number out of range, such as 12 or -1, gives 0 and stops there, while text that is no
    // number, such as abc, lets the label decide, so Green gives 5. myxmp:Label must not match on
    // its tail.
    struct Case {
        const char* text;
        std::optional<int> tag;
    } cases[] = {
        {"", std::nullopt},
        {" photomechanic:ColorClass=\"3\">", 3},
        {" photomechanic:ColorClass='4'>", 4},
        {" photomechanic:ColorClass = \"6\">", 6},  // spaced like remove() accepts
        {"><photomechanic:ColorClass>7</photomechanic:ColorClass>", 7},
        {" photomechanic:ColorClass=\" +8\n\">", 8},
        {" photomechanic:ColorClass=\"0\" xmp:Label=\"Red\">", 0},  // 0 wins over a label
        {" photomechanic:ColorClass=\"12\">", 0},
        {" photomechanic:ColorClass=\"-1\">", 0},
        {" photomechanic:ColorClass=\"99999999999999999999\">", 0},
        {" photomechanic:ColorClass=\"abc\" xmp:Label=\"Green\">", 5},
        {" photomechanic:ColorClass=\"\" xmp:Label=\"Green\">", 5},
        {" xmp:Label=\"  RED \">", 2},
        {"><xmp:Label>Red</xmp:Label>", 2},
        {" xmp:Label=\"Magenta\">", 0},  // a label no tag uses
        {" myxmp:Label=\"Red\">", std::nullopt},
        {" xmp:Rating=\"5\">", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XMPStore::parse(desc(c.text), kLabels), c.tag) << c.text;
}

TEST(XMPStore, SetTable) {
    // An existing property keeps its place, quotes and spacing; a missing one is added at the end
    // of the first rdf:Description start tag, on a new line with four spaces.
    struct Case {
        const char* before;
        const char* name;
        const char* value;
        const char* after;
    } cases[] = {
        // Attribute forms are edited in place, whatever the quote.
        {"<rdf:Description xmp:Label=\"Red\">", "xmp:Label", "Blue",
         "<rdf:Description xmp:Label=\"Blue\">"},
        {"<rdf:Description xmp:Label='Red'>", "xmp:Label", "Blue",
         "<rdf:Description xmp:Label='Blue'>"},
        {"<rdf:Description xmp:Label = 'Red'>", "xmp:Label", "Blue",
         "<rdf:Description xmp:Label = 'Blue'>"},
        // Element form: only its content changes.
        {"<rdf:Description x=\"1\">\n <xmp:Label>Red</xmp:Label>", "xmp:Label", "Blue",
         "<rdf:Description x=\"1\">\n <xmp:Label>Blue</xmp:Label>"},
        // Escaping of what is written.
        {"<rdf:Description xmlns:xmp=\"u\">", "xmp:Label", "A&B \"<>\"",
         "<rdf:Description xmlns:xmp=\"u\"\n    xmp:Label=\"A&amp;B &quot;&lt;&gt;&quot;\">"},
        // Self-closing: the new attribute goes before the slash.
        {"<rdf:Description xmlns:xmp=\"u\"/>", "xmp:Label", "Red",
         "<rdf:Description xmlns:xmp=\"u\"\n    xmp:Label=\"Red\"/>"},
        // A ">" inside a quoted value does not end the tag.
        {"<rdf:Description rdf:about=\"a>b\" xmlns:xmp='c>d'>", "xmp:Label", "Red",
         "<rdf:Description rdf:about=\"a>b\" xmlns:xmp='c>d'\n    xmp:Label=\"Red\">"},
        // A namespace declared only on a later description is declared again where the
        // attribute goes.
        {"<rdf:Description a=\"1\"/><rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"/>",
         "xmp:Label", "Red",
         "<rdf:Description a=\"1\"\n    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n    "
         "xmp:Label=\"Red\"/><rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"/>"},
        // No opening rdf:Description tag: nothing to add to.
        {"</rdf:Description>", "xmp:Label", "Red", "</rdf:Description>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XMPStore::set(c.name, c.value, c.before), QString(c.after)) << c.before;
    // Escaping on write and unescaping on read must cancel out, so the value comes back with its
    // plain & and quotes.
    EXPECT_EQ(XMPStore::value("xmp:Label", XMPStore::set("xmp:Label", "A&B \"<>\"",
                                                          "<rdf:Description>")),
              QString("A&B \"<>\""));
}

TEST(XMPStore, WorkedExampleTagAndClear) {
    TestFolder dir;
    const QString photo = dir.write("KT1_0001.CR3");
    QString error;
    ASSERT_TRUE(XMPStore::write(2, QString("Red"), photo, &error)) << error.toStdString();
    const QString sidecar = dir.file("KT1_0001.xmp");
    // Compared as a whole file, so attribute order and indentation are fixed here too.
    const QString tagged =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Quillmoor 0.2\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"\n"
        "    photomechanic:ColorClass=\"2\"\n"
        "    xmp:Label=\"Red\">\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n";
    EXPECT_EQ(QString::fromUtf8(readAll(sidecar)), tagged);
    EXPECT_EQ(XMPStore::readTag(photo, kLabels), 2);

    ASSERT_TRUE(XMPStore::write(0, std::nullopt, photo, &error));
    QString cleared = tagged;
    // The match runs from the class value to the end of the label, so one replacement turns 2 into
    // 0 and drops the label line.
    cleared.replace("\"2\"\n    xmp:Label=\"Red\">", "\"0\">");
    EXPECT_EQ(QString::fromUtf8(readAll(sidecar)), cleared);
    EXPECT_EQ(XMPStore::readTag(photo, kLabels), 0);

    // Clearing a photo without a sidecar states "no colour" explicitly.
    const QString other = dir.write("KT1_0002.JPG");
    // With tag 0 the label passed in is ignored: the checks below find class 0 and no label.
    ASSERT_TRUE(XMPStore::write(0, QString("Red"), other));
    EXPECT_EQ(XMPStore::value(kClass, QString::fromUtf8(readAll(dir.file("KT1_0002.xmp")))),
              QString("0"));
    EXPECT_FALSE(XMPStore::value(kLabel, QString::fromUtf8(readAll(dir.file("KT1_0002.xmp")))));
}

TEST(XMPStore, OtherToolsSidecarsKeepEveryOtherByte) {
    const QStringList samples = toolSidecars();
    // Without this, a missing sample folder would leave the loop empty and the test would pass
    // having checked nothing.
    ASSERT_GE(samples.size(), 7);
    for (const QString& original : samples) {
        SCOPED_TRACE(original.toStdString());
        TestFolder dir;
        const QString photo = dir.write("P.NEF");
        QFile::copy(original, dir.file("P.xmp"));
        // QFile::copy carries permissions over, so a read-only sample would give a sidecar that
        // cannot be edited.
        QFile::setPermissions(dir.file("P.xmp"), QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = readAll(dir.file("P.xmp"));

        QString error;
        ASSERT_TRUE(XMPStore::write(5, QString("Green"), photo, &error)) << error.toStdString();
        const QString tagged = QString::fromUtf8(readAll(dir.file("P.xmp")));
        EXPECT_EQ(XMPStore::parse(tagged, kLabels), 5);
        EXPECT_EQ(withoutOurs(tagged), withoutOurs(QString::fromUtf8(before)));

        ASSERT_TRUE(XMPStore::write(0, std::nullopt, photo, &error));
        const QString cleared = QString::fromUtf8(readAll(dir.file("P.xmp")));
        EXPECT_EQ(XMPStore::parse(cleared, kLabels), 0);
        // The label has to be gone, not left empty: value() returns nothing for a missing
        // property.
        EXPECT_FALSE(XMPStore::value(kLabel, cleared));
        EXPECT_EQ(withoutOurs(cleared), withoutOurs(QString::fromUtf8(before)));
    }
}

TEST(XMPStore, ReadsTagsOfOtherTools) {
    // The Photo Mechanic samples carry colour classes 3 and 5; Lightroom's label "Verde"
    // loses to the colour class 1 beside it.
    EXPECT_EQ(XMPStore::parse(QString::fromUtf8(readAll(
                  sample("sidecar/photomechanic/Canon5DSR_ColorClass3_Superior.xmp"))), kLabels),
              3);
    EXPECT_EQ(XMPStore::parse(QString::fromUtf8(readAll(
                  sample("sidecar/photomechanic/NikonZ6_ColorClass5_Typical.xmp"))), kLabels),
              5);
    // Verde is not in kLabels and would give 0 on its own, so the 1 can only come from the class.
    EXPECT_EQ(XMPStore::parse(QString::fromUtf8(readAll(sample(
                  "sidecar/lightroom_photomechanic/NikonD3S_Label_Verde_ColorClass1.xmp"))),
                              kLabels),
              1);
}

// A sidecar that cannot be edited as text is refused as a whole: write() returns false, names the
// file in the error and leaves its bytes as they were.
TEST(XMPStore, UnsafeSidecarsAreNeverReplaced) {
    struct Case {
        const char* what;
        // Built with explicit lengths where the bytes contain NULs, since a plain C string would
        // end at the first one.
        QByteArray bytes;
    } cases[] = {
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR rdf:Description", 28)},
        {"UTF-16", QByteArray("\xff\xfe<\0r\0d\0f\0:\0D\0e\0s\0c\0r\0i\0p\0t\0i\0o\0n\0", 32)},
        {"no rdf:Description", "<x:xmpmeta><rdf:RDF/></x:xmpmeta>\n"},
        {"no opening tag to edit", "<x:xmpmeta>rdf:Description</x:xmpmeta>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder dir;
        const QString photo = dir.write("IMG_1.JPG");
        writeBytes(dir.file("IMG_1.xmp"), c.bytes);
        QString error;
        EXPECT_FALSE(XMPStore::write(3, QString("Yellow"), photo, &error));
        EXPECT_TRUE(error.contains("IMG_1.xmp")) << error.toStdString();
        EXPECT_EQ(readAll(dir.file("IMG_1.xmp")), c.bytes);
        // Photo and sidecar make two; a temporary file left by the failed write would make three.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no stray file
    }
}

TEST(XMPStore, WriteFailuresAreReported) {
    TestFolder dir;
    const QString photo = dir.write("IMG_1.JPG");
    dir.mkdir("IMG_1.xmp");  // a folder where the sidecar would go
    QString error;
    EXPECT_FALSE(XMPStore::write(1, QString("Blue"), photo, &error));
    EXPECT_TRUE(error.contains("could not be written")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file("IMG_1.xmp")).isDir());

    if (geteuid() == 0) return;  // permissions do not bind root
    const QString other = dir.write("ro/IMG_2.JPG");
    // Without write permission on the folder no new sidecar can be created in it, though the photo
    // can still be reached.
    QFile::setPermissions(dir.file("ro"), QFile::ReadOwner | QFile::ExeOwner);
    error.clear();
    EXPECT_FALSE(XMPStore::write(1, QString("Blue"), other, &error));
    EXPECT_FALSE(error.isEmpty());
    // Restored because entries of a folder without write permission cannot be deleted.
    QFile::setPermissions(dir.file("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(XMPStore, EmptySidecarIsFilledFromTemplate) {
    TestFolder dir;
    const QString photo = dir.write("IMG_1.JPG");
    // White space holds nothing to preserve, so this is treated like a missing sidecar rather than
    // refused for lacking rdf:Description.
    writeBytes(dir.file("IMG_1.xmp"), "\n");
    ASSERT_TRUE(XMPStore::write(1, QString("Blue"), photo));
    EXPECT_EQ(XMPStore::readTag(photo, kLabels), 1);
}

TEST(XMPStore, Latin1SidecarIsEditedAndWrittenAsUtf8) {
    TestFolder dir;
    const QString photo = dir.write("IMG_1.CR2");
    // FC is ü in Latin-1 but not valid UTF-8 here, which tells the two encodings apart.
    const QByteArray latin1 = "<rdf:Description photoshop:City=\"M\xfcnchen\" xmp:Label=\"Red\"/>";
    writeBytes(dir.file("IMG_1.xmp"), latin1);
    EXPECT_EQ(XMPStore::readTag(photo, kLabels), 2);
    ASSERT_TRUE(XMPStore::write(1, QString("Blue"), photo));
    // ü is now C3 BC. The label is edited in place and needs no declaration; the class is new, so
    // its namespace comes with it, before the slash.
    EXPECT_EQ(readAll(dir.file("IMG_1.xmp")),
              QByteArray("<rdf:Description photoshop:City=\"M\xc3\xbcnchen\" xmp:Label=\"Blue\"\n"
                         "    xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"\n"
                         "    photomechanic:ColorClass=\"1\"/>"));
}

TEST(XMPStore, ByteOrderMarkAndLineEndingsAreKept) {
    TestFolder dir;
    const QString photo = dir.write("IMG_1.CR2");
    // Starts with the UTF-8 byte order mark and mixes CRLF with single quotes, all of which
    // parsing and reserialising the XML could lose.
    const QByteArray bytes = "\xef\xbb\xbf<rdf:Description\r\n xmp:Label='Red'\r\n"
                             " photomechanic:ColorClass='2'/>\r\n";
    writeBytes(dir.file("IMG_1.xmp"), bytes);
    ASSERT_TRUE(XMPStore::write(5, QString("Green"), photo));
    QByteArray expected = bytes;
    expected.replace("'Red'", "'Green'").replace("'2'", "'5'");
    EXPECT_EQ(readAll(dir.file("IMG_1.xmp")), expected);
}

TEST(XMPStore, SidecarFoundWhateverTheCaseOfItsExtension) {
    TestFolder dir;
    const QString raw = dir.write("IMG_7.CR3");
    const QString jpeg = dir.write("IMG_7.JPG");
    EXPECT_EQ(XMPStore::sidecarPath(raw), dir.file("IMG_7.xmp"));
    EXPECT_FALSE(XMPStore::existingSidecar(raw));
    writeBytes(dir.file("IMG_7.XMP"), desc(" xmp:Label=\"Red\"/>").toUtf8());
    // Raw and JPEG share a base name and so share one sidecar: a tag written through one is read
    // through the other.
    EXPECT_EQ(XMPStore::existingSidecar(jpeg), dir.file("IMG_7.XMP"));
    EXPECT_EQ(XMPStore::readTag(raw, kLabels), 2);
    ASSERT_TRUE(XMPStore::write(1, QString("Blue"), jpeg));
    // The write edits the file that was found instead of adding a lower-case one next to it.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.xmp", "*.XMP"}, QDir::Files),
              QStringList{"IMG_7.XMP"});
    EXPECT_EQ(XMPStore::readTag(raw, kLabels), 1);
    // The lower-case spelling wins when both exist.
    writeBytes(dir.file("IMG_7.xmp"), desc(" xmp:Label=\"Green\"/>").toUtf8());
    EXPECT_EQ(XMPStore::existingSidecar(raw), dir.file("IMG_7.xmp"));
}

TEST(XMPStore, EmbeddedLabelOnlyWithoutSidecarAndOnlyForOrdinaryImages) {
    // The sample JPEG carries xmp:Label "blau" in its own XMP.
    const XMPStore::LabelMap german{{"blau", 4}};
    TestFolder dir;
    QFile::copy(sample("jpeg/xmp_label_Canon_EOS_7D.jpg"), dir.file("A.jpg"));
    EXPECT_EQ(XMPStore::readTag(dir.file("A.jpg"), german), 4);
    EXPECT_EQ(XMPStore::readTag(dir.file("A.jpg"), kLabels), 0);
    // Same bytes under a raw extension: the embedded label is not used, so the result is 0 rather
    // than 4.
    QFile::copy(sample("jpeg/xmp_label_Canon_EOS_7D.jpg"), dir.file("B.nef"));
    EXPECT_EQ(XMPStore::readTag(dir.file("B.nef"), german), 0);
    // A sidecar whose label names no tag colour reads 0 without falling back.
    writeBytes(dir.file("A.xmp"), desc(" xmp:Label=\"Magenta\"/>").toUtf8());
    EXPECT_EQ(XMPStore::readTag(dir.file("A.jpg"), german), 0);
}

TEST(XMPStore, QueuedWritesLandInOrderAndDrain) {
    TestFolder dir;
    const QString raw = dir.write("IMG_9.CR3");
    const QString jpeg = dir.write("IMG_9.JPG");
    // Odd tags go through the raw file and even ones through the JPEG, but all land in one
    // sidecar, so the order has to hold across photos and not just per photo.
    for (int tag = 1; tag <= 9; ++tag) XMPStore::writeAsync(tag, QString("C%1").arg(tag), tag % 2 ? raw : jpeg);
    XMPStore::writeAsync(3, QString("Yellow"), raw);
    XMPStore::drain();
    const QString text = QString::fromUtf8(readAll(dir.file("IMG_9.xmp")));
    // 3 was queued after 9, so a 9 here would mean the last write was overtaken.
    EXPECT_EQ(XMPStore::value(kClass, text), QString("3"));
    EXPECT_EQ(XMPStore::value(kLabel, text), QString("Yellow"));
}

TEST(XMPStore, ExiftoolReadsWhatWeWrite) {
    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    if (exiftool.isEmpty()) GTEST_SKIP() << "exiftool is not installed";
    auto readTags = [&](const QString& file) {
        QProcess p;
        // The output is a JSON array with one object per file; -G1 puts the group before the name,
        // as in XMP-xmp:Label.
        p.start(exiftool, {"-j", "-G1", "-n", file});
        p.waitForFinished(30000);
        QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).array().at(0).toObject();
        // These groups describe the file and the tool run, such as size and times, and can change
        // with a rewrite whatever the XMP says. keys() returns a separate list, so entries can be
        // removed inside the loop.
        for (const QString& key : o.keys())
            if (key.startsWith("System:") || key.startsWith("ExifTool:") ||
                key.startsWith("File:") || key == "SourceFile")
                o.remove(key);
        return o;
    };
    QStringList sources = toolSidecars();
    sources.prepend(QString());  // a sidecar made from our template
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        TestFolder dir;
        const QString photo = dir.write("P.CR3");
        QJsonObject before;
        if (!source.isEmpty()) {
            QFile::copy(source, dir.file("P.xmp"));
            QFile::setPermissions(dir.file("P.xmp"), QFile::ReadOwner | QFile::WriteOwner);
            before = readTags(dir.file("P.xmp"));
        }
        ASSERT_TRUE(XMPStore::write(2, QString("Red & \"Rose\""), photo));
        QJsonObject after = readTags(dir.file("P.xmp"));
        // -1 marks a missing or non-numeric property, which a default of 0 would pass off as no
        // colour.
        EXPECT_EQ(after.value("XMP-photomech:ColorClass").toInt(-1), 2);
        EXPECT_EQ(after.value("XMP-xmp:Label").toString(), QString("Red & \"Rose\""));
        if (source.isEmpty()) continue;
        // Everything else another tool wrote still reads the same.
        for (const char* ours : {"XMP-photomech:ColorClass", "XMP-xmp:Label"}) {
            before.remove(ours);
            after.remove(ours);
        }
        // QJsonObject keeps its keys sorted, so equal content gives equal text whatever order the
        // tool printed it in.
        EXPECT_EQ(QJsonDocument(after).toJson().toStdString(),
                  QJsonDocument(before).toJson().toStdString());
    }
}
