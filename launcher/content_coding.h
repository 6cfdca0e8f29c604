// Which stored form of a file a request may get.
#pragma once

#include <string_view>

// True when an Accept-Encoding value allows a gzip answer: "gzip" (or "x-gzip") listed
// with a weight above zero, or, when neither is listed, "*" with a weight above zero.
// An absent or empty header allows only the plain form; so does "gzip;q=0".
bool acceptsGzip(std::string_view acceptEncoding);
