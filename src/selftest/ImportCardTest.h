#pragma once
#include <QStringList>
#include <optional>

// "--import-test <card> <main> <backup> [--expect-new N] [--eject]": imports a real,
// mounted card into two folders and checks the result. True when every check passed.
namespace ImportCardTest {
struct Args {
    // Up to three words after the switch: the card, the main folder and the backup folder,
    // as given. Fewer than three print the usage and fail.
    QStringList places;
    std::optional<int> expectNew;  // "--expect-new N": how many photos must be new
    bool eject = false;            // "--eject": ejects the card after the checks
};
bool run(const Args& args);
}
