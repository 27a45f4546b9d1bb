#pragma once
#include "import/ImportRun.h"
#include <QObject>

class ImportWindowState;
class QTimer;

// Keeps the ready screen's plan current: scans the source when it changes, plans the scan
// again for a new folder name or destination (a typed name once the typing pauses), puts
// each result into the state and works out the checks that go with it. Late results of an
// earlier request are dropped by the run. Main thread.
class ImportWindowPlanner : public QObject {
    Q_OBJECT
public:
    ImportWindowPlanner(ImportWindowState& state, ImportRun& run, QObject* parent = nullptr);

    void rescan();
    // Plans the scan in hand again now; without one, scans.
    void replan();
    // Plans again once the typing pauses: restarted by every keystroke.
    void replanSoon();
    // Drops a re-plan still waiting for the typing to pause.
    void holdReplan();
    void refreshChecks();
    // The plan was made for the source, the folder name and the destinations shown.
    bool planIsCurrent() const;

Q_SIGNALS:
    // A scan or plan arrived and the state and checks show it.
    void planApplied();

private:
    void apply(const ImportRun::Planned& planned);

    ImportWindowState& state_;
    ImportRun& run_;
    QTimer* replanTimer_;
};
