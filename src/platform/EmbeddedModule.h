#pragma once
#include <atomic>
#include <mutex>
#include <string>

// A module of the program's own that the program carries inside itself (a section its build
// filled with the module's file) and loads the first time something needs it, as Qt loads its
// plugins: the first need writes the bytes to an anonymous memory file and loads that, so an
// update that replaces the program file replaces its modules with it, and a start that needs
// none of them never maps the libraries they link. Where the kernel forbids executable memory
// files (vm.memfd_noexec), or there is no /proc to load one through, the bytes go to a file
// in a fresh folder only the user can enter, made in $XDG_RUNTIME_DIR, else the temporary
// folder, where that is a folder no other user can change (ClosedFolder), and removed once
// loaded.
//
// A module offers each interface through one entry point with C linkage whose name carries
// the interface's version: an interface that changes gets a new name, so a stale module is
// refused rather than called wrongly. Where the module cannot be loaded either way, one line
// on standard error says so, ModuleProblems keeps the same in words for the windows to say,
// and every entry point is missing.
class EmbeddedModule {
public:
    // `what` names the module in that line ("codec module"), `without` what then cannot be
    // done ("videos and HEIF files cannot be read"); `memoryFileName` names its memory file.
    EmbeddedModule(const char* what, const char* without, const char* memoryFileName, const unsigned char* begin,
                   const unsigned char* end)
        : what_(what), without_(without), memoryFileName_(memoryFileName), begin_(begin), end_(end) {}
    EmbeddedModule(const EmbeddedModule&) = delete;
    EmbeddedModule& operator=(const EmbeddedModule&) = delete;

    // The entry point of that name, or null where the module or the entry cannot be found. The
    // module is loaded once and never unloaded; safe on any thread.
    void* entry(const char* name);
    // Whether the module has been loaded in this process.
    bool isLoaded() const { return loaded_; }
    // Takes the memory file as refused, as a kernel that forbids executable ones does; before
    // the first entry().
    void refuseMemoryFile() { refuseMemoryFile_ = true; }

private:
    void report(const std::string& why) const;
    void* fromMemoryFile(std::string& why) const;
    void* fromPrivateFile(const std::string& parent, std::string& why) const;
    void* load();

    const char* what_;
    const char* without_;
    const char* memoryFileName_;
    const unsigned char* begin_;
    const unsigned char* end_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::atomic<bool> loaded_{false};
    bool refuseMemoryFile_ = false;
};
