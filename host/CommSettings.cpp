// CommSettings.cpp - the communication settings and their settings line.
#include "CommSettings.h"

#include <algorithm>
#include <cctype>

namespace vtxhost {

namespace {

// The highest port number a settings line or the port box accepts.
constexpr int kLastPort = 32;

// Only spaces are trimmed, not tabs; an all-space text gives "".
std::string trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool listed(const std::vector<std::string> &list, const std::string &value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// There is always at least one field: "" gives one empty field, and "a,,b" gives "a", "", "b", so
// empty fields count toward the total.
std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

} // namespace

const std::vector<std::string> &BaudRates() {
    static const std::vector<std::string> list = {"9600", "19200", "38400", "57600", "115200"};
    return list;
}

const std::vector<std::string> &ParityNames() {
    static const std::vector<std::string> list = {"E", "M", "N", "O", "S"};
    return list;
}

const std::vector<std::string> &DataBitsNames() {
    static const std::vector<std::string> list = {"4", "5", "6", "7", "8"};
    return list;
}

const std::vector<std::string> &StopBitsNames() {
    static const std::vector<std::string> list = {"1", "1.5", "2"};
    return list;
}

CommSettings DefaultCommSettings() {
    CommSettings settings;
    // The serial control's settings text: baud from its first 4 characters, parity at 6, data
    // bits at 8, stop bits at 10.
    const std::string &text = kDefaultSerialSettings;
    // The offsets fit "9600,n,8,1": characters 0..3 give "9600", 5 gives "n", 7 gives "8" and 9
    // gives "1". They hold only for a four-digit baud rate.
    settings.port = kDefaultComPort;
    settings.baudRate = text.substr(0, 4);
    settings.parity = text.substr(5, 1);
    settings.dataLength = text.substr(7, 1);
    settings.stopBits = text.substr(9, 1);
    return settings;
}

std::string PortWithLeadingSpace(int port) {
    // A negative number gets no space: 1 gives " 1", and -1 gives "-1".
    std::string text = port >= 0 ? " " : "";
    text += std::to_string(port);
    return text;
}

std::string CommSettingsLine(const CommSettings &s) {
    // With the port's own space after "Com ", port 1 gives "Com  1" with two spaces, and port 12
    // gives "Com  12".
    return "Com " + PortWithLeadingSpace(s.port) + "," + s.baudRate + "," + s.parity + "," + s.dataLength + "," +
           s.stopBits;
}

bool ParseComPort(const std::string &text, int16_t &port) {
    const std::string digits = trimmed(text);
    // At most two digits are allowed, so "032" or "100" is refused before the range test, and stoi
    // always gets a short digit string.
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const int value = std::stoi(digits);
    if (value < 1 || value > kLastPort)
        return false;
    port = static_cast<int16_t>(value);
    return true;
}

bool ParseCommSettingsLine(const std::string &line, CommSettings &settings) {
    const std::vector<std::string> fields = split(line, ',');
    // The first field holds "Com" and the port together, as in "Com  1"; a line with a comma
    // missing or an extra comma has the wrong field count.
    if (fields.size() != 5 || fields[0].compare(0, 3, "Com") != 0)
        return false;
    CommSettings read;
    std::string parity = fields[2];
    std::transform(parity.begin(), parity.end(), parity.begin(), [](unsigned char c) { return std::toupper(c); });
    // The port text after "Com" keeps its blanks, which ParseComPort trims ("Com  1" gives " 1",
    // then 1). Baud rate, data bits and stop bits must match a list entry exactly; only parity is
    // upper-cased first.
    if (!ParseComPort(fields[0].substr(3), read.port) || !listed(BaudRates(), fields[1]) ||
        !listed(ParityNames(), parity) || !listed(DataBitsNames(), fields[3]) || !listed(StopBitsNames(), fields[4]))
        return false;
    read.baudRate = fields[1];
    // Parity is stored lower case: "N" and "n" both give "n".
    read.parity = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(parity[0]))));
    read.dataLength = fields[3];
    read.stopBits = fields[4];
    settings = read;
    return true;
}

} // namespace vtxhost
