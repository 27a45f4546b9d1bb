#pragma once
#include <QString>
#include <map>

// The self-test's own groups, each run once by SelfTest::run() in this order. Every
// group writes its check lines through SelfTest::check and never stops the run.
namespace SelfTest {

// What the groups of one run share: the work folder and the two values read once from
// the user's settings before the first group.
struct RunContext {
    QString folder;
    std::map<QString, int> labelMap;
    QString tag1Label;
    QString file(const QString& name) const { return folder + u'/' + name; }
};

void tagChecks(const RunContext& run);   // colour tags in sidecars
void sortChecks(const RunContext& run);  // ordering by name and capture time
void transferChecks(const RunContext& run);  // copy and move with partners and tag files
void rawPreviewChecks();                    // RAW preview readers on broken bytes
void binChecks(const RunContext& run);       // Move to Bin
void renameChecks(const QString& folder);  // rename templates, plans and renames on disk
}  // namespace SelfTest
