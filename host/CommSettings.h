// CommSettings.h - the communication settings of the device commands and their settings line.
//
// The settings line is both what the status bar shows and how the settings are stored:
// "Com " + the port with one leading space + "," + baud rate + "," + parity + "," + data length +
// "," + stop bits, e.g. "Com  1,9600,n,8,1". Only the port and the baud rate reach the library; the
// channel always runs 8N1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtxhost {

struct CommSettings {
    int16_t port = 1;
    std::string baudRate = "9600";
    std::string dataLength = "8";
    std::string parity = "n";
    std::string stopBits = "1";
};

// The serial control's design-time values: port 1 with "9600,n,8,1" (baud, parity, data, stop).
constexpr int16_t kDefaultComPort = 1;
inline const std::string kDefaultSerialSettings = "9600,n,8,1";

// The lists the Communication dialog offers.
const std::vector<std::string> &BaudRates();    // "9600" .. "115200"
const std::vector<std::string> &ParityNames();  // "E", "M", "N", "O", "S"
const std::vector<std::string> &DataBitsNames(); // "4" .. "8"
const std::vector<std::string> &StopBitsNames(); // "1", "1.5", "2"

// The defaults: the serial control's port and settings.
CommSettings DefaultCommSettings();

// "Com  1,9600,n,8,1" for the defaults.
std::string CommSettingsLine(const CommSettings &settings);

// Reads a settings line. False, leaving `settings` as it was, when the line is not of the form above
// with a port 1..32 and values from the dialog's lists (parity in either case; stored lower case).
bool ParseCommSettingsLine(const std::string &line, CommSettings &settings);

// A port number 1..32 written as a whole number, blanks around it allowed ("12", " 1").
bool ParseComPort(const std::string &text, int16_t &port);

// The port with one leading space, as the settings line and the port box show it (" 1").
std::string PortWithLeadingSpace(int port);

} // namespace vtxhost
