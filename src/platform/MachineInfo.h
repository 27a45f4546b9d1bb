#pragma once
#include <QString>

// Facts about this computer that a feedback report may carry. Any thread; a fact that
// cannot be read is the empty text.
namespace MachineInfo {
// The model name the firmware gives ("ThinkPad X1 Carbon Gen 9"): the DMI product name,
// else the device tree's model (ARM boards). `root` is "/" except in tests.
QString model(const QString& root = QStringLiteral("/"));
// The running system and its version, such as "debian 12".
QString systemVersion();
}  // namespace MachineInfo
