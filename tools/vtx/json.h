// json.h - a small writer of JSON text for the --json output of the commands.
#pragma once

#include <cstdint>
#include <string>

namespace vtxcli {

// A JSON string literal of `text` (quotes, backslashes and control characters escaped; bytes
// from 0x80 up are passed as they are, so UTF-8 stays UTF-8).
std::string json_string(const std::string &text);

// Builds one JSON object: add the members in order, then text() gives "{...}".
class JsonObject {
public:
    JsonObject &add(const std::string &name, const std::string &value) { return raw(name, json_string(value)); }
    JsonObject &add(const std::string &name, const char *value) { return raw(name, json_string(value)); }
    JsonObject &add(const std::string &name, int64_t value) { return raw(name, std::to_string(value)); }
    JsonObject &add(const std::string &name, int32_t value) { return raw(name, std::to_string(value)); }
    JsonObject &add(const std::string &name, bool value) { return raw(name, value ? "true" : "false"); }
    JsonObject &null(const std::string &name) { return raw(name, "null"); }
    // A member whose value is JSON text already (an object or an array).
    JsonObject &raw(const std::string &name, const std::string &json);
    std::string text() const { return "{" + members_ + "}"; }

private:
    std::string members_;
};

// Builds one JSON array of JSON texts.
class JsonArray {
public:
    JsonArray &raw(const std::string &json) {
        items_ += (items_.empty() ? "" : ",") + json;
        return *this;
    }
    std::string text() const { return "[" + items_ + "]"; }

private:
    std::string items_;
};

} // namespace vtxcli
