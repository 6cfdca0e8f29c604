// Comparing protocol words (header values, codings, host names) as HTTP does: letters
// A to Z equal to a to z, every other byte only to itself.
#pragma once

#include <string_view>

bool equalsIgnoringCase(std::string_view a, std::string_view b);
