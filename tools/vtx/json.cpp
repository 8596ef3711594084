// json.cpp - a small writer of JSON text.
#include "json.h"

#include <cstdio>

namespace vtxcli {

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

JsonObject &JsonObject::raw(const std::string &name, const std::string &json) {
    // The comma goes only between members, so the first member has none.
    if (!members_.empty())
        members_ += ',';
    // Only the name is escaped; the value is appended as given and must already be valid JSON.
    members_.append(json_string(name)).append(1, ':').append(json);
    return *this;
}

} // namespace vtxcli
