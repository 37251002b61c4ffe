// The six built-in scenes of every library: made in memory at each start, never saved.
#pragma once

#include <string_view>
#include <vector>

#include "state/item.h"
#include "state/lang.h"

namespace state {

// The six, in library order, named in the current UI language.
std::vector<Item> builtin_wallpapers();

// Every built-in item whose id is one of the six takes that scene's name in the current
// language; other items keep theirs. Nothing is saved.
void relabel_builtin_wallpapers(std::vector<Item>& library);

}  // namespace state
