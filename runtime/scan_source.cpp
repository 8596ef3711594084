// scan_source.cpp - VTX_ScanSource: an editor's text read into tokens by the build's filter and the
// engine's scanner, with each token's place in the text, for the host's script model.
#include "vtx.h"
#include "engine/export_guard.h"
#include "engine/scanner.h"
#include "engine/script_error.h"
#include "engine/tokens.h"
#include "runtime/build_filter.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Returned both for bad arguments and, through guarded, when the scan throws.
constexpr int32_t kScanFailed = 20;

// ASCII letters, digits and underscore only; a byte of 128 or above never extends a word.
bool is_word_char(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The operator codes that stand for two characters.
bool is_pair_operator(uint8_t code) {
    switch (code) {
    case vtx::tok::kIncrement: case vtx::tok::kDecrement: case vtx::tok::kEqual: case vtx::tok::kNotEqual:
    case vtx::tok::kGreaterEqual: case vtx::tok::kLessEqual: case vtx::tok::kAddAssign:
    case vtx::tok::kSubAssign: case vtx::tok::kMulAssign: case vtx::tok::kDivAssign:
    case vtx::tok::kModAssign: case vtx::tok::kShiftLeft: case vtx::tok::kShiftRight:
    case vtx::tok::kLogicalAnd: case vtx::tok::kLogicalOr:
        return true;
    default:
        return false;
    }
}

// Runs the build filter over the text and scans its output, mapping each built offset back to the
// text through origins_.
class SourceScan {
public:
    SourceScan(const uint8_t *text, std::size_t length) : text_(text) {
        built_.resize(length);
        origins_.resize(length);
        vtx::build::LineMap map;
        map.origins = origins_.data();
        map.debugMarks = &marks_;
        // built_ and origins_ are sized to the input length before the filter writes into them,
        // and built_ is then cut to the count it returns; origins_[i] is the text offset of built
        // byte i, and marks_ receives text offsets of debug marks.
        built_.resize(vtx::build::filter_build_text(text, length, built_.data(), {}, &map));
    }

    // Calls emit(token) for every token in text order.
    template <typename Emit> void run(Emit emit) {
        vtx::Scanner scanner;
        scanner.attach(&built_, nullptr);
        std::size_t mark = 0;
        // Emits, in order, every debug mark before `offset`; a mark at a ')' spans 1 character,
        // any other 3.
        const auto emit_marks_before = [&](std::size_t offset) {
            for (; mark < marks_.size() && marks_[mark] < offset; ++mark)
                emit(VtxSourceToken{VTX_TOKEN_DEBUG_MARK, 0, static_cast<int32_t>(marks_[mark]),
                                    text_[marks_[mark]] == ')' ? 1 : 3});
        };
        std::string word;
        for (;;) {
            uint8_t code = 0;
            int32_t error = 0;
            // A scanner error does not end the scan: its code travels with the token's place.
            try {
                code = scanner.read_token(word);
            } catch (const vtx::ScriptError &e) {
                error = e.code;
            }
            const uint32_t start = scanner.token_start();
            // A token starting beyond the built text also ends the scan, as kEnd does.
            if (code == vtx::tok::kEnd || start >= built_.size())
                break;
            const std::size_t end = built_end(scanner, start, code, error);
            const auto from = static_cast<std::size_t>(origins_[start]);
            emit_marks_before(from);
            // Line tokens are not reported, but the marks before them still are. The length is
            // measured in the text, e.g. a token whose first byte maps to 10 and last byte to 14
            // gets length 14 + 1 - 10 = 5.
            if (code != vtx::tok::kLine)
                emit(VtxSourceToken{code, error, static_cast<int32_t>(from),
                                    static_cast<int32_t>(static_cast<std::size_t>(origins_[end - 1]) + 1 - from)});
            // Nothing follows an unexpected end, so the scan stops instead of seeking.
            if (error == vtx::kErrUnexpectedEnd)
                break;
            // A literal the scanner could not end is given up with the rest of its line.
            if (error != 0 && error != vtx::kErrBadWord)
                scanner.seek(static_cast<uint32_t>(std::max(line_end(start), end)));
        }
        // Marks after the last token are emitted too.
        emit_marks_before(SIZE_MAX);
    }

private:
    // The built offset just past the token that starts at `start`.
    std::size_t built_end(const vtx::Scanner &scanner, uint32_t start, uint8_t code, int32_t error) const {
        const uint8_t first = built_[start];
        std::size_t end = start + 1;
        if (first == '"' || first == '\'') {
            // A quoted literal ends just past the scanner's last offset, which may lie well beyond
            // the opening quote.
            end = std::max<std::size_t>(end, scanner.last_offset() + std::size_t{1});
        } else if (is_word_char(first)) {
            while (end < built_.size() && is_word_char(built_[end]))
                ++end;
        } else if (error == 0 && is_pair_operator(code)) {
            end = start + 2;
        }
        // Keeps end inside built_, so origins_[end - 1] in run stays in range.
        return std::min(end, built_.size());
    }

    // Offset of the next newline, or the built size when the line is the last.
    std::size_t line_end(std::size_t start) const {
        std::size_t at = start;
        while (at < built_.size() && built_[at] != '\n')
            ++at;
        return at;
    }

    // Borrowed, not owned: the text must outlive the scan, since marks are looked up in it.
    const uint8_t *text_;
    std::vector<uint8_t> built_;
    std::vector<int32_t> origins_;
    std::vector<std::size_t> marks_;
};

} // namespace

extern "C" VTX_API int32_t VTX_ScanSource(const char *text, int32_t length, VtxSourceToken *tokens, int32_t capacity,
                                          int32_t *count) {
    // Null text or tokens is allowed only with a length or capacity of 0.
    if (!count || length < 0 || capacity < 0 || (!text && length > 0) || (!tokens && capacity > 0))
        return kScanFailed;
    *count = 0;
    // When the scan throws, *count stays 0 from the line above, since it is set only after run
    // returns.
    return vtx::guarded(kScanFailed, [&] {
        int32_t n = 0;
        SourceScan(reinterpret_cast<const uint8_t *>(text), static_cast<std::size_t>(length))
            .run([&](const VtxSourceToken &token) {
                // Tokens beyond capacity are still counted, so *count gives the full number and a
                // caller can retry with a larger array.
                if (n < capacity)
                    tokens[n] = token;
                ++n;
            });
        *count = n;
        return 0;
    });
}
