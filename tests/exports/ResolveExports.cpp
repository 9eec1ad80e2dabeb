// Loads the built DLL as a host does and resolves every member of the two exported classes
// listed in surface.txt by its decorated name, and every function of the C interface by its
// plain name, so that the export table is checked by the Windows loader itself and not only
// by reading the file. The program does not link the library: it has to be the one that
// loads it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <iostream>
#include <map>
#include <string>
#include <vector>

// kSurfaceText: surface.txt, compiled in so that no path has to survive wine's translation.
#include "SurfaceText.h"

namespace {

// A bare file name: LibraryPath puts it straight after the folder of this program.
const char kLibrary[] = ZI_LIBRARY_FILE;
// These are also the section names looked up in surface.txt. The C functions have a section of
// their own, which main reads apart because its lines are plain names and not demangled ones.
const char* const kClasses[] = {"CStockKey2", "CStockkeyPoolMgr2"};

// Plain ASCII ranges, so the answer depends on no locale and a char with a negative value is
// simply not a word character.
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// How the demangler spells the Windows type names on this build.
const char* Spelling(const std::string& word) {
    // A decorated name holds the built-in type and not the Windows typedef, so the listed word has
    // to become what the demangler prints. LONG_PTR depends on the bitness because long stays 32
    // bits wide on 64-bit Windows. A null result means the word is kept as it is.
    if (word == "LONG")
        return "long";
    if (word == "DWORD")
        return "unsigned long";
    if (word == "LONG_PTR")
        return sizeof(void*) == 8 ? "long long" : "long";
    return nullptr;
}

// Whole words only: LONG must leave LONG_PTR alone.
std::string WithPlatformTypes(const std::string& line) {
    // Copies the line, swapping known words as it goes: on a 64-bit build "f(LONG, LONG_PTR)"
    // becomes "f(long, long long)". Blanks and punctuation pass unchanged, so a listed member must
    // be spaced just as the demangler spaces it.
    std::string result;
    std::string::size_type i = 0;
    while (i < line.size()) {
        if (!IsWordChar(line[i])) {
            result += line[i++];
            continue;
        }
        std::string::size_type end = i;
        while (end < line.size() && IsWordChar(line[end]))
            ++end;
        const std::string word = line.substr(i, end - i);
        const char* spelled = Spelling(word);
        result += spelled ? spelled : word;
        i = end;
    }
    return result;
}

std::string Trimmed(const std::string& text) {
    // The carriage return is here because ReadSurface splits at the line feed alone; one left at
    // the end of a line would spoil the match with an exported name.
    const char* const blanks = " \t\r";
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsSectionHeader(const std::string& line, std::string* name) {
    // The shortest header is one character in brackets: "[C]" gives "C", while "[]" is refused.
    // The name is written only when the whole line fits.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return false;
    const std::string inner = line.substr(1, line.size() - 2);
    for (char c : inner)
        if (!IsWordChar(c))
            return false;
    *name = inner;
    return true;
}

typedef std::map<std::string, std::vector<std::string>> Sections;

Sections ReadSurface(const std::string& text, std::vector<std::string>* problems) {
    Sections sections;
    std::vector<std::string>* current = nullptr;
    std::string::size_type start = 0;
    int number = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        // Moved on before any continue, so that blank and comment lines cannot hold the loop in
        // place. For a last line without a line feed, end is the text's size and start passes it,
        // which ends the loop.
        start = end + 1;
        ++number;
        std::string name;
        if (line.empty() || line[0] == '#')
            continue;
        // The lookup creates the section, so a header with nothing under it leaves an empty list,
        // which main reports. A repeated header goes on with the same list. The pointer stays good
        // as sections are added, since a map does not move its elements.
        if (IsSectionHeader(line, &name))
            current = &sections[name];
        else if (!current)
            problems->push_back("surface.txt:" + std::to_string(number) +
                                ": a member before any section: " + line);
        else
            current->push_back(WithPlatformTypes(line));
    }
    return sections;
}

std::string Demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that is no C++ decorated name fails to demangle and stands for itself. The text is
    // copied before the free, as the demangler allocates it with malloc and leaves it to the
    // caller.
    const std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

struct Export {
    std::string name;
    std::uintptr_t address;
    // Its code lives in another DLL: the table holds a "DLL.name" text, not an address.
    bool forwarded;
};

// The named exports, read from the image as the loader mapped it.
std::vector<Export> ExportsOf(HMODULE module, std::vector<std::string>* problems) {
    std::vector<Export> exports;
    // A loaded module's handle is the address its image is mapped at, and the offsets in the
    // headers and tables below count from there.
    const unsigned char* base = reinterpret_cast<const unsigned char*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
        problems->push_back("the loaded image has no DOS header");
        return exports;
    }
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    // The magic is checked before the data directory is read because the 32-bit and 64-bit
    // optional headers place it differently.
    if (nt->Signature != IMAGE_NT_SIGNATURE ||
        nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) {
        problems->push_back("the loaded image has no PE header of this program's bitness");
        return exports;
    }
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0 || directory.Size == 0) {
        problems->push_back("the loaded image has no export directory");
        return exports;
    }
    const IMAGE_EXPORT_DIRECTORY* table =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    // Names and ordinals run side by side, while functions has an order of its own: if ordinals[2]
    // is 5, the third name belongs to functions[5]. These ordinals are already indexes, so the
    // table's Base is not to be subtracted.
    const DWORD* names = reinterpret_cast<const DWORD*>(base + table->AddressOfNames);
    const WORD* ordinals = reinterpret_cast<const WORD*>(base + table->AddressOfNameOrdinals);
    const DWORD* functions = reinterpret_cast<const DWORD*>(base + table->AddressOfFunctions);
    for (DWORD i = 0; i < table->NumberOfNames; ++i) {
        const char* name = reinterpret_cast<const char*>(base + names[i]);
        if (ordinals[i] >= table->NumberOfFunctions) {
            problems->push_back(std::string("export without a function: ") + name);
            continue;
        }
        const DWORD rva = functions[ordinals[i]];
        // The PE format marks a forwarder only by where its offset points. With a directory at
        // 0x5000 of size 0x300, 0x5120 is a forwarder, while 0x1200 and 0x5300 are code or data.
        const bool forwarded =
            rva >= directory.VirtualAddress && rva < directory.VirtualAddress + directory.Size;
        exports.push_back({name, reinterpret_cast<std::uintptr_t>(base + rva), forwarded});
    }
    return exports;
}

