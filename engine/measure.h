// measure.h - the measuring pass over a script's source.
#pragma once

namespace vtx {

class Scanner;

// Reads the script to its end, adding to the scanner's five counters. Raises the scanning errors
// 1, 16 and 18; words that the load would refuse are counted without an error.
void measure_script(Scanner &scanner);

} // namespace vtx
