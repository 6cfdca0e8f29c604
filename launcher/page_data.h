// The joined page and the headers it is served with, embedded at build time;
// immutable for the life of the process.
#pragma once

#include <string_view>
#include <vector>

std::string_view pageBytes();

struct PageHeader {
  std::string_view name;
  std::string_view value;
};
// In the order of launcher/page_headers.txt.
const std::vector<PageHeader>& pageHeaders();
