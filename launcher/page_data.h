// The joined page, embedded at build time; immutable for the life of the process.
#pragma once

#include <string_view>

std::string_view pageBytes();
