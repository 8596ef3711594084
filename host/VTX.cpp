// VTX.cpp - the device script operations.
#include "VTX.h"

#include "ATCommands.h"

#include <cctype>

namespace vtxhost {

namespace {

// Set by each SI_GetActiveScript call and read by SI_ModelFlag; it stays false until the first
// call.
bool g_modelFlag = false;

constexpr int kCommandTimeout = 2;
constexpr int kQueryTimeout = 3;
constexpr int kCallTimeout = 60;   // dialling and hanging up

// Sends one command (with CR) and returns the reply after echo removal.
std::string exchange(const std::string &text, int timeout) {
    ATCommand command = ATCommandBuild(true, text);
    ATCommandSendGetResponse(command, timeout);
    return command.response.text;
}

// Only the last two characters count, so a reply with anything after its "OK" is a failure.
bool ends_in_ok(const std::string &reply) { return reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "OK") == 0; }

// Replaces every `pattern` (letter case ignored) by a comma.
std::string comma_for(const std::string &text, const std::string &pattern) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        // A pattern that would run past the end never matches. Letters are compared case-blind,
        // e.g. "a ok b" with "OK" gives "a , b".
        bool match = i + pattern.size() <= text.size();
        for (size_t k = 0; match && k < pattern.size(); ++k)
            match = std::toupper(static_cast<unsigned char>(text[i + k])) == std::toupper(static_cast<unsigned char>(pattern[k]));
        if (match) {
            result += ',';
            i += pattern.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::vector<std::string> split_commas(const std::string &text) {
    // Starts with one empty field, so empty text yields one empty field and adjacent commas yield
    // empty ones: "a,,b" gives a, "", b.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The reply with its "*E2APx: " header and its "OK" turned into commas, split at the commas.
std::vector<std::string> reply_fields(const std::string &reply, const std::string &header) {
    // E.g. "*E2APD: 0,1OK" becomes ",0,1," and then the fields "", "0", "1", "".
    return split_commas(comma_for(comma_for(reply, header), "OK"));
}

} // namespace

int SI_ATEchoEnable(bool enable) {
    // Returns the send's own result; SI_ActivateRemoteDownload treats 0 as success.
    ATCommand command = ATCommandBuild(true, enable ? "ATE1" : "ATE0");
    return ATCommandSendGetResponse(command, kCommandTimeout);
}

bool SI_ScriptActivate(const std::string &slot) { return ends_in_ok(exchange("AT*E2APD=3," + slot, kCommandTimeout)); }

bool SI_InterpretEmbedded(bool startup) {
    return ends_in_ok(exchange(startup ? "AT*E2APC=1,1" : "AT*E2APC=1,0", kCommandTimeout));
}

bool SI_InterpretEmbeddedStop(bool startup) {
    // The reply to the stop is ignored; the state queried next decides the result.
    exchange(startup ? "AT*E2APC=0,1" : "AT*E2APC=0,0", kCommandTimeout);
    const std::string reply = exchange("AT*E2APC?", kCommandTimeout);
    const size_t at = reply.find("*E2APC:");
    if (at == std::string::npos)
        return false;
    // Counted from the '*': with "*E2APC: 0,1", offset 8 is the first field ('0') and offset 10
    // the second ('1'), which is the startup one.
    const size_t value = at + (startup ? 10 : 8);
    return value < reply.size() && reply[value] == '0';
}

std::vector<std::string> SI_GetActiveScript(bool &success) {
    const std::string model = exchange("AT+GMM", kQueryTimeout);
    // Every call refreshes the model flag as a side effect, before the script query.
    g_modelFlag = model.find("TB61") != std::string::npos || model.find("TB62") != std::string::npos;
    // Entry 0 is never filled; entries 1 and 2 stay empty unless the reply has enough fields.
    std::vector<std::string> result(3);
    const std::string reply = exchange("AT*E2APD?", kQueryTimeout);
    // Here "OK" anywhere in the reply counts, not just at its end.
    success = reply.find("OK") != std::string::npos;
    if (success) {
        const std::vector<std::string> fields = reply_fields(reply, "*E2APD: ");
        const size_t n = fields.size();
        // Fields are taken counting from the end, so with the example fields "", "0", "1", "",
        // entry 1 is "0" and entry 2 is "1".
        if (n >= 3)
            result[1] = fields[n - 3];
        if (n >= 2)
            result[2] = fields[n - 2];
    }
    return result;
}

bool SI_ModelFlag() { return g_modelFlag; }

bool SI_GetScriptConfiguration(std::string &slot, bool &startup) {
    const std::string reply = exchange("AT*E2APC?", kCommandTimeout);
    if (!ends_in_ok(reply))
        return false;
    const std::vector<std::string> fields = reply_fields(reply, "*E2APC: ");
    // With the fields "", "0", "1", "", field 2 is "1" and startup is true; a shorter reply gives
    // false.
    startup = fields.size() > 2 && fields[2] == "1";
    bool success = false;
    const std::vector<std::string> active = SI_GetActiveScript(success);
    if (!success)
        return false;
    slot = active[1];
    return true;
}

bool SI_ScriptDelete(const std::string &slot, bool startup) {
    // The order is to stop interpretation, make the other slot active ("0" switches to "1",
    // anything else to "0"), and only then delete.
    if (startup)
        SI_InterpretEmbeddedStop(true);
    SI_InterpretEmbeddedStop(false);
    SI_ScriptActivate(slot == "0" ? "1" : "0");
    return ends_in_ok(exchange("AT*E2APD=2," + slot, kCommandTimeout));
}

bool SI_ActivateRemoteDownload(const std::string &dataNumber) {
    // Echo is switched back on only after the dial reply holds "OK".
    if (exchange("ATD " + dataNumber, kCallTimeout).find("OK") == std::string::npos)
        return false;
    return SI_ATEchoEnable(true) == 0;
}

bool SI_DeActivateRemoteDownload() { return exchange("+++ATH", kCallTimeout).find("OK") != std::string::npos; }

// Spaces are removed, a '+' is allowed only first, and at least one digit is needed: " +46 70"
// gives "+4670", while "+" alone is refused. `number` is left untouched on refusal.
bool CleanDataNumber(const std::string &entry, std::string &number) {
    std::string cleaned;
    for (char c : entry)
        if (c != ' ')
            cleaned += c;
    bool digit = false;
    for (size_t i = 0; i < cleaned.size(); ++i) {
        const bool isDigit = cleaned[i] >= '0' && cleaned[i] <= '9';
        if (!isDigit && !(cleaned[i] == '+' && i == 0))
            return false;
        digit = digit || isDigit;
    }
    if (!digit)
        return false;
    number = cleaned;
    return true;
}

} // namespace vtxhost
