#pragma once

#include <string>

namespace swapdoc::bench {

// The documents the limit benchmark converts, each a piece that is written
// over and over to the size measured. The prose pieces are those of
// whole_program_run.h.

// A dense WordStar document: a print code about every 90 bytes, 1.6 % soft
// hyphens, soft returns after about 65 bytes with a soft space before a
// third of them, a hard return every eight lines.
std::string denseWordStarDocument();

// DOS text of lines of 250 to 309 bytes, some above the 255 bytes a line
// read holds, with an empty line now and then.
std::string longLineDosText();
// A WordStar document of the same lines, ended soft mostly, hard now and
// then.
std::string longLineWordStarDocument();

// DOS text of lines of 0 to 3 bytes: a line end every few bytes.
std::string tinyLineDosText();
// The same as a WordStar document, half the lines ended soft.
std::string tinyLineWordStarDocument();

// The header a WordStar 5 to 7 document begins with: 1Dh, its length, a
// printer name among settings, the length again and 1Dh.
std::string wordStar5Header();
// Text as release 5 writes it, to follow that header: no high bit on last
// letters, soft returns and soft spaces, font tags as symmetrical
// sequences, an extended character.
std::string wordStar5Document();

// DOS text with its lines ended in LF alone, as Linux writes text.
std::string unixText(const std::string& dosText);

}  // namespace swapdoc::bench
