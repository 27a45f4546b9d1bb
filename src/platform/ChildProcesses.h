#pragma once
#include <QString>
#include <sys/types.h>
#include <vector>

// The processes this program started, for the UI test that hands a photo to the editing
// application and then ends that application again. Desktop launchers detach what they
// start (the launched program's parent is gone at once), so this process first declares
// itself the reaper of its descendants: an orphaned descendant then becomes its child
// instead of init's, and is found among its children. Nothing else is ever looked at or
// signalled.
//
// Any thread; failures read as "no such process".
namespace ChildProcesses {
// From now on orphaned descendants become children of this process. False when the
// system refuses.
bool adoptOrphans();
// The live (not yet ended) children whose command line has `argument` as one of its
// arguments, lowest first.
std::vector<pid_t> withArgument(const QString& argument);
// Asks that one child to end (SIGTERM). False when it is not a child of this process.
bool terminate(pid_t child);
}  // namespace ChildProcesses
