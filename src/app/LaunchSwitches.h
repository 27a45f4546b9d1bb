#pragma once
#include "app/LaunchOptions.h"
#include <QString>
#include <QStringList>
#include <span>

// Every switch of the command line, in the order --help lists them: its name, the values
// it takes and what it does to the launch options. The one table the command line is
// read by and the help text is made from. Any thread; nothing here fails.
namespace LaunchSwitches {
// How many values follow a switch. A value is never an argument that starts with "-"
// (other than "-" itself): that is the next switch, and the value is missing.
enum class Values { none, one, optional, three };

// The launch options being read, with what "--import-test" gathers from the switches
// around it.
struct Reading {
    LaunchOptions& options;
    ImportCardTest::Args importCard;
    bool importTest = false;
};

struct Switch {
    const char* name;       // "--open"
    const char* shortName;  // "-h", or null
    const char* value;      // how --help shows its values ("<folder>"); empty without any
    Values values;
    bool automated;  // its presence makes the run automated (see LaunchOptions::automated)
    const char* help;  // its line in --help; null for one the user never types
    void (*apply)(Reading& reading, const QStringList& values);
    // Whether a value is one the switch takes; null when any value will do. A value it
    // does not take refuses the command line.
    bool (*takes)(const QString& value) = nullptr;
};

std::span<const Switch> all();
// The switch an argument names exactly, by its name or its short name; null for any other.
const Switch* find(const QString& argument);
// What an argument that is not a switch gives: a folder, or a "file:" address of one, as
// the desktop's card offer hands the card's mount point over. It has no name, one value.
const Switch& folderArgument();
// Whether an argument is a switch rather than a value.
bool looksLikeSwitch(const QString& argument);
// The text of --help: a usage line, then one line per switch.
QString helpText();
}  // namespace LaunchSwitches