// The DLL beside this program, by its full name: the search path could hold another copy.
std::string LibraryPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of 0 is a failure and one of MAX_PATH a path cut short. Either way the bare name is
    // returned, which leaves the choice to the loader's search.
    if (length == 0 || length >= MAX_PATH)
        return kLibrary;
    std::string folder(path, length);
    const std::string::size_type slash = folder.find_last_of("\\/");
    // The separator stays with the folder: "C:\t\run.exe" gives "C:\t\" and then the library's
    // name.
    return slash == std::string::npos ? kLibrary : folder.substr(0, slash + 1) + kLibrary;
}

// Resolves each function by its name as listed; gives how many resolved.
int ResolvePlainNames(HMODULE module, const std::vector<std::string>& names,
                      std::vector<std::string>* problems) {
    int resolved = 0;
    for (const std::string& name : names) {
        if (GetProcAddress(module, name.c_str()))
            ++resolved;
        else
            problems->push_back("GetProcAddress fails by the plain name (error " +
                                std::to_string(GetLastError()) + "): " + name);
    }
    return resolved;
}

} // namespace

int main() {
    // Problems are gathered and printed at the end, so that one run shows them all; a failed load
    // returns at once, as nothing after it can work without the module.
    std::vector<std::string> problems;
    const Sections sections = ReadSurface(kSurfaceText, &problems);
    for (const char* cls : kClasses) {
        const Sections::const_iterator section = sections.find(cls);
        // Without this, an empty section would end as 0 of 0 members resolved and pass.
        if (section == sections.end() || section->second.empty())
            problems.push_back(std::string("surface.txt lists no members of ") + cls);
    }

    const std::string path = LibraryPath();
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        std::cout << "cannot load " << path << ": error " << GetLastError() << "\n";
        return 1;
    }

    // Keyed by the demangled text, which the variants of one constructor share, hence a multimap.
    // Names that don't demangle are in it under their own spelling.
    std::multimap<std::string, Export> byMember;
    const std::vector<Export> exports = ExportsOf(module, &problems);
    for (const Export& entry : exports)
        byMember.insert({Demangled(entry.name.c_str()), entry});

    int members = 0;
    int resolved = 0;
    int names = 0;
    for (const char* cls : kClasses) {
        const Sections::const_iterator section = sections.find(cls);
        if (section == sections.end())
            continue;
        for (const std::string& member : section->second) {
            // Counted before the lookup, so a member that is not exported still shows as missing
            // from the total.
            ++members;
            // A constructor or destructor has several decorated names, one for each variant.
            const auto range = byMember.equal_range(member);
            if (range.first == range.second) {
                problems.push_back("not exported: " + member);
                continue;
            }
            // A member counts as resolved only if each of its decorated names does. A constructor
            // exported under two names adds 1 to resolved and 2 to names; if one of them fails,
            // resolved stays and names grows by 1.
            bool all = true;
            for (auto it = range.first; it != range.second; ++it) {
                const Export& entry = it->second;
                const std::string what = member + " (" + entry.name + ")";
                // Has to come before the address check: for a forwarder, entry.address points at
                // the "DLL.name" text, while GetProcAddress would give the function in the other
                // DLL.
                if (entry.forwarded) {
                    problems.push_back("forwarded to another DLL: " + what);
                    all = false;
                    continue;
                }
                const FARPROC found = GetProcAddress(module, entry.name.c_str());
                if (!found) {
                    problems.push_back("GetProcAddress fails (error " +
                                       std::to_string(GetLastError()) + "): " + what);
                    all = false;
                } else if (reinterpret_cast<std::uintptr_t>(found) != entry.address) {
                    problems.push_back("GetProcAddress gives another address than the export "
                                       "table: " +
                                       what);
                    all = false;
                } else {
                    ++names;
                }
            }
            if (all)
                ++resolved;
        }
    }

    // The C functions by the plain names that a host built with any compiler asks for.
    int functions = 0;
    const Sections::const_iterator cSection = sections.find("C");
    if (cSection == sections.end() || cSection->second.empty())
        problems.push_back("surface.txt lists no C functions");
    else
        functions = ResolvePlainNames(module, cSection->second, &problems);

    // Nothing below touches the image: the exports hold copies of their names, and their addresses
    // are plain numbers that are not followed.
    if (!FreeLibrary(module))
        problems.push_back("FreeLibrary fails: error " + std::to_string(GetLastError()));

    for (const std::string& problem : problems)
        std::cout << problem << "\n";
    std::cout << path << ": " << resolved << " of " << members
              << " listed members resolved by GetProcAddress through " << names
              << " decorated names, " << functions << " C functions by their plain names ("
              << exports.size() << " names exported, " << 8 * sizeof(void*) << "-bit), "
              << problems.size() << " problems\n";
    // The exit status follows the problems alone and not the counts, so whatever should fail the
    // run has to add a problem.
    return problems.empty() ? 0 : 1;
}
