// Lines that writers of scenarios (convert, the desk cab's saved drive)
// write, in the words the parser reads: a call as its statement, a
// settings file as `setting` or `ats-ini` lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "abi/calls.h"
#include "host/run/scenario_text.h"

namespace host {

// A statement: its verb's word, then the rest of the line if any.
std::string statementLine(Verb verb, std::string_view rest = {});

// The statement that makes `call` with these arguments ("key down D",
// "beacon 86 2"; a key by its name where it has one); empty for a call no
// statement makes (GetPluginVersion, Elapse).
std::string callStatement(CallId call, std::int32_t a, std::int32_t b = 0);

// A settings file's keys as `verb` lines (Verb::setting or Verb::atsIni),
// the bytes read as the plugin reads them (UTF-16 decoded). Only the first
// of a key given twice, the one the plugin reads. A key that no line can say
// (no section, a quote, a control character) becomes a comment naming
// `name` and its line.
std::string settingStatements(Verb verb, std::string_view name, std::string_view bytes);

}  // namespace host
