#pragma once

#include "services/errors/program_line.h"

namespace swapdoc::lines {

// The program lines that other steps jump to or test for.
constexpr LineNumber MENU_TOP = 100;
constexpr LineNumber SELECTION = 920;
constexpr LineNumber DIALOGUE_START = 8000;
constexpr LineNumber INPUT_QUESTION = 8005;
constexpr LineNumber OPEN_INPUT = 8015;
constexpr LineNumber OUTPUT_QUESTION = 8020;
constexpr LineNumber OPEN_OUTPUT = 8030;
constexpr LineNumber FORM_PATTERN = 8035;
constexpr LineNumber LIST_FILES = 8040;
constexpr LineNumber COMPLETION = 8045;

}  // namespace swapdoc::lines
