// VTXNames.cpp - the keyword and intrinsic names the library offers, and the module's own names.
#include "LibraryBinding.h"
#include "VTX.h"

namespace vtxhost {

namespace {

using CountQuery = int32_t (*)(int32_t *);
using NameQuery = int32_t (*)(const char **, int32_t *, int32_t);

// Returns an empty list with result -1 when either library entry is unbound. Otherwise it asks for
// the count n and then for names 0 to n - 2, so n = 5 gives four names. A name whose call fails or
// comes back empty is kept as "", so each list index still matches the library's index. `result`
// ends as the last call's result, or as the count's result when n is 1 or less.
std::vector<std::string> names(CountQuery count, NameQuery name, int32_t &result) {
    std::vector<std::string> list;
    if (!count || !name) {
        result = -1;
        return list;
    }
    int32_t n = 0;
    result = count(&n);
    for (int32_t i = 0; i + 1 < n; ++i) {
        const char *text = nullptr;
        int32_t length = 0;
        result = name(&text, &length, i);
        list.emplace_back(result == 0 && text && length > 0 ? std::string(text, static_cast<size_t>(length))
                                                             : std::string());
    }
    return list;
}

} // namespace

std::vector<std::string> GetKeywordNames(int32_t &result) {
    return names(Library().DLL_SI_GetKeywordNoEntries, Library().DLL_SI_GetKeyword, result);
}

std::vector<std::string> GetIFTNames(int32_t &result) {
    return names(Library().DLL_SI_GetIFTNoEntries, Library().DLL_SI_GetIFTFuncName, result);
}

// Built once, on the first call; the returned reference stays valid for the rest of the program.
const std::vector<std::string> &ModuleFunctionNames() {
    static const std::vector<std::string> list = {
        "io",     "spc",    "wd",    "pin",     "gtf",   "gtb",   "clip",  "chcrt", "chdst", "chr",
        "chw",    "chsts",  "i2c",   "i2r",     "i2w",   "u1a",   "u1c",   "u1cf",  "u1f",   "u1o",
        "u1s",    "u1r",    "nvm",   "dbadm",   "dbadd", "dbget", "dbghd", "dbshd", "dbfnd", "dbdel",
        "dbinx",  "pdpatt", "pdpcont", "pdpa",  "ipo",   "ipc",   "iprh",  "ipi",   "udps",  "udpr",
        "tcpc",   "tcpl",   "tcpa",  "ipra",    "udpl",  "tcps",  "tcpr",  "atdst", "atcrt", "atsnd",
        "smsi",   "smss",   "smspdus", "smsd",  "smsrs", "smsra", "smsrd", "smsrpdu", "smsc"};
    return list;
}

// Searches the comma-joined list for the name followed by a comma, so "xxs" is found through
// "xxs,".
bool IsExcludedIntrinsicName(const std::string &name) {
    static const std::string excluded = "xxc,xxs,xxr,";
    return excluded.find(name + ",") != std::string::npos;
}

} // namespace vtxhost
