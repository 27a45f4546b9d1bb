/*
 * Writes, reads, clears and replaces colour tags in sidecar files, and judges them both by the raw
 * text on disk and by reading the tag back. The first photo starts without a sidecar; the second
 * starts with one from another application, which has to be understood and then retagged without
 * losing its other values.
 */
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestFiles.h"
#include "selftest/SelfTestGroups.h"

namespace SelfTest {
namespace {
// A sidecar as another photo application leaves it: the colour only as an xmp:Label
// element, beside two values that a retag must keep.
QByteArray lightroomSidecar() {
    return QByteArrayLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
        "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" photoshop:City=\"Elmsby\" "
        "xmp:Rating=\"3\">\n"
        "   <xmp:Label>Red</xmp:Label>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>");
}
}  // namespace

void tagChecks(const RunContext& run) {
    // Failed writes are not checked here: the checks read what reached the disk.
    const QString first = run.file("KT1_0001.CR3");
    writeFile(first, QByteArray(4096, '\x07'));
    XmpStore::write(1, run.tag1Label, first);
    // Read before the tag is cleared below, so the text checks see the state after the first
    // write.
    const QString firstText = readText(run.file("KT1_0001.xmp"));
    check(exists(run.file("KT1_0001.xmp")), "writes KT1_0001.xmp beside the RAW");
    check(firstText.contains(QStringLiteral("photomechanic:ColorClass=\"1\"")),
          "writes Photo Mechanic colour class");
    check(firstText.contains(QStringLiteral("xmp:Label=\"%1\"").arg(run.tag1Label)),
          "writes Lightroom label name");
    check(XmpStore::readTag(first, run.labelMap) == 1, "reads the tag back");
    XmpStore::write(0, std::nullopt, first);
    check(XmpStore::readTag(first, run.labelMap) == 0, "clears the tag");

    const QString second = run.file("KT1_0002.CR3");
    writeFile(second, QByteArray("\x01\x02\x03", 3));
    writeFile(run.file("KT1_0002.xmp"), lightroomSidecar());
    const auto red = run.labelMap.find(QStringLiteral("red"));
    // The map is searched for red while the sidecar says Red, so reading has to bridge the case. A
    // map without red fails the check, and testing end() first keeps red->second valid.
    check(red != run.labelMap.end() && XmpStore::readTag(second, run.labelMap) == red->second,
          "reads a Lightroom-only Red label");

    const auto tag4 = Prefs::shared().colour(4);
    // Without a fourth colour in the settings the tag is written with no label, and must still
    // read back as 4.
    XmpStore::write(4, tag4 ? std::optional<QString>(tag4->name) : std::nullopt, second);
    const QString secondText = readText(run.file("KT1_0002.xmp"));
    check(XmpStore::readTag(second, run.labelMap) == 4, "retags an existing sidecar");
    check(secondText.contains(QStringLiteral("photoshop:City=\"Elmsby\"")) &&
              secondText.contains(QStringLiteral("xmp:Rating=\"3\"")),
          "keeps other metadata in the sidecar");
    // lightroomSidecar() declares no such prefix, so it can only come from the retag.
    check(secondText.contains(QStringLiteral("xmlns:photomechanic=")),
          "adds the Photo Mechanic namespace");
}
}  // namespace SelfTest
