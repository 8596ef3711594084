// error_detail.cpp - the place and subject of the last script error.
#include "error_detail.h"

#include "engine_state.h"
#include "interpreter.h"
#include "nibble.h"
#include "scanner.h"
#include "script_error.h"
#include "tokens.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vtx {

namespace {

// One host thread calls the engine (engine_state.h); the detail is library-wide like the line.
VtxErrorDetail g_detail{0, 0, -1, 0, {}, 0};
char g_subject[sizeof g_detail.token] = {};

void set_token(char (&to)[sizeof g_detail.token], std::string_view text) {
    const size_t n = std::min(text.size(), sizeof to - 1);
    if (n > 0)
        std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// The spelling of a token code without text of its own: its keyword or operator, else its byte.
std::string code_spelling(uint8_t code) {
    for (const tok::NameEntry &k : tok::kKeywords)
        if (k.code == code && code != tok::kLine && k.text[0])
            return k.text;
    for (const tok::NameEntry &o : tok::kOperators)
        if (o.code == code && o.text[0])
            return o.text;
    return std::string(1, static_cast<char>(code));
}

// Distances are written seven bits a byte, lowest first, the top bit set on every byte but the
// last. Source offsets may in principle go back: theirs are folded so that small steps either way
// stay small (0, -1, 1, -2 ... as 0, 1, 2, 3 ...).
void put_number(std::vector<uint8_t> &to, uint32_t n) {
    while (n >= 0x80) {
        to.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    to.push_back(static_cast<uint8_t>(n));
}

uint32_t take_number(const uint8_t *&at) {
    uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *at++;
        n |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return n;
    }
}

uint32_t fold(uint32_t from, uint32_t to) {
    const auto step = static_cast<int32_t>(to - from);
    return (static_cast<uint32_t>(step) << 1) ^ static_cast<uint32_t>(step >> 31);
}

uint32_t unfold(uint32_t from, uint32_t folded) { return from + ((folded >> 1) ^ (0u - (folded & 1))); }

} // namespace

void TokenOrigins::clear() {
    anchors_.clear();
    bytes_.clear();
    count_ = 0;
}

void TokenOrigins::add(uint32_t streamPosition, uint32_t sourceOffset) {
    if (count_++ % kSpan == 0) {
        anchors_.push_back(Anchor{streamPosition, sourceOffset, bytes_.size()});
    } else {
        // Most tokens: both steps below 16, in one byte. Else kWide and the two steps as numbers.
        const uint32_t streamStep = streamPosition - lastStream_, sourceStep = fold(lastSource_, sourceOffset);
        const uint32_t packed = streamStep << 4 | sourceStep;
        if ((streamStep | sourceStep) < 16 && packed != kWide) {
            bytes_.push_back(static_cast<uint8_t>(packed));
        } else {
            bytes_.push_back(kWide);
            put_number(bytes_, streamStep);
            put_number(bytes_, sourceStep);
        }
    }
    lastStream_ = streamPosition;
    lastSource_ = sourceOffset;
}

void TokenOrigins::compact() {
    anchors_.shrink_to_fit();
    // Shrinking copies: while the copy is made, both are held. Worth it only for much room unused.
    if (bytes_.capacity() - bytes_.size() > bytes_.size() / 2)
        bytes_.shrink_to_fit();
}

int64_t TokenOrigins::find(uint32_t streamPosition) const {
    const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), streamPosition,
                                        [](uint32_t position, const Anchor &a) { return position < a.stream; });
    if (after == anchors_.begin())
        return -1;
    const Anchor &anchor = *std::prev(after);
    uint32_t stream = anchor.stream, source = anchor.source;
    const uint8_t *at = bytes_.data() + anchor.next;
    const uint8_t *const end = after == anchors_.end() ? bytes_.data() + bytes_.size() : bytes_.data() + after->next;
    while (at < end) {
        uint32_t nextStream, nextSource;
        if (*at != kWide) {
            nextStream = stream + (*at >> 4);
            nextSource = unfold(source, *at & 15u);
            ++at;
        } else {
            ++at;
            nextStream = stream + take_number(at);
            nextSource = unfold(source, take_number(at));
        }
        if (nextStream > streamPosition)
            break;
        stream = nextStream;
        source = nextSource;
    }
    return source;
}

void note_error_at(int32_t code, int64_t offset, int32_t flags, std::string_view token) {
    const bool subject = g_subject[0] != '\0';
    g_detail.number = code;
    g_detail.offset = !subject && offset >= 0 && offset <= INT32_MAX ? static_cast<int32_t>(offset) : -1;
    g_detail.flags = flags;
    set_token(g_detail.token, subject ? std::string_view(g_subject) : token);
    g_detail.shortfall = 0;
    g_subject[0] = '\0';
}

void note_error_shortfall(uint32_t bytes) { g_detail.shortfall = static_cast<int32_t>(std::min<uint32_t>(bytes, INT32_MAX)); }

void note_scanner_error(const Scanner &scanner, int32_t code) { note_error_at(code, scanner.token_start(), 0, {}); }

void note_error_subject(std::string_view name) { set_token(g_subject, name); }

// An undeclared name is marked at its identifier; a missing token at the token found instead, or
// after the last token of its line when the token found starts a later line (a missing ';').
void Interpreter::note_error_detail(int32_t code) {
    const bool missing = code == kErrMissingToken && errorAt_ != UINT32_MAX;
    const uint32_t marked = std::min({errorAt_ != UINT32_MAX ? errorAt_ : cursor_, tokenEnd_, size_});
    if (!missing) {
        std::string subject;
        if (code == kErrUndeclared && marked < tokenEnd_ && block_[marked] == tok::kIdentifier)
            subject = text_at(marked + 1);
        note_error_at(code, origins_.find(marked), 0, subject);
        return;
    }
    const uint32_t found = std::min(cursor_, tokenEnd_);
    const uint8_t code16 = byte_at(found);
    std::string spelling;
    int32_t flags = 0;
    if (code16 == tok::kEnd)
        flags |= VTX_DETAIL_AT_END;
    else if (code16 == tok::kIdentifier)
        spelling = text_at(found + 1);
    else if (code16 == tok::kString)
        spelling.assign(1, '"').append(text_at(found + 1)).append(1, '"');
    else if (code16 == tok::kConstant) {
        const std::string_view nibbles = text_at(found + 1);
        const auto *p = reinterpret_cast<const uint8_t *>(nibbles.data());
        spelling = std::to_string(static_cast<int32_t>(nibble_decode(p, p + nibbles.size())));
    } else
        spelling = code_spelling(code16);
    // A line marker between the token before and the token found: the missing token belongs at
    // the end of the earlier line.
    bool laterLine = false;
    for (uint32_t at = marked; at < found && !laterLine;) {
        laterLine = block_[at] == tok::kLine;
        at = tok::has_text(block_[at]) ? text_end(at + 1) : at + 1;
    }
    if (laterLine)
        flags |= VTX_DETAIL_AFTER_LINE;
    note_error_at(code, origins_.find(laterLine ? marked : found), flags, spelling);
}

} // namespace vtx

extern "C" VTX_API int32_t VTX_GetErrorDetail(VtxErrorDetail *detail) {
    if (!detail)
        return 11;
    *detail = vtx::g_detail;
    detail->line = vtx::engine().errorLine;
    return 0;
}
