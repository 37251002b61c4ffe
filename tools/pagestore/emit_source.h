// Writes a built store as C++: static tables and one function that returns the table.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "pagestore/store_builder.h"

namespace pagestore {

// True for "name" or "ns::name" made of C++ identifiers.
bool valid_function_name(std::string_view name);

// The header declaring `context::EmbeddedPageTable <function_name>();`.
std::string emit_header(std::string_view function_name);

// The source defining it; `header_name` is the file name the source includes.
std::string emit_source(const BuiltStore& store, std::string_view function_name,
                        std::string_view header_name);

}  // namespace pagestore
