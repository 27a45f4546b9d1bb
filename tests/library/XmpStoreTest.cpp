/*
 * Checks reading, editing and writing of a photo's colour tag in its XMP sidecar, where properties
 * are recognised by namespace in well-formed XML and by their usual spelling in other text. Edits
 * are stricter than reads: text an XML reader refuses comes back unchanged. File tests go through
 * write() or the background queue and read the result back by path; after queued writes, drain()
 * has to come first. For a batch, the refused photos are handed to a callback together, in one
 * call.
 */
#include "library/XmpStore.h"
#include "TestFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const XmpStore::LabelMap labelMap{{"blue", 1}, {"red", 2}, {"green", 5}};
const QString colourClassProperty = "photomechanic:ColorClass";
const QString labelProperty = "xmp:Label";

// A sidecar whose one description has the given attributes and content ("/>" or ">...").
QString desc(const QString& inner) {
    // The prefixes used are declared so that the text can be well-formed; without that, edits
    // would be refused.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"" +
           inner + (inner.endsWith("/>") ? "" : "</rdf:Description>") + "</rdf:RDF></x:xmpmeta>";
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(XmpStore, ParseTable) {
    // No value: nothing about a tag was found. 0: something was, but it names no colour. A class
    // that is a number decides even when out of range, so 12 gives 0; one that is no number lets
    // the label decide, so abc beside Green gives 5.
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
        {" xmlns:myxmp=\"http://example.com/\" myxmp:Label=\"Red\">", std::nullopt},
        {" xmp:Rating=\"5\">", std::nullopt},
        // By namespace, whatever the prefix; never from a comment.
        {" xmlns:xap=\"http://ns.adobe.com/xap/1.0/\" xap:Label=\"Red\">", 2},
        {" xmlns:pm=\"http://ns.camerabits.com/photomechanic/1.0/\" pm:ColorClass=\"4\">", 4},
        {"><!-- photomechanic:ColorClass=\"3\" <xmp:Label>Red</xmp:Label> -->", std::nullopt},
        {"><xmp:Label xml:lang=\"en\">Blue</xmp:Label>", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmpStore::parse(desc(c.text), labelMap), c.tag) << c.text;
    // Text that is not well-formed XML is still searched for the usual spellings.
    EXPECT_EQ(XmpStore::parse("<rdf:Description xmp:Label='Red' photomechanic:ColorClass=\"7\">", labelMap), 7);
}

TEST(XmpStore, SetAndRemoveEditInPlaceOrNotAtAll) {
    // before and after are the varying part of the one description that desc() builds. Removal
    // takes the white space in front of the property with it, so neither a double space nor an
    // empty line is left.
    struct Case {
        const char* before;
        const char* name;
        std::optional<QString> value;  // none removes
        const char* after;             // "=": unchanged
    } cases[] = {
        {" xmp:Label=\"Red\"/>", "xmp:Label", "Blue", " xmp:Label=\"Blue\"/>"},
        {" xmp:Label = 'Red'/>", "xmp:Label", "A&B \"<>\"", " xmp:Label = 'A&amp;B &quot;&lt;&gt;&quot;'/>"},
        {"><xmp:Label>Red</xmp:Label>", "xmp:Label", "Blue", "><xmp:Label>Blue</xmp:Label>"},
        {"/>", "xmp:Label", "Red", "\n    xmp:Label=\"Red\"/>"},
        {" a:b=\"1\" xmp:Label=\"Red\" xmlns:a=\"u\"/>", "xmp:Label", std::nullopt, " a:b=\"1\" xmlns:a=\"u\"/>"},
        {">\n <xmp:Rating>1</xmp:Rating>\n <xmp:Label>Red</xmp:Label>\n", "xmp:Label", std::nullopt,
         ">\n <xmp:Rating>1</xmp:Rating>\n"},
        {" xmp:Rating=\"1\"/>", "xmp:Label", std::nullopt, "="},
        {" xmp:Label=\"Red\"/>", "dc:title", "x", "="},  // only the two properties of ours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const QString before = desc(c.before);
        const QString after = c.value ? XmpStore::set(c.name, *c.value, before) : XmpStore::remove(c.name, before);
        // For "=" the result is compared with the input itself, so a refused or needless edit must
        // return the text exactly as given.
        EXPECT_EQ(after, QString(c.after) == "=" ? before : desc(c.after));
    }
    EXPECT_EQ(XmpStore::value("xmp:Label", XmpStore::set("xmp:Label", "A&B \"<>\"", desc("/>"))), QString("A&B \"<>\""));
    // Text an XML reader refuses is never edited.
    const QString broken = "<rdf:Description xmp:Label=\"Red\">";
    EXPECT_EQ(XmpStore::set("xmp:Label", "Blue", broken), broken);
    QString why;
    // set() shows the refusal by returning its input; tagEdit() fails and gives the reason.
    EXPECT_FALSE(XmpStore::tagEdit(1, QString("Blue"), broken, &why));
    EXPECT_TRUE(why.startsWith("it is not well-formed XML (line 1: ")) << why.toStdString();
}

TEST(XmpStore, WorkedExampleTagAndClear) {
    TestFolder dir;
    const QString photo = dir.write("KT1_0001.CR3");
    QString error;
    ASSERT_TRUE(XmpStore::write(2, QString("Red"), photo, &error)) << error.toStdString();
    const QString sidecar = dir.file("KT1_0001.xmp");
    // Line breaks, indentation and the order of class before label are all fixed by this
    // comparison.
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
    EXPECT_EQ(XmpStore::readTag(photo, labelMap), 2);

    ASSERT_TRUE(XmpStore::write(0, std::nullopt, photo, &error));
    QString cleared = tagged;
    // One replacement changes the class from 2 to 0 and cuts the label line, leaving the > on the
    // class line.
    cleared.replace("\"2\"\n    xmp:Label=\"Red\">", "\"0\">");
    EXPECT_EQ(QString::fromUtf8(readAll(sidecar)), cleared);
    EXPECT_EQ(XmpStore::readTag(photo, labelMap), 0);

    // Clearing a photo without a sidecar states "no colour" explicitly.
    const QString other = dir.write("KT1_0002.JPG");
    // Tag 0 wins over the label passed with it: the new sidecar gets class 0 and no label.
    ASSERT_TRUE(XmpStore::write(0, QString("Red"), other));
    EXPECT_EQ(XmpStore::value(colourClassProperty, QString::fromUtf8(readAll(dir.file("KT1_0002.xmp")))),
              QString("0"));
    EXPECT_FALSE(XmpStore::value(labelProperty, QString::fromUtf8(readAll(dir.file("KT1_0002.xmp")))));
}

TEST(XmpStore, ReadsTagsOfOtherTools) {
    // The Photo Mechanic samples carry colour classes 3 and 5; Lightroom's label "Verde"
    // loses to the colour class 1 beside it.
    EXPECT_EQ(XmpStore::parse(QString::fromUtf8(readAll(
                  sample("sidecar/photomechanic/Canon5DSR_ColorClass3_Superior.xmp"))), labelMap),
              3);
    EXPECT_EQ(XmpStore::parse(QString::fromUtf8(readAll(
                  sample("sidecar/photomechanic/NikonZ6_ColorClass5_Typical.xmp"))), labelMap),
              5);
    // Verde has no entry in labelMap, so the label alone would give 0, not 1.
    EXPECT_EQ(XmpStore::parse(QString::fromUtf8(readAll(sample(
                  "sidecar/lightroom_photomechanic/NikonD3S_Label_Verde_ColorClass1.xmp"))),
                              labelMap),
              1);
}

TEST(XmpStore, WriteFailuresAreReported) {
    TestFolder dir;
    const QString photo = dir.write("IMG_1.JPG");
    dir.mkdir("IMG_1.xmp");  // a folder where the sidecar would go
    QString error;
    EXPECT_FALSE(XmpStore::write(1, QString("Blue"), photo, &error));
    EXPECT_TRUE(error.contains("could not be written")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file("IMG_1.xmp")).isDir());

    if (geteuid() == 0) return;  // permissions do not bind root
    const QString other = dir.write("ro/IMG_2.JPG");
    // Takes away write permission on the folder, so the new sidecar cannot be created there.
    QFile::setPermissions(dir.file("ro"), QFile::ReadOwner | QFile::ExeOwner);
    error.clear();
    EXPECT_FALSE(XmpStore::write(1, QString("Blue"), other, &error));
    EXPECT_FALSE(error.isEmpty());
    // Restored so that the folder's entries can be deleted again.
    QFile::setPermissions(dir.file("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(XmpStore, EmptySidecarIsFilledFromTemplate) {
    TestFolder dir;
    const QString photo = dir.write("IMG_1.JPG");
    // White space alone is not well-formed XML, yet it counts as empty here and is not refused.
    writeBytes(dir.file("IMG_1.xmp"), "\n");
    ASSERT_TRUE(XmpStore::write(1, QString("Blue"), photo));
    EXPECT_EQ(XmpStore::readTag(photo, labelMap), 1);
}

TEST(XmpStore, SidecarFoundWhateverTheCaseOfItsExtension) {
    TestFolder dir;
    const QString raw = dir.write("IMG_7.CR3");
    const QString jpeg = dir.write("IMG_7.JPG");
    EXPECT_EQ(XmpStore::sidecarPath(raw), dir.file("IMG_7.xmp"));
    EXPECT_FALSE(XmpStore::existingSidecar(raw));
    writeBytes(dir.file("IMG_7.XMP"), desc(" xmp:Label=\"Red\"/>").toUtf8());
    // Found through the JPEG and read through the raw file below: photos with one base name share
    // a sidecar.
    EXPECT_EQ(XmpStore::existingSidecar(jpeg), dir.file("IMG_7.XMP"));
    EXPECT_EQ(XmpStore::readTag(raw, labelMap), 2);
    ASSERT_TRUE(XmpStore::write(1, QString("Blue"), jpeg));
    // One entry shows that the upper-case file was edited and no second spelling was created.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.xmp", "*.XMP"}, QDir::Files),
              QStringList{"IMG_7.XMP"});
    EXPECT_EQ(XmpStore::readTag(raw, labelMap), 1);
    // The lower-case spelling wins when both exist.
    writeBytes(dir.file("IMG_7.xmp"), desc(" xmp:Label=\"Green\"/>").toUtf8());
    EXPECT_EQ(XmpStore::existingSidecar(raw), dir.file("IMG_7.xmp"));
}

TEST(XmpStore, EmbeddedLabelOnlyWithoutSidecarAndOnlyForOrdinaryImages) {
    // The sample JPEG carries xmp:Label "blau" in its own XMP.
    const XmpStore::LabelMap german{{"blau", 4}};
    TestFolder dir;
    QFile::copy(sample("jpeg/xmp_label_Canon_EOS_7D.jpg"), dir.file("A.jpg"));
    EXPECT_EQ(XmpStore::readTag(dir.file("A.jpg"), german), 4);
    EXPECT_EQ(XmpStore::readTag(dir.file("A.jpg"), labelMap), 0);
    // The same content with a raw extension gives 0, since its embedded label is not used.
    QFile::copy(sample("jpeg/xmp_label_Canon_EOS_7D.jpg"), dir.file("B.nef"));
    EXPECT_EQ(XmpStore::readTag(dir.file("B.nef"), german), 0);
    // A sidecar whose label names no tag colour reads 0 without falling back.
    writeBytes(dir.file("A.xmp"), desc(" xmp:Label=\"Magenta\"/>").toUtf8());
    EXPECT_EQ(XmpStore::readTag(dir.file("A.jpg"), german), 0);
}

TEST(XmpStore, QueuedWritesLandInOrderAndDrain) {
    TestFolder dir;
    const QString raw = dir.write("IMG_9.CR3");
    const QString jpeg = dir.write("IMG_9.JPG");
    // Both photos map to IMG_9.xmp, so the ten writes from two paths must run in the order they
    // were queued.
    for (int tag = 1; tag <= 9; ++tag) XmpStore::writeAsync(tag, QString("C%1").arg(tag), tag % 2 ? raw : jpeg);
    XmpStore::writeAsync(3, QString("Yellow"), raw);
    XmpStore::drain();
    const QString text = QString::fromUtf8(readAll(dir.file("IMG_9.xmp")));
    // The last write has a lower tag than the one before it, 3 after 9, so neither the highest nor
    // an earlier value can pass.
    EXPECT_EQ(XmpStore::value(colourClassProperty, text), QString("3"));
    EXPECT_EQ(XmpStore::value(labelProperty, text), QString("Yellow"));
}


TEST(XmpStore, ATaggingReportsItsRefusalsOnceWithTheTagOnDisk) {
    TestFolder dir;
    const QString a = dir.write("A.JPG"), b = dir.write("B.JPG"), c = dir.write("C.JPG");
    // Gives B a tag before its sidecar is made read-only; the refusal has to report this 5, not
    // the requested 1.
    ASSERT_TRUE(XmpStore::write(5, QString("Green"), b));
    dir.mkdir("C.xmp");  // nothing can be written where a folder stands
    ::chmod(dir.file("B.xmp").toUtf8().constData(), 0444);
    QObject receiver;
    int calls = 0;
    std::vector<XmpStore::Refusal> refused;
    // One batch with three outcomes: A is written, B and C are refused, and the callback gets just
    // the refusals.
    XmpStore::writeAll({{a, 1, QString("Blue")}, {b, 1, QString("Blue")}, {c, 1, QString("Blue")}}, labelMap,
                       &receiver, [&](std::vector<XmpStore::Refusal> r) {
                           ++calls;
                           refused = std::move(r);
                       });
    // drain() waits for the writes, but the callback may still be waiting in the event loop, so
    // the next line runs that loop.
    XmpStore::drain();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
    // Gives a second, unwanted call the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(XmpStore::readTag(a, labelMap), 1);
    ASSERT_EQ(refused.size(), 2u);
    // Refusals keep the order of the batch: B, then C.
    EXPECT_EQ(refused[0].photoPath, b);
    EXPECT_EQ(refused[0].sidecarName, "B.xmp");
    EXPECT_EQ(refused[0].reason, "B.xmp is read-only");
    EXPECT_EQ(refused[0].tagOnDisk, 5);
    EXPECT_TRUE(refused[1].reason.startsWith("C.xmp could not be written (")) << refused[1].reason.toStdString();
    // C has a folder in place of a sidecar, so no tag can be read and 0 is reported.
    EXPECT_EQ(refused[1].tagOnDisk, 0);
}
