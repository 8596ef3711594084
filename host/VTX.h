// VTX.h - the device script operations: the AT dialogues that activate, run, stop and delete the
// scripts in the module's two slots and ask for the module's script configuration.
//
// Every operation expects an open AT channel (ATCommands.h) and leaves it open. Slot numbers
// travel as text ("0" or "1").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtxhost {

// The library's keyword names (index 0 is the line marker) and intrinsic names: the names at the
// indices 0 to n - 2 of the table of n entries; `result` is the library's result of the last call.
// An unbound library gives an empty list and a nonzero result.
std::vector<std::string> GetKeywordNames(int32_t &result);
std::vector<std::string> GetIFTNames(int32_t &result);

// The functions that exist only on the radio module, in the order the intrinsic list shows them
// after the library's names.
const std::vector<std::string> &ModuleFunctionNames();

// True when an intrinsic name is left out of the lists offered to the user.
bool IsExcludedIntrinsicName(const std::string &name);

// "ATE1" or "ATE0": the result of ATCommandSendGetResponse (0 = "OK").
int SI_ATEchoEnable(bool enable);

// "AT*E2APD=3," slot: true when the reply ends in "OK".
bool SI_ScriptActivate(const std::string &slot);

// "AT*E2APC=1,1" (start-up) or "AT*E2APC=1,0" (single run): true when the reply ends in "OK".
bool SI_InterpretEmbedded(bool startup);

// "AT*E2APC=0,1" or "AT*E2APC=0,0", then "AT*E2APC?": true when the module reports 0 for the
// function that was stopped.
bool SI_InterpretEmbeddedStop(bool startup);

// "AT+GMM" (sets the model flag), then "AT*E2APD?". A three-element list whose element 1 is the
// active slot ("255" when none) and element 2 the value after it; success when the reply holds "OK".
std::vector<std::string> SI_GetActiveScript(bool &success);

// True when the last "AT+GMM" reply named one of the two accepted models, "TB61" or "TB62".
bool SI_ModelFlag();

// "AT*E2APC?", then SI_GetActiveScript: the active slot and whether it runs at start-up.
bool SI_GetScriptConfiguration(std::string &slot, bool &startup);

// Stops the script (also its start-up run when `startup`), activates the other slot and deletes
// `slot`: true when the delete command's reply ends in "OK".
bool SI_ScriptDelete(const std::string &slot, bool startup);

// Remote connection: the module on the port dials a data call to a remote module, whose AT
// dialogue then travels over the call.
// "ATD " followed by the number (60 s): true when the reply holds "OK" and switching the echo on
// ("ATE1") then succeeds.
bool SI_ActivateRemoteDownload(const std::string &dataNumber);
// "+++ATH" (60 s): escape to command mode and hang up; true when the reply holds "OK".
bool SI_DeActivateRemoteDownload();

// The data number as it is dialled: the entry without its spaces. False when what remains is not
// digits with an optional leading "+", or holds no digit at all.
bool CleanDataNumber(const std::string &entry, std::string &number);

} // namespace vtxhost
