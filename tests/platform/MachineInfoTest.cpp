/*
 * Checks how the machine's model name is read from two firmware files, using a temporary folder in
 * place of the file system root. Each case gets a fresh folder, so no file carries over to the
 * next.
 */
#include "TestFolder.h"
#include "platform/MachineInfo.h"
#include <gtest/gtest.h>

TEST(MachineInfo, ModelComesFromTheFirmwareWithoutItsEndings) {
    const struct {
        const char* what;
        QByteArray dmi;   // empty: no such file
        // Device tree strings end in a NUL byte, so the cases pass an explicit length that
        // includes it: 3 for "Pi" and its NUL.
        QByteArray tree;  // empty: no such file
        QString model;
    } cases[] = {
        {"DMI product name with a line end", "ThinkPad X1 Carbon Gen 9\n", "", "ThinkPad X1 Carbon Gen 9"},
        {"DMI wins over the device tree", "Latitude 7440\n", QByteArray("Pi\0", 3), "Latitude 7440"},
        {"a blank DMI name gives way", " \n", QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31),
         "Raspberry Pi 4 Model B Rev 1.4"},
        {"invalid UTF-8 is repaired", "Mod\xff" "el\n", "", QString::fromUtf8("Mod\xef\xbf\xbd" "el")},
        {"neither file", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder root;
        if (!c.dmi.isEmpty()) root.write("sys/class/dmi/id/product_name", c.dmi);
        if (!c.tree.isEmpty()) root.write("sys/firmware/devicetree/base/model", c.tree);
        EXPECT_EQ(MachineInfo::model(root.path()), c.model);
    }
}
