#pragma once

// A system library opened the first time the program needs it, rather than by the loader at
// every start: a library mapped at start costs the start its relocations, its constructors
// and its page faults, even when no window uses it. Opened once, never closed; its failures
// are reported on standard error.
namespace SystemLibrary {
// The library of that file name ("libcrypto.so.3"), or null where it cannot be opened.
void* open(const char* soname);
// The address of a function the library (or one it needs) defines, or null.
void* symbol(void* handle, const char* soname, const char* name);

// The table of functions `resolveAll(handle, table)` fills from the library, or null where the
// library or one of them is missing. Called once per table, from its own function-local
// static, which makes the first use safe from any thread.
template <typename Table, typename ResolveAll>
const Table* load(const char* soname, ResolveAll resolveAll) {
    void* const handle = open(soname);
    if (!handle) return nullptr;
    static Table table;
    return resolveAll(handle, table) ? &table : nullptr;
}

// Sets `function` to the library's function `name`; false where it has none.
template <typename Function>
bool resolve(void* handle, const char* soname, Function& function, const char* name) {
    function = reinterpret_cast<Function>(symbol(handle, soname, name));
    return function != nullptr;
}
}  // namespace SystemLibrary

// Resolves a member of a table of functions named after the function it holds.
#define QUILLMOOR_RESOLVE(table, handle, soname, name) SystemLibrary::resolve(handle, soname, (table).name, #name)
