// com_errors.cpp - the names of the communication error flags.
#include "runtime/com_errors.h"

namespace vtx::serial {

// Matching is by exact value, so 0x0009, which holds both the 0x0001 and 0x0008 flags, gets the
// unknown line. Every returned string is a static literal ending in a newline.
const char *com_error_name(uint32_t value) {
    switch (value) {
    case 0x0001: return "CE_RXOVER\n";
    case 0x0002: return "CE_OVERRUN\n";
    case 0x0004: return "CE_RXPARITY\n";
    case 0x0008: return "CE_FRAME\n";
    case 0x0010: return "CE_BREAK\n";
    case 0x0100: return "CE_TXFULL\n";
    case 0x0200: return "CE_PTO\n";
    case 0x0400: return "CE_IOE\n";
    case 0x0800: return "CE_DNS\n";
    case 0x1000: return "CE_OOP\n";
    case 0x8000: return "CE_MODE\n";
    default: return "Unknown Error\n";
    }
}

} // namespace vtx::serial
